#pragma once
// The arithmetic of a graph track: the range scan of the first pass and the height of a row in
// the second, each in two forms.
//
// The exact form works in extended precision as the reader's rules say. The quick form looks at
// a double-precision estimate of a value of the common shape (text::detail::QuickDecimalParts)
// and answers only when the estimate is far enough from every boundary that the exact value,
// which is within a few parts in 2^50 of it, must give the same answer: a value well inside the
// range seen so far cannot move its ends, and a height well away from a half-way point rounds to
// the same integer. Otherwise it declines and the exact form decides. This saves the extended
// precision division of almost every row and gives the same answers.

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>

#include "text/numbers.h"
#include "tracks/tracks.h"

namespace corvane::tracks {

// The nearest double at or above v (up) or at or below it (!up).
inline double DoubleToward(long double v, bool up) {
    double d = static_cast<double>(v);
    if (up ? d < v : d > v)
        d = std::nextafter(d, up ? HUGE_VAL : -HUGE_VAL);
    return d;
}

// The smallest and largest value of the rows of a graph track's first pass.
class ValueRange {
  public:
    long double Smallest() const { return smallest_; }
    long double Largest() const { return largest_; }

    void Add(long double v) {
        if (v < smallest_) {
            smallest_ = v;
            low_ = DoubleToward(v, true);
        }
        if (v > largest_) {
            largest_ = v;
            high_ = DoubleToward(v, false);
        }
    }
    // The same as Add(text::detail::QuickDecimalValue(parts)). Rounding to extended precision
    // keeps order (a < b gives rounded a <= rounded b), so a value strictly inside
    // (smallest, largest) leaves both as they are, whatever its last bits. The test is made
    // against doubles inside the range, to stay in double arithmetic.
    void Add(const text::detail::QuickDecimalParts& parts) {
        const double e = text::detail::QuickDecimalEstimate(parts);
        const double slack = std::fabs(e) * 0x1p-40;
        if (e - slack > low_ && e + slack < high_)
            return;
        Add(text::detail::QuickDecimalValue(parts));
    }

    // Takes in the values of a later part of the file: the same as having added them here.
    // Ends only move on a strictly smaller or larger value, so of equal ends (0 and -0) the
    // earlier one stays, as adding one by one keeps it.
    void Merge(const ValueRange& later) {
        if (later.smallest_ < smallest_) {
            smallest_ = later.smallest_;
            low_ = later.low_;
        }
        if (later.largest_ > largest_) {
            largest_ = later.largest_;
            high_ = later.high_;
        }
    }

  private:
    long double smallest_ = 2147483647;
    long double largest_ = 0;
    double low_ = 2147483647;  // at or above smallest_
    double high_ = 0;          // at or below largest_
};

// The value scale of a graph track's second pass.
struct GraphScale {
    long double max = 0;     // the top of the range; higher values are drawn there in black
    long double factor = 0;  // (RowPitch - 4) / range, divided once per read
    bool nearest = true;     // the rounding mode is round-to-nearest-even
    // factor as a double when the quick form may be used: the rounding mode is to-nearest and
    // factor lies well inside the normal doubles, so that no estimate below under- or
    // overflows; 0 otherwise.
    double factorEstimate = 0;
    double maxBelow = 0;  // a double at or below max

    GraphScale(long double top, long double range, int rowPitch)
        : max(top),
          factor(static_cast<long double>(rowPitch - 4) / range),
          nearest(std::fegetround() == FE_TONEAREST),
          maxBelow(DoubleToward(top, false)) {
        const long double a = std::fabs(factor);
        if (nearest && a > 0x1p-500L && a < 0x1p500L)
            factorEstimate = static_cast<double>(factor);
    }
};

// A row's level: how many rows above the lane's bottom row it lies, and whether its value was
// above the range's top (drawn there, in black).
struct GraphLevel {
    std::int64_t height = 0;
    bool clipped = false;
};

// The exact level of value v: Round((factor x v), half to even), with v first brought down to
// max; a height beyond 2^40 rows either way is bounded there (it lies outside any bitmap, and
// the bound keeps the integer arithmetic exact). False when the height is not a number (the row
// is not drawn).
inline bool ExactGraphLevel(long double v, const GraphScale& scale, GraphLevel& out) {
    out.clipped = false;
    if (v > scale.max) {
        v = scale.max;
        out.clipped = true;
    }
    long double h = scale.factor * v;
    if (std::isnan(h))
        return false;
    constexpr long double kFar = 1099511627776.0L;
    h = std::clamp(h, -kFar, kFar);
    // In the default environment llrint itself rounds half to even.
    out.height = scale.nearest ? std::llrint(h) : std::llrint(RoundHalfEven(h));
    return true;
}

// The level of a quick-shape value when the estimate settles it (the value below max, the height
// small and not near a half-way point): then the same as ExactGraphLevel of
// text::detail::QuickDecimalValue(parts). False when it does not settle it.
inline bool QuickGraphLevel(const text::detail::QuickDecimalParts& parts, const GraphScale& scale,
                            GraphLevel& out) {
    if (scale.factorEstimate == 0)
        return false;
    const double v = text::detail::QuickDecimalEstimate(parts);
    if (!(v + std::fabs(v) * 0x1p-40 < scale.maxBelow))
        return false;
    const double h = scale.factorEstimate * v;
    if (!(std::fabs(h) < 0x1p20))
        return false;
    // r = h rounded to an integer: adding and taking away 1.5 x 2^52 leaves no fraction bits
    // (|h| < 2^20, and the mode is to-nearest). d = h - r is exact; the nearest integer to h is
    // r unless |d| is near 1/2, where h is near a half-way point.
    constexpr double kRound = 0x1.8p52;
    const double r = (h + kRound) - kRound;
    const double d = std::fabs(h - r);
    const double slack = (std::fabs(h) + 1) * 0x1p-40;
    if (!(d < 0.5 - slack))
        return false;
    const auto n = static_cast<std::int64_t>(r);
    out.height = n;
    out.clipped = false;
    return true;
}

// The quick level of the values of one fraction, for many rows: values mantissa / 10^fraction.
// The estimate of QuickGraphLevel in one product, mantissa x (factor x 10^-fraction), for the
// mantissas that keep every value below max and every height below 2^20 rows, so that neither
// needs a test a row. It is within |height| x 2^-49 of the exact height (four roundings of 2^-53
// and two of 2^-64), so at most 2^-29 away, and it answers only when the estimate is more than
// 2^-28 away from a half-way point: then the exact height rounds to the same integer, and the
// answer is ExactGraphLevel's. Otherwise it declines and the caller asks the exact form.
class FractionLevels {
  public:
    FractionLevels() = default;
    FractionLevels(const GraphScale& scale, int fraction) {
        if (scale.factorEstimate == 0 || fraction < 0 || fraction > 18)
            return;
        perMantissa_ = scale.factorEstimate * text::detail::kInversePowersOf10[fraction];
        const long double power = text::kExactPowersOf10[fraction];
        constexpr long double kLargest = 9007199254740992.0L;  // 2^53: exact as a double
        // |height| < 2^20: mantissa x 10^-fraction x |factor| below 2^20 by a margin.
        const long double byHeight = 0x1p20L * power / std::fabs(scale.factor) * (1 - 0x1p-30L);
        const long double limit = std::min(byHeight, kLargest);
        // Positive values below max by a margin: mantissa <= max x 10^fraction x (1 - 2^-40).
        const long double byMax = static_cast<long double>(scale.maxBelow) * power * (1 - 0x1p-40L);
        const long double positive = std::min(limit, byMax);
        if (positive >= 0)
            below_[0] = static_cast<std::int64_t>(std::floor(positive));
        // Negative values lie at or below 0, so below max when max is above 0.
        if (scale.maxBelow > 0)
            below_[1] = static_cast<std::int64_t>(std::floor(limit));
    }

    // The height of the value (mantissa, negative) when the estimate settles it.
    [[gnu::always_inline]] bool Height(std::uint64_t mantissa, bool negative,
                                       std::int64_t& height) const {
        if (mantissa > (std::uint64_t{1} << 53) ||
            static_cast<std::int64_t>(mantissa) > below_[negative ? 1 : 0])
            return false;
        double h = static_cast<double>(static_cast<std::int64_t>(mantissa)) * perMantissa_;
        if (negative)
            h = -h;
        constexpr double kRound = 0x1.8p52;
        const double r = (h + kRound) - kRound;
        if (!(std::fabs(h - r) < 0.5 - 0x1p-28))
            return false;
        height = static_cast<std::int64_t>(r);
        return true;
    }

  private:
    double perMantissa_ = 0;
    std::int64_t below_[2] = {-1, -1};  // the largest mantissa answered, positive and negative
};

}  // namespace corvane::tracks
