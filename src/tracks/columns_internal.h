#pragma once
// Column of a nucleotide, (p - first) div scale truncated toward zero, as map::Geometry::XWide
// computes it, but without a division per row: the quotient of a numerator below 2^32 by a
// fixed divisor below 2^32 is the high half of its 128-bit product with ceil(2^64 / divisor)
// (Lemire, Kaser and Kurz, "Faster remainder by direct computation", 2019). Exact for every
// start or end that the integer rule can give (32-bit), so it answers as XWide does.

#include <cstdint>

#include "map/layout.h"

namespace corvane::tracks {

class ColumnOf {
  public:
    explicit ColumnOf(const map::Geometry& g)
        : first_(g.first), divisor_(g.scale < 1 ? 1 : g.scale) {
#if defined(__SIZEOF_INT128__)
        // ceil(2^64 / d) = floor((2^64 - 1) / d) + 1 for d >= 2; d == 1 is left to the plain
        // division (its reciprocal needs 65 bits).
        if (divisor_ > 1)
            reciprocal_ = ~std::uint64_t{0} / static_cast<std::uint64_t>(divisor_) + 1;
#endif
    }

    std::int64_t operator()(std::int32_t p) const {
        const std::int64_t n = std::int64_t{p} - first_;
#if defined(__SIZEOF_INT128__)
        if (reciprocal_ != 0) {
            // |n| < 2^32: both are 32-bit values.
            const std::uint64_t magnitude = static_cast<std::uint64_t>(n < 0 ? -n : n);
            __extension__ using Wide = unsigned __int128;
            const auto q =
                static_cast<std::int64_t>((static_cast<Wide>(magnitude) * reciprocal_) >> 64);
            return n < 0 ? -q : q;
        }
#endif
        return n / divisor_;
    }

    // The positions p whose column is x: lo <= p < hi (empty for a negative x). Column 0 also
    // holds the positions up to scale - 1 before first, since the quotient truncates toward 0.
    void PositionsOf(std::int64_t x, std::int64_t& lo, std::int64_t& hi) const {
        if (x < 0) {
            lo = 0;
            hi = 0;
            return;
        }
        lo = x == 0 ? first_ - divisor_ + 1 : first_ + x * divisor_;
        hi = first_ + (x + 1) * divisor_;
    }

  private:
    std::int64_t first_;
    std::int64_t divisor_;
    std::uint64_t reciprocal_ = 0;
};

}  // namespace corvane::tracks
