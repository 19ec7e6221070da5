#pragma once
// The rows of an output file on their way to the write-behind thread.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "import/row_numbers.h"
#include "platform/write_behind.h"

namespace corvane::import::detail {

// The rows of an output file, gathered in one large buffer that goes whole to the write-behind
// thread when full: appending is a copy at a cursor, without a check of capacity per piece.
class RowBuffer {
  public:
    RowBuffer(platform::WriteBehind& behind, platform::WriteBehind::File file);
    // Room for n bytes at the end: where to write them. Done(end) keeps what was written up to
    // end (at most the n bytes).
    char* Room(std::size_t n) {
        if (buffer_.size() - used_ < n)
            MakeRoom(n);
        return buffer_.data() + used_;
    }
    void Done(char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
    void Append(std::string_view text) {
        char* w = Room(text.size());
        std::memcpy(w, text.data(), text.size());
        used_ += text.size();
    }
    void Push(char c) { *Room(1) = c, ++used_; }
    void Integer(std::int64_t value) { Done(WriteInteger(Room(20), value)); }
    void Position(std::string_view text, std::int64_t value, bool plusOne) {
        Done(WritePosition(Room(std::max<std::size_t>(text.size() + 1, 20)), text, value, plusOne));
    }
    void Decimal(std::string_view text, char separator) {
        Done(WriteDecimal(Room(text.size()), text, separator));
    }
    // After a row: hands the buffer over once it holds a good piece.
    void EndRow() {
        if (used_ >= kPiece)
            Hand();
    }
    // Hands over what is left, without waiting.
    void Flush() {
        if (used_ > 0)
            Hand();
    }
    // Hands over what is left, then piece, rows written elsewhere, without copying it. Returns a
    // buffer for the next piece, with a size and stale bytes (see WriteBehind::WriteKeepingSize).
    std::string HandOver(std::string&& piece) {
        Flush();
        return behind_.WriteKeepingSize(file_, std::move(piece));
    }
    // Hands over what is left and waits until the thread has written everything.
    void Finish() {
        Flush();
        behind_.Finish();
    }
    const platform::WriteBehind::File& File() const { return file_; }
    // Goes on with another file, once everything of the last one was handed over (Flush): one
    // buffer serves a series of files.
    void Switch(platform::WriteBehind::File file) { file_ = std::move(file); }

    static constexpr std::size_t kPiece = std::size_t{1} << 20;

  private:
    void MakeRoom(std::size_t n);
    void Hand();
    platform::WriteBehind& behind_;
    platform::WriteBehind::File file_;
    std::string buffer_;  // its size is the room; used_ bytes of it are rows
    std::size_t used_ = 0;
};

}  // namespace corvane::import::detail
