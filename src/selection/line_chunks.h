#pragma once
// A text file read in pieces of whole lines, through one reused buffer, for the readers that must
// not hold a whole file: each piece can be split by the track readers' line scanner as if it
// were the whole text. Lines end at CR LF, LF or CR; a CR LF is never split between two pieces,
// so the lines seen over all pieces are exactly the lines of the whole file. A line longer than
// the buffer grows the buffer until it fits.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/chunked_file.h"

namespace corvane::selection {

class LineChunks {
  public:
    static constexpr std::size_t kDefaultChunk = std::size_t{1} << 20;
    // Bytes after every piece that may be read (never part of any line): enough for the 8-byte
    // number loads of text::detail::QuickIntegerAt and for copying a line in 16-byte blocks.
    static constexpr std::size_t kReadablePad = 16;

    // Opens the file (corvane::Error "Cannot open file ..." on failure).
    explicit LineChunks(const std::string& path, std::size_t chunk = kDefaultChunk);

    // The next piece of whole lines (the file's last line may lack its line end); false at the
    // end of the file. The view lives until the next call; ReadableEnd() bounds the bytes
    // behind it that may be loaded.
    bool Next(std::string_view& piece);
    const char* ReadableEnd() const { return buffer_.data() + buffer_.size(); }
    // The file's size when it was opened.
    std::size_t SizeHint() const { return file_.SizeHint(); }

  private:
    std::size_t Capacity() const { return buffer_.size() - kReadablePad; }
    // The offset just after the last line end of buffer_[0, filled_) that is surely complete
    // (a CR at the very end may be the first half of a CR LF); 0 when there is none.
    std::size_t CutPoint() const;

    platform::ChunkedFile file_;
    std::vector<char> buffer_;
    std::size_t filled_ = 0;    // bytes of the file in the buffer
    std::size_t consumed_ = 0;  // of those, the bytes given out as the last piece
    bool ended_ = false;        // the end of the file was read
};

}  // namespace corvane::selection
