#include "map/ruler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "map/bitmapfont.h"

namespace corvane::map {
namespace {

Geometry View(std::int32_t first, std::int32_t scale, int width) {
    Geometry g;
    g.first = first;
    g.scale = scale;
    g.width = width;
    g.last = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{first} + std::int64_t{scale} * width - 1, INT_MAX));
    return g;
}

// Labels measured as the pictures' bitmap font measures them: 6 columns a character.
int BitmapWidth(std::string_view label) {
    return TextWidth(label);
}

struct TickCase {
    const char* name;
    std::int32_t first;
    std::int32_t scale;
    int width;
    std::int64_t step;       // expected distance between neighbouring ticks
    std::int32_t firstTick;  // expected first tick
    int firstX;              // its column
    const char* firstLabel;
    const char* lastLabel;
    std::size_t count;
};

// Every tick stands at the column the map draws its nucleotide in, ticks are one step apart,
// and the step is the smallest round one whose labels do not crowd each other.
TEST(RulerTicks, StandWhereTheirNucleotidesAreDrawn) {
    const TickCase cases[] = {
        {"a megabase on 1000 columns", 1, 1000, 1000, 100000, 100000, 99, "0.1 Mb", "1.0 Mb", 10},
        {"one nucleotide a column far in", 2000001, 1, 1000, 100, 2000100, 99, "2,000.1 kb",
         "2,001.0 kb", 10},
        {"the demo genome at 6095 nt a column", 1, 6095, 1920, 500000, 500000, 82, "0.5 Mb",
         "11.5 Mb", 23},
        {"a start off the step", 7, 3, 300, 200, 200, 64, "0.2 kb", "0.8 kb", 4},
        {"the end of the coordinates", 2147483000, 1, 1000, 100, 2147483000, 0, "2,147,483.0 kb",
         "2,147,483.6 kb", 7},
        {"whole kilobases", 1, 40, 1000, 2000, 2000, 49, "2 kb", "40 kb", 20},
    };
    constexpr int kGap = 8;
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Geometry g = View(c.first, c.scale, c.width);
        const std::vector<RulerTick> ticks = RulerTicks(g, BitmapWidth, kGap);
        ASSERT_EQ(ticks.size(), c.count);
        EXPECT_EQ(ticks.front().nucleotide, c.firstTick);
        EXPECT_EQ(ticks.front().x, c.firstX);
        EXPECT_EQ(ticks.front().label, c.firstLabel);
        EXPECT_EQ(ticks.back().label, c.lastLabel);
        int widest = 0;
        for (std::size_t t = 0; t < ticks.size(); ++t) {
            const RulerTick& tick = ticks[t];
            EXPECT_EQ(tick.x, (std::int64_t{tick.nucleotide} - c.first) / c.scale);
            EXPECT_EQ(tick.x, g.XWide(tick.nucleotide));
            EXPECT_GE(tick.x, 0);
            EXPECT_LT(tick.x, c.width);
            EXPECT_EQ(tick.nucleotide % c.step, 0);
            if (t > 0) {
                EXPECT_EQ(tick.nucleotide - ticks[t - 1].nucleotide, c.step);
            }
            widest = std::max(widest, BitmapWidth(tick.label));
        }
        // No round position of the step in view is left out.
        EXPECT_LT(ticks.front().nucleotide - c.step, std::max(c.first, 1));
        EXPECT_GT(std::int64_t{ticks.back().nucleotide} + c.step,
                  std::min<std::int64_t>(
                      std::int64_t{c.first} + std::int64_t{c.scale} * c.width - 1, INT_MAX));
        EXPECT_GE(c.step / c.scale, widest + kGap);
    }
}

TEST(RulerTicks, NothingWithoutColumns) {
    EXPECT_TRUE(RulerTicks(View(1, 10, 0), BitmapWidth, 8).empty());
}

TEST(RulerLabel, UnitsAndDigitsFollowTheStep) {
    const struct {
        std::int64_t p;
        std::int64_t step;
        const char* label;
    } cases[] = {
        {250, 50, "250 bp"},        {3000017, 1, "3,000,017 bp"}, {1500, 500, "1.5 kb"},
        {12000, 1000, "12 kb"},     {1250000, 10000, "1,250 kb"}, {12500000, 500000, "12.5 Mb"},
        {2000000, 1000000, "2 Mb"}, {100000, 100000, "0.1 Mb"},   {999, 1, "999 bp"},
        {1000, 100, "1.0 kb"},      {1234567, 1, "1,234,567 bp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RulerLabel(c.p, c.step), c.label) << c.p << " step " << c.step;
}

TEST(RulerLabelLefts, CentredInsideTheMapAndNeverCrowded) {
    const std::vector<RulerTick> ticks = {
        {100, 0, "abc"}, {200, 50, "abc"}, {300, 60, "abc"}, {400, 99, "abcdef"}};
    // Labels 17 and 35 columns wide on a 100-column map with 4 columns between labels: the first
    // moves right to the map's edge, the third would come within the gap of the second, the last
    // moves left to end at the edge.
    const std::vector<int> lefts = RulerLabelLefts(ticks, BitmapWidth, 100, 4);
    EXPECT_EQ(lefts, (std::vector<int>{0, 42, -1, 65}));
}

TEST(BitmapFont, WidthsAndFitting) {
    EXPECT_EQ(TextWidth(""), 0);
    EXPECT_EQ(TextWidth("a"), 5);
    EXPECT_EQ(TextWidth("abc"), 17);
    const struct {
        std::string text;
        int width;
        std::string fitted;
    } cases[] = {
        {"chr1", 100, "chr1"},          {"a_very_long_name", 41, "a_ve..."},
        {"x\x01\xc3\xa9", 100, "x???"}, {"abc", 4, ""},
        {"abcdef", 17, "..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitText(c.text, c.width), c.fitted) << c.text << " in " << c.width;
}

// The pixels a text paints, as rows of '#' and '.'.
std::vector<std::string> Painted(std::string_view text, int width) {
    MapCanvas canvas(width, kGlyphHeight + 2);
    DrawText(canvas, 1, 1, text, kBlack);
    std::vector<std::string> rows;
    for (int y = 0; y < canvas.Height(); ++y) {
        std::string row;
        for (int x = 0; x < canvas.Width(); ++x)
            row += canvas.Pixel(x, y) == kBlack ? '#' : (canvas.Pixel(x, y) == kWhite ? '.' : '?');
        rows.push_back(row);
    }
    return rows;
}

TEST(BitmapFont, GlyphsArePaintedAsDrawn) {
    EXPECT_EQ(Painted("1k", 14), (std::vector<std::string>{
                                     "..............",
                                     "...#...#......",
                                     "..##...#......",
                                     "...#...#..#...",
                                     "...#...#.#....",
                                     "...#...##.....",
                                     "...#...#.#....",
                                     "..###..#..#...",
                                     "..............",
                                 }));
    // Bytes outside printable ASCII look like '?'.
    EXPECT_EQ(Painted("\x7f\xff", 14), Painted("??", 14));
    EXPECT_NE(Painted("?", 8), Painted(" ", 8));
    // Every printable character paints inside its cell and nothing else.
    for (char c = 33; c < 127; ++c) {
        const std::vector<std::string> rows = Painted(std::string(1, c), 8);
        bool any = false;
        for (std::size_t y = 0; y < rows.size(); ++y)
            for (std::size_t x = 0; x < rows[y].size(); ++x)
                if (rows[y][x] == '#') {
                    any = true;
                    EXPECT_TRUE(y >= 1 && y <= 7 && x >= 1 && x <= 5) << c;
                }
        EXPECT_TRUE(any) << c;
    }
}

}  // namespace
}  // namespace corvane::map
