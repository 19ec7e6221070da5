#include "text/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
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
