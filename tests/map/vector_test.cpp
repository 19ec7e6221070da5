// Vector figures: the rectangles a picture becomes, band by band, and text escaped for XML.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "map/picture.h"
#include "map/vector.h"

namespace corvane::map {
namespace {

// Paints the rectangles over a white canvas; false when one covers a pixel already painted.
bool Paint(MapCanvas& canvas, const std::vector<ColourRect>& rects) {
    for (const ColourRect& r : rects)
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                if (canvas.Row(y)[x] != kWhite)
                    return false;
                canvas.Row(y)[x] = r.colour;
            }
    return true;
}

// A picture of blocks and stripes in a few colours, with noise, as a map has.
MapCanvas Picture(int width, int height, unsigned seed) {
    MapCanvas c(width, height);
    std::mt19937 random(seed);
    const Colour colours[] = {0x0000FF, 0xDCF5F5, 0xFF0000, 0x123456};
    for (int i = 0; i < 60; ++i) {
        c.SetBrush(colours[random() % 4]);
        const int x = static_cast<int>(random() % width);
        const int y = static_cast<int>(random() % height);
        c.FillRect(x, y, x + static_cast<int>(random() % 30), y + static_cast<int>(random() % 40));
    }
    return c;
}

TEST(RectangleMerger, CoversEveryPixelOnceWhateverTheBands) {
    for (unsigned seed = 1; seed <= 5; ++seed) {
        const MapCanvas picture = Picture(97, 131, seed);
        std::vector<ColourRect> whole;
        {
            RectangleMerger m(kWhite, [&](const ColourRect& r) { whole.push_back(r); });
            m.Rows(picture);
            m.Finish();
        }
        MapCanvas painted(97, 131);
        ASSERT_TRUE(Paint(painted, whole));
        EXPECT_EQ(painted.Pixels(), picture.Pixels()) << "seed " << seed;
        // Bands of any height give the same rectangles: none is cut at a band's edge.
        for (const int bandRows : {1, 7, 64}) {
            std::vector<ColourRect> banded;
            RectangleMerger m(kWhite, [&](const ColourRect& r) { banded.push_back(r); });
            MapCanvas band;
            for (int top = 0; top < 131; top += bandRows) {
                const int rows = std::min(bandRows, 131 - top);
                band.SetBand(97, top, rows);
                for (int y = top; y < top + rows; ++y)
                    std::copy(picture.Row(y), picture.Row(y) + 97, band.Row(y));
                m.Rows(band);
            }
            m.Finish();
            auto order = [](const ColourRect& a, const ColourRect& b) {
                return std::tie(a.y, a.x) < std::tie(b.y, b.x);
            };
            std::vector<ColourRect> a = whole;
            std::sort(a.begin(), a.end(), order);
            std::sort(banded.begin(), banded.end(), order);
            EXPECT_EQ(banded, a) << "bands of " << bandRows;
        }
    }
}

TEST(RectangleMerger, IdenticalRunsOnConsecutiveRowsMakeOneRectangle) {
    MapCanvas c(10, 6);
    c.SetBrush(0x0000FF);
    c.FillRect(2, 1, 5, 5);  // one block
    c.SetBrush(0xFF0000);
    c.FillRect(6, 0, 8, 2);  // two rows, then a wider run below: two rectangles
    c.FillRect(6, 2, 9, 3);
    std::vector<ColourRect> rects;
    RectangleMerger m(kWhite, [&](const ColourRect& r) { rects.push_back(r); });
    m.Rows(c);
    m.Finish();
    const std::vector<ColourRect> expected = {
        {6, 0, 2, 2, 0xFF0000}, {6, 2, 3, 1, 0xFF0000}, {2, 1, 3, 4, 0x0000FF}};
    EXPECT_EQ(rects, expected);
}

TEST(XmlEscaped, EntitiesControlsAndBrokenUtf8) {
    EXPECT_EQ(XmlEscaped("a<&>\"'b"), "a&lt;&amp;&gt;&quot;&apos;b");
    EXPECT_EQ(XmlEscaped("tab\there\x01"), "tab?here?");
    EXPECT_EQ(XmlEscaped("caf\xC3\xA9"), "caf\xC3\xA9");  // UTF-8 kept
    EXPECT_EQ(XmlEscaped("x\xE9y"), "x?y");               // Latin-1 byte
    EXPECT_EQ(XmlEscaped("\xE2\x82"), "??");              // cut short
    EXPECT_EQ(XmlEscaped("\xF0\x9F\x98\x80!"), "\xF0\x9F\x98\x80!");
}

TEST(PictureFormatOf, FigureExtensions) {
    EXPECT_EQ(PictureFormatOf("/a/b.SVG"), PictureFormat::Svg);
    EXPECT_EQ(PictureFormatOf("b.svgz"), PictureFormat::Svgz);
    EXPECT_EQ(PictureFormatOf("b.Pdf"), PictureFormat::Pdf);
    EXPECT_EQ(PictureFormatOf("svg"), std::nullopt);
}

}  // namespace
}  // namespace corvane::map
