/*
 * Checks ColumnOf, a column-from-position helper built from a map::Geometry, against
 * Geometry::XWide for many scales, view starts and positions. It also checks that PositionsOf
 * returns the half-open range of positions that make up a column. A xorshift generator with a
 * fixed seed supplies the random values, so every run tests the same inputs.
 */
#include "tracks/columns_internal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace corvane::tracks {
namespace {

// The division-free column must be the one map::Geometry::XWide gives, for every scale, view
// start and position, including the 32-bit extremes on both sides and negative distances.
TEST(ColumnOf, AgreesWithTheGeometry) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    std::uint64_t state = 0x853C49E6748FEA9BULL;
    // One xorshift step on 64 bits; the low 32 bits, read as signed, spread over the whole int32
    // range.
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(state));
    };
    std::vector<std::int32_t> scales = {0,    1,     2,     3,       7,        10,  1000,
                                        6093, 65536, 99991, 1 << 30, kMax - 1, kMax};
    std::vector<std::int32_t> firsts = {1, 0, -1, kMin, kMax, 1234567};
    for (int i = 0; i < 20; ++i) {
        // The first mask keeps scales non-negative; the second gives small scales from 1 to 65536.
        scales.push_back(next() & 0x7FFFFFFF);
        scales.push_back(1 + (next() & 0xFFFF));
        firsts.push_back(next());
    }
    for (const std::int32_t scale : scales) {
        for (const std::int32_t first : firsts) {
            map::Geometry g;
            g.first = first;
            g.scale = scale;
            const ColumnOf column(g);
            std::vector<std::int32_t> positions = {kMin, kMin + 1, -1, 0, 1, kMax - 1, kMax};
            for (const std::int32_t d : {0, 1, -1}) {
                // The sums are formed in 64 bits, so they cannot overflow. They place positions at
                // first and one either side of it, and at 1, 2 and 1000 scale steps past first,
                // give or take one, to land on column edges. Sums outside int32 are skipped.
                positions.push_back(static_cast<std::int32_t>(std::int64_t{first} + d));
                for (const std::int64_t k : {1, 2, 1000}) {
                    const std::int64_t p = std::int64_t{first} + k * scale + d;
                    if (p >= kMin && p <= kMax)
                        positions.push_back(static_cast<std::int32_t>(p));
                }
            }
            for (int i = 0; i < 200; ++i)
                positions.push_back(next());
            for (const std::int32_t p : positions) {
                ASSERT_EQ(column(p), g.XWide(p))
                    << "p " << p << " first " << first << " scale " << scale;
                // The positions of p's column hold p, and their ends lie in other columns.
                std::int64_t lo = 0;
                std::int64_t hi = 0;
                column.PositionsOf(column(p), lo, hi);
                // A negative column must get an empty range, so the containment check is skipped
                // for it.
                if (column(p) < 0) {
                    ASSERT_EQ(hi - lo, 0) << "p " << p;
                    continue;
                }
                // lo is inclusive and hi is exclusive.
                ASSERT_TRUE(lo <= p && p < hi)
                    << "p " << p << " first " << first << " scale " << scale;
                // lo - 1 and hi, where they fit in int32, must fall in other columns, which shows
                // the range is exactly the column.
                for (const std::int64_t q : {lo - 1, hi}) {
                    if (q >= kMin && q <= kMax) {
                        ASSERT_NE(column(static_cast<std::int32_t>(q)), column(p))
                            << "q " << q << " first " << first << " scale " << scale;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace corvane::tracks
