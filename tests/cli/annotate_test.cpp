// corvane-cli --annotate: the picture of render and genome-map with the chromosome names at the
// left and a ruler above, around the very map the plain picture holds.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "common/bmp_reader.h"
#include "common/testing.h"
#include "map/annotate.h"
#include "map/bitmapfont.h"

namespace corvane::cli {
namespace {

using corvane::testing::BmpImage;
using corvane::testing::ReadBmp;
using corvane::testing::TempDir;

int RunTool(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::Run(args, out, err);
    EXPECT_EQ(err.str(), "");
    return status;
}

bool Inked(const BmpImage& image, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (image.Pixel(x, y) == map::kAnnotationInk)
                return true;
    return false;
}

TEST(CliAnnotate, NamesAndRulerAroundTheSameMap) {
    TempDir dir;
    dir.Write("_data/colors", "gene=clNavy\n");
    dir.Write("_data/chromosomes", "chr1=1000\nchr2=500\nscaffold_77=2000\n");
    dir.Write("tracks/genes.posn", "#clRed\nscaffold_77\t1500\t1600\n");
    const std::string plain = dir.Path() + "plain.bmp";
    const std::string notes = dir.Path() + "notes.bmp";
    const struct {
        const char* name;
        std::vector<std::string> args;
        int width;
    } cases[] = {
        {"render", {"render", dir.Path(), "--width", "400", "--first", "101"}, 400},
        {"genome-map", {"genome-map", dir.Path()}, 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--track", "tracks/genes.posn", "-o"});
        std::vector<std::string> annotated = args;
        args.push_back(plain);
        annotated.insert(annotated.end(), {notes, "--annotate"});
        ASSERT_EQ(RunTool(args), kOk);
        ASSERT_EQ(RunTool(annotated), kOk);
        const BmpImage map = ReadBmp(plain);
        const BmpImage image = ReadBmp(notes);
        ASSERT_EQ(map.width, c.width);
        // The names column takes the longest name, "scaffold_77", and a margin each side.
        const int names = 2 * map::kPictureMargin + map::TextWidth("scaffold_77");
        ASSERT_EQ(image.width, names + map.width);
        ASSERT_EQ(image.height, map.height + map::kPictureRulerHeight);
        for (int y = 0; y < map.height; ++y)
            for (int x = 0; x < map.width; ++x)
                ASSERT_EQ(image.Pixel(names + x, map::kPictureRulerHeight + y), map.Pixel(x, y))
                    << x << "," << y;
        // A name in each block (rows 20 + 20 (i - 1) to 20 i + 19 of the map), none above them.
        for (int i = 1; i <= 3; ++i)
            EXPECT_TRUE(Inked(image, 0, 20 * i + map::kPictureRulerHeight, names,
                              20 * i + 20 + map::kPictureRulerHeight))
                << i;
        EXPECT_FALSE(Inked(image, 0, 0, names, 20 + map::kPictureRulerHeight));
        // The ruler: labels and ticks above the map's columns.
        EXPECT_TRUE(Inked(image, names, 0, image.width, map::kPictureRulerHeight));
    }
}

}  // namespace
}  // namespace corvane::cli
