#include "map/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace corvane::map {
namespace {

constexpr Colour kRed = 0x0000FF;

// The pixels of the canvas that are not white, as (x, y) pairs.
std::set<std::pair<int, int>> Painted(const MapCanvas& c) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            if (c.Pixel(x, y) != kWhite)
                out.insert({x, y});
        }
    }
    return out;
}

std::set<std::pair<int, int>> Box(int x0, int y0, int x1, int y1) {  // inclusive corners
    std::set<std::pair<int, int>> out;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x)
            out.insert({x, y});
    }
    return out;
}

TEST(MapCanvas, NewSizeIsWhiteAndNegativeSizeIsEmpty) {
    MapCanvas c(4, 3);
    EXPECT_EQ(c.Pixels().size(), 12u);
    EXPECT_TRUE(Painted(c).empty());
    c.SetSize(-5, 7);
    EXPECT_EQ(c.Width(), 0);
    EXPECT_EQ(c.Height(), 7);
    EXPECT_TRUE(c.Pixels().empty());
}

TEST(MapCanvas, ASizeThatCannotBeHadLeavesTheCanvasAsItWas) {
    // A band of a picture, partly painted; then a size beyond what a buffer can hold.
    MapCanvas c;
    c.SetBand(4, 5, 3);
    c.SetBrush(kRed);
    c.FillRect(1, 6, 3, 8);
    const PixelBuffer before = c.Pixels();
    EXPECT_ANY_THROW(
        c.SetBand(std::numeric_limits<int>::max(), 0, std::numeric_limits<int>::max()));
    // Its size still describes its pixels: reading every row stays within them.
    EXPECT_EQ(c.Width(), 4);
    EXPECT_EQ(c.Height(), 3);
    EXPECT_EQ(c.Top(), 5);
    EXPECT_EQ(c.Pixels(), before);
    EXPECT_EQ(c.Pixel(2, 7), kRed);
    EXPECT_EQ(c.Pixel(0, 5), kWhite);
}

// Shrinking far below the memory held gives it back, unless the band is to grow back soon;
// either way the rows held are white and the band is where it was asked to be.
TEST(MapCanvas, ShrinkingGivesTheMemoryBackUnlessAskedToKeepIt) {
    const struct {
        bool keepMemory;
        bool kept;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        MapCanvas canvas;
        canvas.SetBand(1000, 0, 3000);
        canvas.FillRect(0, 0, 1000, 3000);
        const std::size_t held = canvas.Pixels().capacity();
        canvas.SetBand(1000, 1200, 600, c.keepMemory);
        EXPECT_EQ(canvas.Pixels().capacity() == held, c.kept) << c.keepMemory;
        EXPECT_EQ(canvas.Top(), 1200);
        EXPECT_EQ(canvas.Height(), 600);
        EXPECT_EQ(canvas.Pixels().size(), 600000u);
        EXPECT_EQ(canvas.Pixel(999, 1799), kWhite);
        EXPECT_EQ(canvas.Pixel(0, 1200), kWhite);
    }
}

TEST(MapCanvas, PixelOutsideReadsWhite) {
    MapCanvas c(2, 2);
    c.SetBrush(kRed);
    c.FillRect(0, 0, 2, 2);
    EXPECT_EQ(c.Pixel(1, 1), kRed);
    EXPECT_EQ(c.Pixel(-1, 0), kWhite);
    EXPECT_EQ(c.Pixel(2, 0), kWhite);
    EXPECT_EQ(c.Pixel(0, 2), kWhite);
}

struct RectCase {
    const char* what;
    int l, t, r, b;
    std::set<std::pair<int, int>> expected;
};

TEST(MapCanvas, FillRectPixelRules) {
    const std::vector<RectCase> cases = {
        {"right column and bottom row excluded", 1, 2, 4, 5, Box(1, 2, 3, 4)},
        {"zero width paints nothing", 3, 1, 3, 6, {}},
        {"zero height paints nothing", 1, 4, 6, 4, {}},
        {"one pixel", 5, 5, 6, 6, Box(5, 5, 5, 5)},
        {"clipped at the left and top", -3, -2, 2, 1, Box(0, 0, 1, 0)},
        {"clipped at the right and bottom", 8, 8, 50, 50, Box(8, 8, 9, 9)},
        {"entirely outside", 10, 0, 20, 5, {}},
        {"inverted horizontally: edges exchanged", 5, 0, 2, 1, Box(2, 0, 4, 0)},
        {"inverted vertically: edges exchanged", 0, 4, 1, 1, Box(0, 1, 0, 3)},
        {"inverted both ways", 3, 3, 1, 1, Box(1, 1, 2, 2)},
        {"extreme coordinates", -2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647,
         Box(0, 0, 9, 9)},
    };
    for (const auto& tc : cases) {
        MapCanvas c(10, 10);
        c.SetBrush(kRed);
        c.FillRect(tc.l, tc.t, tc.r, tc.b);
        EXPECT_EQ(Painted(c), tc.expected) << tc.what;
    }
}

TEST(MapCanvas, FillRectPaintsBrushOverWhatIsThere) {
    MapCanvas c(3, 1);
    c.SetBrush(kRed);
    c.FillRect(0, 0, 3, 1);
    c.SetBrush(0x123456);
    c.FillRect(1, 0, 2, 1);
    EXPECT_EQ(c.Pixel(0, 0), kRed);
    EXPECT_EQ(c.Pixel(1, 0), 0x123456u);
    EXPECT_EQ(c.Pixel(2, 0), kRed);
}

struct LineCase {
    const char* what;
    int x0, y0, x1, y1;
    std::set<std::pair<int, int>> expected;
};

TEST(MapCanvas, LineToLeavesOutTheEndPoint) {
    const std::vector<LineCase> cases = {
        {"vertical down covers rows y0..y1-1", 3, 2, 3, 6, Box(3, 2, 3, 5)},
        {"vertical up covers rows y1+1..y0", 3, 6, 3, 2, Box(3, 3, 3, 6)},
        {"horizontal right covers columns x0..x1-1", 2, 4, 7, 4, Box(2, 4, 6, 4)},
        {"horizontal left covers columns x1+1..x0", 7, 4, 2, 4, Box(3, 4, 7, 4)},
        {"to the same point paints nothing", 4, 4, 4, 4, {}},
        {"one column", 4, 4, 5, 4, Box(4, 4, 4, 4)},
        {"clipped at the left edge", -5, 1, 2, 1, Box(0, 1, 1, 1)},
        {"clipped at the right edge", 8, 1, 40, 1, Box(8, 1, 9, 1)},
        {"row outside", 0, -1, 5, -1, {}},
        {"column outside", 10, 0, 10, 5, {}},
        {"vertical clipped at both ends", 0, -100, 0, 100, Box(0, 0, 0, 9)},
        {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
    };
    for (const auto& tc : cases) {
        MapCanvas c(10, 10);
        c.SetPen(kRed);
        c.MoveTo(tc.x0, tc.y0);
        c.LineTo(tc.x1, tc.y1);
        EXPECT_EQ(Painted(c), tc.expected) << tc.what;
    }
}

TEST(MapCanvas, LineToMovesThePen) {
    MapCanvas c(10, 10);
    c.SetPen(kRed);
    c.MoveTo(1, 1);
    c.LineTo(4, 1);  // columns 1..3
    c.LineTo(4, 3);  // rows 1..2 of column 4
    std::set<std::pair<int, int>> expected = Box(1, 1, 3, 1);
    expected.insert({4, 1});
    expected.insert({4, 2});
    EXPECT_EQ(Painted(c), expected);
}

TEST(MapCanvas, MoveToPaintsNothing) {
    MapCanvas c(5, 5);
    c.MoveTo(2, 2);
    EXPECT_TRUE(Painted(c).empty());
}

TEST(MapCanvas, ClampKeepsInBitmapPixels) {
    // Clamping both ends of a far-away span covers the same in-bitmap columns.
    MapCanvas c(10, 4);
    EXPECT_EQ(c.ClampX(-5000000000LL), -1);
    EXPECT_EQ(c.ClampX(5000000000LL), 11);
    EXPECT_EQ(c.ClampX(7), 7);
    EXPECT_EQ(c.ClampY(-3), -1);
    EXPECT_EQ(c.ClampY(6), 5);
    c.SetBrush(kRed);
    c.FillRect(c.ClampX(-5000000000LL), 0, c.ClampX(3), 1);
    c.FillRect(c.ClampX(8), 1, c.ClampX(5000000000LL), 2);
    std::set<std::pair<int, int>> expected = Box(0, 0, 2, 0);
    expected.merge(Box(8, 1, 9, 1));
    EXPECT_EQ(Painted(c), expected);
}

// System colour values (0xFF000000 + k) denote interface colours: they paint the palette's
// colour k, never their low bytes. Every pixel is a plain 0x00BBGGRR value.
TEST(MapCanvas, PaintsSystemColoursInThePaletteColour) {
    Palette::SystemColours system{};
    for (std::size_t k = 0; k < system.size(); ++k)
        system[k] = 0x101010u * static_cast<Colour>(k % 15) + 0x000101u;
    system[15] = 0x123456;  // button face
    system[13] = 0xABCDEF;  // highlight
    const Palette palette(system);
    const struct {
        Colour value;
        Colour pixel;
    } rows[] = {
        {0xFF00000F, 0x123456},                             // clBtnFace
        {0xFF00000D, 0xABCDEF},                             // clHighlight
        {0xFF000000, system[0]}, {0xFF00001E, system[30]},  // clMenuBar, the last index
        {0xFF00001F, 0x00001F},                             // beyond the table: an ordinary value
        {0xFF000100, 0x000100},  {0xFE00000F, 0x00000F},
        {0x0000FF, 0x0000FF},    {0x1FFFFFFF, 0xFFFFFF},  // clNone
        {0x20000000, 0x000000},                           // clDefault
    };
    MapCanvas canvas(2, static_cast<int>(std::size(rows)));
    canvas.SetPalette(palette);
    for (int y = 0; y < static_cast<int>(std::size(rows)); ++y) {
        const auto& row = rows[y];
        EXPECT_EQ(palette.Pixel(row.value), row.pixel) << std::hex << row.value;
        canvas.SetBrush(row.value);
        canvas.FillRect(0, y, 1, y + 1);
        canvas.SetPen(row.value);
        canvas.MoveTo(1, y);
        canvas.LineTo(2, y);
        EXPECT_EQ(canvas.Pixel(0, y), row.pixel) << "brush " << std::hex << row.value;
        EXPECT_EQ(canvas.Pixel(1, y), row.pixel) << "pen " << std::hex << row.value;
    }
    // Without a palette of its own a canvas paints the fixed interface colours: the button face
    // is a light grey, not the near-black of its low bytes.
    MapCanvas plain(1, 1);
    plain.SetBrush(0xFF00000F);
    plain.FillRect(0, 0, 1, 1);
    EXPECT_EQ(plain.Pixel(0, 0), Palette().Pixel(0xFF00000F));
    EXPECT_GT(plain.Pixel(0, 0) & 0xFFu, 0x80u);
    // Copies of a canvas (the shown picture) keep its palette.
    const MapCanvas copy = canvas;
    EXPECT_TRUE(copy.PaletteInUse() == palette);
}

}  // namespace
}  // namespace corvane::map

namespace corvane::map {
namespace {

// Every shape the map draws, far-away and inverted ones included, drawn into bands of a
// picture: each band holds exactly the rows of the picture drawn whole.
TEST(CanvasBand, EachBandHoldsTheRowsOfThePictureDrawnWhole) {
    struct Shape {
        char kind;  // 'r' rectangle, 'l' line from (a, b) to (c, d), clamped first; 'd' as is
        std::int64_t a, b, c, d;
        Colour colour;
    };
    const std::vector<Shape> shapes = {
        {'r', 0, 0, 30, 50, 0x112233},
        {'r', 25, 40, 3, 7, 0x445566},  // inverted
        {'r', -5000000000LL, 10, 5000000000LL, 12, 0x778899},
        {'r', 4, -9000000000LL, 6, 9000000000LL, 0x0000FF},
        {'l', 7, 3, 7, 45, 0x00FF00},    // vertical, down
        {'l', 9, 47, 9, 2, 0xFF0000},    // vertical, up
        {'l', 2, 33, 28, 33, 0xABCDEF},  // horizontal
        {'l', 11, 12, 12, 12, 0x010203},
        {'l', 13, -7000000000LL, 13, 7000000000LL, 0x0F0F0F},
        {'d', 0, 0, 29, 49, 0x123456},  // any other line, inside the picture
    };
    const auto draw = [&](MapCanvas& canvas) {
        for (const Shape& s : shapes) {
            if (s.kind == 'r') {
                canvas.SetBrush(s.colour);
                canvas.FillRect(canvas.ClampX(s.a), canvas.ClampY(s.b), canvas.ClampX(s.c),
                                canvas.ClampY(s.d));
            } else if (s.kind == 'l') {
                canvas.SetPen(s.colour);
                canvas.MoveTo(canvas.ClampX(s.a), canvas.ClampY(s.b));
                canvas.LineTo(canvas.ClampX(s.c), canvas.ClampY(s.d));
            } else {
                canvas.SetPen(s.colour);
                canvas.MoveTo(static_cast<int>(s.a), static_cast<int>(s.b));
                canvas.LineTo(static_cast<int>(s.c), static_cast<int>(s.d));
            }
        }
    };
    const int width = 30;
    const int height = 50;
    MapCanvas whole(width, height);
    draw(whole);
    for (const int rows : {1, 3, 7, 16, 49, 50}) {
        for (int top = 0; top < height; top += rows) {
            MapCanvas band;
            const int count = std::min(rows, height - top);
            band.SetBand(width, top, count);
            draw(band);
            EXPECT_EQ(band.Top(), top);
            for (int y = top; y < top + count; ++y) {
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(band.Pixel(x, y), whole.Pixel(x, y))
                        << "band of " << rows << " rows at " << top << ", pixel " << x << "," << y;
            }
            EXPECT_EQ(band.Pixel(0, top - 1), kWhite) << "outside the band";
            EXPECT_EQ(band.Pixel(0, top + count), kWhite) << "outside the band";
        }
    }
}

}  // namespace
}  // namespace corvane::map
