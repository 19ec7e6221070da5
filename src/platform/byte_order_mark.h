#pragma once
// The UTF-8 byte-order mark that some editors put at the start of a text file. It is no part of
// the text: every text file the program reads is read without it.

#include <string_view>

namespace corvane::platform {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

inline bool StartsWithByteOrderMark(std::string_view text) {
    return text.starts_with(kUtf8ByteOrderMark);
}

// text without a leading byte-order mark.
inline std::string_view WithoutByteOrderMark(std::string_view text) {
    return StartsWithByteOrderMark(text) ? text.substr(kUtf8ByteOrderMark.size()) : text;
}

}  // namespace corvane::platform
