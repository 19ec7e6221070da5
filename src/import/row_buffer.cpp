// The output buffer of the rows.

#include "import/row_buffer.h"

namespace corvane::import::detail {

RowBuffer::RowBuffer(platform::WriteBehind& behind, platform::WriteBehind::File file)
    : behind_(behind), file_(std::move(file)) {
    buffer_.resize(kPiece + kPiece / 8);
}

void RowBuffer::MakeRoom(std::size_t n) {
    if (used_ > 0)
        Hand();
    if (buffer_.size() < n)
        buffer_.resize(n);
}

void RowBuffer::Hand() {
    buffer_.resize(used_);
    // The buffer that comes back keeps its size: only what it lacks of the room is zeroed.
    buffer_ = behind_.WriteKeepingSize(file_, std::move(buffer_));
    if (buffer_.size() < kPiece + kPiece / 8)
        buffer_.resize(kPiece + kPiece / 8);
    used_ = 0;
}

}  // namespace corvane::import::detail
