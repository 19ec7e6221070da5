#include "selection/line_chunks.h"

#include <cstring>

namespace corvane::selection {

LineChunks::LineChunks(const std::string& path, std::size_t chunk)
    : file_(path), buffer_((chunk < 64 ? 64 : chunk) + kReadablePad, '\0') {}

std::size_t LineChunks::CutPoint() const {
    std::size_t k = filled_;
    bool skippedFinalCr = false;
    while (k > 0) {
        const char c = buffer_[k - 1];
        if (c == '\n' || c == '\r') {
            if (c == '\r' && k == filled_ && !skippedFinalCr) {
                skippedFinalCr = true;  // its LF may be the next byte of the file
            } else {
                return k;
            }
        }
        --k;
    }
    return 0;
}

bool LineChunks::Next(std::string_view& piece) {
    // The bytes after the last piece move to the front.
    if (consumed_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + consumed_, filled_ - consumed_);
        filled_ -= consumed_;
        consumed_ = 0;
    }
    while (true) {
        if (!ended_) {
            const std::size_t space = Capacity() - filled_;
            const std::size_t n = file_.Read(buffer_.data() + filled_, space);
            filled_ += n;
            if (n < space)
                ended_ = true;
        }
        if (ended_) {
            if (filled_ == 0)
                return false;
            consumed_ = filled_;
            piece = std::string_view(buffer_.data(), filled_);
            return true;
        }
        const std::size_t cut = CutPoint();
        if (cut > 0) {
            consumed_ = cut;
            piece = std::string_view(buffer_.data(), cut);
            return true;
        }
        // One line fills the whole buffer: make room for more of it.
        buffer_.resize(2 * Capacity() + kReadablePad, '\0');
    }
}

}  // namespace corvane::selection
