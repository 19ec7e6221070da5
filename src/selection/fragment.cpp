/*
 * Cuts a 1-based, inclusive stretch out of a FASTA file's sequence while the file is read in
 * chunks, and saves it as a fragment file. CutFastaFrom takes pieces of whole lines from
 * tracks::LineChunks and splits each piece into lines with ForEachLine. It trims each line, keeps
 * the last '>' line as the header, and passes the part of each sequence line that falls in the
 * range to a LineWriter, which wraps it into 80-column lines ended by CR LF. SaveFragment checks
 * the name, finds the FASTA file, cuts it and writes the header line and the cut atomically.
 */
#include "selection/fragment.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/error.h"
#include "platform/fs.h"
#include "text/fields.h"
#include "tracks/text_rows.h"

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
        // The cursor yields the next special byte of the text, or a position at or past size when
        // none is left, so the last line without a line end still ends at size.
        std::size_t s = cursor.Next();
        while (s < size && text[s] == '\t')
            s = cursor.Next();
        f(text.substr(start, s - start));
        // A CR LF pair is one line end: stepping the cursor and s over the LF keeps it from ending
        // a second, empty line.
        if (s < size && text[s] == '\r' && s + 1 < size && text[s + 1] == '\n') {
            cursor.Next();
            ++s;
        }
        start = s + 1;
    }
}

void AppendNumber(std::string& out, std::int64_t v) {
    // 24 bytes hold any int64, which has at most 19 digits and a sign.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

}  // namespace

namespace {

// Appends the characters of a cut to its 80-column lines.
class LineWriter {
  public:
    explicit LineWriter(std::string& out) : out_(out) {}
    void Append(std::string_view text) {
        while (!text.empty()) {
            // Only what still fits on the current line is taken: at column 75 with 10 characters
            // left, 5 are written, the line ends, and the other 5 start the next line.
            const std::size_t k = std::min(text.size(), kLineWidth - column_);
            out_.append(text.substr(0, k));
            text.remove_prefix(k);
            column_ += k;
            if (column_ == kLineWidth) {
                out_.append("\r\n");
                column_ = 0;
            }
        }
    }
    // Ends the last, shorter line; a cut of nothing is one empty line.
    void Finish() {
        if (column_ > 0 || out_.empty())
            out_.append("\r\n");
    }

  private:
    std::string& out_;
    std::size_t column_ = 0;
};

}  // namespace

FastaCut CutFasta(const std::string& path, std::int32_t first, std::int32_t last) {
    return CutFastaFrom(platform::ByteSource::OpenFile(path), first, last);
}

FastaCut CutFastaFrom(const platform::ByteSource& source, std::int32_t first, std::int32_t last) {
    FastaCut cut;
    cut.first = first;
    std::vector<char> buffer;
    tracks::LineChunks lines(source, 0, tracks::LineChunks::kToEnd, buffer, kFastaChunk);
    // Positions below 1 hold nothing, so the start is raised to 1, while cut.first keeps the value
    // asked for.
    const std::int64_t from = std::max<std::int64_t>(first, 1);
    const std::int64_t to = last;
    if (from <= to) {
        // The cut never holds more than the file, and 2 bytes of line end per 80.
        const auto most =
            std::min<std::int64_t>(to - from + 1, static_cast<std::int64_t>(source.Size()));
        // For example, most 200 reserves 200 + 5 + 2 bytes: CR LF per 80 characters plus the last
        // line end.
        cut.lines.reserve(static_cast<std::size_t>(most + most / 40 + 2));
    }
    LineWriter writer(cut.lines);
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
            // The current line covers positions length+1 .. length+n. With length 80, n 60 and the
            // range 100..120, lo is 100 and hi is 120, so 21 characters are taken from offset 19.
            const std::int64_t lo = std::max(from, length + 1);
            const std::int64_t hi = std::min(to, length + n);
            if (lo <= hi) {
                writer.Append(t.substr(static_cast<std::size_t>(lo - length - 1),
                                       static_cast<std::size_t>(hi - lo + 1)));
            }
            // Every sequence line is counted, even past the range, so length ends as the whole
            // sequence's length.
            length += n;
        });
    }
    writer.Finish();
    cut.length = length;
    // The end is clamped to what exists: asking for 500 of a 300-long sequence gives last 300.
    cut.last = last <= length ? last : static_cast<std::int32_t>(length);
    return cut;
}

std::string FastaCut::HeaderLine() const {
    std::string out = header;
    out.append("  -> Selected Nucleotides: ");
    AppendNumber(out, first);
    out.append(" - ");
    AppendNumber(out, last);
    out.append("\r\n");
    return out;
}

std::string FragmentText(const FastaCut& cut) {
    return cut.HeaderLine() + cut.lines;
}

std::string FastaNotFoundMessage(std::string_view chromosome) {
    return "Fasta file not found: " + MessageText(chromosome) + ".fasta";
}

std::string FragmentPath(const genome::Folders& folders, std::string_view chromosome) {
    return folders.seqs + std::string(chromosome) + "_fragment.fasta";
}

FragmentResult SaveFragment(const genome::Folders& folders, std::string_view chromosome,
                            std::int32_t first, std::int32_t last) {
    const std::string target = FragmentPath(folders, chromosome);
    // The name comes from the data file: it must not lead out of the seqs (or data) folder.
    if (!platform::IsSafeFileName(chromosome))
        throw CannotCreateFile(target, "The chromosome name is not a valid file name.");
    const auto fasta = platform::ResolveEntry(folders.data, std::string(chromosome) + ".fasta");
    if (!fasta)
        return FragmentResult::FastaMissing;
    const FastaCut cut = CutFasta(*fasta, first, last);
    // The header line and the cut are passed as two parts, so they are never joined into one
    // string here.
    platform::WriteFileAtomic(target, {cut.HeaderLine(), cut.lines});
    return FragmentResult::Written;
}

}  // namespace corvane::selection
