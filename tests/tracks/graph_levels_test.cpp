#include "tracks/graph_levels_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace corvane::tracks {
namespace {

using text::detail::QuickDecimalParts;

class Random {
  public:
    std::uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    std::uint64_t Below(std::uint64_t n) { return Next() % n; }

  private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// A random quick-shape value: 1 to 18 digits, up to all of them after the separator.
QuickDecimalParts RandomParts(Random& rnd) {
    QuickDecimalParts p;
    const int digits = 1 + static_cast<int>(rnd.Below(18));
    std::uint64_t limit = 1;
    for (int i = 0; i < digits; ++i)
        limit *= 10;
    p.mantissa = rnd.Below(limit);
    p.fraction = static_cast<int>(rnd.Below(static_cast<std::uint64_t>(digits) + 1));
    p.negative = rnd.Below(4) == 0;
    return p;
}

QuickDecimalParts Parts(const std::string& text) {
    QuickDecimalParts p;
    EXPECT_TRUE(text::detail::SplitQuickDecimal(text, '.', p)) << text;
    return p;
}

// Whenever the quick level of a fraction's values answers, it answers as the exact level of the
// exact value does: a height, never clipped.
void ExpectFractionAgrees(const QuickDecimalParts& parts, const GraphScale& scale,
                          int* answered = nullptr) {
    const FractionLevels levels(scale, parts.fraction);
    std::int64_t height = 0;
    if (!levels.Height(parts.mantissa, parts.negative, height))
        return;
    if (answered != nullptr)
        ++*answered;
    GraphLevel exact;
    ASSERT_TRUE(ExactGraphLevel(text::detail::QuickDecimalValue(parts), scale, exact));
    ASSERT_EQ(height, exact.height)
        << parts.mantissa << "e-" << parts.fraction << (parts.negative ? " negative" : "");
    ASSERT_FALSE(exact.clipped) << parts.mantissa << "e-" << parts.fraction
                                << (parts.negative ? " negative" : "");
}

// Whenever the quick level answers, it answers as the exact level of the exact value does; the
// same for the quick level of a fraction's values.
void ExpectQuickAgrees(const QuickDecimalParts& parts, const GraphScale& scale, int& answered,
                       int* fractionAnswered = nullptr) {
    ExpectFractionAgrees(parts, scale, fractionAnswered);
    GraphLevel quick;
    if (!QuickGraphLevel(parts, scale, quick))
        return;
    ++answered;
    GraphLevel exact;
    ASSERT_TRUE(ExactGraphLevel(text::detail::QuickDecimalValue(parts), scale, exact));
    ASSERT_EQ(quick.height, exact.height)
        << parts.mantissa << "e-" << parts.fraction << (parts.negative ? " negative" : "");
    ASSERT_EQ(quick.clipped, exact.clipped);
}

TEST(GraphLevels, QuickLevelAgreesWithTheExactOneOnRandomValues) {
    Random rnd;
    // (top, range) pairs: exact and inexact factors, tiny and huge ranges.
    const std::vector<std::pair<long double, long double>> scales = {
        {64, 64},      {100, 100},         {11, 8},
        {0.7L, 0.7L},  {1e-6L, 2e-6L},     {1e12L, 3},
        {250, 250.5L}, {99.999L, 99.999L}, {1e300L, 1e300L}};
    for (const auto& [top, range] : scales) {
        const GraphScale scale(top, range, 20);
        int answered = 0;
        int fractionAnswered = 0;
        for (int i = 0; i < 20000; ++i) {
            ExpectQuickAgrees(RandomParts(rnd), scale, answered, &fractionAnswered);
            // Values of the common size for this range: a few digits on either side.
            QuickDecimalParts p;
            p.fraction = static_cast<int>(rnd.Below(4));
            const double common =
                std::fabs(static_cast<double>(range)) * 1.2 * text::kExactPowersOf10[p.fraction];
            p.mantissa = rnd.Below(common < 1e17 ? static_cast<std::uint64_t>(common) + 1
                                                 : 100000000000000000ULL);
            ExpectQuickAgrees(p, scale, answered, &fractionAnswered);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        // The quick forms must carry the ordinary rows, or they save nothing.
        if (range >= 1e-6L && range <= 1e12L) {
            EXPECT_GT(answered, 10000) << "range " << static_cast<double>(range);
            EXPECT_GT(fractionAnswered, 10000) << "range " << static_cast<double>(range);
        }
    }
}

// Heights on or a hair beside a half-way point: the quick form must leave them to the exact one
// (or agree with it). With range 64 the factor 0.25 is exact, so 2, 6, 10, 14 are exact ties.
TEST(GraphLevels, HalfWayPointsAreLeftToTheExactForm) {
    const GraphScale scale(64, 64, 20);
    const std::vector<std::pair<std::string, std::int64_t>> cases = {
        {"2", 0},
        {"6", 2},
        {"10", 2},
        {"14", 4},
        {"-2", 0},
        {"-6", -2},
        {"2.0000000000000001", 1},  // 0.5 + 2.5e-17
        {"1.9999999999999999", 0},  // 0.5 - 2.5e-17
        {"10.000000000000001", 3},  // 2.5 + 2.5e-16
        {"-10.000000000000001", -3},
    };
    for (const auto& [value, height] : cases) {
        GraphLevel exact;
        ASSERT_TRUE(ExactGraphLevel(text::detail::QuickDecimalValue(Parts(value)), scale, exact));
        EXPECT_EQ(exact.height, height) << value;
        GraphLevel quick;
        if (QuickGraphLevel(Parts(value), scale, quick)) {
            EXPECT_EQ(quick.height, height) << value;
        }
        ExpectFractionAgrees(Parts(value), scale);
    }
    // The same near a value equal to the top: the exact form clips, the quick one must not answer
    // unless it agrees.
    for (const std::string value : {"64", "64.000000000000001", "63.999999999999999"}) {
        GraphLevel exact;
        ASSERT_TRUE(ExactGraphLevel(text::detail::QuickDecimalValue(Parts(value)), scale, exact));
        GraphLevel quick;
        if (QuickGraphLevel(Parts(value), scale, quick)) {
            EXPECT_EQ(quick.height, exact.height) << value;
            EXPECT_EQ(quick.clipped, exact.clipped) << value;
        }
        ExpectFractionAgrees(Parts(value), scale);
    }
}

// The quick level of a fraction's values declines what it cannot settle in one product: values
// at or above the top (clipped above it), heights of 2^20 rows or more, negative values when the
// top is 0 or below (-0 lies above a negative top), and answers the ordinary ones.
TEST(GraphLevels, FractionLevelsDeclineWhatTheyCannotSettle) {
    struct Case {
        long double top;
        long double range;
        const char* value;
        bool answered;
    };
    const Case cases[] = {
        {64, 64, "63.9", true},
        {64, 64, "64", false},
        {64, 64, "64.000000001", false},
        {64, 64, "-100", true},
        {64, 64, "-0", true},
        {64, 64, "0", true},
        {64, 0.000001L, "1000", false},     // far above the top
        {1e12L, 1e-3L, "-1000000", false},  // 16 x 10^9 rows below the lane
        {0, 10, "0", true},                 // at the top, not above it
        {0, 10, "0.1", false},
        {0, 10, "-0", false},
        {-5, 10, "-7", false},
        {-5, 10, "-0.5", false},  // above the top: clipped
    };
    for (const Case& c : cases) {
        const GraphScale scale(c.top, c.range, 20);
        const QuickDecimalParts parts = Parts(c.value);
        std::int64_t height = 0;
        EXPECT_EQ(
            FractionLevels(scale, parts.fraction).Height(parts.mantissa, parts.negative, height),
            c.answered)
            << c.value << " top " << static_cast<double>(c.top);
        ExpectFractionAgrees(parts, scale);
    }
}

// Rows whose height lies within a few parts in 10^17 of a half-way point, for an exact factor
// (range 64: 0.25) and inexact ones (range 100: 0.16, where 3.125 x (2n + 1) lands on n + 0.5
// before the factor's own rounding; range 3: 16/3).
TEST(GraphLevels, NearHalfWayPointsAgree) {
    const std::vector<std::pair<long double, std::uint64_t>> cases = {
        {64, 2}, {100, 3125}, {3, 9375}};  // range, value at height 0.5 times 10^fraction
    for (const auto& [range, tie] : cases) {
        const GraphScale scale(range, range, 20);
        int answered = 0;
        for (std::uint64_t n = 0; n < 40; ++n) {
            for (int fraction = 10; fraction <= 14; ++fraction) {
                for (int j = -3; j <= 3; ++j) {
                    QuickDecimalParts p;
                    p.fraction = fraction;
                    // tie x (2n + 1) at the scale of the fraction digits, moved by j units.
                    std::uint64_t m = tie * (2 * n + 1);
                    for (int k = tie == 2 ? 0 : (tie == 3125 ? 3 : 5); k < fraction; ++k)
                        m *= 10;
                    p.mantissa = m + static_cast<std::uint64_t>(j + 3) - 3;
                    for (const bool negative : {false, true}) {
                        p.negative = negative;
                        ExpectQuickAgrees(p, scale, answered);
                        if (::testing::Test::HasFatalFailure())
                            return;
                    }
                }
            }
        }
    }
}

// The range scan with the shortcut ends where adding every exact value ends, also for values
// that differ from the current ends only in their last digits.
TEST(GraphLevels, RangeScanAgreesWithAddingExactValues) {
    Random rnd;
    for (int round = 0; round < 200; ++round) {
        ValueRange quick;
        ValueRange exact;
        const std::uint64_t base = 100000000000000000ULL + rnd.Below(800000000000000000ULL);
        for (int i = 0; i < 500; ++i) {
            QuickDecimalParts p = RandomParts(rnd);
            if (round % 2 == 0) {
                // All close to one another: one 18-digit mantissa give or take a little, so the
                // ends differ from the values beside them only in the last digits.
                p.mantissa = base + rnd.Below(9) - 4;
                p.fraction = 17;
                p.negative = round % 4 == 0;
            }
            quick.Add(p);
            exact.Add(text::detail::QuickDecimalValue(p));
        }
        ASSERT_EQ(quick.Smallest(), exact.Smallest());
        ASSERT_EQ(quick.Largest(), exact.Largest());
    }
}

}  // namespace
}  // namespace corvane::tracks
