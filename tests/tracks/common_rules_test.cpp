// Rules every track kind shares: finding the file, header lines, fields, chromosome lookup,
// placement and dispatch.

#include <sys/stat.h>
#include <unistd.h>

#include "map/draw.h"
#include "platform/error.h"
#include "tracks/track_fixture.h"

namespace corvane::tracks {
namespace {

constexpr map::Colour kRed = 0x0000FF;

TEST_F(TrackTest, MissingFileWarnsWithTheEntryPathAndDrawsNothing) {
    TrackContext ctx = Context();
    ReadPosnTrack(ctx, "genes\\absent.posn", 0);
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings[0], "File not found: \"" + folder + "genes/absent.posn\"");
    EXPECT_TRUE(PaintedRows(50).empty());
}

TEST_F(TrackTest, EveryReaderWarnsForAMissingFile) {
    TrackContext ctx = Context();
    for (auto reader :
         {ReadPosnTrack, ReadBlastTrack, ReadExprTrack, ReadFreqTrack, ReadGraphTrack}) {
        reader(ctx, "none.x", 0);
    }
    EXPECT_EQ(host.warnings.size(), 5u);
}

TEST_F(TrackTest, AmpersandsInFolderAndFileNamesAreFound) {
    dir.Write("R&D/a&b.posn", "#clRed\nchr1\t1\t100\n");
    const std::string entry = TrackEntryFor({"R&D"}, "a&b", "posn");
    TrackContext ctx = Context();
    ReadPosnTrack(ctx, entry, 0);
    EXPECT_TRUE(host.warnings.empty());
    EXPECT_EQ(LaneColour(1, 0, 0), 0x0000FFu);
}

TEST_F(TrackTest, EntryPartsMatchIgnoringCase) {
    Draw(ReadPosnTrack, "Genes/Hits.posn", "chr1\t1\t100\n");
    TrackContext ctx = Context();
    ReadPosnTrack(ctx, "genes\\hits.posn", 0);
    EXPECT_TRUE(host.warnings.empty());
    EXPECT_EQ(LaneColour(1, 0, 0), map::kBlack);
}

TEST_F(TrackTest, AFifoFailsToOpenInsteadOfHanging) {
    const std::string path = dir.MakeDir("t") + "pipe.posn";
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    TrackContext ctx = Context();
    try {
        ReadPosnTrack(ctx, "t\\pipe.posn", 0);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + path + "\". Not a regular file");
    }
    EXPECT_TRUE(host.warnings.empty());
}

TEST_F(TrackTest, AFileThatCannotBeReadStopsWithTheSystemsReason) {
    // /proc/self/mem is a regular file that anyone, root included, may open but not read at
    // offset 0.
    const std::string link = dir.MakeDir("t") + "mem.graph";
    ASSERT_EQ(::symlink("/proc/self/mem", link.c_str()), 0);
    TrackContext ctx = Context();
    try {
        ReadGraphTrack(ctx, "t\\mem.graph", 0);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + link + "\". Input/output error");
    }
}

TEST_F(TrackTest, OnlyHeaderLinesDrawNothingAndReportNothing) {
    Draw(ReadPosnTrack, "a.posn", "#clRed\n# chromosome\tstart\n#chr1\t1\t1000\n");
    EXPECT_TRUE(host.warnings.empty());
    for (int x = 0; x < canvas.Width(); ++x)
        EXPECT_TRUE(PaintedRows(x).empty()) << x;
}

TEST_F(TrackTest, HeaderTextLosesEveryHashAndSurroundingControlCharacters) {
    Draw(ReadPosnTrack, "a.posn", "## cl#Red #\t\r\nchr1\t1\t100\n");
    EXPECT_EQ(LaneColour(1, 0, 0), kRed);
}

TEST_F(TrackTest, HeaderOfOnlyHashesAndBlanksIsABadColour) {
    try {
        Draw(ReadPosnTrack, "a.posn", "# # #  \nchr1\t1\t100\n");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'' is not a valid integer value");
    }
}

TEST_F(TrackTest, LineEndingsOfAllKinds) {
    Draw(ReadPosnTrack, "a.posn", "#clRed\r\nchr1\t1\t10\rchr2\t11\t20\n\nchr3\t21\t30");
    EXPECT_EQ(LaneColour(1, 0, 0), kRed);
    EXPECT_EQ(LaneColour(2, 0, 1), kRed);
    EXPECT_EQ(LaneColour(3, 0, 2), kRed);
}

TEST_F(TrackTest, RunsOfTabsShiftLaterFieldsLeft) {
    // chrX, TAB, 101, TAB, TAB, 200 is a row of three fields; leading TABs are skipped.
    Draw(ReadPosnTrack, "a.posn", "\tchr2\t\t101\t\t\t200\t\n");
    EXPECT_EQ(ColumnsOf(50, map::kBlack), Span(10, 18));
}

TEST_F(TrackTest, ChromosomeNamesIgnoreCaseAndUnknownOnesDrawNothing) {
    Draw(ReadPosnTrack, "a.posn", "CHR2\t1\t100\nchr9\t1\t1000\nchr\t1\t1000\nchr1 \t1\t1000\n");
    EXPECT_EQ(ColumnsOf(45, map::kBlack), Span(0, 8));
    for (int y : {25, 65})
        EXPECT_TRUE(ColumnsOf(y, map::kBlack).empty()) << y;
}

TEST_F(TrackTest, IntegerRuleForStartAndEnd) {
    // Hexadecimal start; a start with a trailing blank reads as 0; an end that is no number is 0.
    Draw(ReadPosnTrack, "a.posn", "chr1\t$65\t200\nchr2\t101 \t200\nchr3\t501\tend\n");
    EXPECT_EQ(ColumnsOf(25, map::kBlack), Span(10, 18));  // $65 = 101
    EXPECT_EQ(ColumnsOf(45, map::kBlack), Span(0, 18));   // from nucleotide 0, column 0
    EXPECT_TRUE(ColumnsOf(65, map::kBlack).empty());      // end 0 lies before first
}

TEST_F(TrackTest, RowsOfFewerThanThreeFieldsAreNotDrawn) {
    Draw(ReadPosnTrack, "a.posn", "chr1\t1\nchr1\n   \n");
    EXPECT_TRUE(ColumnsOf(25, map::kBlack).empty());
}

TEST_F(TrackTest, PlacementClipsAtTheLeftEdgeAndSkipsRowsOutsideTheRange) {
    Layout(501, 1500, 100, 1);  // 10 nt per column from 501
    Draw(ReadPosnTrack, "a.posn",
         "chr1\t1\t600\n"        // begins before first: clipped at the left edge
         "chr2\t1\t500\n"        // ends before first
         "chr3\t1501\t1800\n"    // begins after last
         "chr3\t1491\t1500\n"    // ends at last: one column
         "chr3\t-5000\t501\n");  // ends at first: columns up to -1, nothing visible
    EXPECT_EQ(ColumnsOf(25, map::kBlack), Span(0, 8));
    EXPECT_TRUE(ColumnsOf(45, map::kBlack).empty());
    EXPECT_EQ(ColumnsOf(65, map::kBlack), (std::vector<int>{99}));
}

TEST_F(TrackTest, ExtremePositionsStayOnTheirSideOfTheMap) {
    // At 1 nt per column, start -2147483648 with first 2000 lies 2147485648 columns to the left:
    // a difference that needs 33 bits, and would come out far right if wrapped to 32.
    Layout(2000, 2999, 1000, 1);
    Draw(ReadPosnTrack, "a.posn",
         "chr1\t-2147483648\t2050\n"
         "chr2\t2990\t2147483647\n");
    EXPECT_EQ(ColumnsOf(25, map::kBlack), Span(0, 49));
    EXPECT_EQ(ColumnsOf(45, map::kBlack), Span(990, 999));
}

TEST_F(TrackTest, RowsLandInTheirLaneOfTheirChromosomesBlock) {
    Layout(1, 1000, 100, 3);
    Draw(ReadPosnTrack, "a.posn", "#clRed\nchr2\t1\t100\n", 1);
    // Block 2 starts at row 80; lane 1 covers rows 100 to 119.
    EXPECT_EQ(PaintedRows(0), Span(100, 119));
}

TEST_F(TrackTest, DispatchDrawsEachEntryInItsOwnLane) {
    Layout(1, 1000, 100, 3);
    dir.Write("d/a.posn", "#clRed\nchr1\t1\t100\n");
    dir.Write("d/b.txt", "chr1\t1\t100\n");
    dir.Write("d/c.freq", "#clBlue\nchr1\t1\t100\t5\n");
    TrackContext ctx = Context();
    TrackReaders readers(ctx);
    map::DrawTracks(map::TrackEntriesOf({"d\\a.posn", "d\\b.txt", "d\\c.freq"}), readers);
    EXPECT_EQ(LaneColour(1, 0, 0), kRed);
    EXPECT_EQ(LaneColour(1, 1, 0), map::kWhite);  // unknown kind: the lane stays as it was
    EXPECT_EQ(LaneColour(1, 2, 0), 0xFF0000u);
    EXPECT_TRUE(host.warnings.empty());
}

TEST_F(TrackTest, DispatchStopsAtABadColour) {
    Layout(1, 1000, 100, 2);
    dir.Write("d/a.expr", "chr1\t1\t100\tnocolour\n");
    dir.Write("d/b.posn", "#clRed\nchr1\t1\t100\n");
    TrackContext ctx = Context();
    TrackReaders readers(ctx);
    EXPECT_THROW(map::DrawTracks(map::TrackEntriesOf({"d\\a.expr", "d\\b.posn"}), readers), Error);
    EXPECT_EQ(LaneColour(1, 1, 0), map::kWhite);
}

TEST_F(TrackTest, FilesAreReadAgainAtEveryDraw) {
    Draw(ReadPosnTrack, "a.posn", "#clRed\nchr1\t1\t100\n");
    EXPECT_EQ(LaneColour(1, 0, 0), kRed);
    Draw(ReadPosnTrack, "a.posn", "#clBlue\nchr1\t1\t100\n");
    EXPECT_EQ(LaneColour(1, 0, 0), 0xFF0000u);
}

}  // namespace
}  // namespace corvane::tracks
