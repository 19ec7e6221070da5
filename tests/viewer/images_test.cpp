// Map images through the viewer: the whole-genome picture, its geometry, the restored view, and
// the shown picture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bmp_reader.h"
#include "common/testing.h"
#include "map/layout.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "viewer/fake_host.h"
#include "viewer/viewer.h"

namespace corvane::viewer {
namespace {

using testing::FakeHost;
using testing::ReadBmp;

// A canvas's pixels as the BMP reader gives them back.
std::vector<map::Colour> Plain(const map::PixelBuffer& pixels) {
    return {pixels.begin(), pixels.end()};
}
using testing::TempDir;

class Images : public ::testing::Test {
  protected:
    void Start(const std::vector<std::int64_t>& lengths) {
        dir.Write("_data/colors", "hit=$0080FF\r\n");
        std::string chromosomes;
        for (std::size_t i = 0; i < lengths.size(); ++i)
            chromosomes += "chr" + std::to_string(i + 1) + "=" + std::to_string(lengths[i]) + "\n";
        dir.Write("_data/chromosomes", chromosomes);
        viewer.FormCreate();
        viewer.Timer1Timer();
    }
    std::string GenomeFile() const { return dir.Path() + "genome_map.bmp"; }

    TempDir dir;
    FakeHost host;
    Viewer viewer{host, dir.Path(), "/x/corvane"};
};

// Backbone edges at the whole-genome scale: GenomeSpan div 10000, never below 1.
TEST_F(Images, GenomeMapScaleAndBackboneEdges) {
    struct Row {
        std::int64_t length;   // the one chromosome
        std::int32_t span;     // GenomeSpan
        int firstWhiteColumn;  // exclusive right edge of the backbone; 10000: cut at the edge
    };
    for (const Row& row : {Row{11999999, 12000000, 9999}, Row{12344500, 12345000, 10000},
                           Row{5000, 6000, 4999}, Row{9999000, 10000000, 9998}}) {
        TempDir folder;
        FakeHost h;
        Viewer v(h, folder.Path(), "/x/corvane");
        folder.Write("_data/colors", "");
        folder.Write("_data/chromosomes", "chrX=" + std::to_string(row.length) + "\n");
        v.FormCreate();
        v.Timer1Timer();
        ASSERT_EQ(v.Genome().genomeSpan, row.span);
        v.SaveGenomeMap1Click();
        const auto img = ReadBmp(folder.Path() + "genome_map.bmp");
        ASSERT_EQ(img.width, 10000) << row.length;
        ASSERT_EQ(img.height, (1 + 2) * 20);
        const int y = 30;  // inside the one lane of chromosome 1
        EXPECT_EQ(img.Pixel(0, y), map::kBackbone) << row.length;
        EXPECT_EQ(img.Pixel(row.firstWhiteColumn - 1, y), map::kBackbone) << row.length;
        if (row.firstWhiteColumn < 10000) {
            EXPECT_EQ(img.Pixel(row.firstWhiteColumn, y), map::kWhite) << row.length;
        }
        EXPECT_EQ(img.Pixel(0, 20), map::kWhite) << "separator";
        EXPECT_EQ(img.Pixel(0, 19), map::kWhite) << "top margin";
    }
}

TEST_F(Images, GenomeMapHasTheViewsLanesAndTracksOverTheWholeGenome) {
    Start({2000000, 1200000});  // GenomeSpan 2,001,000: scale 200
    dir.Write("t/hits.posn", "#hit\nchr2\t1\t20000\nchr1\t1999801\t2000000\n");
    dir.Write("t/other.posn", "#clRed\nchr1\t400001\t600000\n");
    viewer.TrackMenuClick({"t"}, "hits", "posn");
    viewer.TrackMenuClick({"t"}, "other", "posn");
    viewer.SaveGenomeMap1Click();
    const auto img = ReadBmp(GenomeFile());
    ASSERT_EQ(img.width, 10000);
    ASSERT_EQ(img.height, (2 * 2 + 2) * 20);  // (C x n + 2) x 20
    map::Geometry g;
    g.laneCount = 2;
    // hits in lane 0: chr2 columns 0..98; on chr1 a one-column line at 9999, right of the
    // backbone's last column 9998.
    EXPECT_EQ(img.Pixel(0, g.LaneTop(2, 0) + 5), 0x0080FFu);
    EXPECT_EQ(img.Pixel(98, g.LaneTop(2, 0) + 5), 0x0080FFu);
    EXPECT_EQ(img.Pixel(99, g.LaneTop(2, 0) + 5), map::kBackbone);
    EXPECT_EQ(img.Pixel(9998, g.LaneTop(1, 0) + 5), map::kBackbone);
    EXPECT_EQ(img.Pixel(9999, g.LaneTop(1, 0) + 5), 0x0080FFu);
    // other in lane 1 of chr1: columns 2000 .. 2998.
    EXPECT_EQ(img.Pixel(2000, g.LaneTop(1, 1) + 5), 0x0000FFu);
    EXPECT_EQ(img.Pixel(2998, g.LaneTop(1, 1) + 5), 0x0000FFu);
    EXPECT_EQ(img.Pixel(2999, g.LaneTop(1, 1) + 5), map::kBackbone);
    EXPECT_EQ(img.Pixel(2000, g.LaneTop(1, 0) + 5), map::kBackbone);

    // "exagerate" widens the markers in the genome picture as on screen: 10 columns more.
    viewer.Exagerate1Click();
    viewer.SaveGenomeMap1Click();
    const auto wide = ReadBmp(GenomeFile());
    EXPECT_EQ(wide.Pixel(3008, g.LaneTop(1, 1) + 5), 0x0000FFu);
    EXPECT_EQ(wide.Pixel(3009, g.LaneTop(1, 1) + 5), map::kBackbone);
}

TEST_F(Images, SystemColoursAreSavedAsTheInterfaceColoursTheMapPaints) {
    Start({2000000});
    map::Palette::SystemColours system = map::Palette().System();
    system[15] = 0x123456;  // clBtnFace
    viewer.SetPalette(map::Palette(system));
    dir.Write("t/face.posn", "#clBtnFace\nchr1\t1\t400000\n");
    viewer.TrackMenuClick({"t"}, "face", "posn");
    viewer.SaveGenomeMap1Click();
    viewer.SaveMap1Click();
    EXPECT_EQ(ReadBmp(GenomeFile()).Pixel(0, 30), 0x123456u);
    EXPECT_EQ(ReadBmp(dir.Path() + "screen_map.bmp").Pixel(0, 30), 0x123456u);
}

TEST_F(Images, TheViewIsRestoredAndRedrawnButNotShown) {
    Start({2000000, 1200000});
    viewer.SetFirstValue(100001);
    viewer.SetLastValue(300000);
    const map::Geometry before = viewer.Geometry();
    const int shows = host.shows;
    const int layouts = host.layouts;
    const std::string scaleCaption = host.scaleCaption;
    viewer.SaveGenomeMap1Click();
    const map::Geometry after = viewer.Geometry();
    EXPECT_EQ(after.first, 100001);
    EXPECT_EQ(after.last, 300000);
    EXPECT_EQ(after.scale, before.scale);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    EXPECT_EQ(viewer.MapBitmap().Width(), before.width);
    EXPECT_EQ(viewer.MapBitmap().Height(), before.height);
    EXPECT_EQ(host.shows, shows) << "the screen keeps its picture";
    EXPECT_GT(host.layouts, layouts) << "the map was redrawn";
    EXPECT_EQ(host.scaleCaption, scaleCaption);
    EXPECT_EQ(host.busyDepth, 0);
    EXPECT_EQ(host.maxBusyDepth, 1);
    // The redrawn bitmap is the view's picture again.
    EXPECT_EQ(viewer.MapBitmap().Pixels(), viewer.ShownPicture().Pixels());
}

TEST_F(Images, AFailedWriteStillRestoresTheView) {
    Start({2000000, 1200000});
    viewer.SetFirstValue(100001);
    viewer.SetLastValue(300000);
    const map::Geometry before = viewer.Geometry();
    dir.MakeDir("genome_map.bmp");  // a folder in the way stops root too
    EXPECT_THROW(viewer.SaveGenomeMap1Click(), Error);
    EXPECT_EQ(viewer.Geometry().first, before.first);
    EXPECT_EQ(viewer.Geometry().last, before.last);
    EXPECT_EQ(viewer.Geometry().scale, before.scale);
    EXPECT_EQ(viewer.MapBitmap().Width(), before.width);
    EXPECT_EQ(host.busyDepth, 0);
    for (const auto& e : platform::ListFolder(dir.Path()))
        EXPECT_EQ(e.name.find(".tmp-"), std::string::npos) << e.name;
    EXPECT_TRUE(platform::FolderExists(GenomeFile()));
}

TEST_F(Images, ABadTrackColourStopsTheImageAndRestoresTheView) {
    Start({2000000});
    dir.Write("t/bad.posn", "#notacolour\nchr1\t1\t100\n");
    // The screen's redraw fails the same way; the entry stays on display.
    EXPECT_THROW(viewer.TrackMenuClick({"t"}, "bad", "posn"), Error);
    const map::Geometry before = viewer.Geometry();
    try {
        viewer.SaveGenomeMap1Click();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'notacolour' is not a valid integer value");
    }
    EXPECT_FALSE(platform::FileExists(GenomeFile()));
    EXPECT_EQ(viewer.Geometry().scale, before.scale);
    EXPECT_EQ(viewer.MapBitmap().Width(), before.width);
    EXPECT_EQ(host.busyDepth, 0);
}

TEST_F(Images, RenderingAtAnyWidthHandsOverTheWholeGenomePicture) {
    Start({2000000, 1200000});
    int calls = 0;
    viewer.RenderGenomeMap(500, [&](const map::MapCanvas& picture) {
        ++calls;
        EXPECT_EQ(picture.Width(), 500);
        EXPECT_EQ(picture.Height(), 80);
        EXPECT_EQ(viewer.Scale(), 2001000 / 500);
        EXPECT_EQ(picture.Pixel((2000000 - 1) / 4002 - 1, 30), map::kBackbone);
        EXPECT_EQ(picture.Pixel((2000000 - 1) / 4002, 30), map::kWhite);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(viewer.RenderGenomeMap(0, [&](const map::MapCanvas&) { ++calls; }), Error);
    EXPECT_EQ(calls, 1);
    // An error of the caller's writer ends the operation; the view is back all the same.
    EXPECT_THROW(viewer.RenderGenomeMap(
                     300, [](const map::MapCanvas&) { throw Error("Cannot create file"); }),
                 Error);
    EXPECT_EQ(viewer.MapBitmap().Width(), viewer.Geometry().width);
    EXPECT_EQ(viewer.Geometry().width, 1000);
    EXPECT_EQ(host.busyDepth, 0);
}

TEST_F(Images, ScreenMapIsTheShownPictureWhole) {
    Start(std::vector<std::int64_t>(40, 100000));  // 40 blocks: taller than the panel
    ASSERT_TRUE(host.lastLayout.scrollBarVisible);
    viewer.VScrollBarChange(300);
    viewer.SaveMap1Click();
    const auto img = ReadBmp(dir.Path() + "screen_map.bmp");
    const auto& shown = viewer.ShownPicture();
    ASSERT_EQ(img.width, shown.Width());
    ASSERT_EQ(img.height, shown.Height());
    EXPECT_EQ(img.pixels, Plain(shown.Pixels()));
    EXPECT_EQ(host.busyDepth, 0);
    EXPECT_EQ(host.maxBusyDepth, 1);

    // Saving again replaces the file without a question.
    viewer.SetLastValue(50000);
    viewer.SaveMap1Click();
    EXPECT_EQ(ReadBmp(dir.Path() + "screen_map.bmp").pixels, Plain(viewer.ShownPicture().Pixels()));
}

TEST_F(Images, ScreenMapWriteFailureKeepsTheOldFile) {
    Start({100000});
    dir.MakeDir("screen_map.bmp");
    EXPECT_THROW(viewer.SaveMap1Click(), Error);
    EXPECT_EQ(host.busyDepth, 0);
    EXPECT_TRUE(platform::FolderExists(dir.Path() + "screen_map.bmp"));
}

TEST(ImagesBeforeStartUp, NothingIsWrittenWithoutAGenomeOrAPicture) {
    TempDir dir;
    FakeHost host;
    Viewer viewer(host, dir.Path(), "/x/corvane");
    viewer.SaveGenomeMap1Click();
    viewer.SaveMap1Click();
    EXPECT_FALSE(platform::FileExists(dir.Path() + "genome_map.bmp"));
    EXPECT_FALSE(platform::FileExists(dir.Path() + "screen_map.bmp"));
    EXPECT_EQ(host.maxBusyDepth, 0);
}

}  // namespace
}  // namespace corvane::viewer
