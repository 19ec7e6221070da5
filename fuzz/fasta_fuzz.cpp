// The FASTA cut, from memory. The first eight bytes give first and last; the rest is the FASTA
// file. The cut holds exactly the sequence characters from max(first, 1) to min(last, length)
// in lines of 80 ended by CR LF, and the same cut is made from the sequence taken whole.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "platform/byte_order_mark.h"
#include "platform/byte_source.h"
#include "selection/fragment.h"
#include "text/fields.h"
#include "text/textlist.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8)
        return 0;
    std::int32_t first;
    std::int32_t last;
    std::memcpy(&first, data, 4);
    std::memcpy(&last, data + 4, 4);
    const std::string_view file(reinterpret_cast<const char*>(data + 8), size - 8);
    const selection::FastaCut cut =
        selection::CutFastaFrom(platform::ByteSource::InMemory(file), first, last);

    // The sequence the slow way: every trimmed, non-empty line that is no header, of the file as
    // the program reads text files (a leading byte-order mark left out).
    std::string sequence;
    text::ForEachLine(platform::WithoutByteOrderMark(file), [&](std::string_view line) {
        const std::string_view t = text::Trim(line);
        if (!t.empty() && t.front() != '>')
            sequence.append(t);
        return true;
    });
    if (cut.length != static_cast<std::int64_t>(sequence.size()))
        fuzz::Fail("length differs");
    const std::int64_t from = std::max<std::int64_t>(first, 1);
    const std::int64_t to = std::min<std::int64_t>(last, cut.length);
    std::string expected;
    if (from <= to)
        expected = sequence.substr(static_cast<std::size_t>(from - 1),
                                   static_cast<std::size_t>(to - from + 1));
    std::string lines;
    for (std::size_t i = 0; i < expected.size(); i += 80)
        lines.append(expected.substr(i, 80)).append("\r\n");
    if (lines.empty())
        lines = "\r\n";
    if (cut.lines != lines)
        fuzz::Fail("cut differs from the sequence taken whole");
    return 0;
}
