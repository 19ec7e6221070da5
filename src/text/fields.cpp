/*
 * Splits text into fields at a delimiter set and takes '\'-separated paths apart. The field
 * functions alternate SkipDelimiters and SkipField from an index, so a run of delimiters separates
 * like one and delimiters at either end make no empty field. The path functions scan back from the
 * end to the last '\', ':' or NUL and copy at most kMaxTail characters of a tail.
 */
#include "text/fields.h"

namespace corvane::text {

namespace {

// Longest file name or extension tail copied.
constexpr std::size_t kMaxTail = 260;

std::size_t SkipDelimiters(std::string_view text, std::string_view set, std::size_t i) {
    while (i < text.size() && IsDelimiter(set, text[i]))
        ++i;
    return i;
}

std::size_t SkipField(std::string_view text, std::string_view set, std::size_t i) {
    while (i < text.size() && !IsDelimiter(set, text[i]))
        ++i;
    return i;
}

}  // namespace

bool IsDelimiter(std::string_view set, char c) {
    return set.find(c) != std::string_view::npos;
}

int FieldCount(std::string_view text, std::string_view set) {
    int count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        i = SkipDelimiters(text, set, i);
        if (i < text.size()) {
            ++count;
            i = SkipField(text, set, i);
        }
    }
    return count;
}

Position FieldStart(int n, std::string_view text, std::string_view set) {
    if (n <= 0)
        return {};
    int j = 0;
    std::size_t i = 0;
    while (i < text.size() && j != n) {
        i = SkipDelimiters(text, set, i);
        if (i < text.size()) {
            ++j;
            if (j == n)
                return {true, static_cast<int>(i) + 1};
            i = SkipField(text, set, i);
        }
    }
    return {};
}

std::string_view FieldView(int n, std::string_view text, std::string_view set) {
    const Position start = FieldStart(n, text, set);
    if (!start.found)
        return {};
    // Back to a 0-based index for substr.
    const auto s = static_cast<std::size_t>(start.pos - 1);
    return text.substr(s, SkipField(text, set, s) - s);
}

std::string FieldAt(int n, std::string_view text, std::string_view set) {
    return std::string(FieldView(n, text, set));
}

std::string_view LastFieldView(std::string_view text, std::string_view set) {
    std::size_t end = text.size();
    // Trailing delimiters are passed first, so "a b  " split at blanks gives "b"; text of
    // delimiters only gives an empty view.
    while (end > 0 && IsDelimiter(set, text[end - 1]))
        --end;
    std::size_t start = end;
    while (start > 0 && !IsDelimiter(set, text[start - 1]))
        --start;
    return text.substr(start, end - start);
}

bool IsPathDelimiter(char c) {
    return c == '\\' || c == ':' || c == '\0';
}

std::string PathFileName(std::string_view path) {
    std::size_t i = path.size();
    while (i > 0 && !IsPathDelimiter(path[i - 1]))
        --i;
    // The file name is cut to at most 260 characters.
    return std::string(path.substr(i, kMaxTail));
}

Position FindExtensionDot(std::string_view text) {
    // The last dot of the whole text; found is false when a '\' follows it within 260 characters,
    // so in "a.b\c" the dot of a folder is no extension, yet pos still reports it.
    const std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    const std::string_view tail = text.substr(dot + 1, kMaxTail);
    return {tail.find('\\') == std::string_view::npos, static_cast<int>(dot) + 1};
}

std::string PathBaseName(std::string_view path) {
    std::string f = PathFileName(path);
    // Searched in the file name only: "dir\a.b.txt" gives "a.b".
    const Position dot = FindExtensionDot(f);
    if (dot.found)
        f.resize(static_cast<std::size_t>(dot.pos - 1));
    return f;
}

std::string PathExtension(std::string_view path) {
    const Position dot = FindExtensionDot(path);
    if (!dot.found)
        return {};
    // The dot's 1-based position, read as a 0-based index, is the character after it: "x\b.TXT"
    // gives "TXT", letter case kept.
    return std::string(path.substr(static_cast<std::size_t>(dot.pos), kMaxTail));
}

std::string PathDirectory(std::string_view path) {
    std::size_t i = path.size();
    while (i > 0 && !IsPathDelimiter(path[i - 1]))
        --i;
    if (i == 0)
        return {};  // no delimiter (also the empty path)
    // A path whose only delimiter is its first character, as "\f", keeps that character.
    if (i == 1)
        return std::string(path.substr(0, 1));
    const char c = path[i - 1];
    if (c == '\\') {
        // "C:\x" gives "C:\", while "dir\sub\f" gives "dir\sub" without the last '\'.
        if (path[i - 2] == ':')
            return std::string(path.substr(0, i));  // drive root keeps '\'
        return std::string(path.substr(0, i - 1));
    }
    return std::string(path.substr(0, i));  // ':' or NUL: kept
}

bool IsDigitString(std::string_view text) {
    // The empty text is not a digit string, so ParseIdList cannot meet it as such.
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::string_view Trim(std::string_view text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    // The unsigned cast keeps bytes above 127 from reading as negative and being trimmed.
    while (b < e && static_cast<unsigned char>(text[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32)
        --e;
    return text.substr(b, e - b);
}

bool IsBlankLine(std::string_view text) {
    return Trim(text).empty();
}

}  // namespace corvane::text
