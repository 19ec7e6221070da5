// The window draws and keeps only the band of map rows around the view. Each case runs two
// viewers over the same fragmented genome and tracks: one with the panel of a window (the map
// many times its height, shown band by band as it scrolls) and one with a panel taller than the
// whole map at the same map width, which holds the whole map drawn at once. What the first
// shows, reads, lists and saves must be what the second does, byte for byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/bmp_reader.h"
#include "common/testing.h"
#include "map/bmp.h"
#include "map/layout.h"
#include "map/picture.h"
#include "platform/error.h"
#include "viewer/fake_host.h"
#include "viewer/viewer.h"

namespace corvane::viewer {
namespace {

using testing::FakeHost;
using testing::TempDir;

constexpr int kContigs = 150;
constexpr int kPanelHeight = 600;
constexpr int kPanelWidth = 400;
constexpr int kMapWidth = kPanelWidth - map::kScrollBarWidth;

// A fragmented assembly of contigs from 1 to 100 knt with a track of every kind over them, one
// of them in an interface colour.
void WriteGenome(TempDir& dir) {
    dir.Write("_data/colors", "hit=$0080FF\n");
    std::string chromosomes;
    std::string genes = "#hit\n";
    std::string graph = "#clPurple\n";
    std::string freq = "#clSilver\t5\tclRed\t10\tclBlue\n";
    std::string expr;
    std::string blast = "#clBlue\n#1e-5\n";
    std::string face = "#clBtnFace\n";
    for (int i = 1; i <= kContigs; ++i) {
        const std::string name = "ctg" + std::to_string(i);
        const int length = 1000 + (i * 7919) % 99001;
        chromosomes += name + "=" + std::to_string(length) + "\n";
        const int third = length / 3;
        genes += name + "\t1\t" + std::to_string(third) + "\n" + name + "\t" +
                 std::to_string(2 * third) + "\t" + std::to_string(length) + "\n";
        graph += name + "\t1\t" + std::to_string(length) + "\t" + std::to_string(i % 13 - 6) + "\n";
        if (i % 3 == 0)
            freq += name + "\t" + std::to_string(third) + "\t" + std::to_string(length) + "\t" +
                    std::to_string(i % 15) + "\n";
        if (i % 5 == 0)
            expr += name + "\t1\t" + std::to_string(length / 2) + "\t" +
                    (i % 2 == 0 ? "clGreen" : "clRed") + "\n";
        if (i % 4 == 0)
            blast += name + "\t100\t" + std::to_string(third) + "\tx\ty\tz\t1e-" +
                     std::to_string(i % 12) + "\n";
        if (i % 7 == 0)
            face += name + "\t1\t" + std::to_string(length) + "\n";
    }
    dir.Write("_data/chromosomes", chromosomes);
    dir.Write("t/genes.posn", genes);
    dir.Write("t/g.graph", graph);
    dir.Write("t/f.freq", freq);
    dir.Write("t/e.expr", expr);
    dir.Write("t/b.blast", blast);
    dir.Write("t/face.posn", face);
}

constexpr const char* kTracks[][2] = {{"genes", "posn"}, {"g", "graph"}, {"f", "freq"},
                                      {"e", "expr"},     {"b", "blast"}, {"face", "posn"}};
constexpr int kLanes = 6;
constexpr int kMapHeight = (kContigs * kLanes + 2) * map::kRowPitch;

map::Palette OwnColours() {
    map::Palette::SystemColours system = map::Palette().System();
    system[15] = 0x204060;  // button face
    return map::Palette(system);
}

class Bands : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteGenome(dir);
        host.panel = {kPanelWidth, kPanelHeight};
        // As wide a map, without a scroll bar: the whole map in one band.
        wholeHost.panel = {kMapWidth, kMapHeight + 1};
        for (Viewer* v : {&viewer, &whole}) {
            v->FormCreate();
            v->Timer1Timer();
            v->SetPalette(OwnColours());
            for (const auto& track : kTracks)
                v->TrackMenuClick({"t"}, track[0], track[1]);
            v->Exagerate1Click();
        }
        ASSERT_EQ(whole.ShownPicture().Top(), 0);
        ASSERT_EQ(whole.ShownPicture().Height(), kMapHeight);
        ASSERT_EQ(whole.ShownPicture().Width(), kMapWidth);
        ASSERT_EQ(viewer.ShownGeometry().height, kMapHeight);
        ASSERT_EQ(viewer.ShownGeometry().width, kMapWidth);
    }
    // A scroll step as the window makes it: the step, then the idle work it asked for once the
    // events are handled.
    void Scroll(int position) {
        Step(position);
        RunIdleWork();
    }
    // The step alone, its idle work not run yet.
    void Step(int position) {
        viewer.VScrollBarChange(position);
        whole.VScrollBarChange(position);
    }
    // What the window's zero-time timer does when work was asked for since it last ran.
    void RunIdleWork() {
        if (host.idleRequests == idleRun)
            return;
        idleRun = host.idleRequests;
        viewer.ExtendBand();
    }
    // The rows in view from position, and the band around them.
    static map::RowBand RowsInView(int position) {
        return map::RowsInView(position, kPanelHeight, kMapHeight);
    }
    static map::RowBand BandAround(int position) {
        return map::BandAround(position, kPanelHeight, kMapHeight);
    }
    map::RowBand Shown() const {
        return {viewer.ShownPicture().Top(), viewer.ShownPicture().Height()};
    }
    // The band on screen holds the rows in view and has the pixels of the whole map there.
    // drawnToo: the band drawn last is that band too (not so after a redraw failed).
    void ExpectBandOfTheWholeMap(int position, bool drawnToo = true) {
        const map::MapCanvas& band = viewer.ShownPicture();
        ASSERT_EQ(band.Width(), kMapWidth);
        EXPECT_LE(band.Top(), position);
        EXPECT_GE(band.Top() + band.Height(), std::min(position + kPanelHeight, kMapHeight));
        // No more than the view and a margin of a view height above and below.
        EXPECT_LE(band.Height(), 3 * kPanelHeight);
        for (int y = band.Top(); y < band.Top() + band.Height(); ++y) {
            const map::Colour* got = band.Row(y);
            const map::Colour* want = whole.ShownPicture().Row(y);
            ASSERT_TRUE(std::equal(got, got + kMapWidth, want))
                << "row " << y << " at scroll position " << position;
        }
        if (drawnToo) {
            EXPECT_EQ(viewer.MapBitmap().Top(), band.Top());
            EXPECT_EQ(viewer.MapBitmap().Pixels(), band.Pixels());
        }
    }

    TempDir dir;
    FakeHost host;
    FakeHost wholeHost;
    Viewer viewer{host, dir.Path(), "/x/corvane"};
    Viewer whole{wholeHost, dir.Path(), "/x/corvane"};
    int idleRun = 0;
};

TEST_F(Bands, EveryScrollPositionShowsTheRowsOfTheWholeMap) {
    ASSERT_TRUE(host.lastLayout.scrollBarVisible);
    const int bottom = host.lastLayout.scrollMax;
    ASSERT_EQ(bottom, kMapHeight - kPanelHeight);
    ExpectBandOfTheWholeMap(0);
    // Down in small and large steps, to the bottom, and back up; the band's edges and a row
    // off them.
    for (const int position : {1, 599, 600, 601, 1199, 1200, 5000, 5017, 9999, bottom - 1, bottom,
                               300, 0, 7000, 6999, 7600}) {
        Scroll(position);
        ExpectBandOfTheWholeMap(position);
    }
}

TEST_F(Bands, ScrollingPastTheBandDrawsTheBandAroundTheView) {
    const int shows = host.shows;
    ASSERT_EQ(viewer.ShownPicture().Top(), 0);
    ASSERT_EQ(viewer.ShownPicture().Height(), 2 * kPanelHeight);
    // Within the band: nothing drawn.
    Scroll(kPanelHeight);
    EXPECT_TRUE(host.bandTops.empty());
    // One row past it: the rows in view, then the band around them, a view height above and
    // below.
    Scroll(kPanelHeight + 1);
    EXPECT_EQ(host.bandTops, (std::vector<int>{kPanelHeight + 1, 1}));
    EXPECT_EQ(viewer.ShownPicture().Height(), 3 * kPanelHeight);
    Scroll(8000);
    EXPECT_EQ(host.bandTops, (std::vector<int>{kPanelHeight + 1, 1, 8000, 8000 - kPanelHeight}));
    Scroll(8000 - kPanelHeight);
    EXPECT_EQ(host.bandTops.size(), 4u) << "the margin above is in the band";
    EXPECT_EQ(host.idleRequests, 2);
    // The band is the same picture: no ShowMap, and the selection outline stays.
    EXPECT_EQ(host.shows, shows);
    EXPECT_EQ(host.outlineClears, 0);
    // A redraw lays the map out anew, at the top.
    viewer.PanScrollResize();
    EXPECT_EQ(viewer.ShownPicture().Top(), 0);
    EXPECT_EQ(host.shows, shows + 1);
}

// A step beyond the band shows the rows in view at once, as the whole map has them, and asks
// for idle work; the idle work shows the band around them, the rows in view the same.
TEST_F(Bands, AStepShowsTheRowsInViewFirstAndTheIdleWorkTheBand) {
    const int bottom = kMapHeight - kPanelHeight;
    for (const int position : {kPanelHeight + 1, 5000, bottom, 2000, 7000, 1}) {
        SCOPED_TRACE(position);
        const int requests = host.idleRequests;
        const std::size_t bands = host.bandTops.size();
        Step(position);
        EXPECT_EQ(host.idleRequests, requests + 1);
        EXPECT_EQ(Shown(), RowsInView(position));
        ASSERT_EQ(host.bandTops.size(), bands + 1);
        EXPECT_EQ(host.bandTops.back(), position);
        ExpectBandOfTheWholeMap(position);
        RunIdleWork();
        EXPECT_EQ(Shown(), BandAround(position));
        ASSERT_EQ(host.bandTops.size(), bands + 2);
        EXPECT_EQ(host.bandTops.back(), BandAround(position).top);
        ExpectBandOfTheWholeMap(position);
        // It ran once: running it again draws nothing.
        viewer.ExtendBand();
        EXPECT_EQ(host.bandTops.size(), bands + 2);
    }
}

// Whatever happens between a step and its idle work, the idle work leaves no rows of another
// picture or another view on screen: a redraw or a zoom draws afresh (the idle work then draws
// nothing), and a scroll beyond the rows in view draws the whole band around the new view at
// once.
TEST_F(Bands, WhatComesBeforeTheIdleWorkLeavesNoStaleRows) {
    enum Action { Redraw, Zoom, ScrollOn, ScrollFar, ScrollBack };
    const struct {
        const char* name;
        Action action;
        int position;           // the scroll position after the action
        std::size_t bandsMore;  // bands shown by the action and the idle work
    } cases[] = {
        {"a redraw", Redraw, 0, 0},
        {"a zoom", Zoom, 0, 0},
        {"a scroll a little further", ScrollOn, 5100, 1},
        {"a scroll far away", ScrollFar, 12000, 1},
        {"a scroll back into the band before", ScrollBack, 400, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scroll(0);
        Step(5000);
        ASSERT_EQ(Shown(), RowsInView(5000));
        const int requests = host.idleRequests;
        const std::size_t bands = host.bandTops.size();
        switch (c.action) {
            case Redraw:
                for (Viewer* v : {&viewer, &whole})
                    v->PanScrollResize();
                break;
            case Zoom:
                for (Viewer* v : {&viewer, &whole})
                    v->ZoomTo(20000, 60000);
                break;
            case ScrollOn:
            case ScrollFar:
            case ScrollBack:
                Step(c.position);
                EXPECT_EQ(Shown(), BandAround(c.position));
                break;
        }
        RunIdleWork();
        EXPECT_EQ(host.idleRequests, requests);
        EXPECT_EQ(host.bandTops.size(), bands + c.bandsMore);
        ExpectBandOfTheWholeMap(c.position);
        // Scrolling on from there shows the whole map's rows too.
        Scroll(c.position + 3000);
        ExpectBandOfTheWholeMap(c.position + 3000);
    }
}

// The picture drawn last is put on screen once: showing it again without a redraw changes
// nothing, also at the top, where the picture before it was shown too.
TEST_F(Bands, ShowingThePictureAgainWithoutARedrawKeepsIt) {
    for (const int position : {0, 5000, 0}) {
        Scroll(position);
        for (int i = 0; i < 2; ++i) {
            viewer.ShowMap();
            ExpectBandOfTheWholeMap(position);
        }
    }
}

TEST_F(Bands, TheReadOutIsTheWholeMapsAtEveryRowInView) {
    for (const int position : {0, 2345, kMapHeight - kPanelHeight}) {
        Scroll(position);
        int texts = 0;
        for (int y = position; y < position + kPanelHeight; y += 3) {
            for (int x = 0; x < kMapWidth; x += 11) {
                const std::string text = viewer.PointerText(x, y);
                ASSERT_EQ(text, whole.PointerText(x, y)) << x << "," << y;
                texts += !text.empty();
            }
        }
        EXPECT_GT(texts, 0) << "the view at " << position << " crosses chromosome blocks";
    }
}

TEST_F(Bands, ASelectionAcrossScrolledRowsListsWhatTheWholeMapLists) {
    Scroll(4321);
    for (Viewer* v : {&viewer, &whole}) {
        v->ImageMouseDown(MouseButton::Left, {}, 40, 4400);
        v->ImageMouseMove(ShiftState{.left = true}, 350, 4800);
    }
    ASSERT_TRUE(host.outline.has_value());
    EXPECT_EQ(host.outline, wholeHost.outline);
    EXPECT_EQ(host.status, wholeHost.status);
    // Scrolling beyond the band while the outline is up keeps it.
    Scroll(9000);
    EXPECT_EQ(host.outlineClears, wholeHost.outlineClears);
    for (Viewer* v : {&viewer, &whole})
        v->ImageMouseUp(MouseButton::Left, {}, 350, 4800);
    ASSERT_EQ(host.listings.size(), 1u);
    EXPECT_EQ(host.listings, wholeHost.listings);
    EXPECT_EQ(host.regions.front().chromosomes, wholeHost.regions.front().chromosomes);
    EXPECT_EQ(host.status, wholeHost.status);
}

TEST_F(Bands, SaveScreenMapWritesTheWholeShownPictureWhereverTheViewIs) {
    // Today's file: the whole picture written at once.
    const std::string expected = dir.Path() + "expected.bmp";
    map::WriteBmpFile(expected, whole.ShownPicture());
    const std::string want = testing::ReadBytes(expected);
    for (const int position : {0, 7777, kMapHeight - kPanelHeight}) {
        Scroll(position);
        viewer.SaveMap1Click();
        EXPECT_EQ(testing::ReadBytes(dir.Path() + "screen_map.bmp"), want) << position;
        EXPECT_EQ(host.busyDepth, 0);
    }
    // The same picture drawn whole for a sink, as the export of the shown picture does.
    map::PictureCollector collected;
    ASSERT_TRUE(viewer.RenderShown(collected, std::uint64_t{4} * kMapWidth * 333));
    EXPECT_EQ(collected.Picture().Pixels(), whole.ShownPicture().Pixels());
}

// A redraw that fails (a track in a colour that is no colour) leaves the earlier picture on
// screen: scrolling shows, and Save Screen Map writes, the rows of that picture.
TEST_F(Bands, AfterAFailedRedrawTheBandsAreOfThePictureShown) {
    dir.Write("t/bad.posn", "#notacolour\nctg1\t1\t100\n");
    const map::PixelBuffer before = whole.ShownPicture().Pixels();
    for (Viewer* v : {&viewer, &whole})
        EXPECT_THROW(v->TrackMenuClick({"t"}, "bad", "posn"), Error);
    ASSERT_EQ(whole.ShownPicture().Pixels(), before);
    // The layout has a lane more; the picture shown is the one of six lanes.
    EXPECT_EQ(viewer.ShownGeometry().height, kMapHeight);
    for (const int position : {3000, 14000, 100}) {
        Scroll(position);
        ExpectBandOfTheWholeMap(position, false);
    }
    // Below the picture shown there is nothing to draw.
    const std::size_t bands = host.bandTops.size();
    ASSERT_GT(host.lastLayout.scrollMax, kMapHeight + 1000);
    Scroll(kMapHeight + 1000);
    EXPECT_EQ(host.bandTops.size(), bands);
    viewer.SaveMap1Click();
    const auto img = testing::ReadBmp(dir.Path() + "screen_map.bmp");
    EXPECT_EQ(img.height, kMapHeight);
    EXPECT_EQ(img.pixels, std::vector<map::Colour>(before.begin(), before.end()));
}

// A track file made unreadable after the picture was drawn stops a band where a redraw would
// stop, whether the step draws the rows in view or the idle work the band around them: what was
// drawn of the band is shown and the error goes to the window.
TEST_F(Bands, ATrackGoneBadSinceStopsTheBandWithItsMessage) {
    const struct {
        const char* when;
        bool inIdleWork;       // the file goes bad between the step and its idle work
        map::RowBand stopped;  // the band shown with the error
        std::vector<int> bandTops;
    } cases[] = {
        {"in the step", false, RowsInView(9000), {9000}},
        {"in the idle work", true, BandAround(9000), {9000, 9000 - kPanelHeight}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        TempDir fresh;
        WriteGenome(fresh);
        FakeHost bandHost;
        bandHost.panel = host.panel;
        Viewer v{bandHost, fresh.Path(), "/x/corvane"};
        v.FormCreate();
        v.Timer1Timer();
        v.SetPalette(OwnColours());
        for (const auto& track : kTracks)
            v.TrackMenuClick({"t"}, track[0], track[1]);
        const auto goBad = [&] { fresh.Write("t/genes.posn", "#notacolour\nctg1\t1\t100\n"); };
        if (!c.inIdleWork)
            goBad();
        try {
            v.VScrollBarChange(9000);
            if (c.inIdleWork) {
                EXPECT_EQ(bandHost.idleRequests, 1);
                goBad();
                v.ExtendBand();
            }
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "'notacolour' is not a valid integer value");
        }
        EXPECT_EQ(bandHost.bandTops, c.bandTops);
        // The backbones are drawn before the tracks.
        EXPECT_EQ(v.ShownPicture().Top(), c.stopped.top);
        EXPECT_EQ(v.ShownPicture().Height(), c.stopped.rows);
        EXPECT_EQ(bandHost.busyDepth, 0);
        // No idle work is asked for after an error, and what runs anyway draws nothing.
        const int requests = bandHost.idleRequests;
        v.ExtendBand();
        EXPECT_EQ(bandHost.bandTops.size(), c.bandTops.size());
        // Scrolling within that band draws nothing more.
        v.VScrollBarChange(c.stopped.top + c.stopped.rows - kPanelHeight);
        EXPECT_EQ(bandHost.bandTops.size(), c.bandTops.size());
        EXPECT_EQ(bandHost.idleRequests, requests);
    }
}

// A chromosomes file of many thousand lines: a map of more than a million rows is shown in a
// band of the rows in view, in the memory of that band; the whole genome still goes to a file.
TEST(TallMaps, AMapOfAnyHeightIsShownInABandOfTheView) {
    TempDir dir;
    std::string chromosomes;
    for (int i = 1; i <= 60000; ++i)
        chromosomes += "c" + std::to_string(i) + "=1000\n";
    dir.Write("_data/colors", "");
    dir.Write("_data/chromosomes", chromosomes);
    FakeHost host;
    Viewer viewer{host, dir.Path(), "/x/corvane"};
    viewer.FormCreate();
    viewer.Timer1Timer();
    EXPECT_TRUE(host.errors.empty());
    const int height = 1200040;
    EXPECT_EQ(viewer.ShownGeometry().height, height);
    EXPECT_EQ(host.lastLayout.scrollMax, height - 600);
    EXPECT_EQ(viewer.ShownPicture().Width(), 983);
    EXPECT_EQ(viewer.ShownPicture().Height(), 1200);
    EXPECT_EQ(viewer.ShownPicture().Pixels().size(), 983u * 1200u);
    viewer.VScrollBarChange(height - 600);
    // The rows in view first, the margin above them as idle work.
    const map::MapCanvas& band = viewer.ShownPicture();
    EXPECT_EQ(band.Top(), height - 600);
    EXPECT_EQ(band.Height(), 600);
    EXPECT_EQ(host.idleRequests, 1);
    viewer.ExtendBand();
    EXPECT_EQ(band.Top(), height - 1200);
    EXPECT_EQ(band.Height(), 1200);
    const int lastLane = map::Geometry{}.LaneTop(60000, 0);
    EXPECT_EQ(band.Pixel(0, lastLane + 5), map::kBackbone);
    EXPECT_EQ(band.Pixel(0, lastLane + 1), map::kWhite) << "the separator at the block's top";
    // Y counts from the picture's top plus the scroll position, as ever.
    EXPECT_EQ(viewer.PointerText(0, lastLane + 5),
              "X=   0: Y=" + std::to_string(lastLane + 5 + height - 600) +
                  " | chromosome num=60000: id=c60000: nt=1-" + std::to_string(1 + viewer.Scale()));
    // 8 pixels wide: a small file of 1,200,040 rows.
    viewer.SaveGenomeMap(dir.Path() + "genome_map.bmp", 8);
    const auto img = testing::ReadBmp(dir.Path() + "genome_map.bmp");
    EXPECT_EQ(img.height, height);
    EXPECT_EQ(img.Pixel(0, lastLane + 5), map::kBackbone);
}

// A map taller than the window can place is refused with what to change, and nothing of the
// old picture stays; the whole genome still goes to a file, and with a lane less the map shows.
TEST(TallMaps, AMapTallerThanTheWindowCanPlaceIsRefused) {
    TempDir dir;
    dir.Write("_data/colors", "");
    dir.Write("_data/chromosomes", "a=1000\nb=2000\nc=500\n");
    dir.Write("t/x.posn", "a\t1\t500\n");
    dir.Write("t/y.posn", "b\t1\t500\n");
    FakeHost host;
    host.mapRowsLimit = (3 * 1 + 2) * map::kRowPitch;  // one lane a chromosome fits
    Viewer viewer{host, dir.Path(), "/x/corvane"};
    viewer.FormCreate();
    viewer.Timer1Timer();
    viewer.TrackMenuClick({"t"}, "x", "posn");
    ASSERT_EQ(viewer.ShownGeometry().height, 100);
    try {
        viewer.TrackMenuClick({"t"}, "y", "posn");
        ADD_FAILURE() << "a map of 160 rows was shown";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(),
                     "The map of 1000 x 160 pixels is taller than the window can show (100 "
                     "rows). Put fewer tracks on display (each is a lane of every chromosome) "
                     "or use a chromosomes file with fewer chromosomes. Save Genome Map and "
                     "Export Map Image still write the whole genome.");
    }
    EXPECT_EQ(viewer.ShownPicture().Height(), 0);
    EXPECT_EQ(viewer.ShownGeometry().height, 0);
    EXPECT_EQ(host.busyDepth, 0);
    map::PictureCollector genome;
    ASSERT_TRUE(viewer.RenderGenomeMap(50, genome));
    EXPECT_EQ(genome.Picture().Height(), 160);
    viewer.UndoLastGeneDisplay();
    EXPECT_EQ(viewer.ShownGeometry().height, 100);
    EXPECT_EQ(viewer.ShownPicture().Height(), 100);
}

}  // namespace
}  // namespace corvane::viewer
