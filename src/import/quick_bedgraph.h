#pragma once
// The usual bedGraph row (four TAB-separated columns, plain digits for the positions, a plain
// decimal value) converted into a graph row in one pass over its bytes. Shared by the converter
// of a whole file and by the threads that convert blocks of its lines side by side.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "import/chromosome_matcher.h"

namespace corvane::import::detail {

// The largest position a track row may hold.
inline constexpr std::int64_t kMaxRowPosition = INT32_MAX;

// A line that declares a track or the browser's view, not a row.
inline bool IsTrackOrBrowserLine(std::string_view line) {
    return !line.empty() && (line.front() == 't' || line.front() == 'b') &&
           (line.starts_with("track") || line.starts_with("browser"));
}

// A chromosome's name (mostly a few bytes) copied and compared without a call: moves of 8 or 4
// bytes that overlap in the middle.
inline void CopyName(char* w, const char* s, std::size_t n) {
    if (n > 16) {
        std::memcpy(w, s, n);
    } else if (n >= 8) {
        std::memcpy(w, s, 8);
        std::memcpy(w + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(w, s, 4);
        std::memcpy(w + n - 4, s + n - 4, 4);
    } else if (n > 0) {
        w[0] = s[0];
        w[n / 2] = s[n / 2];
        w[n - 1] = s[n - 1];
    }
}

inline bool SameName(const char* a, const char* b, std::size_t n) {
    const auto same = [&](std::size_t at, auto word) {
        decltype(word) x;
        decltype(word) y;
        std::memcpy(&x, a + at, sizeof x);
        std::memcpy(&y, b + at, sizeof y);
        return x == y;
    };
    if (n > 16)
        return std::memcmp(a, b, n) == 0;
    if (n >= 8)
        return same(0, std::uint64_t{}) && same(n - 8, std::uint64_t{});
    if (n >= 4)
        return same(0, std::uint32_t{}) && same(n - 4, std::uint32_t{});
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

// The number of decimal digits that lead the 8 bytes of x (its first byte the lowest).
[[gnu::always_inline]] inline int LeadingDigits(std::uint64_t x) {
    // A digit's byte becomes 0x30: high nibble 3, and a low nibble that carries nothing when 6 is
    // added to it; every other byte becomes something else.
    const std::uint64_t high = x & 0xF0F0F0F0F0F0F0F0ull;
    const std::uint64_t carry =
        ((x & 0x0F0F0F0F0F0F0F0Full) + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull;
    const std::uint64_t other = (high | (carry >> 4)) ^ 0x3030303030303030ull;
    // The top bit of each byte that is not 0.
    const std::uint64_t flags =
        (((other & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | other) & 0x8080808080808080ull;
    return flags == 0 ? 8 : std::countr_zero(flags) / 8;
}

// The value of the first n (1 to 8) bytes of x, all digits: moved to the top, with zeros before
// them, and combined in pairs, fours and eights.
[[gnu::always_inline]] inline std::int64_t DigitsValue(std::uint64_t x, int n) {
    std::uint64_t v = x << (8 * (8 - n));
    v = ((v & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
    v = ((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
    return static_cast<std::int64_t>(v);
}

// Copies the digits at q (as other tools write positions: no sign, no leading zero, at most 10)
// to w while reading their value, and moves both past them; false when there are none or they
// are written otherwise. w has room for 16 bytes more than the digits.
[[gnu::always_inline]] inline bool CopyPosition(const char*& q, const char* end, char*& w,
                                                std::int64_t& value) {
    const char* const first = q;
    // Unsigned: a run of more digits than a position has (refused below) wraps instead of
    // overflowing.
    std::uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // The digits and what follows them, 8 or 16 bytes at once; the bytes after 8 digits
        // that lie within 16 of the line's end are read one by one below.
        if (end - q >= 8) {
            std::uint64_t x;
            std::memcpy(&x, q, 8);
            const int n = LeadingDigits(x);
            if (n == 0)
                return false;
            if (n < 8) {
                std::memcpy(w, q, 8);
                value = DigitsValue(x, n);
                q += n;
                w += n;
                return *first != '0' || n == 1;
            }
            if (end - q >= 16) {
                std::uint64_t y;
                std::memcpy(&y, q + 8, 8);
                const int more = LeadingDigits(y);
                if (more > 2)
                    return false;
                std::memcpy(w, q, 16);
                value = DigitsValue(x, 8);
                if (more > 0)
                    value = value * (more == 1 ? 10 : 100) + DigitsValue(y, more);
                q += 8 + more;
                w += 8 + more;
                return *first != '0';
            }
            std::memcpy(w, q, 8);
            v = static_cast<std::uint64_t>(DigitsValue(x, 8));
            q += 8;
            w += 8;
        }
    }
    unsigned d = 0;
    while (q != end && (d = static_cast<unsigned>(*q) - '0') <= 9) {
        v = v * 10 + d;
        *w++ = *q++;
    }
    const auto n = q - first;
    value = static_cast<std::int64_t>(v);
    return n > 0 && n <= 10 && (*first != '0' || n == 1);
}

// A value as the usual row writes it: an optional '-' (taken by the caller), then 1 to 18
// digits with at most one '.' among them, up to the next TAB or end. Copied to w with separator
// for the point while its digits are read (mantissa, fraction of them after the point); false
// for any other text. Bytes up to readable (at least end) may be read; w has room for 16 bytes
// more than the value.
struct QuickValue {
    std::uint64_t mantissa = 0;
    int fraction = 0;
};

[[gnu::always_inline]] inline bool CopyValue(const char*& q, const char* end, const char* readable,
                                             char*& w, char separator, QuickValue& value) {
    if constexpr (std::endian::native == std::endian::little) {
        // A value of up to 8 bytes, 8 bytes at once: which are digits, which a point, where the
        // first other byte stands.
        if (readable - q >= 8) {
            constexpr std::uint64_t kEach = 0x0101010101010101ull;
            constexpr std::uint64_t kTop = 0x8080808080808080ull;
            constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7Full;
            const auto zeroBytes = [](std::uint64_t v) {
                return ~((((v & kLow) + kLow) | v) | kLow);
            };
            std::uint64_t x;
            std::memcpy(&x, q, 8);
            const std::uint64_t high = x & 0xF0F0F0F0F0F0F0F0ull;
            const std::uint64_t carry =
                ((x & 0x0F0F0F0F0F0F0F0Full) + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull;
            const std::uint64_t digit = zeroBytes((high | (carry >> 4)) ^ (kEach * '0'));
            const std::uint64_t point = zeroBytes(x ^ (kEach * '.'));
            const std::uint64_t other = ~(digit | point) & kTop;
            const auto inLine = static_cast<std::size_t>(end - q);
            std::size_t length =
                other == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(other)) / 8;
            if (length < 8 || inLine < 8) {
                if (length >= inLine) {
                    length = inLine;
                } else if (q[length] != '\t') {
                    return false;
                }
                const std::uint64_t mask =
                    length == 8 ? ~0ull : (std::uint64_t{1} << (8 * length)) - 1;
                const std::uint64_t points = point & mask;
                if (points & (points - 1))
                    return false;  // a second point
                const std::size_t digits = length - (points != 0 ? 1 : 0);
                if (digits == 0)
                    return false;
                // The bytes as they are, each point as the separator.
                const std::uint64_t pointBytes = (points >> 7) * 0xFF;
                const std::uint64_t out =
                    (x & ~pointBytes) |
                    (kEach * static_cast<unsigned char>(separator) & pointBytes);
                std::memcpy(w, &out, 8);
                if (points == 0) {
                    value.mantissa =
                        static_cast<std::uint64_t>(DigitsValue(x, static_cast<int>(length)));
                    value.fraction = 0;
                } else {
                    static constexpr std::uint64_t kTens[] = {1,     10,     100,     1000,
                                                              10000, 100000, 1000000, 10000000};
                    const auto at = static_cast<std::size_t>(std::countr_zero(points)) / 8;
                    const std::size_t after = length - at - 1;
                    const std::uint64_t before =
                        at > 0 ? static_cast<std::uint64_t>(DigitsValue(x, static_cast<int>(at)))
                               : 0;
                    const std::uint64_t rest =
                        after > 0 ? static_cast<std::uint64_t>(
                                        DigitsValue(x >> (8 * (at + 1)), static_cast<int>(after)))
                                  : 0;
                    value.mantissa = before * kTens[after] + rest;
                    value.fraction = static_cast<int>(after);
                }
                q += length;
                w += length;
                return true;
            }
        }
    }
    int digits = 0;
    bool point = false;
    // Unsigned, so a value of more digits than are taken (refused below) wraps instead of
    // overflowing.
    value.mantissa = 0;
    value.fraction = 0;
    for (; q != end && *q != '\t'; ++q) {
        const char c = *q;
        if (static_cast<unsigned>(c) - '0' <= 9) {
            ++digits;
            value.fraction += point ? 1 : 0;
            value.mantissa = value.mantissa * 10 + static_cast<unsigned>(c - '0');
            *w++ = c;
        } else if (c == '.' && !point) {
            point = true;
            *w++ = separator;
        } else {
            return false;
        }
    }
    return digits > 0 && digits <= 18;
}

// Adds one to the n digits that end at end; all nines become one digit more. The new end.
inline char* IncrementDigits(char* end, std::ptrdiff_t n) {
    for (char* c = end; c > end - n; --c) {
        if (c[-1] != '9') {
            ++c[-1];
            return end;
        }
        c[-1] = '0';
    }
    end[-n] = '1';
    *end = '0';
    return end + 1;
}

// The chromosome name of the last row read, and its match: rows come in runs of one chromosome,
// so a row that starts with the last one's name and a TAB needs no look-up.
struct QuickNames {
    std::string name;
    int chromosome = -1;
};

// What one row came to.
struct QuickRow {
    enum class Kind {
        Other,    // not the usual row: nothing was kept; the general path reads it
        Unknown,  // the usual row, on a chromosome the genome does not have: name
        Row,      // written, from the room given up to end
    };
    Kind kind = Kind::Other;
    std::string_view name;
    int chromosome = -1;
    std::int64_t start = 0;  // 0-based, as in the file
    std::int64_t stop = 0;
    char* end = nullptr;
    bool negative = false;
    std::uint64_t mantissa = 0;  // the value's digits, fraction of them after the point
    int fraction = 0;

    // The last position the row covers (1-based inclusive): an insertion point covers the
    // nucleotide after it.
    std::int64_t LastPosition() const { return stop > start + 1 ? stop : start + 1; }
    double Value() const {
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                             1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                             1e14, 1e15, 1e16, 1e17, 1e18};
        const double v = static_cast<double>(mantissa) / kPowers[fraction];
        return negative ? -v : v;
    }
};

// Converts line, when it is the usual bedGraph row, into the graph row: the chromosome's name,
// start + 1, the end (start + 1 too for an insertion point), the value with separator for its
// point. room(n) gives n writable bytes; the row is written there while it is read and kept by
// the caller only for Kind::Row.
template <typename Room>
inline QuickRow ConvertQuickBedGraphRow(std::string_view line, ChromosomeMatcher& matcher,
                                        QuickNames& last, char separator, Room&& room,
                                        const char* readable = nullptr) {
    if (readable == nullptr)
        readable = line.data() + line.size();
    QuickRow r;
    const char* q = line.data();
    const char* const end = q + line.size();
    int chromosome = last.chromosome;
    std::string_view name;
    if (!last.name.empty() && line.size() > last.name.size() && line[last.name.size()] == '\t' &&
        SameName(q, last.name.data(), last.name.size())) {
        name = std::string_view(q, last.name.size());
    } else {
        while (q != end && *q != '\t')
            ++q;
        if (q == line.data() || q == end)
            return r;
        name = std::string_view(line.data(), static_cast<std::size_t>(q - line.data()));
        chromosome = matcher.Match(name);
        last.name.assign(name);
        last.chromosome = chromosome;
    }
    q = line.data() + name.size() + 1;

    // Each position is at most one digit longer than its text; CopyPosition writes up to 16
    // bytes past the digits it copies, no further than 16 bytes past the line's end.
    const std::string& out = chromosome >= 0 ? matcher.Name(chromosome) : last.name;
    char* const row = room(out.size() + line.size() + 16);
    CopyName(row, out.data(), out.size());
    char* w = row + out.size();
    *w++ = '\t';
    std::int64_t start = 0;
    std::int64_t stop = 0;
    char* const startText = w;
    if (!CopyPosition(q, end, w, start) || q == end || *q++ != '\t')
        return r;
    w = IncrementDigits(w, w - startText);
    const auto startLength = static_cast<std::size_t>(w - startText);  // of start + 1
    *w++ = '\t';
    char* const stopText = w;
    if (!CopyPosition(q, end, w, stop) || q == end || *q++ != '\t')
        return r;
    if (stop < start || stop > kMaxRowPosition || start >= kMaxRowPosition)
        return r;
    if (stop == start) {
        // An insertion point: the nucleotide after it, start + 1 as the end too.
        std::memcpy(stopText, startText, startLength);
        w = stopText + startLength;
    }
    *w++ = '\t';
    // The value: an optional '-', then 1 to 18 digits with at most one '.' among them, up to the
    // next TAB or the line's end. Other numbers are read by the general path.
    const bool negative = q != end && *q == '-';
    if (negative)
        *w++ = *q++;
    QuickValue value;
    if (!CopyValue(q, end, readable, w, separator, value))
        return r;
    *w++ = '\n';
    r.name = name;
    r.chromosome = chromosome;
    if (chromosome < 0) {
        r.kind = QuickRow::Kind::Unknown;
        return r;
    }
    r.kind = QuickRow::Kind::Row;
    r.start = start;
    r.stop = stop;
    r.end = w;
    r.negative = negative;
    r.mantissa = value.mantissa;
    r.fraction = value.fraction;
    return r;
}

}  // namespace corvane::import::detail
