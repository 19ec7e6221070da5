// Splitting input rows into their fields.

#include <bit>
#include <cstdint>
#include <cstring>

#include "import/row_fields.h"

namespace corvane::import::detail {

void Fields::SplitTabs(std::string_view line) {
    // Eight bytes at a time: a word whose bytes hold no TAB is passed in one step, and each TAB
    // in it is found from its mask. Rows are short, so a search call per field would cost more.
    count = 0;
    const char* const base = line.data();
    const std::size_t n = line.size();
    std::size_t start = 0;
    // Ends the field before the TAB at i; true when the next field is the last one allowed,
    // which then holds the rest of the line.
    auto tabAt = [&](std::size_t i) {
        at[count++] = std::string_view(base + start, i - start);
        start = i + 1;
        return count + 1 == kMax;
    };
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
        constexpr std::uint64_t kTabs = 0x0909090909090909ULL;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, base + i, sizeof word);
            // The high bit of each byte that is a TAB, and of no other (exact, without carries
            // between bytes).
            const std::uint64_t x = word ^ kTabs;
            std::uint64_t tabs = ~(((x & kLow7) + kLow7) | x | kLow7);
            for (; tabs != 0; tabs &= tabs - 1) {
                if (tabAt(i + static_cast<std::size_t>(std::countr_zero(tabs)) / 8)) {
                    at[count++] = std::string_view(base + start, n - start);
                    return;
                }
            }
        }
    }
    for (; i < n; ++i) {
        if (base[i] == '\t' && tabAt(i)) {
            at[count++] = std::string_view(base + start, n - start);
            return;
        }
    }
    at[count++] = std::string_view(base + start, n - start);
}

void Fields::SplitBlanks(std::string_view line) {
    count = 0;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n && count < kMax) {
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i == n)
            break;
        std::size_t j = i;
        if (count + 1 == kMax) {
            j = n;
        } else {
            while (j < n && line[j] != ' ' && line[j] != '\t')
                ++j;
        }
        at[count++] = line.substr(i, j - i);
        i = j;
    }
}

void Fields::SplitWhitespace(std::string_view line) {
    if (line.find('\t') != std::string_view::npos)
        SplitTabs(line);
    else
        SplitBlanks(line);
}

}  // namespace corvane::import::detail
