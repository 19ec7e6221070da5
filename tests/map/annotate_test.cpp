#include "map/annotate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map/bitmapfont.h"
#include "map/draw.h"
#include "map/ruler.h"

namespace corvane::map {
namespace {

const std::vector<std::string> kNames = {"chr1", "a_chromosome_with_a_very_long_name_indeed",
                                         "c\xc3\xa9", "IV"};

std::string_view NameOf(int i) {
    return kNames.at(static_cast<std::size_t>(i - 1));
}

struct Fixture {
    genome::Genome genome;
    Geometry geometry;
    Fixture() {
        genome.chromosomeTable.Add("#");
        for (const char* line : {"chr1=900", "a=5000", "c=3000", "IV=4500"})
            genome.chromosomeTable.Add(line);
        genome.chromosomeCount = 4;
        geometry.first = 1;
        geometry.last = 5000;
        geometry.width = 250;
        geometry.scale = ScaleFor(1, 5000, 250);
        geometry.laneCount = 2;
        geometry.chromosomeCount = 4;
        geometry.height = MapHeight(4, 2);
    }
    // The map as the redraw draws it, into a canvas or a band of one, with a pattern in every
    // lane so that a shifted or lost row shows.
    void Draw(MapCanvas& canvas) const {
        DrawBackbones(canvas, geometry, genome::ChromosomeLookup(genome));
        for (int i = 1; i <= 4; ++i) {
            canvas.SetBrush(0x0000FF + 0x1000 * static_cast<Colour>(i));
            canvas.FillRect(3 * i, geometry.LaneTop(i, 1) + 3, 40 + 11 * i,
                            geometry.LaneTop(i, 1) + 9 + i);
        }
        DrawSeparators(canvas, geometry);
    }
};

// A collector that asks for the bottom band first, as a BMP file does.
class BottomUpCollector : public PictureCollector {
  public:
    bool BottomUp() const override { return true; }
};

MapCanvas Annotated(const Fixture& f, std::uint64_t bandBytes, bool bottomUp) {
    PictureCollector topDown;
    BottomUpCollector upward;
    PictureCollector& out = bottomUp ? upward : topDown;
    AnnotatedPictureSink sink(out, f.geometry, NameOf);
    DrawInBands(
        f.geometry.width, f.geometry.height, bandBytes, Palette(),
        [&](MapCanvas& band, bool) { f.Draw(band); }, sink);
    return out.Picture();
}

bool RowHasInk(const MapCanvas& c, int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x)
        if (c.Pixel(x, y) == kAnnotationInk)
            return true;
    return false;
}

TEST(AnnotatedPicture, HoldsTheExactMapBesideNamesAndUnderTheRuler) {
    const Fixture f;
    MapCanvas map(f.geometry.width, f.geometry.height);
    f.Draw(map);
    const MapCanvas picture = Annotated(f, UINT64_MAX, false);

    // The longest name is cut at 24 characters: the column holds 24 of them and the margins.
    const int names = 2 * kPictureMargin + TextWidth(std::string(kPictureNameChars, 'x'));
    EXPECT_EQ(NamesWidth(4, NameOf), names);
    ASSERT_EQ(picture.Width(), names + f.geometry.width);
    ASSERT_EQ(picture.Height(), kPictureRulerHeight + f.geometry.height);
    for (int y = 0; y < map.Height(); ++y)
        for (int x = 0; x < map.Width(); ++x)
            ASSERT_EQ(picture.Pixel(names + x, kPictureRulerHeight + y), map.Pixel(x, y))
                << x << "," << y;

    // Each name is level with its block: ink in the names column only within the block's rows
    // below its separator, and in every block.
    for (int i = 1; i <= 4; ++i) {
        bool inked = false;
        for (int y = f.geometry.BlockTop(i); y < f.geometry.BlockBottom(i); ++y) {
            const bool ink = RowHasInk(picture, kPictureRulerHeight + y, 0, names);
            EXPECT_FALSE(ink && y < f.geometry.BlockTop(i) + 2) << "block " << i << " row " << y;
            inked = inked || ink;
        }
        EXPECT_TRUE(inked) << "block " << i;
    }
    for (int y = 0; y < f.geometry.BlockTop(1); ++y)
        EXPECT_FALSE(RowHasInk(picture, kPictureRulerHeight + y, 0, names));

    // The names column shows "chr1" as the font draws it, centred on block 1.
    MapCanvas expected(names, f.geometry.height + kPictureRulerHeight);
    const int glyphTop =
        f.geometry.BlockTop(1) + 2 +
        (f.geometry.BlockBottom(1) - f.geometry.BlockTop(1) - 2 - kGlyphHeight) / 2;
    DrawText(expected, kPictureMargin, kPictureRulerHeight + glyphTop, "chr1", kAnnotationInk);
    for (int y = kPictureRulerHeight + f.geometry.BlockTop(1);
         y < kPictureRulerHeight + f.geometry.BlockBottom(1); ++y)
        for (int x = 0; x < names; ++x)
            ASSERT_EQ(picture.Pixel(x, y), expected.Pixel(x, y)) << x << "," << y;

    // The ruler: a tick above the column of each round position, on a base line over the map's
    // columns only; nothing of it over the names column.
    const std::vector<RulerTick> ticks = RulerTicks(
        f.geometry, [](std::string_view s) { return TextWidth(s); }, kPictureLabelGap);
    ASSERT_FALSE(ticks.empty());
    for (int x = 0; x < picture.Width(); ++x)
        EXPECT_EQ(picture.Pixel(x, kPictureRulerHeight - 1), x < names ? kWhite : kAnnotationInk);
    for (const RulerTick& tick : ticks) {
        EXPECT_EQ(picture.Pixel(names + tick.x, kPictureRulerHeight - 2), kAnnotationInk);
        EXPECT_EQ(picture.Pixel(names + tick.x + 1, kPictureRulerHeight - 2), kWhite);
    }
    for (int y = 0; y < kPictureRulerHeight; ++y)
        EXPECT_FALSE(RowHasInk(picture, y, 0, names));
}

TEST(AnnotatedPicture, SameInAnyBandsAndEitherDirection) {
    const Fixture f;
    const MapCanvas whole = Annotated(f, UINT64_MAX, false);
    // Bands of one row, of 7 rows (cutting names and separators), top-down and bottom-up.
    for (const std::uint64_t rows : {1, 7, 33}) {
        for (const bool bottomUp : {false, true}) {
            const MapCanvas banded =
                Annotated(f, std::uint64_t{4} * static_cast<std::uint64_t>(f.geometry.width) * rows,
                          bottomUp);
            ASSERT_EQ(banded.Width(), whole.Width());
            ASSERT_EQ(banded.Height(), whole.Height());
            EXPECT_TRUE(banded.Pixels() == whole.Pixels()) << rows << " rows, up " << bottomUp;
        }
    }
}

TEST(AnnotatedPicture, NamesColumnFollowsTheLongestName) {
    const std::vector<std::string> shortNames = {"I", "II", "chr10"};
    const ChromosomeNames of = [&](int i) -> std::string_view {
        return shortNames.at(static_cast<std::size_t>(i - 1));
    };
    EXPECT_EQ(NamesWidth(3, of), 2 * kPictureMargin + TextWidth("chr10"));
    EXPECT_EQ(NamesWidth(0, of), 2 * kPictureMargin);
}

}  // namespace
}  // namespace corvane::map
