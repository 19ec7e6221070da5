#pragma once
// Locale services shared by every layer: the decimal separator and the single case-insensitive
// comparison used for every lookup and every sort that ignores letter case.

#include <string>
#include <string_view>

namespace corvane::platform {

// The decimal separator of the C library locale in force (set from the user's environment at
// start-up by the toolkit). '.' under the "C" locale.
char DecimalSeparator();

// Compares two byte strings ignoring the letter case of ASCII letters; other bytes compare by
// their unsigned value. Returns <0, 0 or >0. This is the order of every case-insensitive sort.
int CompareText(std::string_view a, std::string_view b);
inline bool SameText(std::string_view a, std::string_view b) {
    return CompareText(a, b) == 0;
}

// ASCII lower case of a byte string (other bytes unchanged).
std::string LowerCase(std::string_view text);
inline char LowerChar(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

}  // namespace corvane::platform
