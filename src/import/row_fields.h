#pragma once
// The fields of an input row.

#include <cstddef>
#include <string_view>

namespace corvane::import::detail {

// Fields of an input row split at every TAB (an empty column stays an empty field), or, for a
// line without a TAB where allowed, at runs of blanks.
struct Fields {
    static constexpr std::size_t kMax = 16;
    std::string_view at[kMax];
    std::size_t count = 0;  // fields found, at most kMax (the last one holds the rest)
    void SplitTabs(std::string_view line);
    void SplitBlanks(std::string_view line);
    // TABs when the line has one, else blanks (BED and bedGraph allow either).
    void SplitWhitespace(std::string_view line);
};

}  // namespace corvane::import::detail
