#include "map/layout.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane::map {
namespace {

Geometry Make(std::int32_t first, std::int32_t scale, int lanes, int chromosomes) {
    Geometry g;
    g.first = first;
    g.scale = scale;
    g.laneCount = lanes;
    g.chromosomeCount = chromosomes;
    return g;
}

TEST(Layout, HeightsAndBlockTops) {
    // Empty display list (one lane), 10 chromosomes.
    EXPECT_EQ(MapHeight(10, 1), 240);
    Geometry one = Make(1, 1, 1, 10);
    EXPECT_EQ(one.BlockTop(3), 60);
    EXPECT_EQ(one.BlockBottom(3), 80);  // block 3 spans rows 60 to 79
    EXPECT_EQ(one.BlockTop(1), 20);

    // Three tracks, 10 chromosomes.
    EXPECT_EQ(MapHeight(10, 3), 640);
    Geometry three = Make(1, 1, 3, 10);
    EXPECT_EQ(three.BlockTop(3), 140);
    EXPECT_EQ(three.LaneTop(3, 1), 160);  // lane 1 covers rows 160 to 179
    EXPECT_EQ(three.LaneTop(3, 2), 180);
    EXPECT_EQ(three.BlockBottom(3), 200);
}

TEST(Layout, RowToChromosomeAndLane) {
    Geometry g = Make(1, 1, 3, 10);
    EXPECT_EQ(g.ChromosomeAtRow(140), 3);
    EXPECT_EQ(g.LaneAtRow(140), 0);
    EXPECT_EQ(g.ChromosomeAtRow(179), 3);
    EXPECT_EQ(g.LaneAtRow(179), 1);
    EXPECT_EQ(g.ChromosomeAtRow(199), 3);
    EXPECT_EQ(g.LaneAtRow(199), 2);
    EXPECT_EQ(g.ChromosomeAtRow(200), 4);
    EXPECT_EQ(g.LaneAtRow(200), 0);
    EXPECT_EQ(g.ChromosomeAtRow(620), 11);  // bottom band: beyond C, callers ignore it
}

TEST(Layout, ColumnsTruncateTowardZero) {
    Geometry g = Make(1, 1000, 1, 1);
    EXPECT_EQ(g.X(1), 0);
    EXPECT_EQ(g.X(1000), 0);
    EXPECT_EQ(g.X(1001), 1);
    EXPECT_EQ(g.NucleotideAt(5), 5001);
    // Left of first: truncation toward zero puts first - scale + 1 on column 0.
    EXPECT_EQ(g.X(-998), 0);
    EXPECT_EQ(g.X(-999), -1);
    Geometry three = Make(10, 3, 1, 1);
    EXPECT_EQ(three.X(5), -1);  // (-5) div 3 = -1, not -2
}

TEST(Layout, WideColumnsDoNotOverflow) {
    Geometry g = Make(2000000000, 1, 1, 1);
    EXPECT_EQ(g.XWide(std::numeric_limits<std::int32_t>::min()), -4147483648LL);
    Geometry h = Make(1, 1, 1, 1);
    EXPECT_EQ(h.XWide(std::numeric_limits<std::int32_t>::max()), 2147483646LL);
}

struct ScaleCase {
    std::int32_t first, last;
    int width;
    std::int32_t scale;
};

TEST(Layout, ScaleTruncatesAndNeverFallsBelowOne) {
    const ScaleCase cases[] = {
        {1, 1000000, 1000, 1000},
        {1, 999999, 1000, 999},  // the remainder is dropped, not rounded
        {1, 1999, 1000, 1},
        {1, 2000, 1000, 2},
        {1, 500, 1000, 1},    // narrower than the width: 1, not 0
        {500, 1, 1000, 1},    // inverted range
        {1, 1000, 0, 1000},   // a width below 1 counts as 1
        {1, 1000, -7, 1000},  // likewise
        {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), 1,
         std::numeric_limits<std::int32_t>::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScaleFor(c.first, c.last, c.width), c.scale)
            << c.first << ".." << c.last << " over " << c.width;
    }
}

TEST(Layout, ScrollBarOnlyWhenTallerThanThePanel) {
    // 10 chromosomes, one lane: H = 240.
    Layout exact = ComputeLayout(10, 1, 1, 1000000, 1000, 240);
    EXPECT_FALSE(exact.scrollBarVisible);
    EXPECT_EQ(exact.width, 1000);
    EXPECT_EQ(exact.height, 240);
    EXPECT_EQ(exact.scale, 1000);
    EXPECT_EQ(exact.scrollMax, 0);

    Layout tall = ComputeLayout(10, 1, 1, 1000000, 1000, 239);
    EXPECT_TRUE(tall.scrollBarVisible);
    EXPECT_EQ(tall.width, 983);
    EXPECT_EQ(tall.scale, 1017);  // 1000000 div 983
    EXPECT_EQ(tall.scrollMax, 1);
    EXPECT_EQ(tall.scrollPage, 24);
    EXPECT_EQ(tall.scrollStep, 2);

    Layout threeTracks = ComputeLayout(10, 3, 1, 1000000, 800, 300);
    EXPECT_EQ(threeTracks.height, 640);
    EXPECT_EQ(threeTracks.scrollMax, 340);
    EXPECT_EQ(threeTracks.scrollPage, 64);
    EXPECT_EQ(threeTracks.scrollStep, 6);
}

TEST(Layout, TinyPanelKeepsWidthAndScalePositive) {
    Layout l = ComputeLayout(10, 1, 1, 100, 10, 50);  // scroll bar wider than the panel
    EXPECT_TRUE(l.scrollBarVisible);
    EXPECT_EQ(l.width, 1);
    EXPECT_EQ(l.scale, 100);
    Layout zero = ComputeLayout(3, 1, 1, 100, 0, 0);
    EXPECT_EQ(zero.width, 1);
    Layout narrow = ComputeLayout(3, 1, 1, 100, 5000, 1000);  // range narrower than the width
    EXPECT_EQ(narrow.width, 5000);
    EXPECT_EQ(narrow.scale, 1);
}

TEST(Layout, ScaleCaptionText) {
    EXPECT_EQ(ScaleCaption(1000), "Scale: 1000 nt/pixel");
    EXPECT_EQ(ScaleCaption(1), "Scale: 1 nt/pixel");
}

// The band the window draws: the rows in view and a margin of a view height (at least
// kMinBandMargin rows) above and below, cut at the map's edges.
TEST(Layout, BandAroundTheView) {
    struct Case {
        std::int64_t viewTop;
        int viewRows;
        int mapHeight;
        RowBand band;
    };
    const Case cases[] = {
        {0, 600, 15040, {0, 1200}},                         // at the top: no margin above
        {601, 600, 15040, {1, 1800}},                       // a view height each side
        {14440, 600, 15040, {13840, 1200}},                 // at the bottom: none below
        {0, 600, 500, {0, 500}},                            // a map shorter than the view
        {1000, 100, 5000, {744, 612}},                      // a small view: kMinBandMargin rows
        {-50, 600, 15040, {0, 1150}},                       // above the map: held from its top
        {20000, 600, 15040, {14440, 600}},                  // below the map: its last rows
        {0, 0, 100, {0, 100}},                              // no view rows
        {0, 600, 0, {0, 0}},                                // no map
        {2147483000, 600, 2147483647, {2147482400, 1247}},  // no overflow at the last row
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BandAround(c.viewTop, c.viewRows, c.mapHeight), c.band)
            << c.viewTop << " " << c.viewRows << " " << c.mapHeight;
        EXPECT_TRUE(BandHoldsView(c.band, c.viewTop, c.viewRows, c.mapHeight));
    }
}

TEST(Layout, RowsInViewAreTheViewsRowsOnTheMap) {
    struct Case {
        std::int64_t viewTop;
        int viewRows;
        int mapHeight;
        RowBand rows;
    };
    const Case cases[] = {
        {0, 600, 15040, {0, 600}},                         // at the top
        {601, 600, 15040, {601, 600}},                     // no margins
        {14440, 600, 15040, {14440, 600}},                 // at the bottom
        {14800, 600, 15040, {14800, 240}},                 // past the bottom: clipped
        {-50, 600, 15040, {0, 550}},                       // above the map: clipped
        {0, 600, 500, {0, 500}},                           // a map shorter than the view
        {20000, 600, 15040, {15040, 0}},                   // below the map: nothing
        {0, 600, 0, {0, 0}},                               // no map
        {2147483000, 600, 2147483647, {2147483000, 600}},  // no overflow at the last row
        {2147483647, 600, 2147483647, {2147483647, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RowsInView(c.viewTop, c.viewRows, c.mapHeight), c.rows)
            << c.viewTop << " " << c.viewRows << " " << c.mapHeight;
        // They hold the view, and the band around the view holds them.
        EXPECT_TRUE(BandHoldsView(c.rows, c.viewTop, c.viewRows, c.mapHeight));
        const RowBand band = BandAround(c.viewTop, c.viewRows, c.mapHeight);
        EXPECT_LE(band.top, c.rows.top);
        EXPECT_GE(std::int64_t{band.top} + band.rows, std::int64_t{c.rows.top} + c.rows.rows);
    }
}

TEST(Layout, ABandHoldsAViewOnlyWithAllItsRowsOnTheMap) {
    struct Case {
        RowBand band;
        std::int64_t viewTop;
        int viewRows;
        int mapHeight;
        bool holds;
    };
    const Case cases[] = {
        {{0, 1200}, 600, 600, 15040, true},     // the view at the band's bottom edge
        {{0, 1200}, 601, 600, 15040, false},    // one row past it
        {{600, 1200}, 599, 600, 15040, false},  // one row above it
        {{14000, 1040}, 14440, 600, 15040, true},
        {{14000, 1000}, 14440, 600, 15040, false},  // the map's last 40 rows are missing
        {{0, 0}, 16000, 600, 15040, true},          // nothing of the map in view
        {{0, 0}, 0, 600, 0, true},                  // no map
        {{0, 0}, 0, 600, 10, false},                // an empty band of a map
    };
    for (const Case& c : cases)
        EXPECT_EQ(BandHoldsView(c.band, c.viewTop, c.viewRows, c.mapHeight), c.holds)
            << c.band.top << "+" << c.band.rows << " view " << c.viewTop;
}

}  // namespace
}  // namespace corvane::map
