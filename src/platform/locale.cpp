/*
 * Folds case for ASCII letters A to Z only, through LowerChar, so that CompareText and LowerCase
 * agree on one order for every lookup and sort.
 */
#include "platform/locale.h"

#include <clocale>

namespace corvane::platform {

char DecimalSeparator() {
    const std::lconv* lc = std::localeconv();
    if (lc == nullptr || lc->decimal_point == nullptr || lc->decimal_point[0] == '\0')
        return '.';
    return lc->decimal_point[0];
}

int CompareText(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(LowerChar(a[i]));
        const auto cb = static_cast<unsigned char>(LowerChar(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // When one string is a prefix of the other, the shorter sorts first, so "ab" comes before
    // "ABC".
    return a.size() < b.size() ? -1 : 1;
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = LowerChar(c);
    return out;
}

}  // namespace corvane::platform
