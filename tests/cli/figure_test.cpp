// corvane-cli render and genome-map as SVG, SVGZ and PDF figures: rasterised by standard
// renderers at one unit per pixel, the map equals the PNG of the same view pixel for pixel;
// text is text, escaped; the same inputs give the same bytes; refusals keep the old file.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_fixture.h"
#include "common/testing.h"

namespace corvane::cli {
namespace {

// Runs a shell command line; true when it exits with status 0.
bool Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The figure drawn by librsvg or poppler at one unit per pixel, as a PNG.
Png Rasterised(const std::string& figure, const std::string& png) {
    const bool pdf = figure.size() > 4 && figure.substr(figure.size() - 4) == ".pdf";
    const std::string command = pdf ? "pdftoppm -r 72 -png -singlefile " + Quoted(figure) + " " +
                                          Quoted(png.substr(0, png.size() - 4))
                                    : "rsvg-convert -o " + Quoted(png) + " " + Quoted(figure);
    if (!Shell(command))
        return {};
    return DecodePng(png);
}

class CliFigureTest : public CliTest {
  protected:
    CliFigureTest() {
        dir.Write("tracks/levels.expr", "chr1\t200\t700\tclRed\nchr3\t10\t900\tclBlue\n");
        dir.Write("tracks/density.freq",
                  "#clBlack\t100\tclRed\nchr1\t1\t300\t150\nchr3\t1\t99\t50\n");
        // The second row runs past chromosome 1's end (1000 nt).
        dir.Write("tracks/gc.graph",
                  "#clPurple\n#min 0 max 10\nchr1\t1\t500\t5\nchr1\t800\t1400\t9\n");
        dir.Write("tracks/hits.blast", "#clGreen\n#1e-5\nchr1\t10\t600\tq\t1\t1\t1e-9\n");
        dir.Write("tracks/face.posn", "#clBtnFace\nchr2\t1\t300\nchr3\t100\t1200\n");
    }
};

// Compares the map area (from column left and row top on) of a rasterised figure with the PNG.
void ExpectSameMap(const Png& png, const Png& drawn, int left, int top) {
    ASSERT_TRUE(drawn.ok);
    ASSERT_EQ(drawn.width, png.width);
    ASSERT_EQ(drawn.height, png.height);
    int wrong = 0;
    for (int y = top; y < png.height; ++y)
        for (int x = left; x < png.width; ++x)
            if (png.At(x, y) != drawn.At(x, y) && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << drawn.At(x, y)
                              << " instead of " << png.At(x, y);
    EXPECT_EQ(wrong, 0);
}

TEST_F(CliFigureTest, RasterisedFiguresEqualThePng) {
    struct View {
        const char* name;
        std::vector<std::string> args;
        bool annotated = false;
    };
    const std::vector<View> views = {
        {"markers", {"render", "--width", "100", "--track", "tracks/genes.posn"}},
        {"every kind",
         {"render", "--width", "137", "--track", "tracks/levels.expr", "--track",
          "tracks/density.freq", "--track", "tracks/gc.graph", "--track", "tracks/hits.blast",
          "--track", "tracks/genes.posn"}},
        {"range, exaggerated, a system colour",
         {"render", "--width", "90", "--first", "1001", "--last", "2000", "--exaggerate", "--track",
          "tracks/face.posn", "--track", "tracks/genes.posn"}},
        {"names and ruler",
         {"render", "--width", "120", "--track", "tracks/gc.graph", "--annotate"},
         true},
        {"genome map",
         {"genome-map", "--track", "tracks/levels.expr", "--track", "tracks/gc.graph"}},
        {"genome map annotated", {"genome-map", "--track", "tracks/face.posn", "--annotate"}, true},
        {"a subset, names and ruler",
         {"render", "--width", "120", "--chromosomes", "chr3,chr1", "--track", "tracks/gc.graph",
          "--annotate"},
         true},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        const auto draw = [&](const std::string& file) {
            std::vector<std::string> args = {view.args[0], dir.Path(), "-o", file};
            args.insert(args.end(), view.args.begin() + 1, view.args.end());
            const Result r = Cli(args);
            EXPECT_EQ(r.status, kOk) << r.err;
            EXPECT_EQ(r.err, "");
        };
        draw(out);
        const Png png = DecodePng(out);
        ASSERT_TRUE(png.ok);
        // The names column's width: the PNG less the map (100 wide for the render views).
        int left = 0;
        if (view.annotated)
            left = png.width - (view.args[0] == "render" ? 120 : 10000);
        const int top = view.annotated ? 20 : 0;
        for (const char* ext : {".svg", ".svgz", ".pdf"}) {
            SCOPED_TRACE(ext);
            const std::string figure = dir.Path() + "figure" + ext;
            draw(figure);
            ExpectSameMap(png, Rasterised(figure, dir.Path() + "drawn.png"), left, top);
        }
    }
}

// A picture of some chromosomes is the whole picture without the other chromosomes' blocks,
// in every format; an unknown name is refused with its name.
TEST_F(CliFigureTest, ChromosomeSubsets) {
    const std::vector<std::string> tracks = {"--track", "tracks/gc.graph", "--track",
                                             "tracks/genes.posn"};
    auto draw = [&](const std::string& file, std::vector<std::string> more) {
        std::vector<std::string> args = {"render", dir.Path(), "-o", file, "--width", "100"};
        args.insert(args.end(), tracks.begin(), tracks.end());
        args.insert(args.end(), more.begin(), more.end());
        const Result r = Cli(args);
        EXPECT_EQ(r.status, kOk) << r.err;
    };
    draw(out, {});
    const Png whole = DecodePng(out);
    // Blocks of 2 lanes x 20 rows: chr1 at rows 20-59, chr2 60-99, chr3 100-139, then 20 rows.
    ASSERT_EQ(whole.height, 160);
    const std::string part = dir.Path() + "part.png";
    draw(part, {"--chromosomes", "chr3,chr1,chr3"});
    const Png png = DecodePng(part);
    ASSERT_EQ(png.height, 120);
    for (int y = 0; y < png.height; ++y) {
        const int from = y < 60 ? y : y + 40;  // chr2's block left out
        EXPECT_EQ(Runs(png, y), Runs(whole, from)) << "row " << y;
    }
    const std::string bmp = dir.Path() + "part.bmp";
    draw(bmp, {"--chromosomes", "chr1,chr3"});
    EXPECT_EQ(ReadBytes(bmp).size(), std::size_t{54 + 300 * 120});
    for (const char* ext : {".svg", ".pdf"}) {
        const std::string figure = dir.Path() + "part" + ext;
        draw(figure, {"--chromosomes", "chr1,chr3"});
        ExpectSameMap(png, Rasterised(figure, dir.Path() + "drawn.png"), 0, 0);
    }
    dir.Write("old.svg", "the old figure");
    const Result r =
        Cli({"genome-map", dir.Path(), "-o", dir.Path() + "old.svg", "--chromosomes", "chr1,chrX"});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.err, "Chromosome not found: \"chrX\"\n");
    EXPECT_EQ(ReadBytes(dir.Path() + "old.svg"), "the old figure");
}

TEST_F(CliFigureTest, TextIsTextAndEscaped) {
    dir.Write("_data/chromosomes", "a<&>\"b=1000\nchr2=500\nchr3=2000\n");
    const std::string svg = dir.Path() + "f.svg";
    const std::string pdf = dir.Path() + "f.pdf";
    for (const std::string& file : {svg, pdf})
        ASSERT_EQ(Cli({"render", dir.Path(), "-o", file, "--width", "200", "--annotate"}).status,
                  kOk);
    const std::string text = ReadBytes(svg);
    EXPECT_NE(text.find(">a&lt;&amp;&gt;&quot;b</text>"), std::string::npos) << text;
    EXPECT_NE(text.find(">chr3</text>"), std::string::npos);
    EXPECT_NE(text.find("font-family=\"sans-serif\""), std::string::npos);
    EXPECT_EQ(text.find("a<&"), std::string::npos);
    // A ruler label as text.
    EXPECT_NE(text.find(" kb</text>"), std::string::npos);
    // The PDF's text is searchable: poppler extracts the names.
    ASSERT_TRUE(Shell("pdftotext " + Quoted(pdf) + " " + Quoted(dir.Path() + "f.txt")));
    const std::string extracted = ReadBytes(dir.Path() + "f.txt");
    EXPECT_NE(extracted.find("a<&>\"b"), std::string::npos) << extracted;
    EXPECT_NE(extracted.find("chr3"), std::string::npos);
}

// A legend under the map: the map stays as without it; each track's swatch in its colour (none
// for expr, whose rows carry their own), its caption and the scale, as text in a figure (escaped)
// and drawn in a PNG; off unless asked for.
TEST_F(CliFigureTest, LegendUnderTheMap) {
    dir.Write("tracks/a&b.posn", "#clLime\nchr1\t1\t100\n");
    const std::vector<std::string> view = {"--width", "150",
                                           "--track", "tracks/gc.graph",
                                           "--track", "tracks/levels.expr",
                                           "--track", "tracks/a&b.posn"};
    const auto draw = [&](const std::string& file, bool legend) {
        std::vector<std::string> args = {"render", dir.Path(), "-o", file};
        args.insert(args.end(), view.begin(), view.end());
        if (legend)
            args.push_back("--legend");
        const Result r = Cli(args);
        EXPECT_EQ(r.status, kOk) << r.err;
    };
    const std::string plain = dir.Path() + "plain.png";
    draw(plain, false);
    draw(out, true);
    const Png without = DecodePng(plain);
    const Png with = DecodePng(out);
    ASSERT_TRUE(without.ok && with.ok);
    // Three tracks and the scale: four lines of 12 rows and a margin of 4 above and below.
    ASSERT_EQ(with.width, without.width);
    ASSERT_EQ(with.height, without.height + 4 * 12 + 8);
    for (int y = 0; y < without.height; ++y)
        for (int x = 0; x < without.width; ++x)
            ASSERT_EQ(with.At(x, y), without.At(x, y)) << x << ", " << y;
    // Swatches: 8 x 8 pixels at column 4, one line of 12 rows each, starting 4 rows below.
    const int top = without.height + 4;
    EXPECT_EQ(with.At(4, top + 1), std::uint32_t{0x800080});  // clPurple, the graph
    EXPECT_EQ(with.At(11, top + 8), std::uint32_t{0x800080});
    EXPECT_EQ(with.At(4, top + 12 + 1), kWhite);                   // expr: no swatch
    EXPECT_EQ(with.At(4, top + 24 + 1), std::uint32_t{0x00FF00});  // clLime
    // Text drawn beside the swatches in the PNG.
    bool inked = false;
    for (int x = 16; x < with.width; ++x)
        inked = inked || with.At(x, top + 4) == 0;
    EXPECT_TRUE(inked);

    const std::string svg = dir.Path() + "legend.svg";
    draw(svg, true);
    const std::string text = ReadBytes(svg);
    EXPECT_NE(text.find(">gc</text>"), std::string::npos) << text;
    EXPECT_NE(text.find(">levels</text>"), std::string::npos);
    EXPECT_NE(text.find(">a&amp;b</text>"), std::string::npos);
    EXPECT_NE(text.find(" nt/pixel</text>"), std::string::npos);
    // The figure's map and swatches are the PNG's pixels.
    const Png drawn = Rasterised(svg, dir.Path() + "drawn.png");
    ASSERT_TRUE(drawn.ok);
    EXPECT_EQ(drawn.height, with.height);
    EXPECT_EQ(drawn.At(4, top + 1), std::uint32_t{0x800080});
    EXPECT_EQ(drawn.At(4, top + 24 + 1), std::uint32_t{0x00FF00});
    // Without --legend, no legend.
    draw(svg, false);
    EXPECT_EQ(ReadBytes(svg).find("nt/pixel"), std::string::npos);
}

TEST_F(CliFigureTest, SameInputsGiveTheSameBytes) {
    for (const char* ext : {".svg", ".svgz", ".pdf"}) {
        SCOPED_TRACE(ext);
        std::vector<std::string> bytes;
        for (const char* name : {"a", "b"}) {
            const std::string file = dir.Path() + name + ext;
            ASSERT_EQ(Cli({"render", dir.Path(), "-o", file, "--width", "100", "--annotate",
                           "--track", "tracks/gc.graph"})
                          .status,
                      kOk);
            bytes.push_back(ReadBytes(file));
        }
        EXPECT_FALSE(bytes[0].empty());
        EXPECT_EQ(bytes[0], bytes[1]);
    }
    // No creation date at all, unless SOURCE_DATE_EPOCH gives it.
    EXPECT_EQ(ReadBytes(dir.Path() + "a.pdf").find("CreationDate"), std::string::npos);
    const std::string pdf = dir.Path() + "dated.pdf";
    ::setenv("SOURCE_DATE_EPOCH", "1600000000", 1);
    const Result r = Cli({"render", dir.Path(), "-o", pdf, "--width", "100"});
    ::unsetenv("SOURCE_DATE_EPOCH");
    ASSERT_EQ(r.status, kOk);
    EXPECT_NE(ReadBytes(pdf).find("/CreationDate (20200913122640Z)"), std::string::npos);
}

TEST_F(CliFigureTest, PageWidthScalesWithoutRasterising) {
    const std::string svg = dir.Path() + "f.svg";
    const std::string pdf = dir.Path() + "f.pdf";
    for (const std::string& file : {svg, pdf})
        ASSERT_EQ(
            Cli({"render", dir.Path(), "-o", file, "--width", "100", "--page-width", "85"}).status,
            kOk);
    const std::string text = ReadBytes(svg);
    // 100 x 100 pixels on 85 mm: 85 mm square, the pixels still in user units.
    EXPECT_NE(text.find("width=\"85mm\" height=\"85mm\" viewBox=\"0 0 100 100\""),
              std::string::npos);
    // 85 mm is 240.94 points.
    ASSERT_TRUE(Shell("pdfinfo " + Quoted(pdf) + " > " + Quoted(dir.Path() + "info.txt")));
    EXPECT_NE(ReadBytes(dir.Path() + "info.txt").find("240.945 x 240.945 pts"), std::string::npos)
        << ReadBytes(dir.Path() + "info.txt");
}

TEST_F(CliFigureTest, Refusals) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::string F = dir.Path();
    const std::vector<Case> cases = {
        {{"render", F, "-o", F + "m.jpg", "--width", "10"},
         kUsage,
         "corvane-cli: -o '" + F +
             "m.jpg': the file name must end in .png, .bmp, .svg, .svgz or .pdf\n"},
        {{"render", F, "-o", F + "m.png", "--width", "10", "--page-width", "80"},
         kUsage,
         "corvane-cli: --page-width: only an .svg, .svgz or .pdf figure has a print size\n"},
        {{"genome-map", F, "-o", F + "m.pdf", "--page-width", "0.5"},
         kUsage,
         "corvane-cli: --page-width '0.5': a width in millimetres from 1 to 10000 is needed\n"},
        {{"genome-map", F, "-o", F + "m.svg", "--page-width", "80mm"},
         kUsage,
         "corvane-cli: --page-width '80mm': a width in millimetres from 1 to 10000 is needed\n"},
    };
    for (const Case& c : cases) {
        const Result r = Cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[3];
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args[3];
    }
    // A drawing that fails, and a file that cannot be replaced (a folder where it belongs),
    // keep what was there and name the file.
    dir.Write("tracks/bad.posn", "#notacolour\nchr1\t1\t2\n");
    for (const char* ext : {".svg", ".svgz", ".pdf"}) {
        SCOPED_TRACE(ext);
        const std::string file = F + "old" + ext;
        dir.Write("old" + std::string(ext), "the old figure");
        Result r = Cli({"render", F, "-o", file, "--width", "100", "--track", "tracks/bad.posn"});
        EXPECT_EQ(r.status, kFailure);
        EXPECT_EQ(ReadBytes(file), "the old figure");
        const std::string folder = F + "folder" + ext;
        dir.Write("folder" + std::string(ext) + "/keep", "kept");
        r = Cli({"genome-map", F, "-o", folder});
        EXPECT_EQ(r.status, kFailure);
        EXPECT_NE(r.err.find("folder" + std::string(ext)), std::string::npos) << r.err;
        EXPECT_EQ(ReadBytes(folder + "/keep"), "kept");
    }
}

}  // namespace
}  // namespace corvane::cli
