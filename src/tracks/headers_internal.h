#pragma once
// Header lines of track files, as every reader and the row checker read them.

#include <string>
#include <string_view>

#include "text/fields.h"

namespace corvane::tracks {

// A line whose first character is '#'.
inline bool IsHeader(std::string_view line) {
    return !line.empty() && line.front() == '#';
}

// The header text: every '#' removed, then trimmed of codes 0 to 32 at both ends.
inline std::string HeaderText(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        if (c != '#')
            out.push_back(c);
    }
    return std::string(text::Trim(out));
}

}  // namespace corvane::tracks
