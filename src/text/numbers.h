#pragma once
// Number rules of the data files.
//
// Integer rule: leading blanks (code 32) are skipped; an optional '+' or '-'; then decimal digits
// whose value fits a signed 32-bit integer, or at most 8 hexadecimal digits after "$", "x", "X",
// "0x" or "0X", taken as a 32-bit pattern; at least one digit and nothing after the digits.
//
// Decimal numbers: optional blanks, optional sign, digits with an optional fraction after the
// given decimal separator, an optional exponent (e or E, optional sign, digits), optional blanks.
// At least one digit before the exponent. Read in extended precision (long double).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::text {

// 10^0 .. 10^27: every power that long double (64-bit mantissa) holds exactly.
inline constexpr long double kExactPowersOf10[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                                   1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                                   1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L,
                                                   1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

// The value of one hexadecimal digit (0-9, a-f, A-F), or -1 for any other character.
int HexValue(char c);

namespace detail {

// The value of text when it is 1 to maxDigits plain decimal digits and nothing else; false
// otherwise. maxDigits keeps the value inside Int (9 for 32 bits, 18 for 64).
template <typename Int>
inline bool PlainDigits(std::string_view text, std::size_t maxDigits, Int& out) {
    if (text.empty() || text.size() > maxDigits)
        return false;
    Int v = 0;
    for (const char c : text) {
        const auto d = static_cast<unsigned>(c - '0');
        if (d > 9)
            return false;
        v = v * 10 + static_cast<Int>(d);
    }
    out = v;
    return true;
}

// The shapes that fill large track files, read inline: up to 9 plain digits for an integer; an
// optional '-', at most 18 digits and an optional fraction for a decimal. Anything else returns
// false and goes to the full parser, which gives the same value for these shapes.
inline bool QuickInteger(std::string_view text, std::int32_t& out) {
    return PlainDigits(text, 9, out);
}

// A decimal of the quick shape taken apart: the value is (negative ? -1 : 1) * mantissa /
// 10^fraction, with mantissa < 10^18 and fraction <= 18.
struct QuickDecimalParts {
    std::uint64_t mantissa = 0;
    int fraction = 0;
    bool negative = false;
};

inline bool SplitQuickDecimal(std::string_view text, char separator, QuickDecimalParts& out) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    const bool negative = n > 0 && text[0] == '-';
    if (negative)
        i = 1;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool afterSeparator = false;
    for (; i < n; ++i) {
        const char c = text[i];
        const auto d = static_cast<unsigned>(c - '0');
        if (d <= 9) {
            mantissa = mantissa * 10 + d;
            ++digits;
            fraction += afterSeparator ? 1 : 0;
        } else if (c == separator && !afterSeparator) {
            afterSeparator = true;
        } else {
            return false;
        }
    }
    if (digits == 0 || digits > 18)
        return false;
    out.mantissa = mantissa;
    out.fraction = fraction;
    out.negative = negative;
    return true;
}

// The value, correctly rounded: the mantissa is exact and the power of ten too, so one
// division rounds once. (The mantissa is below 2^63 and converts as a signed integer.)
inline long double QuickDecimalValue(const QuickDecimalParts& parts) {
    long double v = static_cast<long double>(static_cast<std::int64_t>(parts.mantissa));
    if (parts.fraction > 0)
        v /= kExactPowersOf10[parts.fraction];
    return parts.negative ? -v : v;
}

// 10^0 .. 10^-18 as the nearest doubles.
inline constexpr double kInversePowersOf10[] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,
                                                1e-7,  1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13,
                                                1e-14, 1e-15, 1e-16, 1e-17, 1e-18};

// The value near enough for deciding what the exact one cannot change: three roundings in
// double precision, so within |value| * 2^-50 of the exact quotient, never zero unless it is.
inline double QuickDecimalEstimate(const QuickDecimalParts& parts) {
    const double v = static_cast<double>(static_cast<std::int64_t>(parts.mantissa)) *
                     kInversePowersOf10[parts.fraction];
    return parts.negative ? -v : v;
}

inline bool QuickDecimal(std::string_view text, char separator, long double& out) {
    QuickDecimalParts parts;
    if (!SplitQuickDecimal(text, separator, parts))
        return false;
    out = QuickDecimalValue(parts);
    return true;
}

// The same shapes read without a loop over the characters, for fields inside a larger buffer:
// the 8 bytes from text.data() are loaded at once, so text.data() + 8 must not pass readableEnd.
// They answer only for fields of at most 8 characters (a '-' and up to 8 more for a decimal)
// and otherwise return false; a caller then asks QuickInteger or SplitQuickDecimal, so the
// answers are the same.

// The value of 8 ASCII digits, the first in the lowest byte; false when any byte is no digit.
inline bool EightDigits(std::uint64_t chars, std::uint32_t& out) {
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ULL;
    constexpr std::uint64_t kZeros = 0x3030303030303030ULL;
    if ((chars & kHigh) != kZeros || ((chars + 0x0606060606060606ULL) & kHigh) != kZeros)
        return false;
    std::uint64_t v = ((chars & 0x0F0F0F0F0F0F0F0FULL) * 2561) >> 8;  // pairs: 10 a + b
    v = ((v & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;                // fours: 100 a + b
    out = static_cast<std::uint32_t>(((v & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32);
    return true;
}

// The first n (1..8) bytes of chars moved to the top and preceded by '0's: n digits as 8.
inline std::uint64_t PadWithZeros(std::uint64_t chars, std::size_t n) {
    const unsigned shift = static_cast<unsigned>(8 * (8 - n));
    return shift == 0 ? chars : (chars << shift) | (0x3030303030303030ULL >> (64 - shift));
}

inline std::uint64_t Load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline bool QuickIntegerAt(std::string_view text, const char* readableEnd, std::int32_t& out) {
    const std::size_t n = text.size();
    if (n == 0 || n > 8 || readableEnd - text.data() < 8)
        return false;
    std::uint32_t v;
    if (!EightDigits(PadWithZeros(Load8(text.data()), n), v))
        return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

inline bool SplitQuickDecimalAt(std::string_view text, char separator, const char* readableEnd,
                                QuickDecimalParts& out) {
    if (separator != '.' && separator != ',')
        return false;
    const char* p = text.data();
    std::size_t n = text.size();
    const bool negative = n > 0 && p[0] == '-';
    if (negative) {
        ++p;
        --n;
    }
    if (n == 0 || n > 8 || readableEnd - p < 8)
        return false;
    std::uint64_t chars = Load8(p);
    // The separator's byte, if any among the n: the lowest zero byte of chars ^ separators
    // (the usual zero-byte test marks the lowest one exactly).
    const std::uint64_t x = chars ^ (0x0101010101010101ULL * static_cast<unsigned char>(separator));
    const std::uint64_t zeros = (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
    const std::size_t at = zeros == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(zeros)) / 8;
    int fraction = 0;
    if (at < n) {
        // Drop the separator: the bytes above it move down one place.
        const std::uint64_t below = at == 0 ? 0 : chars & (~0ULL >> (64 - 8 * at));
        chars = below | ((chars >> 8) & (~0ULL << (8 * at)));
        fraction = static_cast<int>(n - 1 - at);
        --n;
        if (n == 0)
            return false;
    }
    std::uint32_t v;
    if (!EightDigits(PadWithZeros(chars, n), v))
        return false;
    out.mantissa = v;
    out.fraction = fraction;
    out.negative = negative;
    return true;
}

}  // namespace detail

std::optional<std::int32_t> ParseInteger(std::string_view text);
inline std::int32_t IntegerOr(std::string_view text, std::int32_t fallback) {
    std::int32_t quick;
    if (detail::QuickInteger(text, quick))
        return quick;
    auto v = ParseInteger(text);
    return v ? *v : fallback;
}

// Whole numbers as other tools write positions and counts, read as 64 bits: an optional '+',
// then 1 to 18 decimal digits and nothing else (no blanks, no '-', no hexadecimal, unlike the
// integer rule). False for any other text, the value left as it was.
inline bool ParseWholeNumber(std::string_view text, std::int64_t& out) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    return detail::PlainDigits(text, 18, out);
}

std::optional<long double> ParseDecimal(std::string_view text, char separator);
inline long double DecimalOr(std::string_view text, char separator, long double fallback) {
    long double quick;
    if (detail::QuickDecimal(text, separator, quick))
        return quick;
    auto v = ParseDecimal(text, separator);
    return v ? *v : fallback;
}

// General number format: at most 15 significant digits, no trailing zeros, no separator without
// a fraction; plain notation for 0.0001 <= |v| < 1e15, else mantissa, 'E', exponent without
// leading zeros and with a minus sign only when negative (1E-5, 2.5E20). Zero is "0".
std::string FormatGeneral(long double value, char separator);

// The one place where a 64-bit intermediate becomes a signed 32-bit value: wraps modulo 2^32 as
// the program's 32-bit arithmetic does.
inline std::int32_t Wrap32(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// A 64-bit intermediate held at the nearest signed 32-bit value, for positions that must not
// wrap round to the other end of the range (a pointer far outside the map).
inline std::int32_t Clamp32(std::int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(v);
}

}  // namespace corvane::text
