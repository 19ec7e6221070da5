#include "text/numbers.h"

#include <locale.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace corvane::text {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr int kExactPow10 = 27;
long double Pow10(int k) {
    return kExactPowersOf10[k];
}

constexpr std::int64_t kExponentCap = 100000000000000;  // 10^14

// The C library's own locale, for strtold_l: the text handed to it uses '.' whatever the
// user's settings.
locale_t CLocale() {
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// The value of the decimal digits of mantissa (with at most one separator) times 10^exponent,
// correctly rounded to extended precision: 0 when it lies below the smallest subnormal's half,
// nothing when it lies beyond the largest finite value (such a text is no number the arithmetic
// can hold). The digits are brought into the form 0.ddd x 10^e with the leading and trailing
// zeros gone, so e is exact however many zeros the text holds, then read by strtold_l.
std::optional<long double> ScaledDigits(std::string_view mantissa, char separator,
                                        std::int64_t exponent) {
    std::string digits;
    digits.reserve(mantissa.size() + 32);
    digits += "0.";
    std::int64_t point = 0;  // digits before the separator, leading zeros not counted
    bool seenSeparator = false;
    for (const char c : mantissa) {
        if (c == separator) {
            seenSeparator = true;
            continue;
        }
        if (digits.size() == 2 && c == '0') {
            if (seenSeparator)
                --point;  // a zero between the separator and the first significant digit
            continue;
        }
        digits += c;
        if (!seenSeparator)
            ++point;
    }
    while (digits.size() > 2 && digits.back() == '0')
        digits.pop_back();
    if (digits.size() == 2)
        return 0.0L;
    // The value lies in [0.1, 1) x 10^e.
    const std::int64_t e = point + exponent;
    if (e > LDBL_MAX_10_EXP + 1)
        return std::nullopt;
    if (e < LDBL_MIN_10_EXP - LDBL_DIG - 10)
        return 0.0L;  // below 10^-4952: nearer 0 than the smallest subnormal (3.6e-4951)
    digits += 'e';
    digits += std::to_string(e);
    const long double v = ::strtold_l(digits.c_str(), nullptr, CLocale());
    if (std::isinf(v))
        return std::nullopt;
    return v;  // a subnormal keeps its value; strtold_l's ERANGE for it does not matter
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= n)
        return std::nullopt;
    bool hex = false;
    if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
        hex = true;
        ++i;
    } else if (text[i] == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i >= n)
        return std::nullopt;
    if (hex) {
        if (n - i > 8)
            return std::nullopt;
        std::uint32_t v = 0;
        for (; i < n; ++i) {
            const int d = HexValue(text[i]);
            if (d < 0)
                return std::nullopt;
            v = (v << 4) | static_cast<std::uint32_t>(d);
        }
        if (negative)
            v = 0u - v;
        return static_cast<std::int32_t>(v);
    }
    std::int64_t v = 0;
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    for (; i < n; ++i) {
        if (!IsDigit(text[i]))
            return std::nullopt;
        v = v * 10 + (text[i] - '0');
        if (v > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -v : v);
}

std::optional<long double> ParseDecimal(std::string_view text, char separator) {
    std::size_t i = 0;
    std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    while (n > i && text[n - 1] == ' ')
        --n;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Mantissa: digits, optional separator, digits. Up to 19 significant digits are gathered
    // into an integer for the exact fast path.
    std::uint64_t mantissa = 0;
    int significant = 0;
    int exponent10 = 0;  // decimal exponent to apply to mantissa
    bool anyDigit = false;
    bool truncated = false;
    const std::size_t mantissaStart = i;
    // Adds a digit while the mantissa holds fewer than 19 significant digits (leading zeros do
    // not count); a later digit is dropped, only marking the value as truncated. True when kept.
    auto addDigit = [&](char c) {
        anyDigit = true;
        if (significant >= 19) {
            truncated = truncated || c != '0';
            return false;
        }
        if (mantissa != 0 || c != '0') {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            ++significant;
        }
        return true;
    };
    for (; i < n && IsDigit(text[i]); ++i) {
        if (!addDigit(text[i]))
            ++exponent10;
    }
    if (i < n && text[i] == separator) {
        ++i;
        for (; i < n && IsDigit(text[i]); ++i) {
            if (addDigit(text[i]))
                --exponent10;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    const std::size_t mantissaEnd = i;
    std::int64_t explicitExponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        if (i >= n || !IsDigit(text[i]))
            return std::nullopt;
        for (; i < n && IsDigit(text[i]); ++i) {
            // Held below 10^15: far beyond any exponent that leaves a finite, non-zero value
            // whatever the digits before it.
            if (explicitExponent < kExponentCap)
                explicitExponent = explicitExponent * 10 + (text[i] - '0');
        }
        if (expNegative)
            explicitExponent = -explicitExponent;
    }
    if (i != n)
        return std::nullopt;

    const std::int64_t total = std::int64_t{exponent10} + explicitExponent;
    long double value = 0.0L;
    if (mantissa == 0) {
        value = 0.0L;
    } else if (!truncated && total >= -kExactPow10 && total <= kExactPow10) {
        // One exact operand and one exactly representable power of ten: a single, correctly
        // rounded operation.
        const auto m = static_cast<long double>(mantissa);
        value =
            total >= 0 ? m * Pow10(static_cast<int>(total)) : m / Pow10(static_cast<int>(-total));
    } else {
        // Rare: many digits or a large exponent.
        const auto v = ScaledDigits(text.substr(mantissaStart, mantissaEnd - mantissaStart),
                                    separator, explicitExponent);
        if (!v)
            return std::nullopt;
        value = *v;
    }
    return negative ? -value : value;
}

std::string FormatGeneral(long double value, char separator) {
    if (value == 0.0L)
        return "0";
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // 15 significant digits in scientific form: d.dddddddddddddde±x
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    std::string s(buf, res.ptr);
    const bool negative = s[0] == '-';
    if (negative)
        s.erase(0, 1);
    const auto e = s.find('e');
    int exponent = std::stoi(s.substr(e + 1));
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2);  // 15 digits
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    if (exponent >= -4 && exponent < 15) {
        if (exponent < 0) {
            out += '0';
            out += separator;
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            const auto intDigits = static_cast<std::size_t>(exponent + 1);
            if (digits.size() <= intDigits) {
                out += digits;
                out.append(intDigits - digits.size(), '0');
            } else {
                out += digits.substr(0, intDigits);
                out += separator;
                out += digits.substr(intDigits);
            }
        }
    } else {
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += separator;
            out += digits.substr(1);
        }
        out += 'E';
        if (exponent < 0)
            out += '-';
        out += std::to_string(exponent < 0 ? -exponent : exponent);
    }
    return out;
}

}  // namespace corvane::text
