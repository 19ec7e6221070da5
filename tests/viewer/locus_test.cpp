// The locus box's reading of a place, the ranges that show it and the wheel's zooms, the rows
// under the pointer, and how the viewer goes to a place.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/testing.h"
#include "viewer/fake_host.h"
#include "viewer/locus.h"
#include "viewer/viewer.h"

namespace corvane::viewer {
namespace {

using testing::FakeHost;
using testing::TempDir;

// Records the places the viewer reveals.
class RevealHost : public FakeHost {
  public:
    struct Area {
        int left, top, right, bottom;
        friend bool operator==(const Area&, const Area&) = default;
    };
    std::vector<Area> reveals;
    void RevealMapArea(int left, int top, int right, int bottom) override {
        reveals.push_back({left, top, right, bottom});
    }
};

// Three chromosomes (span 2,001,000) on a 1000-column map of one lane (no scroll bar), and genes
// that show the order of exact and case-blind matches.
class LocusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.Write("_data/colors", "");
        dir.Write("_data/chromosomes", "I=50000\nII=2000000\nchrM=9000\n");
        dir.Write("_data/genes",
                  "II\t100\t1600\t+\tfg00001\n"
                  "ii\t5000\t4000\t-\tFG00002\n"
                  "chrX\t1\t10\t+\tfg00009\n"
                  "I\t200\t300\t+\tchrm\n"
                  "I\t10\t20\t+\tfg00003\n"
                  "II\t30\t40\t+\tFG00003\n");
        viewer.FormCreate();
        viewer.Timer1Timer();
        ASSERT_EQ(viewer.Geometry().width, 1000);
        ASSERT_EQ(viewer.Genome().genomeSpan, 2001000);
    }
    TempDir dir;
    RevealHost host;
    Viewer viewer{host, dir.Path(), "/x/corvane"};
};

TEST_F(LocusTest, ReadsEveryFormAndSaysWhyATextNamesNoPlace) {
    using K = LocusKind;
    struct Case {
        const char* text;
        std::optional<Locus> locus;
        const char* problem;
    };
    const Case cases[] = {
        {"II", Locus{K::Chromosome, 2, "II", "", 1, 2000000}, ""},
        {"  ii \t", Locus{K::Chromosome, 2, "II", "", 1, 2000000}, ""},
        {"II:100000-120000", Locus{K::Stretch, 2, "II", "", 100000, 120000}, ""},
        {"II:100,000-120,000", Locus{K::Stretch, 2, "II", "", 100000, 120000}, ""},
        {"ii : 120,000 - 100,000", Locus{K::Stretch, 2, "II", "", 100000, 120000}, ""},
        {"II:150000", Locus{K::Position, 2, "II", "", 150000, 150000}, ""},
        {"II:1,999,000-3,000,000", Locus{K::Stretch, 2, "II", "", 1999000, 2000000}, ""},
        {"chrM:9000", Locus{K::Position, 3, "chrM", "", 9000, 9000}, ""},
        {"fg00001", Locus{K::Gene, 2, "II", "fg00001", 100, 1600}, ""},
        {"FG00001", Locus{K::Gene, 2, "II", "fg00001", 100, 1600}, ""},
        // Case-blind chromosome column, ends given end first.
        {"fg00002", Locus{K::Gene, 2, "II", "FG00002", 4000, 5000}, ""},
        // An exact ID wins over an earlier one that differs in case only.
        {"FG00003", Locus{K::Gene, 2, "II", "FG00003", 30, 40}, ""},
        {"fg00003", Locus{K::Gene, 1, "I", "fg00003", 10, 20}, ""},
        // An exact gene ID wins over a chromosome that differs in case; among case-blind
        // matches the chromosome comes first.
        {"chrm", Locus{K::Gene, 1, "I", "chrm", 200, 300}, ""},
        {"CHRM", Locus{K::Chromosome, 3, "chrM", "", 1, 9000}, ""},
        {"I:60000", std::nullopt, "Beyond the end of I (50000 nt): 60000"},
        {"fg00009", std::nullopt,
         "Gene fg00009 lies on chrX, which is not a chromosome of this genome"},
        {"fg77777", std::nullopt, "Unknown chromosome or gene ID: fg77777"},
        {"chrQ:100", std::nullopt, "Unknown chromosome: chrQ"},
        {"", std::nullopt,
         "Type a chromosome, chromosome:start-end, chromosome:position or a gene ID"},
    };
    for (const Case& c : cases) {
        const LocusAnswer answer = ReadLocus(c.text, viewer.Genome());
        EXPECT_EQ(answer.locus, c.locus) << c.text;
        EXPECT_EQ(answer.problem, c.problem) << c.text;
    }
    // Numbers that are no positions.
    for (const char* text : {"II:0", "II:-5", "II:+5", "II:1,00,000", "II:100,0000", "II:,100",
                             "II:12a", "II:", "II:100-", "II:-100", "II:2147483648",
                             "II:99999999999", "II:1e5", "II:100..200"}) {
        const LocusAnswer answer = ReadLocus(text, viewer.Genome());
        EXPECT_FALSE(answer.locus) << text;
        EXPECT_EQ(answer.problem.rfind(std::string("Not a locus: \"") + text + "\"", 0), 0u)
            << text << ": " << answer.problem;
    }
}

// Names as other tools write them: the "chr" prefix added or removed, and the aliases of
// _data/aliases, for chromosomes typed and for the chromosome column of the genes file. A
// damaged aliases file is told once at start-up; its usable lines serve.
TEST(LocusAliasesTest, TheLocusBoxFindsChromosomesByTheirOtherNames) {
    TempDir dir;
    dir.Write("_data/colors", "");
    dir.Write("_data/chromosomes", "I=50000\nIV=2000\nMito=9000\n");
    dir.Write("_data/aliases", "Mito\tchrM\tMT\nbroken\n");
    dir.Write("_data/genes", "chrM\t5\t10\t+\tQ0010\nchrIV\t20\t30\t-\tYDL001W\n");
    FakeHost host;
    Viewer viewer{host, dir.Path(), "/x/corvane"};
    viewer.FormCreate();
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings[0], dir.Path() +
                                    "_data/aliases:2: a line needs a chromosome's name, then a "
                                    "TAB and another name for it; the rest of the file is used");
    using K = LocusKind;
    struct Case {
        const char* text;
        std::optional<Locus> locus;
        const char* problem;
    };
    const Case cases[] = {
        {"chrIV", Locus{K::Chromosome, 2, "IV", "", 1, 2000}, ""},
        {"chriv:100-200", Locus{K::Stretch, 2, "IV", "", 100, 200}, ""},
        {"chrM", Locus{K::Chromosome, 3, "Mito", "", 1, 9000}, ""},
        {"mt:10", Locus{K::Position, 3, "Mito", "", 10, 10}, ""},
        {"Q0010", Locus{K::Gene, 3, "Mito", "Q0010", 5, 10}, ""},
        {"YDL001W", Locus{K::Gene, 2, "IV", "YDL001W", 20, 30}, ""},
        {"M:10", std::nullopt, "Unknown chromosome: M"},
        {"chrV", std::nullopt, "Unknown chromosome or gene ID: chrV"},
    };
    for (const Case& c : cases) {
        const LocusAnswer answer = ReadLocus(c.text, viewer.Genome());
        EXPECT_EQ(answer.locus, c.locus) << c.text;
        EXPECT_EQ(answer.problem, c.problem) << c.text;
    }
}

TEST(LocusViewTest, ShowsTheLocusWholeInTheMiddleWithinTheGenome) {
    using K = LocusKind;
    struct Case {
        Locus locus;
        int width;
        std::int32_t span;
        ViewSpan view;
    };
    const Case cases[] = {
        // A multiple of the width already: as asked.
        {{K::Chromosome, 2, "II", "", 1, 2000000}, 1000, 2001000, {1, 2000000}},
        // 20,001 nt: 21 nt a column, 999 more shared out (499 before).
        {{K::Stretch, 2, "II", "", 100000, 120000}, 1000, 2001000, {99501, 120500}},
        // A position: 10,001 nt around it, widened the same way.
        {{K::Position, 2, "II", "", 150000, 150000}, 1000, 2001000, {144501, 155500}},
        // ... but never narrower than the map.
        {{K::Position, 2, "II", "", 150000, 150000}, 20000, 2001000, {140001, 160001}},
        // Near 1 or the genome's end the window moves inwards.
        {{K::Position, 2, "II", "", 10, 10}, 1000, 2001000, {1, 11000}},
        {{K::Position, 2, "II", "", 2000000, 2000000}, 1000, 2001000, {1990001, 2001000}},
        // Narrower than the map: width + 1 nucleotides (1 nt a column) around it.
        {{K::Gene, 2, "II", "g", 1000000, 1000010}, 1000, 2001000, {999505, 1000505}},
        {{K::Gene, 2, "II", "g", 30, 40}, 1000, 2001000, {1, 1001}},
        // Wider than the genome: all of it.
        {{K::Chromosome, 1, "I", "", 1, 4500}, 1000, 4000, {1, 4000}},
    };
    for (const Case& c : cases) {
        const ViewSpan view = LocusView(c.locus, c.width, c.span);
        EXPECT_EQ(view, c.view) << c.locus.first << "-" << c.locus.last << " on " << c.width;
        // What the map then shows holds the locus whole.
        const std::int64_t scale = std::max((view.last - view.first + 1) / c.width, 1);
        if (view.last - view.first + 1 < c.span && c.locus.kind != K::Position) {
            EXPECT_LE(view.first, c.locus.first);
            EXPECT_GE(std::int64_t{view.first} + c.width * scale - 1, c.locus.last);
        }
    }
}

TEST(LocusViewTest, WheelZoomKeepsTheNucleotideUnderThePointer) {
    struct Case {
        std::int32_t first, last, scale;
        int x, notches;
        std::optional<ViewSpan> view;
    };
    const Case cases[] = {
        // The whole genome at 2001 nt a column; column 500 is nucleotide 1,000,501.
        {1, 2001000, 2001, 500, 1, ViewSpan{500501, 1500500}},
        {1, 2001000, 2001, 500, 2, ViewSpan{750501, 1250500}},
        // Out from the whole genome: nothing to change.
        {1, 2001000, 2001, 500, -1, std::nullopt},
        // In at 1 nt a column: nothing either.
        {1000, 2000, 1, 10, 1, std::nullopt},
        // Down to 1 nt a column: width + 1 nucleotides.
        {1000, 4000, 3, 10, 1, ViewSpan{1020, 2020}},
        // Out near 1: kept at 1 where the pointer's nucleotide cannot stay in its column.
        {101, 10100, 10, 0, -1, ViewSpan{101, 20100}},
        {101, 10100, 10, 900, -1, ViewSpan{1, 20000}},
        // Out near the end of the genome.
        {1990001, 2001000, 11, 999, -1, ViewSpan{1979001, 2001000}},
        // A pointer beyond the map's right edge counts as its last column.
        {1, 2001000, 2001, 5000, 1, ViewSpan{1000000, 1999999}},
    };
    for (const Case& c : cases) {
        map::Geometry g;
        g.first = c.first;
        g.last = c.last;
        g.scale = c.scale;
        g.width = 1000;
        EXPECT_EQ(WheelZoomView(g, c.x, c.notches, 2001000), c.view)
            << c.first << " x=" << c.x << " notches=" << c.notches;
    }
}

TEST(LocusViewTest, ScrollBringsTheRowsIntoView) {
    struct Case {
        int top, bottom, current, panel, max, position;
    };
    const Case cases[] = {
        {100, 200, 50, 300, 1000, 50},     // in view: unchanged
        {900, 1000, 0, 300, 1000, 800},    // below: centred
        {20, 60, 500, 300, 1000, 0},       // above: centred, held at 0
        {100, 900, 0, 300, 1000, 100},     // taller than the panel: its top
        {1900, 1980, 0, 300, 1700, 1700},  // held at the maximum
        {40, 60, 0, 300, 0, 0},            // no scroll bar
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollToShow(c.top, c.bottom, c.current, c.panel, c.max), c.position)
            << c.top << "-" << c.bottom << " from " << c.current;
}

TEST_F(LocusTest, GoingToALocusZoomsThroughTheHistoryAndRevealsItsBlock) {
    EXPECT_EQ(viewer.GoToLocus("II:100,000-120,000"), "");
    EXPECT_EQ(viewer.ZoomHistory(), (std::vector<std::string>{"99501\t120500"}));
    EXPECT_EQ(viewer.First().Value(), 99501);
    EXPECT_EQ(viewer.Last().Value(), 120500);
    EXPECT_EQ(viewer.Scale(), 21);
    // Block 2 spans rows 40 to 60; the stretch covers columns (100000 - 99501) div 21 = 23 to
    // (120001 - 99501) div 21 = 976.
    ASSERT_EQ(host.reveals.size(), 1u);
    EXPECT_EQ(host.reveals.back(), (RevealHost::Area{23, 40, 976, 60}));

    EXPECT_EQ(viewer.GoToLocus("fg00001"), "");
    // 1501 nt: 2 nt a column from 1 (it cannot start further left); the gene covers columns
    // (100 - 1) div 2 = 49 to (1601 - 1) div 2 = 800.
    EXPECT_EQ(viewer.ZoomHistory().back(), "1\t2000");
    EXPECT_EQ(host.reveals.back(), (RevealHost::Area{49, 40, 800, 60}));

    // A text that names no place changes nothing.
    const int shows = host.shows;
    EXPECT_EQ(viewer.GoToLocus("chrQ"), "Unknown chromosome or gene ID: chrQ");
    EXPECT_EQ(viewer.ZoomHistory().size(), 2u);
    EXPECT_EQ(viewer.First().Value(), 1);
    EXPECT_EQ(host.shows, shows);
    EXPECT_EQ(host.reveals.size(), 2u);

    // Undo Last Zoom steps back as after a drag, through the range controls' clamping: from
    // 1..2000 the first goes no further than 2000 - W, the last to the stretch's own; then to the
    // whole genome.
    viewer.UndoLastZoom();
    EXPECT_EQ(viewer.First().Value(), 1000);
    EXPECT_EQ(viewer.Last().Value(), 120500);
    EXPECT_EQ(viewer.ZoomHistory(), (std::vector<std::string>{"99501\t120500"}));
    viewer.UndoLastZoom();
    EXPECT_EQ(viewer.First().Value(), 1);
    EXPECT_EQ(viewer.Last().Value(), 2001000);
    EXPECT_TRUE(viewer.ZoomHistory().empty());
}

TEST_F(LocusTest, WheelZoomsThroughTheHistoryWithinTheRangeBounds) {
    viewer.WheelZoom(500, 1);
    EXPECT_EQ(viewer.ZoomHistory(), (std::vector<std::string>{"500501\t1500500"}));
    EXPECT_EQ(viewer.Scale(), 1000);
    // Ten notches in reach 1 nt a column; further ones change nothing.
    viewer.WheelZoom(500, 10);
    EXPECT_EQ(viewer.Scale(), 1);
    EXPECT_EQ(viewer.First().Value(), 1000501 - 500);
    const std::size_t entries = viewer.ZoomHistory().size();
    viewer.WheelZoom(500, 1);
    EXPECT_EQ(viewer.ZoomHistory().size(), entries);
    // Out all the way: the whole genome, and no further.
    viewer.WheelZoom(0, -30);
    EXPECT_EQ(viewer.First().Value(), 1);
    EXPECT_EQ(viewer.Last().Value(), 2001000);
    viewer.WheelZoom(0, -1);
    EXPECT_EQ(viewer.ZoomHistory().size(), entries + 1);
    viewer.UndoLastZoom();
    EXPECT_EQ(viewer.Scale(), 1);
}

// Chromosomes of 1500, 12000 and 700 nt on a 1000-column map: 13 nt a column; with one track,
// chromosome 2's lane spans rows 40 to 60 (its top two rows white).
class PointerRowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.Write("_data/colors", "");
        dir.Write("_data/chromosomes", "chr1=1500\nchr2=12000\nchr3=700\n");
        viewer.FormCreate();
        viewer.Timer1Timer();
        ASSERT_EQ(viewer.Scale(), 13);
    }
    TempDir dir;
    FakeHost host;
    Viewer viewer{host, dir.Path(), "/x/corvane"};
};

TEST_F(PointerRowsTest, RowsAreThoseOfAOneColumnSelection) {
    std::string track = "#clRed\n# chromosome\tstart\tend\tname\n";
    track +=
        "chr2\t100\t200\tg1\n"   // 100 < 131 < 200
        "chr2\t131\t140\tg2\n"   // 131 < 140 < 144
        "chr2\t144\t150\tg3\n"   // touches 144 only: not listed
        "chr2\t145\t150\tg4\n"   // right of the column
        "chr1\t100\t200\tg5\n"   // another chromosome
        "CHR2\t120\t135\tg6\n";  // the chromosome in another case
    for (int i = 1; i <= 13; ++i)
        track += "chr2\t250\t300\tn" + std::to_string(i) + "\n";  // column 20: 261 to 274
    dir.Write("t/genes.posn", track);
    dir.Write("t/other.posn", "#clBlue\nchr2\t5000\t6000\tfar\n");
    viewer.TrackMenuClick({"t"}, "genes", "posn");
    viewer.TrackMenuClick({"t"}, "other", "posn");
    // Two lanes: chromosome 2's block spans rows 60 to 100, lane 0 rows 60 to 80.

    // Column 10 (nucleotides 131 to 144), lane 0 of chromosome 2.
    auto rows = viewer.RowsAtPointer(10, 70);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->track, "t\\genes.posn");
    EXPECT_EQ(rows->rows,
              (std::vector<std::string>{"chr2\t101\t100\t200\tg1", "chr2\t10\t131\t140\tg2",
                                        "CHR2\t16\t120\t135\tg6"}));
    EXPECT_EQ(rows->more, 0u);
    EXPECT_EQ(PointerRowsText(*rows),
              "t\\genes.posn\nchr2\t101\t100\t200\tg1\n"
              "chr2\t10\t131\t140\tg2\nCHR2\t16\t120\t135\tg6");

    // Column 20: thirteen rows, ten kept.
    rows = viewer.RowsAtPointer(20, 75);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rows.size(), 10u);
    EXPECT_EQ(rows->rows.front(), "chr2\t51\t250\t300\tn1");
    EXPECT_EQ(rows->rows.back(), "chr2\t51\t250\t300\tn10");
    EXPECT_EQ(rows->more, 3u);
    const std::string text = PointerRowsText(*rows);
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "and 3 more");

    // Nothing listed there, over white, outside the blocks, and in the other track's lane away
    // from its row.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {500, 70}, {10, 61}, {10, 5}, {10, 150}, {100, 110}, {10, 90}})
        EXPECT_FALSE(viewer.RowsAtPointer(x, y)) << x << "," << y;
    // The other track's row at column (5000 - 1) div 13 = 384.
    rows = viewer.RowsAtPointer(400, 90);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rows, (std::vector<std::string>{"chr2\t1001\t5000\t6000\tfar"}));

    // A file gone since it was put on display: its message instead of rows, and no box.
    std::filesystem::remove(dir.Path() + "t/genes.posn");
    rows = viewer.RowsAtPointer(10, 70);
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->rows.empty());
    EXPECT_NE(rows->problem.find("Cannot open file"), std::string::npos) << rows->problem;
    EXPECT_TRUE(host.errors.empty());
    EXPECT_TRUE(host.warnings.empty());
}

TEST_F(PointerRowsTest, NoTracksNoRows) {
    EXPECT_FALSE(viewer.RowsAtPointer(10, 50));
}

}  // namespace
}  // namespace corvane::viewer
