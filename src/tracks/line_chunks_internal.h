#pragma once
// The one reading path of track files: a source (a file or a buffer in memory) read in pieces of
// a fixed size into one buffer that is reused from piece to piece, each piece handed out as a
// run of whole lines. The memory a read needs is the buffer, whatever the size of the file; a
// single line longer than the buffer makes the buffer grow to hold it.
//
// A run ends just after a line end (LF, or CR not followed by LF); a CR LF is never split, so a
// scanner that splits each run at CR LF, LF or CR sees exactly the lines of the whole text. The
// last run of the range ends where the range ends, with or without a line end.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/byte_source.h"

namespace corvane::tracks {

class LineChunks {
  public:
    static constexpr std::uint64_t kToEnd = std::numeric_limits<std::uint64_t>::max();
    // Readable bytes kept after the buffer's end, so that a field near the end may be loaded 8
    // bytes at a time (text::detail::QuickIntegerAt and the like).
    static constexpr std::size_t kPadding = 64;

    // Reads source from offset begin to offset end (exclusive; kToEnd: to the source's end) in
    // pieces of chunk bytes, into buffer, which is made large enough and may be larger (it is
    // kept for later reads).
    LineChunks(const platform::ByteSource& source, std::uint64_t begin, std::uint64_t end,
               std::vector<char>& buffer, std::size_t chunk)
        : source_(source), next_(begin), end_(end), start_(begin), buffer_(buffer) {
        // No larger than the range needs, as far as its size is known (a file that grows while
        // it is read is still read to its end, in more pieces).
        std::uint64_t known = end != kToEnd ? end - std::min(begin, end) : source.Size();
        if (end == kToEnd && known > 0)
            known = known > begin ? known - begin : 1;
        if (known > 0 && known < chunk)
            chunk = static_cast<std::size_t>(known) + 1;
        capacity_ = std::max<std::size_t>(chunk, 1);
        if (buffer_.size() < capacity_ + kPadding)
            buffer_.resize(capacity_ + kPadding);
    }

    // The next run of whole lines; false when the range is read. A run stays valid until the
    // next call.
    bool Next(std::string_view& lines) {
        if (used_ > 0) {
            // The unfinished line at the end moves to the front.
            std::memmove(buffer_.data(), buffer_.data() + used_, have_ - used_);
            have_ -= used_;
            start_ += used_;
            used_ = 0;
        }
        while (true) {
            Fill();
            if (have_ == 0)
                return false;
            std::size_t cut = ended_ ? have_ : LastCut();
            if (cut > 0) {
                used_ = cut;
                lines = std::string_view(buffer_.data(), cut);
                return true;
            }
            // One line fills the whole buffer: make room for more of it.
            capacity_ *= 2;
            if (buffer_.size() < capacity_ + kPadding)
                buffer_.resize(capacity_ + kPadding);
        }
    }

    // The source offset of the run last returned.
    std::uint64_t Offset() const { return start_; }
    // The end of the memory that may be read around a run (the buffer with its padding).
    const char* ReadableEnd() const { return buffer_.data() + buffer_.size(); }

  private:
    void Fill() {
        while (!ended_ && have_ < capacity_) {
            std::size_t want = capacity_ - have_;
            if (end_ != kToEnd) {
                if (next_ >= end_) {
                    ended_ = true;
                    break;
                }
                want = static_cast<std::size_t>(std::min<std::uint64_t>(want, end_ - next_));
            }
            const std::size_t got = source_.ReadAt(next_, buffer_.data() + have_, want);
            if (got == 0) {
                ended_ = true;
                break;
            }
            have_ += got;
            next_ += got;
        }
    }

    // The length of the longest prefix that ends just after a line end, without splitting a
    // CR LF: a CR in the last byte may be followed by an LF not yet read. 0 when there is none.
    std::size_t LastCut() const {
        const char* b = buffer_.data();
        for (std::size_t e = have_; e > 0; --e) {
            const char c = b[e - 1];
            if (c == '\n' || (c == '\r' && e < have_))
                return e;
        }
        return 0;
    }

    const platform::ByteSource& source_;
    std::uint64_t next_;   // source offset of the next read
    std::uint64_t end_;    // end of the range, or kToEnd
    std::uint64_t start_;  // source offset of buffer_[0]
    std::vector<char>& buffer_;
    std::size_t capacity_ = 0;  // bytes of buffer_ that hold data (the rest is padding)
    std::size_t have_ = 0;      // bytes read into buffer_
    std::size_t used_ = 0;      // bytes handed out by the last Next
    bool ended_ = false;        // the range or the source has no more bytes
};

// The first line start at or after offset from: the offset just after a line end, never between
// the CR and the LF of a CR LF. 0 when from is 0; the source's end (as found by reading) when no
// line starts after from.
inline std::uint64_t LineStartFrom(const platform::ByteSource& source, std::uint64_t from) {
    if (from == 0)
        return 0;
    char window[4096];
    std::uint64_t at = from - 1;  // the byte before a line start is a line end
    bool afterCr = false;
    while (true) {
        const std::size_t got = source.ReadAt(at, window, sizeof window);
        if (got == 0)
            return at;
        for (std::size_t i = 0; i < got; ++i) {
            const char c = window[i];
            if (afterCr)
                return c == '\n' ? at + i + 1 : at + i;
            if (c == '\n')
                return at + i + 1;
            afterCr = c == '\r';
        }
        at += got;
    }
}

}  // namespace corvane::tracks
