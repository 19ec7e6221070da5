/*
 * Escapes a data-file word for a one-line message: ShownWord walks the text MessageText returns,
 * byte by byte, and QuotedWord only wraps that result in single quotes.
 */
#include "text/quoted.h"

#include "platform/error.h"

namespace corvane::text {

std::string ShownWord(std::string_view word) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : MessageText(word)) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\t') {
            out += "\\t";
        } else if (u < 32 || u == 127) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string QuotedWord(std::string_view word) {
    return "'" + ShownWord(word) + "'";
}

}  // namespace corvane::text
