#pragma once
// Reading the user's files: plain or gzip-compressed, regular files or pipes, line by line
// with a bound on a line's length.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "import/import.h"

namespace corvane::import::detail {

// Reads a file from its start, decompressing it when it starts with the gzip magic bytes. A pipe
// (or another file that is no regular file, such as a terminal) is read once, as a stream: a
// pipe's first bytes are looked at through a copy, so a compressed one is decompressed too; a
// compressed stream of another kind is refused with a hint.
class InputFile {
  public:
    // Throws corvane::Error "Cannot open file ..." for a missing file or a folder.
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Up to n bytes into out; 0 at the end. Throws corvane::Error on a read or format error.
    std::size_t Read(char* out, std::size_t n);
    // Bytes of the file on disk consumed so far, and its size (0 for a stream).
    std::uint64_t Consumed() const;
    std::uint64_t Size() const { return size_; }
    const std::string& Path() const { return path_; }

  private:
    struct Inflater;
    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t plainConsumed_ = 0;
    bool stream_ = false;    // a pipe or the like: read once, and not for a peek beforehand
    bool firstRead_ = true;  // a stream's first bytes are still to be looked at
    // Compressed input is inflated ahead on a thread of its own, so that the second core
    // decompresses while this one converts.
    std::unique_ptr<Inflater> inflater_;
};

// Whether path names something that can only be read once, as a stream (a pipe, a terminal, a
// socket): no regular file and no folder. Such a source is not opened for a look beforehand.
bool IsStream(const std::string& path);

// The longest input line that a row is read from: a longer line (of a file of the wrong kind, or
// a damaged one) is reported and skipped without being kept in memory. The same limit holds for a
// FASTA header line.
inline constexpr std::size_t kMaxLine = std::size_t{1} << 20;
// VCF rows carry one column per sample after the eight that are read: they may be longer.
inline constexpr std::size_t kMaxVcfLine = std::size_t{64} << 20;
// The reason given for a line above the limit.
std::string LongLineReason(std::size_t limit);
// The message for an input that holds NUL bytes in its first kTextCheck bytes: no text at all.
inline constexpr std::size_t kTextCheck = std::size_t{64} << 10;
std::string NotTextReason(const std::string& path);

// A block of whole lines of a file, in a buffer of its own: bytes [begin, end) of bytes. The last
// line lacks its line end only at the file's end. longLine: instead, one line above the limit,
// skipped.
struct LineBlock {
    std::vector<char> bytes;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool longLine = false;
};

// Calls f(line, number) for every line of the file (1-based numbers), without its line end
// (LF, CR LF or a lone CR at the end of the file); f returns false to stop. A line longer than
// the limit is not given to f but to tooLong(number), and skipped: the memory held stays below
// the limit and a few megabytes whatever the input. The observer's Progress is asked every few
// megabytes; a false answer throws Cancelled.
class LineReader {
  public:
    LineReader(const std::string& path, Observer& observer, std::size_t maxLine = kMaxLine);
    template <typename F, typename G>
    void ForEach(F&& f, G&& tooLong);
    // Instead of ForEach: the next block of whole lines, of about want bytes, read straight into
    // the buffer that block takes (it gives its own buffer, of any size, for the rest): so blocks
    // can be read on while others are converted. The lines, their numbers and the lines above the
    // limit are those ForEach gives (see ForEachLineOfBlock). False at the end.
    bool NextBlock(LineBlock& block, std::size_t want);
    InputFile& File() { return file_; }

  private:
    // Reads up to limit bytes more behind the unread part; false at the end.
    bool Fill(std::size_t limit = SIZE_MAX);
    bool SkipLine();  // drops the unread part and the rest of its line; false at the end
    InputFile file_;
    Observer& observer_;
    std::size_t maxLine_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t sinceProgress_ = 0;
    bool firstFill_ = true;
    bool ended_ = false;  // NextBlock met the end
};

template <typename F, typename G>
void LineReader::ForEach(F&& f, G&& tooLong) {
    std::uint64_t number = 0;
    std::size_t scan = begin_;
    for (;;) {
        const char* base = buffer_.data();
        const void* nl = scan < end_ ? std::memchr(base + scan, '\n', end_ - scan) : nullptr;
        const std::size_t length =
            (nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - base) : end_) - begin_;
        if (length > maxLine_ + 1) {
            // Longer than the limit even without a CR at its end.
            tooLong(++number);
            if (nl != nullptr) {
                begin_ += length + 1;
            } else if (!SkipLine()) {
                return;
            }
            scan = begin_;
            continue;
        }
        if (nl == nullptr) {
            scan = end_ - begin_;
            if (Fill()) {
                scan += begin_;
                continue;
            }
            if (begin_ == end_)
                return;
            // A last line without a line end.
            std::string_view line(buffer_.data() + begin_, end_ - begin_);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            begin_ = end_;
            if (line.size() > maxLine_)
                tooLong(++number);
            else
                f(line, ++number);
            return;
        }
        std::string_view line(base + begin_, length);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        begin_ += length + 1;
        scan = begin_;
        if (line.size() > maxLine_) {
            tooLong(++number);
            continue;
        }
        if (!f(line, ++number))
            return;
    }
}

// Calls f(line, number) for every line of a block as ForEach does (number from 1 in the block;
// the caller adds the lines before it), tooLong(number) for a line above maxLine. Returns the
// number of lines of the block.
template <typename F, typename G>
std::uint64_t ForEachLineOfBlock(const LineBlock& block, std::size_t maxLine, F&& f, G&& tooLong) {
    if (block.longLine) {
        tooLong(std::uint64_t{1});
        return 1;
    }
    const char* p = block.bytes.data() + block.begin;
    const char* const end = block.bytes.data() + block.end;
    std::uint64_t number = 0;
    while (p != end) {
        const auto* nl =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* const lineEnd = nl != nullptr ? nl : end;
        std::string_view line(p, static_cast<std::size_t>(lineEnd - p));
        p = nl != nullptr ? nl + 1 : end;
        ++number;
        if (line.size() > maxLine + 1) {
            tooLong(number);
            continue;
        }
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > maxLine)
            tooLong(number);
        else
            f(line, number);
    }
    return number;
}

// A CR inside a line (its line end is taken off before): the program's files end a line at a
// lone CR too, so a field holding one would split the row it is written into.
inline bool HasInnerCr(std::string_view line) {
    return std::memchr(line.data(), '\r', line.size()) != nullptr;
}
inline constexpr std::string_view kInnerCrReason =
    "a CR inside the line, which would end the row where it is written";

}  // namespace corvane::import::detail
