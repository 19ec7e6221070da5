#pragma once
// TextList: an ordered list of text lines, the table type of the whole program.
//
// Loading splits at CR LF, CR or LF; a last line without a line end counts, and a final line end
// does not add an empty line. A file that starts with a UTF-8 byte-order mark is loaded without
// it. Saving writes every line followed by CR LF and replaces the file
// atomically. Keyed lines are name=value: the name is the text before the first '=', the value
// the text after it; a line without '=' has no name and never matches a name lookup.
// Lookups compare with platform::CompareText (letter case ignored) unless the list is
// case-sensitive, and return the first match. A sorted list keeps that order and ignores an
// added text that it already holds.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::text {

// Calls f(std::string_view line) for every line of text, split at CR LF, CR or LF.
template <typename F>
void ForEachLine(std::string_view text, F&& f) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        std::size_t start = i;
        while (i < n && text[i] != '\r' && text[i] != '\n')
            ++i;
        f(text.substr(start, i - start));
        if (i < n && text[i] == '\r') {
            ++i;
            if (i < n && text[i] == '\n')
                ++i;
        } else if (i < n) {
            ++i;  // LF
        }
    }
}
// Views of every line of text (valid while text lives).
std::vector<std::string_view> SplitLines(std::string_view text);

std::string_view NamePart(std::string_view line);   // before the first '='; all of it if none
std::string_view ValuePart(std::string_view line);  // after the first '='; empty if none
bool HasName(std::string_view line);                // holds a '='

class TextList {
  public:
    explicit TextList(bool caseSensitive = false, bool sorted = false)
        : caseSensitive_(caseSensitive), sorted_(sorted) {}

    int Count() const { return static_cast<int>(lines_.size()); }
    bool Empty() const { return lines_.empty(); }
    const std::string& operator[](int i) const { return lines_[static_cast<std::size_t>(i)]; }
    const std::vector<std::string>& Lines() const { return lines_; }

    // Appends (or, when sorted, inserts in order; a text already present is ignored).
    // Returns the index of the text.
    int Add(std::string text);
    void Insert(int index, std::string text);
    void Delete(int index);
    void Clear() { lines_.clear(); }
    void Assign(std::vector<std::string> lines);

    int IndexOf(std::string_view text) const;
    int IndexOfName(std::string_view name) const;
    // Value of the first line with that name; empty when there is none.
    std::string Value(std::string_view name) const;

    // Replaces the content by the lines of text.
    void SetText(std::string_view text);
    // The lines, each followed by CR LF.
    std::string Text() const;
    // Throws corvane::Error "Cannot open file ..." / "Cannot create file ...".
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;

    bool CaseSensitive() const { return caseSensitive_; }
    bool Sorted() const { return sorted_; }

  private:
    int Compare(std::string_view a, std::string_view b) const;
    std::vector<std::string> lines_;
    bool caseSensitive_;
    bool sorted_;
};

}  // namespace corvane::text
