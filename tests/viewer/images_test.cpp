// Map images through the viewer: the whole-genome picture, its geometry, the restored view, and
// the shown picture.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/bmp_reader.h"
#include "common/testing.h"
#include "map/layout.h"
#include "map/picture.h"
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

TEST_F(Images, TheViewAndTheMapOnScreenAreLeftAlone) {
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
    EXPECT_EQ(host.layouts, layouts) << "the picture is drawn beside the map, not in it";
    EXPECT_EQ(host.scaleCaption, scaleCaption);
    EXPECT_EQ(host.busyDepth, 0);
    EXPECT_EQ(host.maxBusyDepth, 1);
    // The bitmap is the view's picture still.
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

// A sink that fails as a full disk would, after some bands.
class FailingSink : public map::BandSink {
  public:
    explicit FailingSink(int failAt) : failAt_(failAt) {}
    void Begin(int, int) override {}
    void Band(const map::MapCanvas&) override {
        if (++bands_ == failAt_)
            throw Error("Cannot create file \"x\". No space left on device");
    }
    int bands_ = 0;

  private:
    int failAt_;
};

TEST_F(Images, RenderingAtAnyWidthHandsOverTheWholeGenomePicture) {
    Start({2000000, 1200000});
    map::PictureCollector whole;
    EXPECT_TRUE(viewer.RenderGenomeMap(500, whole));
    const map::MapCanvas& picture = whole.Picture();
    EXPECT_EQ(picture.Width(), 500);
    EXPECT_EQ(picture.Height(), 80);
    EXPECT_EQ(picture.Pixel((2000000 - 1) / 4002 - 1, 30), map::kBackbone);
    EXPECT_EQ(picture.Pixel((2000000 - 1) / 4002, 30), map::kWhite);
    map::PictureCollector none;
    EXPECT_THROW(viewer.RenderGenomeMap(0, none), Error);
    EXPECT_EQ(none.Picture().Width(), 0);
    // An error of the writer ends the operation, in the first band or a later one; the view and
    // the screen's map are as they were.
    for (const int failAt : {1, 3}) {
        FailingSink failing(failAt);
        EXPECT_THROW(viewer.RenderGenomeMap(300, failing, 300 * 4 * 7), Error);
        EXPECT_EQ(failing.bands_, failAt);
        EXPECT_EQ(viewer.MapBitmap().Width(), viewer.Geometry().width);
        EXPECT_EQ(viewer.Geometry().width, 1000);
        EXPECT_EQ(host.busyDepth, 0);
    }
}

// Tracks of every kind over several chromosomes, drawn band by band with bands of every height
// from one row up: the same pixels, and the same file bytes, as the picture drawn whole.
TEST_F(Images, APictureDrawnInBandsIsThePictureDrawnWhole) {
    Start({2000000, 1200000, 1500000, 90000});
    dir.Write("t/hits.posn", "#hit\nchr2\t1\t20000\nchr1\t1999801\t2000000\nchr4\t5\t80000\n");
    dir.Write("t/b.blast",
              "#clBlue\n#1e-5\nchr1\t100\t900000\tx\ty\tz\t1e-9\nchr3\t5\t1400000\tx\ty\tz\t1\n");
    dir.Write("t/e.expr", "chr3\t1\t700000\tclGreen\nchr1\t1500000\t1500000\tclRed\n");
    dir.Write("t/f.freq", "#clSilver\t5\tclRed\t10\tclBlue\nchr2\t1\t600000\t7\nchr4\t1\t9\t12\n");
    dir.Write("t/g.graph",
              "#clPurple\nchr1\t1\t300000\t4\nchr2\t1\t200000\t-2\n"
              "chr3\t900000\t1000000\t9.5\nchr4\t1\t90000\t1\n");
    for (const char* t : {"hits.posn", "b.blast", "e.expr", "f.freq", "g.graph"}) {
        const std::string name = t;
        const auto dot = name.find('.');
        viewer.TrackMenuClick({"t"}, name.substr(0, dot), name.substr(dot + 1));
    }
    viewer.Exagerate1Click();
    const int width = 700;
    map::PictureCollector whole;
    ASSERT_TRUE(viewer.RenderGenomeMap(width, whole, UINT64_MAX));
    const int height = whole.Picture().Height();
    ASSERT_EQ(height, (4 * 5 + 2) * 20);
    for (const int rows : {1, 2, 7, 19, 20, 21, 100, 439, 440}) {
        map::PictureCollector banded;
        ASSERT_TRUE(viewer.RenderGenomeMap(width, banded, std::uint64_t{4} * width * rows));
        EXPECT_EQ(banded.Picture().Pixels(), whole.Picture().Pixels()) << rows << " rows a band";
    }
    // The files: BMP bottom band first, PNG top band first, both byte for byte.
    for (const auto format : {map::PictureFormat::Bmp, map::PictureFormat::Png}) {
        const std::string wholeFile = dir.Path() + "whole.img";
        const std::string bandFile = dir.Path() + "banded.img";
        map::WritePictureFile(wholeFile, format, whole.Picture());
        map::PictureFileWriter out(bandFile, format);
        ASSERT_TRUE(viewer.RenderGenomeMap(width, out, std::uint64_t{4} * width * 13));
        EXPECT_EQ(testing::ReadBytes(bandFile), testing::ReadBytes(wholeFile));
    }
    // The view the screen shows, drawn band by band beside it, is the picture on screen.
    map::PictureCollector view;
    ASSERT_TRUE(viewer.RenderView(view, std::uint64_t{4} * 1000 * 9));
    EXPECT_EQ(view.Picture().Pixels(), viewer.ShownPicture().Pixels());
    EXPECT_TRUE(host.warnings.empty());
}

TEST_F(Images, AMissingTrackIsReportedOnceHoweverManyBands) {
    Start({2000000, 1200000});
    dir.Write("t/gone.posn", "chr1\t1\t5\n");
    viewer.TrackMenuClick({"t"}, "gone", "posn");
    std::filesystem::remove(dir.Path() + "t/gone.posn");
    host.warnings.clear();
    map::PictureCollector banded;
    ASSERT_TRUE(viewer.RenderGenomeMap(100, banded, 4 * 100 * 10));
    EXPECT_EQ(host.warnings.size(), 1u);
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
