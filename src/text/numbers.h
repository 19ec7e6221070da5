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

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::text {

std::optional<std::int32_t> ParseInteger(std::string_view text);
inline std::int32_t IntegerOr(std::string_view text, std::int32_t fallback) {
    auto v = ParseInteger(text);
    return v ? *v : fallback;
}

std::optional<long double> ParseDecimal(std::string_view text, char separator);
inline long double DecimalOr(std::string_view text, char separator, long double fallback) {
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

}  // namespace corvane::text
