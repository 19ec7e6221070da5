// corvane-cli, run in the test process and as its own executable: pictures checked pixel by pixel
// against the map's rules, PNG files decoded by libpng, exit statuses and messages.

#include "cli/cli.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/bmp_reader.h"
#include "common/testing.h"
#include "platform/fs.h"
#include "selection/search.h"

namespace corvane::cli {
namespace {

using corvane::testing::ReadBytes;
using corvane::testing::TempDir;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

struct Png {
    bool ok = false;
    png_uint_32 format = 0;
    int width = 0;
    int height = 0;
    std::vector<png_byte> rgb;

    // The pixel as 0x00BBGGRR, the map's colour layout.
    std::uint32_t At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)) *
                              3;
        return std::uint32_t{rgb[i]} | std::uint32_t{rgb[i + 1]} << 8 |
               std::uint32_t{rgb[i + 2]} << 16;
    }
};

Png DecodePng(const std::string& path) {
    Png png;
    const std::string bytes = ReadBytes(path);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return png;
    png.format = image.format;  // as stored in the file
    image.format = PNG_FORMAT_RGB;
    png.width = static_cast<int>(image.width);
    png.height = static_cast<int>(image.height);
    png.rgb.resize(PNG_IMAGE_SIZE(image));
    png.ok = png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr) != 0;
    return png;
}

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBackbone = 0xDCF5F5;
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlue = 0xFF0000;

class CliTest : public ::testing::Test {
  protected:
    CliTest() {
        dir.Write("_data/colors", "gene=clNavy\n");
        // Span 3000: the longest chromosome is 2000 nt.
        dir.Write("_data/chromosomes", "chr1=1000\nchr2=500\nchr3=2000\n");
        dir.Write("_data/genes", "chr1\t100\t400\t+\tfg00001\nchr3\t1500\t1600\t-\tfg00002\n");
        dir.Write("tracks/genes.posn", "#clRed\nchr3\t1500\t1600\n");
        dir.Write("tracks/other.posn", "#clBlue\nchr3\t1\t2000\n");
        out = dir.Path() + "map.png";
    }

    Result Cli(const std::vector<std::string>& args) {
        std::ostringstream o;
        std::ostringstream e;
        Result r;
        r.status = cli::Run(args, o, e);
        r.out = o.str();
        r.err = e.str();
        return r;
    }

    TempDir dir;
    std::string out;
};

// Columns of row y of a picture, as runs "colour:first-last" from left to right.
std::string Runs(const Png& png, int y) {
    std::ostringstream s;
    int start = 0;
    for (int x = 1; x <= png.width; ++x) {
        if (x == png.width || png.At(x, y) != png.At(start, y)) {
            s << std::hex << png.At(start, y) << std::dec << ':' << start << '-' << x - 1 << ' ';
            start = x;
        }
    }
    return s.str();
}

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

// The size of a PNG file's picture from its header (IHDR comes first, after the signature).
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string& bytes) {
    const auto at = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(i)));
    };
    const auto u32 = [&](std::size_t i) {
        return at(i) << 24 | at(i + 1) << 16 | at(i + 2) << 8 | at(i + 3);
    };
    return {u32(16), u32(20)};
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

TEST_F(CliTest, FailuresAndTheirStatuses) {
    dir.Write("tracks/bad.expr", "chr1\t1\t2\tnocolour\n");
    dir.Write("tracks/notes.txt", "chr1\t1\t2\n");
    TempDir empty;
    const std::string F = dir.Path();
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string err;  // the whole standard error
        bool written;
    };
    const std::string tryRender = "Try 'corvane-cli render --help' for more information.\n";
    const std::vector<Row> rows = {
        {{},
         kUsage,
         "corvane-cli: missing SUBCOMMAND\nTry 'corvane-cli --help' for more information.\n",
         false},
        {{"draw", F},
         kUsage,
         "corvane-cli: unknown subcommand 'draw'\nTry 'corvane-cli --help' for more "
         "information.\n",
         false},
        {{"render", F, "--width", "100"},
         kUsage,
         "corvane-cli: missing required option --output\n" + tryRender,
         false},
        {{"render", F, "-o", out},
         kUsage,
         "corvane-cli: missing required option --width\n" + tryRender,
         false},
        {{"render", "-o", out, "--width", "100"},
         kUsage,
         "corvane-cli: missing FOLDER\n" + tryRender,
         false},
        {{"render", F, "-o", out, "--width", "wide"},
         kUsage,
         "corvane-cli: --width 'wide' is not a width from 1 to 65535\n" + tryRender,
         false},
        {{"render", F, "-o", out, "--width", "0"},
         kUsage,
         "corvane-cli: --width '0' is not a width from 1 to 65535\n" + tryRender,
         false},
        {{"render", F, "-o", out, "--width", "100", "--first", "1e3"},
         kUsage,
         "corvane-cli: --first '1e3' is not an integer\n" + tryRender,
         false},
        {{"render", F, "-o", dir.Path() + "map.jpg", "--width", "100"},
         kUsage,
         "corvane-cli: -o '" + dir.Path() + "map.jpg': the file name must end in .png or .bmp\n" +
             tryRender,
         false},
        {{"render", F, "-o", out, "--width", "100", "--track", "tracks/notes.txt"},
         kUsage,
         "corvane-cli: --track 'tracks/notes.txt': not a track file (the extension must be posn, "
         "blast, expr, freq or graph)\n" +
             tryRender,
         false},
        {{"render", F, "-o", out, "--width", "100", "--track", "../x.posn"},
         kUsage,
         "corvane-cli: --track '../x.posn': the path must stay inside FOLDER\n" + tryRender,
         false},
        {{"render", F, "-o", out, "--width", "100", "--colour", "red"},
         kUsage,
         "corvane-cli: unknown option '--colour'\n" + tryRender,
         false},
        {{"render", F, "-o", out, "--width", "100", "--exaggerate=yes"},
         kUsage,
         "corvane-cli: option --exaggerate takes no value\n" + tryRender,
         false},
        {{"render", F + "nowhere", "-o", out, "--width", "100"},
         kFailure,
         "Folder not found: \"" + F + "nowhere/\"\n",
         false},
        {{"render", F, "-o", out, "--width", "100", "--track", "tracks/gone.posn"},
         kOk,
         "File not found: \"" + F + "tracks/gone.posn\"\n",
         true},
        // The menu item of GENES.POSN is "tracks\GENES.posn", which finds genes.posn.
        {{"render", F, "-o", out, "--width", "100", "--track", "tracks/GENES.POSN"}, kOk, "", true},
        {{"render", F, "-o", out, "--width", "100", "--track", "tracks/genes"},
         kUsage,
         "corvane-cli: --track 'tracks/genes': not a track file (the extension must be posn, "
         "blast, expr, freq or graph)\n" +
             tryRender,
         false},
        {{"render", F, "-o", out, "--width", "100", "--track", "tracks/bad.expr"},
         kFailure,
         "'nocolour' is not a valid integer value\n",
         false},
        {{"render", empty.Path(), "-o", out, "--width", "100"},
         kFailure,
         "Cannot open file \"" + empty.Path() +
             "_data/chromosomes\". No such file or directory. To import a genome: corvane-cli "
             "import genome \"" +
             empty.Path() + "\" --fasta FILE [--gff3 FILE | --gtf FILE]\n",
         false},
        {{"render", F, "-o", F + "no/such/map.png", "--width", "100"},
         kFailure,
         "Cannot create file \"" + F + "no/such/map.png\". No such file or directory\n",
         false},
    };
    for (const Row& row : rows) {
        std::string call;
        for (const auto& a : row.args)
            call += a + " ";
        SCOPED_TRACE(call);
        std::remove(out.c_str());
        const Result r = Cli(row.args);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.err, row.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(platform::FileExists(out), row.written);
    }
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

TEST_F(CliTest, HelpForTheToolAndEverySubcommand) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"},
                                               {"-h"},
                                               {"render", "--help"},
                                               {"check", "-h"},
                                               {"render", "x", "--help"}}) {
        const Result r = Cli(args);
        EXPECT_EQ(r.status, kOk);
        EXPECT_EQ(r.err, "");
        const std::string usage =
            "Usage: corvane-cli " + std::string(args[0] == "render" || args[0] == "check"
                                                    ? args[0] + " FOLDER"
                                                    : "SUBCOMMAND FOLDER");
        EXPECT_EQ(r.out.rfind(usage, 0), 0u) << r.out;
    }
}

TEST_F(CliTest, ListByNamesAndByADragAgree) {
    const std::string F = dir.Path();
    const std::string listing =
        "posn\ttracks\\genes\tclRed\nchr3\t101\t1500\t1600\n\n"
        "posn\ttracks\\other\tclBlue\nchr3\t2000\t1\t2000\n\n";
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string out;
    };
    const std::vector<Row> rows = {
        {"names", {"--chromosomes", "chr3", "--from", "1201", "--to", "1801"}, listing},
        {"names in any case and order, range reversed",
         {"--chromosomes", "CHR3,chr1", "--from", "1801", "--to", "1201"},
         listing},
        // Whole genome at 100 columns: scale 30. With two lanes, chromosome 3's block spans rows
        // 100 to 139; columns 40 and 60 are nucleotides 1201 and 1801.
        {"drag", {"--select", "40,105,60,110", "--width", "100"}, listing},
        {"drag from right to left", {"--select", "60,110,40,105", "--width", "100"}, listing},
        // From the block's top row to the row below it: the comparisons are strict, so no
        // block is crossed and nothing is listed.
        {"drag from edge to edge", {"--select", "40,100,60,140", "--width", "100"}, ""},
        {"drag over no block", {"--select", "0,0,99,19", "--width", "100"}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = {
            "list", F, "--track", "tracks/genes.posn", "--track", "tracks/other.posn"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const Result r = Cli(args);
        EXPECT_EQ(r.status, kOk);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, row.out);
    }
}

// A track whose file name holds ':' and '.' is titled as its menu item reads; its bytes are
// listed unchanged, Latin-1 or not.
TEST_F(CliTest, ListTitleNamesTheTrackAsTheMenuDoes) {
    dir.Write("Comp/GC:AT v1.2.posn", "#clRed\nchr3\t1500\t1600\tprot\xe9ine\n");
    const Result r = Cli({"list", dir.Path(), "--track", "Comp/GC:AT v1.2.posn", "--chromosomes",
                          "chr3", "--from", "1", "--to", "2000"});
    EXPECT_EQ(r.status, kOk);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "posn\tComp\\GC:AT v1.2\tclRed\nchr3\t101\t1500\t1600\tprot\xe9ine\n\n");
}

TEST_F(CliTest, ListAndFragmentFailures) {
    const std::string F = dir.Path();
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::string tryList = "Try 'corvane-cli list --help' for more information.\n";
    const std::string tryFragment = "Try 'corvane-cli fragment --help' for more information.\n";
    const std::vector<Row> rows = {
        {{"list", F, "--chromosomes", "chrX", "--from", "1", "--to", "9"},
         kFailure,
         "Chromosome not found: \"chrX\"\n"},
        {{"list", F, "--chromosomes", "chr1", "--from", "1", "--to", "9", "--track",
          "tracks/gone.posn"},
         kFailure,
         "Cannot open file \"" + F + "tracks/gone.posn\". No such file or directory\n"},
        {{"list", F, "--from", "1", "--to", "9"},
         kUsage,
         "corvane-cli: give either --chromosomes or --select\n" + tryList},
        {{"list", F, "--chromosomes", "chr1", "--from", "1", "--to", "9", "--width", "5"},
         kUsage,
         "corvane-cli: --width goes with --select\n" + tryList},
        {{"list", F, "--chromosomes", "chr1", "--from", "one", "--to", "9"},
         kUsage,
         "corvane-cli: --from 'one' is not an integer\n" + tryList},
        {{"list", F, "--select", "1,2,3", "--width", "100"},
         kUsage,
         "corvane-cli: --select '1,2,3' is not X1,Y1,X2,Y2\n" + tryList},
        {{"list", F, "--select", "1,2,3,4,5", "--width", "100"},
         kUsage,
         "corvane-cli: --select '1,2,3,4,5' is not X1,Y1,X2,Y2\n" + tryList},
        {{"fragment", F, "chrQ", "1", "2"}, kFailure, "Chromosome not found: \"chrQ\"\n"},
        {{"fragment", F, "chr2", "1", "10"}, kFailure, "Fasta file not found: chr2.fasta\n"},
        {{"fragment", F, "chr1", "x", "2"},
         kUsage,
         "corvane-cli: A 'x' is not an integer\n" + tryFragment},
        {{"fragment", F, "chr1", "1"}, kUsage, "corvane-cli: missing B\n" + tryFragment},
    };
    for (const Row& row : rows) {
        std::string call;
        for (const auto& a : row.args)
            call += a + " ";
        SCOPED_TRACE(call);
        const Result r = Cli(row.args);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.err, row.err);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(platform::FileExists(F + "_seqs/chr2_fragment.fasta"));
}

TEST_F(CliTest, FragmentWritesWhatTheDialogWrites) {
    dir.Write("_data/chr1.fasta", ">chr1 test\r\nACGT\n  ACGT  \n\n");
    const std::string fragment = dir.Path() + "_seqs/chr1_fragment.fasta";
    for (const std::vector<std::string>& range :
         std::vector<std::vector<std::string>>{{"chr1", "2", "5"}, {"CHR1", "5", "2"}}) {
        std::vector<std::string> args = {"fragment", dir.Path()};
        args.insert(args.end(), range.begin(), range.end());
        const Result r = Cli(args);
        EXPECT_EQ(r.status, kOk) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadBytes(fragment), ">chr1 test  -> Selected Nucleotides: 2 - 5\r\nCGTA\r\n");
    }
    // A start below 1 starts at 1; an end past the sequence ends with it.
    EXPECT_EQ(Cli({"fragment", dir.Path(), "chr1", "-3", "100"}).status, kOk);
    EXPECT_EQ(ReadBytes(fragment), ">chr1 test  -> Selected Nucleotides: 1 - 8\r\nACGTACGT\r\n");
}

// The decoded PNG's pixels, 0x00BBGGRR, top row first: what the BMP reader gives.
std::vector<std::uint32_t> Pixels(const Png& png) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x)
            out.push_back(png.At(x, y));
    }
    return out;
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

TEST_F(CliTest, SearchesWriteTheWindowsFiles) {
    const std::string F = dir.Path();
    const std::string temp = F + "temp/";
    const std::string columns = "# chromosome\tstart\tend\tstrand\tname\r\n";
    Result r = Cli({"search", F, "--id", "fg00002", "--colour", "clred"});
    EXPECT_EQ(r.status, kOk) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(ReadBytes(temp + "temp.posn"),
              "#clRed\r\n" + columns + "chr3\t1500\t1600\t-\tfg00002\r\n");

    // Letter case matters in the quick search: no match, the warning, the old file kept.
    r = Cli({"search", F, "--id", "FG00002", "--colour", "clRed"});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.err, "Could not find this fusarium ID!\n");
    EXPECT_EQ(ReadBytes(temp + "temp.posn"),
              "#clRed\r\n" + columns + "chr3\t1500\t1600\t-\tfg00002\r\n");

    // The list search reads the file as pasted text, ignoring letter case.
    const std::string ids = dir.Write("ids.txt", "FG00002 fg00001\r\n  missing\t7\n");
    r = Cli({"search", F, "--ids", ids, "--name", "mine", "--colour", "$00FF8000"});
    EXPECT_EQ(r.status, kOk) << r.err;
    EXPECT_EQ(ReadBytes(temp + "mine.posn"), "# $00FF8000\r\n" + columns +
                                                 "chr1\t100\t400\t+\tfg00001\r\n"
                                                 "chr3\t1500\t1600\t-\tfg00002\r\n"
                                                 "# missing was not found!\r\n");

    struct Row {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::string trySearch = "Try 'corvane-cli search --help' for more information.\n";
    const std::vector<Row> rows = {
        {{"--id", "fg00001"},
         kUsage,
         "corvane-cli: missing required option --colour\n" + trySearch},
        {{"--id", "fg00001", "--colour", "reddish"},
         kUsage,
         "corvane-cli: --colour 'reddish' is not a colour (clRed, #FF0000, $000000FF, ...)\n" + trySearch},
        {{"--id", "a", "--ids", ids, "--colour", "clRed"},
         kUsage,
         "corvane-cli: give either --id or --ids\n" + trySearch},
        {{"--id", "a", "--name", "n", "--colour", "clRed"},
         kUsage,
         "corvane-cli: --name goes with --ids\n" + trySearch},
        {{"--ids", ids, "--colour", "clRed"},
         kUsage,
         "corvane-cli: missing required option --name\n" + trySearch},
        {{"--ids", F + "none.txt", "--name", "n", "--colour", "clRed"},
         kFailure,
         "Cannot open file \"" + F + "none.txt\". No such file or directory\n"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> args = {"search", F};
        args.insert(args.end(), row.args.begin(), row.args.end());
        r = Cli(args);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.err, row.err);
    }
    // A list name that cannot name a file: the window's message, nothing written.
    r = Cli({"search", F, "--ids", ids, "--name", "a/b", "--colour", "clRed"});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.err, *selection::ListNameProblem("a/b") + "\n");
    EXPECT_FALSE(platform::FolderExists(temp + "a"));

    // Without a genes file there is nothing to search.
    TempDir bare;
    bare.Write("_data/colors", "");
    bare.Write("_data/chromosomes", "chr1=100\n");
    r = Cli({"search", bare.Path(), "--id", "fg00001", "--colour", "clRed"});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.err, "The searches need the genes file \"" + bare.Path() + "_data/genes\"\n");
}

TEST_F(CliTest, CheckReportsEveryProblemWithFileAndLine) {
    const std::string F = dir.Path();
    dir.Write("tracks/bad.expr",
              "#x\nchr1\t1\t2\tclRed\nchr1\t1\t2\tnocolour\nchr9\t1\t2\tclRed\n");
    // Checked one by one, or every track file of the menus (in menu order) without --track.
    Result r = Cli({"check", F, "--track", "tracks/genes.posn"});
    EXPECT_EQ(r.status, kOk);
    EXPECT_EQ(r.out, "no problems; 1 track file checked\n");
    EXPECT_EQ(r.err, "");

    r = Cli({"check", F});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.out, F +
                         "tracks/bad.expr:3: 'nocolour' is not a valid integer value (the row's "
                         "colour; the redraw stops here)\n" +
                         F + "tracks/bad.expr:4: unknown chromosome 'chr9'\n" +
                         "2 problems: 2 in 1 of 3 track files checked, 0 at start-up\n");

    r = Cli({"check", F, "--track", "tracks/gone.posn"});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.out, F + "tracks/gone.posn: File not found: \"" + F + "tracks/gone.posn\"\n" +
                         "1 problem: 1 in 1 of 1 track file checked, 0 at start-up\n");
}

TEST_F(CliTest, CheckReportsStartUp) {
    // A file where a working folder belongs: the window's error box, then the rest goes on.
    dir.Write("_seqs", "");
    Result r = Cli({"check", dir.Path(), "--track", "tracks/genes.posn"});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.out,
              "Could not create missing Seqs Folder!\n"
              "1 problem: 0 in 0 of 1 track file checked, 1 at start-up\n");

    // Chromosome lines that load but do not draw as written.
    TempDir odd;
    odd.Write("_data/colors", "");
    odd.Write("_data/chromosomes", "chr1=1000\nchr2\nchr3=12k\n");
    r = Cli({"check", odd.Path()});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.out, odd.Path() +
                         "_data/chromosomes:2: no '=' between name and length: block 2 has no "
                         "name and no backbone\n" +
                         odd.Path() +
                         "_data/chromosomes:3: length '12k' is not an integer: block 3 has no "
                         "backbone\n"
                         "2 problems: 0 in 0 of 0 track files checked, 2 at start-up\n");

    TempDir empty;
    empty.Write("_data/colors", "");
    r = Cli({"check", empty.Path()});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.out, "Cannot open file \"" + empty.Path() +
                         "_data/chromosomes\". No such file or directory. To import a genome: "
                         "corvane-cli import genome \"" +
                         empty.Path() +
                         "\" --fasta FILE [--gff3 FILE | --gtf FILE]\n"
                         "start-up failed; no track file checked\n");
}

// A UTF-8 byte-order mark at the start of any text file the program reads is no part of its
// text: every output is the same, byte for byte, as without it. One file at a time gets the mark.
TEST_F(CliTest, ByteOrderMarksAreNoPartOfAnyTextFile) {
    const std::string F = dir.Path();
    dir.Write("_data/chr1.fasta", ">chr1 the first chromosome\nACGTACGTAC\nGGGGCCCCAA\nTTTT\n");
    dir.Write("tracks/genes.posn", "#gene\nchr1\t100\t400\n");  // the alias of _data/colors
    dir.Write("tracks/hits.blast",
              "#clGreen\n#1e-5\nchr1\t10\t600\tq\t1\t1\t1e-9\nchr2\t5\t50\tq\t1\t1\t1e-3\n");
    dir.Write("tracks/levels.expr", "chr1\t200\t700\tclRed\nchr3\t10\t900\tclBlue\n");
    dir.Write("tracks/density.freq", "#clBlack\t100\tclRed\nchr1\t1\t300\t150\nchr3\t1\t99\t50\n");
    dir.Write("tracks/gc.graph", "#clPurple\n#min 0 max 10\nchr1\t1\t500\t5\nchr3\t1\t900\t9\n");
    // Large enough to be read and listed on two threads in pieces.
    std::string big = "#clRed\n";
    for (int i = 0; big.size() < (std::size_t{5} << 20); ++i)
        big += "chr3\t" + std::to_string(1 + i % 1900) + "\t" + std::to_string(2 + i % 1900) +
               "\tsome words after the row to make it longer\n";
    dir.Write("tracks/big.posn", big);
    dir.Write("ids.txt", "fg00002\nfg00001\n");
    const std::vector<std::string> tracks = {"tracks/genes.posn",  "tracks/hits.blast",
                                             "tracks/levels.expr", "tracks/density.freq",
                                             "tracks/gc.graph",    "tracks/big.posn"};

    // Every output of every subcommand, and the files start-up writes.
    const auto outputs = [&] {
        std::vector<std::string> o;
        const auto run = [&](std::vector<std::string> args, bool withTracks) {
            if (withTracks) {
                for (const std::string& t : tracks) {
                    args.push_back("--track");
                    args.push_back(t);
                }
            }
            const Result r = Cli(args);
            o.push_back(std::to_string(r.status) + "\n" + r.out + "\n" + r.err);
        };
        run({"render", F, "-o", out, "--width", "300"}, true);
        o.push_back(ReadBytes(out));
        run({"list", F, "--chromosomes", "chr1,chr2,chr3", "--from", "1", "--to", "3000"}, true);
        run({"list", F, "--select", "0,25,299,90", "--width", "300"}, true);
        run({"fragment", F, "chr1", "3", "22"}, false);
        o.push_back(ReadBytes(F + "_seqs/chr1_fragment.fasta"));
        run({"search", F, "--id", "fg00001", "--colour", "clRed"}, false);
        o.push_back(ReadBytes(F + "temp/temp.posn"));
        run({"search", F, "--ids", F + "ids.txt", "--name", "mine", "--colour", "clRed"}, false);
        o.push_back(ReadBytes(F + "temp/mine.posn"));
        run({"check", F}, true);
        o.push_back(ReadBytes(F + "_stats/stats"));
        o.push_back(ReadBytes(F + "_stats/chr1.genes.txt"));
        return o;
    };
    const std::vector<std::string> plain = outputs();
    ASSERT_NE(plain[0].substr(0, 2), "2\n") << plain[0];
    EXPECT_EQ(plain[5],
              ">chr1 the first chromosome  -> Selected Nucleotides: 3 - 22\r\n"
              "GTACGTACGGGGCCCCAATT\r\n");

    for (const char* file :
         {"_data/colors", "_data/chromosomes", "_data/genes", "_data/chr1.fasta",
          "tracks/genes.posn", "tracks/hits.blast", "tracks/levels.expr", "tracks/density.freq",
          "tracks/gc.graph", "tracks/big.posn", "ids.txt"}) {
        SCOPED_TRACE(file);
        const std::string bytes = ReadBytes(F + file);
        dir.Write(file, "\xEF\xBB\xBF" + bytes);
        const std::vector<std::string> marked = outputs();
        ASSERT_EQ(marked.size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i)
            EXPECT_EQ(marked[i], plain[i]) << "output " << i;
        dir.Write(file, bytes);
    }
}

// A folder that is no genome folder (no _data/chromosomes) gets nothing from any subcommand:
// each says which file is missing and leaves the folder as it was.
TEST_F(CliTest, AFolderWithoutAGenomeIsLeftAsItWas) {
    for (const bool withColours : {false, true}) {
        TempDir wrong;
        if (withColours)
            wrong.Write("_data/colors", "");
        const std::string W = wrong.Path();
        const std::string message =
            "Cannot open file \"" + W +
            "_data/chromosomes\". No such file or directory. To import a genome: corvane-cli "
            "import genome \"" +
            W + "\" --fasta FILE [--gff3 FILE | --gtf FILE]\n";
        const std::vector<std::vector<std::string>> calls = {
            {"render", W, "-o", W + "x.png", "--width", "100"},
            {"genome-map", W, "-o", W + "x.bmp"},
            {"list", W, "--chromosomes", "chr1", "--from", "1", "--to", "9"},
            {"list", W, "--select", "1,1,5,5", "--width", "100"},
            {"fragment", W, "chr1", "1", "9"},
            {"search", W, "--id", "fg00001", "--colour", "clRed"},
            {"check", W},
        };
        for (const auto& call : calls) {
            SCOPED_TRACE(call[0] + (withColours ? " with colours" : " empty"));
            const Result r = Cli(call);
            EXPECT_EQ(r.status, kFailure);
            if (call[0] == "check")
                EXPECT_EQ(r.out, message + "start-up failed; no track file checked\n");
            else
                EXPECT_EQ(r.err, message);
            std::vector<std::string> names;
            for (const auto& e : platform::ListFolder(W))
                names.push_back(e.name);
            EXPECT_EQ(names,
                      withColours ? std::vector<std::string>{"_data"} : std::vector<std::string>{});
        }
    }
}

// A drag needs the layout, not the picture: a track whose colour cannot be converted is listed
// as the window's drag lists it, and the listing is the one of the same rows in a good colour.
TEST_F(CliTest, ListByADragDoesNotNeedThePicture) {
    dir.Write("tracks/hit.posn", "#hit\nchr3\t1500\t1600\tfg1\n");
    dir.Write("tracks/good.posn", "#clRed\nchr3\t1500\t1600\tfg1\n");
    const auto list = [&](const std::string& track) {
        // Two lanes: chromosome 3's block spans rows 100 to 139.
        return Cli({"list", dir.Path(), "--select", "0,105,99,110", "--width", "100", "--track",
                    "tracks/genes.posn", "--track", track});
    };
    const Result bad = list("tracks/hit.posn");
    const Result good = list("tracks/good.posn");
    EXPECT_EQ(bad.status, kOk);
    EXPECT_EQ(bad.err, "");
    EXPECT_EQ(bad.out,
              "posn\ttracks\\genes\tclRed\nchr3\t101\t1500\t1600\n\n"
              "posn\ttracks\\hit\thit\nchr3\t101\t1500\t1600\tfg1\n\n");
    ASSERT_EQ(good.status, kOk);
    std::string expected = good.out;
    expected.replace(expected.find("good\tclRed"), 10, "hit\thit");
    EXPECT_EQ(bad.out, expected);
    // Drawing it still fails, as in the window.
    EXPECT_EQ(Cli({"render", dir.Path(), "-o", out, "--width", "100", "--track", "tracks/hit.posn"})
                  .status,
              kFailure);
}

// A text of a data file enters a message as a readable prefix with its length, however long it
// is; short texts stay whole.
TEST_F(CliTest, LongTextsEnterMessagesAsAPrefix) {
    const std::string word(1 << 20, 'w');
    dir.Write("tracks/huge.expr", "chr1\t1\t2\t" + word + "\nchr3\t1\t2\tnocolour\n");
    const std::string shown = std::string(100, 'w') + "... (1048576 bytes)";
    Result r =
        Cli({"render", dir.Path(), "-o", out, "--width", "100", "--track", "tracks/huge.expr"});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.err, "'" + shown + "' is not a valid integer value\n");
    r = Cli({"check", dir.Path(), "--track", "tracks/huge.expr"});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_NE(r.out.find(dir.Path() + "tracks/huge.expr:1: '" + shown +
                         "' is not a valid integer value ("),
              std::string::npos)
        << r.out.substr(0, 400);
    EXPECT_NE(r.out.find("tracks/huge.expr:2: 'nocolour' is not a valid integer value ("),
              std::string::npos);
    EXPECT_LT(r.out.size(), 1000u);
    // A chromosome name as long becomes part of a file name that cannot be made.
    TempDir g;
    g.Write("_data/colors", "");
    g.Write("_data/chromosomes", std::string(300, 'c') + "=1000\n");
    g.Write("_data/genes", std::string(300, 'c') + "\t1\t9\t+\tfg1\n");
    r = Cli({"render", g.Path(), "-o", g.Path() + "x.png", "--width", "100"});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.err, "Cannot create file \"" + g.Path() + "_stats/" + std::string(100, 'c') +
                         "... (310 bytes)\". File name too long\n");
}

// A chromosome longer than the map can use is named once on standard error; the rest works and
// no subcommand fails for it.
TEST_F(CliTest, ChromosomeTooLongForTheMapIsNamedOnce) {
    dir.Write("_data/chromosomes", "chr1=1000\nchr2=500\nchr3=2000\nhuman1=3000000000\n");
    dir.Write("_data/chr1.fasta", ">chr1\nACGT\n");
    const std::string warning =
        "This chromosome is longer than 2147483647 nt, the longest length the map can use, so "
        "it is drawn without a backbone: human1 (3000000000)\n";
    for (const std::vector<std::string>& call : std::vector<std::vector<std::string>>{
             {"render", dir.Path(), "-o", out, "--width", "100", "--track", "tracks/genes.posn"},
             {"genome-map", dir.Path(), "-o", out},
             {"list", dir.Path(), "--chromosomes", "chr3", "--from", "1", "--to", "3000"},
             {"fragment", dir.Path(), "chr1", "1", "2"},
             {"search", dir.Path(), "--id", "fg00001", "--colour", "clRed"}}) {
        SCOPED_TRACE(call[0]);
        const Result r = Cli(call);
        EXPECT_EQ(r.status, kOk);
        EXPECT_EQ(r.err, warning);
    }
}

// The executable itself: the same statuses through main, standard output and standard error.
TEST(CliProcess, ExitStatusesAndStreams) {
    TempDir dir;
    dir.Write("_data/colors", "");
    dir.Write("_data/chromosomes", "chr1=5000\n");
    struct Row {
        std::string args;
        int status;
        std::string out;  // the start of standard output
        std::string err;  // the start of standard error
    };
    const std::string png = dir.Path() + "m.png";
    const std::vector<Row> rows = {
        {"--help", kOk, "Usage: corvane-cli SUBCOMMAND", ""},
        {"--version", kOk, "corvane-cli ", ""},
        {"render", kUsage, "", "corvane-cli: missing FOLDER\n"},
        {"render '" + dir.Path() + "' -o '" + png + "' --width 50", kOk, "", ""},
        {"check '" + dir.Path() + "'", kOk, "no problems; 0 track files checked\n", ""},
        {"check '" + dir.Path() + "nowhere'", kFailure, "", "Folder not found"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args);
        const std::string cmd = std::string("'") + CORVANE_CLI_PATH + "' " + row.args + " >'" +
                                dir.Path() + "out' 2>'" + dir.Path() + "err'";
        const int raw = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), row.status);
        EXPECT_EQ(ReadBytes(dir.Path() + "out").rfind(row.out, 0), 0u);
        EXPECT_EQ(ReadBytes(dir.Path() + "err").rfind(row.err, 0), 0u);
    }
    EXPECT_TRUE(DecodePng(png).ok);
}

}  // namespace
}  // namespace corvane::cli
