// The listing of a selection, from memory. The first byte picks the kind and the decimal
// separator, the next eight the range a and b; the rest is the track file, listed for the
// chromosomes chr1 and CHR3. The block is a title line, listed lines and one empty line, each
// listed line with the length column that the listing inserts.

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "platform/byte_source.h"
#include "platform/error.h"
#include "selection/listing.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9)
        return 0;
    const char* kinds[] = {"t\\a.posn", "t\\a.blast", "t\\a.expr", "t\\a.freq", "t\\a.graph"};
    const std::string entry = kinds[data[0] % 5];
    const char separator = (data[0] & 128) != 0 ? ',' : '.';
    std::int32_t a;
    std::int32_t b;
    std::memcpy(&a, data + 1, 4);
    std::memcpy(&b, data + 5, 4);
    const std::string_view file(reinterpret_cast<const char*>(data + 9), size - 9);
    std::string out;
    selection::ListTrackSource(platform::ByteSource::InMemory(file), entry, " chr1 CHR3 ", a, b,
                               separator, out);
    if (out.size() < 2 || out.back() != '\n' || out[out.size() - 2] != '\n')
        fuzz::Fail("a block ends with one empty line");
    if (out.rfind(entry.substr(entry.rfind('.') + 1) + "\tt\\a", 0) != 0)
        fuzz::Fail("a block starts with its title");
    return 0;
}
