/*
 * Tests the map redraw. MakeGenome builds a genome from "name=length" chromosome lines, and Draw
 * lays it out on a white canvas with backbones and separators. BackboneColumns then reads rows
 * back as a count of leading backbone pixels. A separator test fills the canvas green first to see
 * what the separators overwrite. Recorder stands in for the track drawer: it logs each call, can
 * empty the caller's list mid-walk, and can throw on a chosen entry.
 */
#include "map/draw.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "map/layout.h"

namespace corvane::map {
namespace {

genome::Genome MakeGenome(const std::vector<std::string>& lines) {
    genome::Genome g;
    // The "#" entry goes in ahead of the lines and is left out of chromosomeCount.
    g.chromosomeTable.Add("#");
    for (const auto& line : lines)
        g.chromosomeTable.Add(line);
    g.chromosomeCount = static_cast<int>(lines.size());
    return g;
}

// A map laid out as the redraw does it: cleared white, backbones, separators.
struct Map {
    Geometry geometry;
    MapCanvas canvas;
};

// Geometry fields are set before MapHeight and ScaleFor use them, and the canvas is sized before
// any drawing. Separators are drawn after backbones so they cover them; for example, first 1, last
// 2000 over 200 columns gives scale 10.
Map Draw(const genome::Genome& g, std::int32_t first, std::int32_t last, int width, int lanes) {
    Map m;
    m.geometry.first = first;
    m.geometry.last = last;
    m.geometry.laneCount = lanes;
    m.geometry.chromosomeCount = g.chromosomeCount;
    m.geometry.width = width;
    m.geometry.height = MapHeight(g.chromosomeCount, lanes);
    m.geometry.scale = ScaleFor(first, last, width);
    m.canvas.SetSize(m.geometry.width, m.geometry.height);
    DrawBackbones(m.canvas, m.geometry, genome::ChromosomeLookup(g));
    DrawSeparators(m.canvas, m.geometry);
    return m;
}

// Number of backbone-coloured columns at the start of row y (and nothing coloured after them).
int BackboneColumns(const MapCanvas& c, int y) {
    int n = 0;
    while (n < c.Width() && c.Pixel(n, y) == kBackbone)
        ++n;
    // Any non-white pixel after the run makes the result -1, so an expected count also fails on
    // stray colour.
    for (int x = n; x < c.Width(); ++x) {
        if (c.Pixel(x, y) != kWhite)
            return -1;
    }
    return n;
}

TEST(DrawBackbones, WholeGenomeWithEmptyDisplayList) {
    // Scale 10: chromosome lengths 1000, 501 and 2000 reach columns 99, 50 and 199.
    const auto g = MakeGenome({"a=1000", "b=501", "c=2000"});
    Map m = Draw(g, 1, 2000, 200, 1);
    ASSERT_EQ(m.geometry.scale, 10);
    ASSERT_EQ(m.canvas.Height(), 100);
    const int expected[] = {99, 50, 199};
    for (int i = 1; i <= 3; ++i) {
        // With one lane each block is 20 rows starting at 20 * i. Rows 0 to 19 are the top band,
        // and on this 100-row map rows 80 to 99 are the bottom band.
        const int top = 20 * i;
        EXPECT_EQ(BackboneColumns(m.canvas, top), 0) << "separator row 1 of block " << i;
        EXPECT_EQ(BackboneColumns(m.canvas, top + 1), 0) << "separator row 2 of block " << i;
        for (int y = top + 2; y < top + 20; ++y) {
            EXPECT_EQ(BackboneColumns(m.canvas, y), expected[i - 1])
                << "block " << i << " row " << y;
        }
    }
    for (int y : {0, 19, 80, 99})
        EXPECT_EQ(BackboneColumns(m.canvas, y), 0) << "row " << y;
}

TEST(DrawBackbones, RangeEdges) {
    // first = 1001, scale 1: "short" ends before first, "equal" ends at first, "long" runs past
    // the right edge, "word" has no integer length.
    const auto g = MakeGenome({"short=1000", "equal=1001", "long=5000", "word=12x"});
    Map m = Draw(g, 1001, 1100, 100, 1);
    ASSERT_EQ(m.geometry.scale, 1);
    EXPECT_EQ(BackboneColumns(m.canvas, 30), 0);
    // Rows 30, 50, 70 and 90 fall inside blocks 1 to 4. A chromosome ending exactly at first still
    // colours no column.
    EXPECT_EQ(BackboneColumns(m.canvas, 50), 0);
    EXPECT_EQ(BackboneColumns(m.canvas, 70), 100);  // clipped at the right edge
    EXPECT_EQ(BackboneColumns(m.canvas, 90), 0);
}

TEST(DrawBackbones, CoversAllLanesOfTheBlock) {
    const auto g = MakeGenome({"a=50", "b=30"});
    Map m = Draw(g, 1, 100, 100, 3);
    // Two chromosomes of three 20-row lanes, plus the 20-row top and bottom bands.
    ASSERT_EQ(m.canvas.Height(), (2 * 3 + 2) * 20);
    // Block 2 spans rows 80 to 139; its top two rows are the separator.
    EXPECT_EQ(BackboneColumns(m.canvas, 81), 0);
    // b=30 at scale 1 colours (30 - 1) / 1 = 29 columns.
    EXPECT_EQ(BackboneColumns(m.canvas, 82), 29);
    EXPECT_EQ(BackboneColumns(m.canvas, 139), 29);
    EXPECT_EQ(BackboneColumns(m.canvas, 140), 0);
    EXPECT_EQ(BackboneColumns(m.canvas, 79), 49);  // last row of block 1
}

TEST(DrawBackbones, DuplicateNamesTakeTheFirstLength) {
    // Rows 30 and 70 both show 39 columns, so "DUP" matches "dup" regardless of case and keeps the
    // first length, 40.
    const auto g = MakeGenome({"dup=40", "other=10", "DUP=90"});
    Map m = Draw(g, 1, 100, 100, 1);
    EXPECT_EQ(BackboneColumns(m.canvas, 30), 39);
    EXPECT_EQ(BackboneColumns(m.canvas, 70), 39);
}

TEST(DrawSeparators, SpanTheFullWidthOverEverything) {
    const auto g = MakeGenome({"a=100"});
    Geometry geo;
    geo.first = 1;
    geo.last = 100;
    geo.scale = 1;
    geo.laneCount = 2;
    geo.chromosomeCount = 1;
    MapCanvas c(100, MapHeight(1, 2));
    c.SetBrush(0x00FF00);
    c.FillRect(0, 0, c.Width(), c.Height());
    DrawSeparators(c, geo);
    for (int y = 0; y < c.Height(); ++y) {
        // With one chromosome only rows 20 and 21 are separator; the top band and everything below
        // keep the green fill.
        const Colour want = (y == 20 || y == 21) ? kWhite : 0x00FF00;
        EXPECT_EQ(c.Pixel(0, y), want) << y;
        EXPECT_EQ(c.Pixel(99, y), want) << y;
    }
}

class Recorder : public TrackDrawer {
  public:
    std::vector<std::pair<std::string, int>> calls;
    std::vector<TrackEntry>* listToClear = nullptr;
    std::string failOn;
    // The call is recorded before the list is cleared or the exception is thrown.
    void DrawTrack(const TrackEntry& track, int lane) override {
        const std::string& entry = track.Text();
        calls.emplace_back(entry, lane);
        if (listToClear != nullptr)
            listToClear->clear();
        if (entry == failOn)
            throw std::runtime_error("bad colour");
    }
};

TEST(DrawTracks, DispatchesKnownKindsWithTheirPosition) {
    const std::vector<TrackEntry> list =
        TrackEntriesOf({"a\\x.posn", "a\\y.POSN", "a\\z.txt", "a\\w.graph"});
    Recorder r;
    DrawTracks(list, r);
    // ".POSN" and ".txt" are skipped. The lane is the entry's index in the list, so the graph at
    // index 3 gets lane 3.
    const std::vector<std::pair<std::string, int>> expected = {{"a\\x.posn", 0}, {"a\\w.graph", 3}};
    EXPECT_EQ(r.calls, expected);
}

TEST(DrawTracks, WalksACopyOfTheList) {
    std::vector<TrackEntry> list = TrackEntriesOf({"a.posn", "b.freq", "c.expr"});
    Recorder r;
    r.listToClear = &list;
    DrawTracks(list, r);
    // The list is emptied during the first call, yet all three entries are still drawn.
    ASSERT_EQ(r.calls.size(), 3u);
    EXPECT_EQ(r.calls[2].first, "c.expr");
}

TEST(DrawTracks, AFailureEndsTheWalk) {
    const std::vector<TrackEntry> list = TrackEntriesOf({"a.posn", "b.expr", "c.graph"});
    Recorder r;
    r.failOn = "b.expr";
    EXPECT_THROW(DrawTracks(list, r), std::runtime_error);
    // The failing entry is recorded before it throws, and "c.graph" is never reached.
    EXPECT_EQ(r.calls.size(), 2u);
}

}  // namespace
}  // namespace corvane::map
