#pragma once
// The hot loop of the track readers: one pass over a whole file that splits it into lines and
// every line into its TAB-separated fields at the same time, without copying or allocating.
//
// Lines end at CR LF, LF or CR, exactly as text::ForEachLine splits them (a last line without a
// line end counts; a final line end adds no empty line). Fields follow text::ForEachField with
// the TAB set: a run of TABs separates like one and TABs at either end are ignored, so no field
// is empty. Blanks are part of a field.

#include <array>
#include <cstddef>
#include <string_view>

namespace corvane::tracks {

// One line and its fields.
struct TabRow {
    static constexpr int kKept =
        7;  // fields 1..7 are kept; the readers use no later one but the last
    std::string_view line;
    int count = 0;                              // number of fields
    std::array<std::string_view, kKept> field;  // field[i] is field i + 1 when i < count
    std::string_view last;                      // field number count; empty when count == 0

    std::string_view Field(int n) const {  // 1-based; empty when absent or beyond kKept
        return n >= 1 && n <= count && n <= kKept ? field[static_cast<std::size_t>(n - 1)]
                                                  : std::string_view();
    }
};

class RowScanner {
  public:
    explicit RowScanner(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    // Reads the next line into row; false after the last line.
    bool Next(TabRow& row) {
        if (p_ >= end_)
            return false;
        const char* p = p_;
        const char* const end = end_;
        const char* const lineStart = p;
        int count = 0;
        std::string_view last;
        while (p < end) {
            const char c = *p;
            if (c == '\t') {
                ++p;
                continue;
            }
            if (c == '\n' || c == '\r')
                break;
            const char* const start = p;
            ++p;
            while (p < end && !IsSpecial(*p))
                ++p;
            last = std::string_view(start, static_cast<std::size_t>(p - start));
            if (count < TabRow::kKept)
                row.field[static_cast<std::size_t>(count)] = last;
            ++count;
        }
        row.line = std::string_view(lineStart, static_cast<std::size_t>(p - lineStart));
        row.count = count;
        row.last = last;
        if (p < end) {
            if (*p == '\r' && p + 1 < end && p[1] == '\n')
                ++p;
            ++p;
        }
        p_ = p;
        return true;
    }

  private:
    static bool IsSpecial(char c) {
        // TAB (9), LF (10) and CR (13) are the only bytes that end a field.
        const auto u = static_cast<unsigned char>(c);
        return u <= 13 && ((1u << u) & ((1u << 9) | (1u << 10) | (1u << 13))) != 0;
    }
    const char* p_;
    const char* end_;
};

}  // namespace corvane::tracks
