// graph tracks: one short line per row, raised in proportion to its value.

#include <cfenv>
#include <string>
#include <utility>
#include <vector>

#include "tracks/track_fixture.h"

namespace corvane::tracks {
namespace {

constexpr map::Colour kRed = 0x0000FF;

struct Level {
    const char* value;
    int row;  // expected pixel row of the line; chr1's lane 0 ends at row 40, so h = 39 - row
    map::Colour colour;
};

class GraphTest : public TrackTest {
  protected:
    // Draws one chr1 row per level over columns 10i to 10i + 3, below the given headers.
    void Check(const std::string& headers, const std::vector<Level>& levels) {
        std::string file = headers;
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const int start = static_cast<int>(i) * 100 + 1;
            file += "chr1\t" + std::to_string(start) + "\t" + std::to_string(start + 49) + "\t" +
                    levels[i].value + "\n";
        }
        Layout(1, 1000, 100, 1);
        Draw(ReadGraphTrack, "a.graph", file);
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const int x = static_cast<int>(i) * 10;
            EXPECT_EQ(PaintedRows(x), std::vector<int>{levels[i].row})
                << headers << " value " << levels[i].value;
            for (int dx = 0; dx < 4; ++dx) {
                EXPECT_EQ(canvas.Pixel(x + dx, levels[i].row), levels[i].colour)
                    << headers << " value " << levels[i].value;
            }
            EXPECT_TRUE(PaintedRows(x + 4).empty()) << "end column left out";
        }
    }
};

TEST_F(GraphTest, RangeFromHeaderTwo) {
    Check("#clRed\n#min\t0\tmax\t100\n",
          {{"50", 31, kRed},
           {"100", 23, kRed},
           {"150", 23, map::kBlack},  // above the range: black, at the top
           {"-10", 41, kRed},         // Round(-1.6) = -2
           {"0", 39, kRed},
           {"nothing", 39, kRed},
           {"1e5000", 39, kRed}});  // beyond the extended range: no number, so 0
    EXPECT_EQ(graphMin, 0);
    EXPECT_EQ(graphMax, 100);
}

TEST_F(GraphTest, ValuesAtTheEndsOfTheExtendedRange) {
    // 1e5000 is no number (0), so it does not stretch the range to infinity; a subnormal is
    // above 0 and ends the range at the bottom, not at 0.
    Check("#clRed\n", {{"8", 23, kRed}, {"1e5000", 39, kRed}, {"4", 31, kRed}});
    EXPECT_EQ(graphMax, 8);
    Check("#clRed\n", {{"1e-4950", 39, kRed}, {"16", 23, kRed}});
    EXPECT_EQ(graphMin, 1e-4950L);
}

TEST_F(GraphTest, RoundsHalfToEven) {
    // 16 / 64 = 0.25 exactly: 0.5, 1.5, 2.5 and 3.5 are ties.
    Check("#clRed\n# min\t0\tMAX\t64\n", {{"2", 39, kRed},
                                          {"6", 37, kRed},
                                          {"10", 37, kRed},
                                          {"14", 35, kRed},
                                          {"-2", 39, kRed},
                                          {"-6", 41, kRed}});
}

TEST_F(GraphTest, MaxOnlyFixesTheRange) {
    Check("#clRed\n#max\t50\n", {{"25", 31, kRed}, {"1000", 23, map::kBlack}});
    EXPECT_EQ(graphMin, 0);
    EXPECT_EQ(graphMax, 50);
}

TEST_F(GraphTest, MinBelowZeroOnlyGivesARangeUpToZero) {
    Check("#clRed\n#min\t-5\n", {{"3", 39, map::kBlack}, {"-5", 55, kRed}, {"-2.5", 47, kRed}});
    EXPECT_EQ(graphMin, -5);
    EXPECT_EQ(graphMax, 0);
}

TEST_F(GraphTest, RangeFromTheData) {
    Check("#clRed\n", {{"3", 33, kRed}, {"7", 25, kRed}, {"11", 17, kRed}});  // 11: above the lane
    EXPECT_EQ(graphMin, 3);
    EXPECT_EQ(graphMax, 11);
}

TEST_F(GraphTest, AllValuesNegativeFallBelowTheLane) {
    Check("#clRed\n", {{"-2", 47, kRed}, {"-4", 55, kRed}});
    EXPECT_EQ(graphMin, -4);
    EXPECT_EQ(graphMax, 0);
}

TEST_F(GraphTest, LaterMinOrMaxOverridesAndAMissingNumberIsZero) {
    Check("#clRed\n#min\t5\tmin\t0\tmax\t32\tunits\n", {{"8", 35, kRed}});
    // "max" as the last field: 0, so both ends are 0 and the data decide.
    Check("#clRed\n#max\t50\tmax\n", {{"3", 33, kRed}, {"11", 17, kRed}});
    EXPECT_EQ(graphMin, 3);
}

TEST_F(GraphTest, ABlankLineTakesPartInTheRangeAsZero) {
    // Without it the range would be 3..7 and 7 would rise 28 rows.
    Check("#clRed\n   \n", {{"3", 32, kRed}, {"7", 23, kRed}});  // 16/7*3 = 6.86 -> 7
    EXPECT_EQ(graphMin, 0);
}

TEST_F(GraphTest, HeaderOneColoursRowsAboveIt) {
    Layout(1, 1000, 100, 1);
    Draw(ReadGraphTrack, "a.graph",
         "chr1\t1\t50\t0\n#clRed\n#min\t0\tmax\t16\nchr1\t101\t150\t16\n");
    EXPECT_EQ(ColumnsOf(39, kRed), Span(0, 3));
    EXPECT_EQ(ColumnsOf(23, kRed), Span(10, 13));
}

TEST_F(GraphTest, NothingDrawnWithoutAPositiveRange) {
    Layout(1, 1000, 100, 1);
    Draw(ReadGraphTrack, "z.graph", "#clRed\nchr1\t1\t50\t0\nchr1\t101\t150\t0\n");
    EXPECT_TRUE(PaintedRows(0).empty());
    Draw(ReadGraphTrack, "m.graph", "#clRed\n#min\t10\tmax\t5\nchr1\t1\t50\t7\n");
    EXPECT_TRUE(PaintedRows(0).empty());
    Draw(ReadGraphTrack, "h.graph", "#clRed\n");
    EXPECT_EQ(graphMin, 2147483647);
    EXPECT_EQ(graphMax, 0);
}

TEST_F(GraphTest, OneColumnRowIsOnePixelEvenWhenExaggerated) {
    exaggerate = true;
    Layout(1, 1000, 100, 1);
    Draw(ReadGraphTrack, "a.graph", "#clRed\n#max\t100\nchr1\t501\t505\t50\n");
    EXPECT_EQ(ColumnsOf(31, kRed), std::vector<int>{50});
    EXPECT_EQ(PaintedRows(50), std::vector<int>{31});
}

TEST_F(GraphTest, RangeComesFromTheWholeFileNotTheView) {
    Layout(501, 1000, 50, 1);  // 10 nt per column from 501
    Draw(ReadGraphTrack, "a.graph", "#clRed\nchr1\t1\t50\t16\nchr1\t601\t650\t8\n");
    // Range 8..16 (8): value 8 rises 16 rows.
    EXPECT_EQ(ColumnsOf(23, kRed), Span(10, 13));
}

TEST_F(GraphTest, RowsInOtherLanesAndChromosomes) {
    Layout(1, 1000, 100, 2);
    Draw(ReadGraphTrack, "a.graph", "#clRed\n#max\t16\nchr2\t1\t50\t3\n", 1);
    // Block 2 starts at row 60; lane 1 ends at row 100.
    EXPECT_EQ(PaintedRows(0), std::vector<int>{96});
}

TEST_F(GraphTest, HugeHeightsLeaveTheBitmapUntouched) {
    // A tiny range makes the height of an ordinary value far larger than 32 bits.
    Layout(1, 1000, 100, 1);
    Draw(ReadGraphTrack, "a.graph",
         "#clRed\n#min\t0\tmax\t1e-30\nchr1\t1\t50\t-1e-10\nchr1\t101\t150\t1e-30\n"
         "chr1\t201\t250\t-1e300\n");
    EXPECT_TRUE(PaintedRows(0).empty());
    EXPECT_EQ(PaintedRows(10), std::vector<int>{23});
    EXPECT_TRUE(PaintedRows(20).empty());
}

TEST_F(GraphTest, UnknownChromosomeCountsForTheRangeButIsNotDrawn) {
    Layout(1, 1000, 100, 1);
    Draw(ReadGraphTrack, "a.graph", "#clRed\nchrZ\t1\t50\t32\nchr1\t1\t50\t16\nshort\t8\n");
    EXPECT_EQ(graphMin, 8);
    EXPECT_EQ(graphMax, 32);
    EXPECT_EQ(PaintedRows(0), std::vector<int>{28});  // 16/24*16 = 10.67 -> 11
}

// Restores the rounding mode when a test changes it.
class RoundingMode {
  public:
    explicit RoundingMode(int mode) : saved_(std::fegetround()) { std::fesetround(mode); }
    ~RoundingMode() { std::fesetround(saved_); }
    RoundingMode(const RoundingMode&) = delete;
    RoundingMode& operator=(const RoundingMode&) = delete;

  private:
    int saved_;
};

TEST(RoundHalfEven, TiesGoToTheEvenNeighbourInEveryRoundingMode) {
    const std::pair<long double, long double> cases[] = {
        {0.5L, 0},        {1.5L, 2},
        {2.5L, 2},        {3.5L, 4},
        {-0.5L, 0},       {-1.5L, -2},
        {-2.5L, -2},      {2.4999L, 2},
        {2.5001L, 3},     {-1.6L, -2},
        {7.0L, 7},        {1e30L, 1e30L},
        {-1e30L, -1e30L}, {4503599627370497.5L, 4503599627370498.0L},
    };
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        RoundingMode m(mode);
        for (const auto& [in, out] : cases) {
            EXPECT_EQ(RoundHalfEven(in), out) << static_cast<double>(in) << " in mode " << mode;
        }
    }
}

TEST_F(GraphTest, HeightsDoNotDependOnTheRoundingMode) {
    RoundingMode m(FE_UPWARD);
    Check("#clRed\n#min\t0\tmax\t64\n",
          {{"2", 39, kRed}, {"6", 37, kRed}, {"10", 37, kRed}, {"-6", 41, kRed}});
}

}  // namespace
}  // namespace corvane::tracks
