#include "selection/fragment.h"

#include <algorithm>
#include <charconv>

#include "platform/error.h"
#include "platform/fs.h"
#include "selection/line_chunks.h"
#include "text/fields.h"
#include "tracks/rows.h"

namespace corvane::selection {

namespace {

constexpr std::size_t kFastaChunk = std::size_t{1} << 18;
constexpr std::size_t kLineWidth = 80;

// Calls f(line) for every line of text, split at CR LF, LF or CR by the track readers' scanner
// (a TAB inside a line is passed over).
template <typename F>
void ForEachLine(std::string_view text, F&& f) {
    tracks::SpecialBytes specials(text);
    tracks::SpecialBytes::Cursor cursor = specials.Take();
    const std::size_t size = text.size();
    std::size_t start = 0;
    while (start < size) {
        std::size_t s = cursor.Next();
        while (s < size && text[s] == '\t')
            s = cursor.Next();
        f(text.substr(start, s - start));
        if (s < size && text[s] == '\r' && s + 1 < size && text[s + 1] == '\n') {
            cursor.Next();
            ++s;
        }
        start = s + 1;
    }
}

void AppendNumber(std::string& out, std::int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

}  // namespace

FastaCut CutFasta(const std::string& path, std::int32_t first, std::int32_t last) {
    FastaCut cut;
    LineChunks lines(path, kFastaChunk);
    const std::int64_t from = std::max<std::int64_t>(first, 1);
    const std::int64_t to = last;
    if (from <= to) {
        // The cut never holds more than the file.
        cut.sequence.reserve(static_cast<std::size_t>(
            std::min<std::int64_t>(to - from + 1, static_cast<std::int64_t>(lines.SizeHint()))));
    }
    std::int64_t length = 0;  // sequence characters before the current line
    std::string_view piece;
    while (lines.Next(piece)) {
        ForEachLine(piece, [&](std::string_view line) {
            const std::string_view t = text::Trim(line);
            if (t.empty())
                return;
            if (t.front() == '>') {
                cut.header.assign(t);
                return;
            }
            const auto n = static_cast<std::int64_t>(t.size());
            const std::int64_t lo = std::max(from, length + 1);
            const std::int64_t hi = std::min(to, length + n);
            if (lo <= hi) {
                cut.sequence.append(t.substr(static_cast<std::size_t>(lo - length - 1),
                                             static_cast<std::size_t>(hi - lo + 1)));
            }
            length += n;
        });
    }
    cut.length = length;
    cut.last = last <= length ? last : static_cast<std::int32_t>(length);
    return cut;
}

std::string FragmentText(const FastaCut& cut, std::int32_t first) {
    std::string out;
    const std::size_t n = cut.sequence.size();
    out.reserve(cut.header.size() + 64 + n + (n / kLineWidth + 1) * 2);
    out.append(cut.header).append("  -> Selected Nucleotides: ");
    AppendNumber(out, first);
    out.append(" - ");
    AppendNumber(out, cut.last);
    out.append("\r\n");
    std::size_t p = 0;
    do {
        out.append(cut.sequence, p, std::min(kLineWidth, n - p)).append("\r\n");
        p += kLineWidth;
    } while (p < n);
    return out;
}

std::string FastaNotFoundMessage(std::string_view chromosome) {
    return "Fasta file not found: " + std::string(chromosome) + ".fasta";
}

FragmentResult SaveFragment(const genome::Folders& folders, std::string_view chromosome,
                            std::int32_t first, std::int32_t last) {
    const std::string target = folders.seqs + std::string(chromosome) + "_fragment.fasta";
    // The name comes from the data file: it must not lead out of the seqs (or data) folder.
    if (!platform::IsSafeFileName(chromosome))
        throw CannotCreateFile(target, "The chromosome name is not a valid file name.");
    const auto fasta = platform::ResolveEntry(folders.data, std::string(chromosome) + ".fasta");
    if (!fasta)
        return FragmentResult::FastaMissing;
    const FastaCut cut = CutFasta(*fasta, first, last);
    platform::WriteFileAtomic(target, FragmentText(cut, first));
    return FragmentResult::Written;
}

}  // namespace corvane::selection
