/*
 * Splits text into lines and name=value parts, and implements TextList, whose lines_ stay in
 * insertion order or, when sorted_, in Compare order. Sorted lists find by binary search and drop
 * an added duplicate, while unsorted lists append and scan linearly. SetText and LoadFromFile go
 * through Assign, so a sorted list re-sorts and deduplicates loaded lines.
 */
#include "text/textlist.h"

#include <algorithm>

#include "platform/fs.h"
#include "platform/locale.h"

namespace corvane::text {

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    ForEachLine(text, [&](std::string_view line) { lines.push_back(line); });
    return lines;
}

std::string_view NamePart(std::string_view line) {
    return line.substr(0, line.find('='));
}

std::string_view ValuePart(std::string_view line) {
    const auto eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
}

bool HasName(std::string_view line) {
    return line.find('=') != std::string_view::npos;
}

int TextList::Compare(std::string_view a, std::string_view b) const {
    if (caseSensitive_)
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return platform::CompareText(a, b);
}

int TextList::Add(std::string text) {
    if (!sorted_) {
        lines_.push_back(std::move(text));
        return Count() - 1;
    }
    // lower_bound gives the first line not less than text, so an equal line, if there is one, sits
    // exactly there.
    auto it = std::lower_bound(
        lines_.begin(), lines_.end(), text,
        [&](const std::string& a, const std::string& b) { return Compare(a, b) < 0; });
    if (it != lines_.end() && Compare(*it, text) == 0)
        return static_cast<int>(it - lines_.begin());
    it = lines_.insert(it, std::move(text));
    return static_cast<int>(it - lines_.begin());
}

void TextList::Insert(int index, std::string text) {
    // Insert and Delete do not look at sorted_; on a sorted list the caller keeps the order that
    // Add and IndexOf's binary search rely on.
    lines_.insert(lines_.begin() + index, std::move(text));
}

void TextList::Delete(int index) {
    lines_.erase(lines_.begin() + index);
}

void TextList::Assign(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    if (sorted_) {
        // lines_ is emptied so every line goes back through Add, which sorts and drops duplicates;
        // with case ignored, {b, a, B} becomes {a, b}.
        std::vector<std::string> all = std::move(lines_);
        lines_.clear();
        for (auto& line : all)
            Add(std::move(line));
    }
}

int TextList::IndexOf(std::string_view text) const {
    if (sorted_) {
        auto it = std::lower_bound(
            lines_.begin(), lines_.end(), text,
            [&](const std::string& a, std::string_view b) { return Compare(a, b) < 0; });
        if (it != lines_.end() && Compare(*it, text) == 0)
            return static_cast<int>(it - lines_.begin());
        return -1;
    }
    // An unsorted list is scanned from the start, so the first equal line wins.
    for (int i = 0; i < Count(); ++i) {
        if (Compare(lines_[static_cast<std::size_t>(i)], text) == 0)
            return i;
    }
    return -1;
}

int TextList::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string& line = lines_[static_cast<std::size_t>(i)];
        // A line without '=' is skipped, even though NamePart would return the whole line.
        if (HasName(line) && Compare(NamePart(line), name) == 0)
            return i;
    }
    return -1;
}

std::string TextList::Value(std::string_view name) const {
    const int i = IndexOfName(name);
    return i < 0 ? std::string() : std::string(ValuePart(lines_[static_cast<std::size_t>(i)]));
}

void TextList::SetText(std::string_view text) {
    std::vector<std::string> lines;
    ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    Assign(std::move(lines));
}

std::string TextList::Text() const {
    std::size_t size = 0;
    // Each line adds 2 bytes for CR LF, so the output is allocated once.
    for (const auto& line : lines_)
        size += line.size() + 2;
    std::string out;
    out.reserve(size);
    for (const auto& line : lines_) {
        out += line;
        out += "\r\n";
    }
    return out;
}

void TextList::LoadFromFile(const std::string& path) {
    SetText(platform::ReadTextFile(path));
}

void TextList::SaveToFile(const std::string& path) const {
    platform::WriteFileAtomic(path, Text());
}

}  // namespace corvane::text
