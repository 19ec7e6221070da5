#pragma once
// Splitting lines into fields and taking paths apart.
//
// Positions are 1-based. A field is a maximal run of characters none of which is in the
// delimiter set; runs of delimiters separate like one, and delimiters at either end are ignored,
// so a field is never empty. The path functions use the fixed delimiters '\', ':' and NUL and
// copy at most 260 characters of a tail (see each function).

#include <string>
#include <string_view>

namespace corvane::text {

inline constexpr std::string_view kTab = "\t";
inline constexpr std::string_view kEquals = "=";
inline constexpr std::string_view kBlank = " ";
inline constexpr std::string_view kTabBlank = "\t ";
inline constexpr std::string_view kDot = ".";

struct Position {
    bool found = false;
    int pos = 0;  // 1-based; 0 when nothing was found
};

bool IsDelimiter(std::string_view set, char c);
int FieldCount(std::string_view text, std::string_view set);
// Field n (1-based) starts at the reported position; n <= 0 or n > FieldCount is not found.
Position FieldStart(int n, std::string_view text, std::string_view set);
// Field n as a copy; empty when there is no field n. Nothing is trimmed.
std::string FieldAt(int n, std::string_view text, std::string_view set);
// The same field as a view into text (for hot loops).
std::string_view FieldView(int n, std::string_view text, std::string_view set);
// The last field (field FieldCount); empty when there is none.
std::string_view LastFieldView(std::string_view text, std::string_view set);

// Splits text into its fields in one pass, calling f(std::string_view) for each, in order.
// Stops early when f returns false. Returns the number of fields visited.
template <typename F>
int ForEachField(std::string_view text, std::string_view set, F&& f) {
    int count = 0;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        while (i < n && IsDelimiter(set, text[i]))
            ++i;
        if (i >= n)
            break;
        std::size_t start = i;
        while (i < n && !IsDelimiter(set, text[i]))
            ++i;
        ++count;
        if (!f(text.substr(start, i - start)))
            break;
    }
    return count;
}

bool IsPathDelimiter(char c);
std::string PathFileName(std::string_view path);
std::string PathBaseName(std::string_view path);
std::string PathExtension(std::string_view path);
std::string PathDirectory(std::string_view path);
Position FindExtensionDot(std::string_view text);
bool IsDigitString(std::string_view text);

// Removes the characters of code 0 to 32 at both ends.
std::string_view Trim(std::string_view text);
bool IsBlankLine(std::string_view text);  // empty after Trim

}  // namespace corvane::text
