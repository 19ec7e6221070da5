// corvane-cli render and genome-map: pictures checked pixel by pixel against the map's rules,
// PNG and BMP files as written.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_fixture.h"
#include "common/bmp_reader.h"
#include "common/testing.h"
#include "platform/fs.h"
#include "selection/search.h"

namespace corvane::cli {
namespace {

TEST_F(CliTest, RenderFollowsTheMapRules) {
    struct Row {
        const char* name;
        std::vector<std::string> options;
        std::string chr3;  // row 70: the middle of chromosome 3's block
    };
    const std::vector<Row> rows = {
        // Scale 3000 div 100 = 30: chr3 ends at column 1999 div 30 = 66, the marker covers
        // columns 1499 div 30 = 49 to 1599 div 30 - 1 = 52.
        {"whole genome", {}, "dcf5f5:0-48 ff:49-52 dcf5f5:53-65 ffffff:66-99 "},
        // 1001..2000, scale 10: the marker from (1500 - 1001) div 10 = 49 to 58.
        {"range",
         {"--first", "1001", "--last", "2000"},
         "dcf5f5:0-48 ff:49-58 dcf5f5:59-98 ffffff:99-99 "},
        {"range exaggerated",
         {"--first", "1001", "--last", "2000", "--exaggerate"},
         "dcf5f5:0-48 ff:49-68 dcf5f5:69-98 ffffff:99-99 "},
        // lastnt may not come closer to firstnt than the map width: 1050 becomes 1101, scale 1.
        {"range coupling", {"--first", "1001", "--last", "1050"}, "dcf5f5:0-99 "},
        // Left at its start-up value, firstnt does not couple: lastnt keeps the start-up bound
        // (1 + the design width 105).
        {"last alone", {"--last", "50"}, "dcf5f5:0-99 "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = {"render",  dir.Path(), "-o",      out,
                                         "--width", "100",      "--track", "tracks/genes.posn"};
        args.insert(args.end(), row.options.begin(), row.options.end());
        const Result r = Cli(args);
        ASSERT_EQ(r.status, kOk) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "");
        const Png png = DecodePng(out);
        ASSERT_TRUE(png.ok);
        ASSERT_EQ(png.width, 100);
        ASSERT_EQ(png.height, (3 + 2) * 20);
        EXPECT_EQ(Runs(png, 70), row.chr3);
        // Separators, the empty bands above and below the blocks.
        for (int y : {0, 19, 60, 61, 80, 99})
            EXPECT_EQ(Runs(png, y), "ffffff:0-99 ") << "row " << y;
    }
}

// 50,000 chromosomes: a map of 1,000,040 rows, more than libpng's default limit, drawn and
// written band by band; the whole genome as well.
TEST_F(CliTest, TallMapsAreWrittenAsPng) {
    std::string chromosomes;
    for (int i = 1; i <= 50000; ++i)
        chromosomes += "s" + std::to_string(i) + "=" + std::to_string(1000 + i) + "\n";
    dir.Write("_data/chromosomes", chromosomes);
    dir.Write("_data/genes", "");
    const Result r = Cli({"render", dir.Path(), "-o", out, "--width", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string bytes = testing::ReadBytes(out);
    EXPECT_EQ(PngSize(bytes), std::make_pair(2u, 1000040u));
    EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND");
}

TEST_F(CliTest, PngIsEightBitRgbWithoutAlpha) {
    ASSERT_EQ(Cli({"render", dir.Path(), "--output=" + out, "--width=64"}).status, kOk);
    const Png png = DecodePng(out);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
    EXPECT_EQ(png.At(0, 22), kBackbone);
    EXPECT_EQ(png.At(0, 20), kWhite);
}

TEST_F(CliTest, RepeatedTrackMovesToTheLastLane) {
    const Result r = Cli({"render", dir.Path(), "-o", out, "--width", "100", "--first", "1001",
                          "--last", "2000", "--track", "tracks/genes.posn", "--track",
                          "tracks/other.posn", "--track", "./tracks//genes.posn"});
    ASSERT_EQ(r.status, kOk) << r.err;
    const Png png = DecodePng(out);
    ASSERT_EQ(png.height, (3 * 2 + 2) * 20);
    // Chromosome 3's block starts at row 20 x (2 x 2 + 1) = 100: lane 0 other, lane 1 genes.
    EXPECT_EQ(png.At(10, 110), kBlue);
    EXPECT_EQ(png.At(50, 110), kBlue);
    EXPECT_EQ(png.At(10, 130), kBackbone);
    EXPECT_EQ(png.At(50, 130), kRed);
}

TEST_F(CliTest, FailedDrawingKeepsTheOldImage) {
    dir.Write("tracks/bad.posn", "#notacolour\nchr1\t1\t2\n");
    dir.Write("map.png", "the old picture");
    const Result r =
        Cli({"render", dir.Path(), "-o", out, "--width", "100", "--track", "tracks/bad.posn"});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.err, "'notacolour' is not a valid integer value\n");
    EXPECT_EQ(ReadBytes(out), "the old picture");
}

TEST_F(CliTest, StartUpErrorBoxesStillDrawButFail) {
    // A file where a working folder belongs: the window shows an error box and draws the map.
    dir.Write("_seqs", "");
    const Result r = Cli({"render", dir.Path(), "-o", out, "--width", "100"});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.err, "Could not create missing Seqs Folder!\n");
    const Png png = DecodePng(out);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.At(0, 30), kBackbone);
}

TEST_F(CliTest, GenomeMapAndBmpOutput) {
    const std::string bmp = dir.Path() + "map.bmp";
    // Span 3000 is narrower than the 10000 columns: scale 1. Chromosome 3 (2000 nt) has its
    // backbone in columns 0 to 1998, the marker of 1500..1600 in columns 1499 to 1598.
    for (const std::string& file : {out, bmp}) {
        SCOPED_TRACE(file);
        const Result r = Cli({"genome-map", dir.Path(), "-o", file, "--track", "tracks/genes.posn",
                              "--track", "tracks/gone.posn"});
        EXPECT_EQ(r.status, kOk);
        // The view is drawn again after the genome picture; the warning is written once.
        EXPECT_EQ(r.err, "File not found: \"" + dir.Path() + "tracks/gone.posn\"\n");
    }
    const Png png = DecodePng(out);
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.width, 10000);
    ASSERT_EQ(png.height, (3 * 2 + 2) * 20);
    // Chromosome 3's block: rows 100 to 139, lane 0 (genes) 100 to 119.
    EXPECT_EQ(Runs(png, 110), "dcf5f5:0-1498 ff:1499-1598 dcf5f5:1599-1998 ffffff:1999-9999 ");
    EXPECT_EQ(Runs(png, 130), "dcf5f5:0-1998 ffffff:1999-9999 ");
    const testing::BmpImage image = testing::ReadBmp(bmp);
    EXPECT_EQ(image.bitsPerPixel, 24);
    EXPECT_EQ(image.pixels, Pixels(png));

    // render to .bmp is the shown picture, as "Save Screen Map" writes it.
    ASSERT_EQ(Cli({"render", dir.Path(), "-o", out, "--width", "333"}).status, kOk);
    ASSERT_EQ(Cli({"render", dir.Path(), "-o", bmp, "--width", "333"}).status, kOk);
    EXPECT_EQ(testing::ReadBmp(bmp).pixels, Pixels(DecodePng(out)));
}

}  // namespace
}  // namespace corvane::cli
