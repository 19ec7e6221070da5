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
#include <cstring>
#include <string_view>

namespace corvane::tracks {

// One line and its fields.
struct TabRow {
    // Fields 1..7 are kept; the readers use no later one but the last.
    static constexpr int kKept = 7;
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

// Lines and only the last field of each, for a pass that needs nothing else. Splits exactly as
// RowScanner does; a text without any CR is cut at LFs with memchr, and the last field is found
// from the line's end.
class LastFieldScanner {
  public:
    explicit LastFieldScanner(std::string_view text)
        : rows_(text),
          p_(text.data()),
          end_(text.data() + text.size()),
          lfOnly_(text.empty() || std::memchr(text.data(), '\r', text.size()) == nullptr) {}

    bool Next(std::string_view& line, std::string_view& last) {
        if (!lfOnly_) {
            if (!rows_.Next(row_))
                return false;
            line = row_.line;
            last = row_.last;
            return true;
        }
        if (p_ >= end_)
            return false;
        const char* const start = p_;
        const auto* nl = static_cast<const char*>(
            std::memchr(start, '\n', static_cast<std::size_t>(end_ - start)));
        const char* const stop = nl != nullptr ? nl : end_;
        line = std::string_view(start, static_cast<std::size_t>(stop - start));
        const char* q = stop;
        while (q > start && q[-1] == '\t')
            --q;
        const char* f = q;
        while (f > start && f[-1] != '\t')
            --f;
        last = std::string_view(f, static_cast<std::size_t>(q - f));
        p_ = nl != nullptr ? nl + 1 : end_;
        return true;
    }

  private:
    RowScanner rows_;
    TabRow row_;
    const char* p_;
    const char* end_;
    bool lfOnly_;
};

}  // namespace corvane::tracks
