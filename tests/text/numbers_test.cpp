#include "text/numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace corvane::text {
namespace {

struct IntCase {
    std::string text;
    std::optional<std::int32_t> value;
};

TEST(ParseInteger, FollowsTheIntegerRule) {
    const IntCase cases[] = {
        {"0", 0},
        {"  42", 42},
        {"+7", 7},
        {"-7", -7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"$FF", 255},
        {"x1f", 31},
        {"X1F", 31},
        {"0x10", 16},
        {"0X10", 16},
        {"$FFFFFFFF", -1},
        {"-$10", -16},
        {"$00FF8000", 0x00FF8000},
        {"$000000001", std::nullopt},  // nine hexadecimal digits
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"12 ", std::nullopt},  // a trailing blank makes it invalid
        {"\t12", std::nullopt},
        {"1.5", std::nullopt},
        {"12a", std::nullopt},
        {"0012", 12},
        {"- 1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseInteger(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(IntegerOr("junk", 9), 9);
}

struct DecCase {
    std::string text;
    char separator;
    std::optional<long double> value;
};

TEST(ParseWholeNumber, TakesAPlusAndUpTo18DigitsAs64Bits) {
    struct Case {
        std::string text;
        std::optional<std::int64_t> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"+7", 7},
        {"007", 7},
        {"2147483648", 2147483648LL},
        {"999999999999999999", 999999999999999999LL},
        {"1000000000000000000", std::nullopt},  // 19 digits
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"++1", std::nullopt},
        {"$10", std::nullopt},
        {"0x10", std::nullopt},
        {"1.0", std::nullopt},
    };
    for (const Case& c : cases) {
        std::int64_t v = -5;
        EXPECT_EQ(ParseWholeNumber(c.text, v), c.value.has_value()) << c.text;
        EXPECT_EQ(v, c.value.value_or(-5)) << c.text;  // left as it was when refused
    }
}

TEST(ParseDecimal, ReadsLocaleSeparatorAndExponent) {
    const DecCase cases[] = {
        {"0.5", '.', 0.5L},         {"0,5", ',', 0.5L},           {"0,5", '.', std::nullopt},
        {"2.5e-8", '.', 2.5e-8L},   {"1E-5", '.', 1e-5L},         {"1e+3", '.', 1000.0L},
        {"-12", '.', -12.0L},       {"+.5", '.', 0.5L},           {"5.", '.', 5.0L},
        {" 7 ", '.', 7.0L},         {"", '.', std::nullopt},      {".", '.', std::nullopt},
        {"e5", '.', std::nullopt},  {"1e", '.', std::nullopt},    {"1e-", '.', std::nullopt},
        {"abc", '.', std::nullopt}, {"1.2.3", '.', std::nullopt}, {"inf", '.', std::nullopt},
        {"0", '.', 0.0L},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDecimal(c.text, c.separator), c.value) << c.text;
}

TEST(ParseDecimal, ExtendedPrecisionMatchesCorrectRounding) {
    // Values that double cannot hold exactly are read into long double with one rounding.
    EXPECT_EQ(*ParseDecimal("0.1", '.'), 0.1L);
    EXPECT_EQ(*ParseDecimal("123456789.123456789", '.'), 123456789.123456789L);
    EXPECT_EQ(*ParseDecimal("1e-300", '.'), 1e-300L);
    EXPECT_EQ(*ParseDecimal("12345678901234567890123", '.'), 12345678901234567890123.0L);
    EXPECT_EQ(*ParseDecimal("1e-99999", '.'), 0.0L);
}

TEST(ParseDecimal, EndsOfTheExtendedRange) {
    // A value beyond the largest finite long double is no number (it takes the caller's
    // default, as any unreadable text does); one below the smallest normal keeps its value as
    // a subnormal; one below half the smallest subnormal is 0.
    const long double smallestSubnormal = std::numeric_limits<long double>::denorm_min();
    const struct {
        std::string text;
        std::optional<long double> value;
    } cases[] = {
        {"1e5000", std::nullopt},
        {"-1e5000", std::nullopt},
        {"1.2e4932", std::nullopt},  // the largest is about 1.18973e4932
        {"99999999999999999999e4913", std::nullopt},
        {"1e999999999999999999999", std::nullopt},
        {"1.18e4932", 1.18e4932L},
        {"1e-4950", 1e-4950L},
        {"-2.5e-4940", -2.5e-4940L},
        {"3.6451995318824746025e-4951", smallestSubnormal},
        {"1e-4952", 0.0L},
        {"1e-999999999999999999999", 0.0L},
        // The exponent counts from the first significant digit however many zeros come first
        // or last.
        {"0." + std::string(300, '0') + "15e301", 1.5L},
        {"15" + std::string(300, '0') + "e-301", 1.5L},
        {std::string(40, '0') + "0.000125e3", 0.125L},
        {"0." + std::string(5000, '0') + "1e5001", 1.0L},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDecimal(c.text, '.'), c.value) << c.text.substr(0, 60);
    EXPECT_EQ(DecimalOr("1e5000", '.', 10), 10);
    EXPECT_GT(*ParseDecimal("1e-4950", '.'), 0);
}

TEST(NumberFastPaths, AgreeWithTheFullParsers) {
    // IntegerOr and DecimalOr read the common shapes inline; every answer must be the full
    // parser's, including the shapes at the edge of the inline path.
    const std::string texts[] = {"0",
                                 "7",
                                 "123456789",
                                 "1234567890",
                                 "2147483647",
                                 "-5",
                                 "47.25",
                                 "-0.001",
                                 "0.1",
                                 "5.",
                                 ".5",
                                 "-0",
                                 "-.",
                                 ".",
                                 "",
                                 "1.2.3",
                                 "12a",
                                 "999999999999999999",
                                 "9999999999999999999",
                                 "0.123456789012345678",
                                 "00000000000000000001",
                                 "1,5",
                                 "+3",
                                 " 4",
                                 "4 "};
    for (const char separator : {'.', ','}) {
        for (const auto& t : texts) {
            const auto full = ParseDecimal(t, separator);
            const long double viaInline = DecimalOr(t, separator, -999.0L);
            EXPECT_EQ(viaInline, full ? *full : -999.0L) << t << " sep " << separator;
            if (full && *full == 0) {
                EXPECT_EQ(std::signbit(viaInline), std::signbit(*full)) << t;
            }
        }
    }
    for (const auto& t : texts) {
        const auto full = ParseInteger(t);
        EXPECT_EQ(IntegerOr(t, -999), full ? *full : -999) << t;
    }
}

// The readers that load 8 bytes at once answer only where the character loops answer, and then
// with the same value. Every text of up to 10 characters over the bytes that matter is tried,
// each followed by bytes that could be mistaken for part of it (digits, separators), with the
// buffer ending right after the 8 loaded bytes.
TEST(NumberFastPaths, EightByteReadersAgreeWithTheLoops) {
    const std::string alphabet = "09.,-:/e5";  // ":" and "/" flank the digits
    std::string text;
    int integers = 0;
    int decimals = 0;
    for (std::size_t length = 0; length <= 10; ++length) {
        // Lengths beyond 6 sample the texts (stepping through the odometer) to stay quick.
        const std::size_t step = length <= 6 ? 1 : 7919;
        std::size_t total = 1;
        for (std::size_t i = 0; i < length; ++i)
            total *= alphabet.size();
        for (std::size_t k = 0; k < total; k += step) {
            text.clear();
            for (std::size_t i = 0, rest = k; i < length; ++i, rest /= alphabet.size())
                text.push_back(alphabet[rest % alphabet.size()]);
            for (const char after : {'\t', '7', '.', ','}) {
                std::string buffer = text + std::string(9, after);
                buffer.resize(std::max<std::size_t>(buffer.size(), 9));
                const std::string_view field(buffer.data(), length);
                const char* const end = buffer.data() + std::max<std::size_t>(length + 1, 9);

                std::int32_t slowInt = -1;
                std::int32_t fastInt = -2;
                const bool slowIntOk = detail::QuickInteger(field, slowInt);
                if (detail::QuickIntegerAt(field, end, fastInt)) {
                    ++integers;
                    ASSERT_TRUE(slowIntOk) << testing::PrintToString(text);
                    ASSERT_EQ(fastInt, slowInt) << testing::PrintToString(text);
                }
                for (const char separator : {'.', ','}) {
                    detail::QuickDecimalParts slow;
                    detail::QuickDecimalParts fast;
                    const bool slowOk = detail::SplitQuickDecimal(field, separator, slow);
                    if (detail::SplitQuickDecimalAt(field, separator, end, fast)) {
                        ++decimals;
                        ASSERT_TRUE(slowOk) << testing::PrintToString(text) << separator;
                        ASSERT_EQ(fast.mantissa, slow.mantissa) << testing::PrintToString(text);
                        ASSERT_EQ(fast.fraction, slow.fraction) << testing::PrintToString(text);
                        ASSERT_EQ(fast.negative, slow.negative) << testing::PrintToString(text);
                    } else if (slowOk && length <= 8 && text.find('-') == std::string::npos) {
                        // Up to 8 characters without a sign is the shape the fast reader is for.
                        ADD_FAILURE() << "declined " << testing::PrintToString(text) << separator;
                    }
                }
            }
        }
    }
    EXPECT_GT(integers, 1000);
    EXPECT_GT(decimals, 1000);
    // Too close to the end of the buffer: declined, never read past it.
    std::int32_t v;
    detail::QuickDecimalParts parts;
    const std::string shortBuffer = "1234567";
    EXPECT_FALSE(detail::QuickIntegerAt(shortBuffer, shortBuffer.data() + 7, v));
    EXPECT_FALSE(detail::SplitQuickDecimalAt(shortBuffer, '.', shortBuffer.data() + 7, parts));
}

TEST(FormatGeneral, FifteenDigitsPlainOrExponent) {
    const std::pair<long double, std::string> cases[] = {
        {10.0L, "10"},       {0.001L, "0.001"},
        {1e-5L, "1E-5"},     {1e-10L, "1E-10"},
        {0.0001L, "0.0001"}, {2.5L, "2.5"},
        {0.0L, "0"},         {-3.25L, "-3.25"},
        {1e15L, "1E15"},     {123456789012345.0L, "123456789012345"},
        {2.5e20L, "2.5E20"}, {1.0L / 3.0L, "0.333333333333333"},
    };
    for (const auto& [v, s] : cases)
        EXPECT_EQ(FormatGeneral(v, '.'), s);
    EXPECT_EQ(FormatGeneral(0.5L, ','), "0,5");
}

TEST(Wrap32, WrapsModulo2To32) {
    EXPECT_EQ(Wrap32(2147483648LL), INT32_MIN);
    EXPECT_EQ(Wrap32(-1), -1);
    EXPECT_EQ(Wrap32(4294967296LL + 5), 5);
}

}  // namespace
}  // namespace corvane::text
