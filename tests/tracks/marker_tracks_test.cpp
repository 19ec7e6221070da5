// posn, blast and expr tracks: solid markers in their lane.

#include <functional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "tracks/track_fixture.h"

namespace corvane::tracks {
namespace {

constexpr map::Colour kRed = 0x0000FF;
constexpr map::Colour kBlue = 0xFF0000;
constexpr map::Colour kGreen = 0x008000;

std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

TEST_F(TrackTest, PosnFileOfAGeneSearch) {
    Draw(ReadPosnTrack, "temp/temp.posn",
         "#clRed\n"
         "# chromosome\tstart\tend\tstrand\tname\n"
         "chr1\t101\t200\t+\tfg00001\n"
         "chr3\t301\t400\t-\tfg00002\n"
         "# fg99999\n");
    EXPECT_EQ(ColumnsOf(25, kRed), Span(10, 18));
    EXPECT_EQ(ColumnsOf(65, kRed), Span(30, 38));
    EXPECT_EQ(PaintedRows(10), Span(20, 39));  // the full lane height, no more
}

TEST_F(TrackTest, PosnWithoutHeaderIsBlackAndHeaderActsOnlyBelowIt) {
    Draw(ReadPosnTrack, "a.posn",
         "chr1\t1\t100\n#clBlue\nchr1\t501\t600\n#clRed\nchr1\t701\t800\n");
    EXPECT_EQ(LaneColour(1, 0, 0), map::kBlack);
    EXPECT_EQ(LaneColour(1, 0, 50), kBlue);
    EXPECT_EQ(LaneColour(1, 0, 70), kBlue);  // header 2 and later are ignored
}

TEST_F(TrackTest, PosnColourAliasTakesPrecedenceOverAnIdentifier) {
    Draw(ReadPosnTrack, "a.posn", "#clYellow\nchr1\t1\t100\n");
    EXPECT_EQ(LaneColour(1, 0, 0), 0x00112233u);
}

TEST_F(TrackTest, MarkerInOneColumnIsALineAndExaggerateWidensIt) {
    Draw(ReadPosnTrack, "a.posn", "chr1\t501\t505\nchr2\t101\t200\n");
    EXPECT_EQ(ColumnsOf(20, map::kBlack), std::vector<int>{50});
    EXPECT_EQ(ColumnsOf(39, map::kBlack), std::vector<int>{50});
    EXPECT_EQ(PaintedRows(50), Span(20, 39));
    EXPECT_EQ(ColumnsOf(45, map::kBlack), Span(10, 18));

    exaggerate = true;
    Layout(1, 1000, 100, 1);
    Draw(ReadPosnTrack, "a.posn", "chr1\t501\t505\nchr2\t101\t200\n");
    EXPECT_EQ(ColumnsOf(25, map::kBlack), Span(50, 59));
    EXPECT_EQ(ColumnsOf(45, map::kBlack), Span(10, 28));
}

TEST_F(TrackTest, ExaggerateAppliesToBlastAndExpr) {
    exaggerate = true;
    Draw(ReadBlastTrack, "a.blast", "chr1\t501\t505\ta\tb\tc\t1e-3\n");
    Draw(ReadExprTrack, "a.expr", "chr2\t501\t505\tclRed\n");
    EXPECT_EQ(ColumnsOf(25, map::kBlack), Span(50, 59));
    EXPECT_EQ(ColumnsOf(45, kRed), Span(50, 59));
}

TEST_F(TrackTest, MarkerWithEndBeforeStartCoversTheExchangedColumns) {
    Draw(ReadPosnTrack, "a.posn", "chr1\t300\t101\n");
    EXPECT_EQ(ColumnsOf(25, map::kBlack), Span(10, 28));
}

struct BlastCase {
    const char* header2;  // nullptr: no header 2
    const char* evalue;   // nullptr: a row of five fields
    bool drawn;
};

TEST_F(TrackTest, BlastThreshold) {
    const BlastCase cases[] = {
        {"E-5", "1e-5", true},  // "E-5" reads as 1e-5; equal is drawn
        {"e-5", "2e-5", false},
        {"#  e-5  #", "1e-5", true},  // every '#' goes, blanks are trimmed
        {"0.001", "0.001", true},
        {"0.001", "0.0011", false},
        {"word", "9.99", true},  // no number: 10
        {"word", "10.01", false},
        {nullptr, "10", true},     // no header 2: 10
        {nullptr, nullptr, true},  // no field 7: 10, and 10 <= 10
        {"1e-5", nullptr, false},
        {"1e-5", "bad", false},  // not a number: 10
        {"1e-5", "1E-6", true},
        // Beyond the extended range: no number, so 10 (not infinity, which passes every row).
        {"1e5000", "20", false},
        {"1e5000", "9", true},
        {"1e-5", "1e5000", false},
        // A subnormal keeps its value: 2e-4950 is above 1e-4950.
        {"1e-4950", "1e-4950", true},
        {"1e-4950", "2e-4950", false},
    };
    for (const auto& c : cases) {
        Layout(1, 1000, 100, 1);
        std::string file = "#clRed\n";
        if (c.header2 != nullptr)
            file += std::string("#") + c.header2 + "\n";
        file += "chr1\t1\t100\tq\t50\t60";
        if (c.evalue != nullptr)
            file += std::string("\t") + c.evalue;
        file += "\n";
        Draw(ReadBlastTrack, "a.blast", file);
        EXPECT_EQ(LaneColour(1, 0, 0), c.drawn ? kRed : map::kWhite)
            << (c.header2 ? c.header2 : "(none)") << " / " << (c.evalue ? c.evalue : "(none)");
    }
}

TEST_F(TrackTest, BlastSkipsRowsOfFewerThanFiveFields) {
    Draw(ReadBlastTrack, "a.blast", "chr1\t1\t100\ta\nchr2\t1\t100\ta\tb\nchr3\t1\t100\ta\tb\tc\n");
    EXPECT_EQ(LaneColour(1, 0, 0), map::kWhite);
    EXPECT_EQ(LaneColour(2, 0, 0), map::kBlack);
    EXPECT_EQ(LaneColour(3, 0, 0), map::kBlack);
}

TEST_F(TrackTest, BlastHeadersActOnlyOnRowsBelowThem) {
    Draw(ReadBlastTrack, "a.blast",
         "chr1\t1\t100\ta\tb\tc\t5\n#clRed\nchr2\t1\t100\ta\tb\tc\t5\n#"
         "1\nchr3\t1\t100\ta\tb\tc\t5\n");
    EXPECT_EQ(LaneColour(1, 0, 0), map::kBlack);
    EXPECT_EQ(LaneColour(2, 0, 0), kRed);
    EXPECT_EQ(LaneColour(3, 0, 0), map::kWhite);  // threshold 1 from here on
}

TEST_F(TrackTest, ExprColoursEachRowByItsLastField) {
    Draw(ReadExprTrack, "a.expr",
         "#clRed\n"  // ignored
         "chr1\t1\t100\tleafy\n"
         "chr1\t201\t300\t7\t8\tclBlue\n"
         "chr1\t401\t500\t$0000FF\n"
         "chr2\t1\t100\tclYellow\n");
    EXPECT_EQ(LaneColour(1, 0, 0), kGreen);  // an alias
    EXPECT_EQ(LaneColour(1, 0, 20), kBlue);
    EXPECT_EQ(LaneColour(1, 0, 40), kRed);
    EXPECT_EQ(LaneColour(2, 0, 0), 0x00112233u);
}

TEST_F(TrackTest, ExprRowOfThreeFieldsTakesItsEndAsColour) {
    Draw(ReadExprTrack, "a.expr", "chr1\t1\t255\n");  // colour 255, columns 0 to 24
    EXPECT_EQ(ColumnsOf(25, 255u), Span(0, 24));
    EXPECT_EQ(ErrorOf([&] { Draw(ReadExprTrack, "b.expr", "chr1\t1\tword\n"); }),
              "'word' is not a valid integer value");
}

TEST_F(TrackTest, ExprStrayWordStopsTheRedrawWhereItStands) {
    const std::string error = ErrorOf([&] {
        Draw(ReadExprTrack, "a.expr", "chr1\t1\t100\tclRed\nstray\nchr2\t1\t100\tclRed\n");
    });
    EXPECT_EQ(error, "'stray' is not a valid integer value");
    EXPECT_EQ(LaneColour(1, 0, 0), kRed);
    EXPECT_EQ(LaneColour(2, 0, 0), map::kWhite);
}

TEST_F(TrackTest, ExprShortRowsAreResolvedButNotDrawn) {
    Draw(ReadExprTrack, "a.expr", "clRed\nchr1\tclRed\nchr9\t1\t100\tclRed\n");
    EXPECT_EQ(LaneColour(1, 0, 0), map::kWhite);
    EXPECT_EQ(ErrorOf([&] { Draw(ReadExprTrack, "b.expr", "   \n"); }),
              "'   ' is not a valid integer value");
    EXPECT_EQ(ErrorOf([&] { Draw(ReadExprTrack, "c.expr", "\t\t\n"); }),
              "'' is not a valid integer value");
}

// Markers that land on the same pixels one after another: the later one wins whenever it differs
// in colour or shape, also when it repeats a marker drawn two rows before.
TEST_F(TrackTest, RepeatedMarkersStillPaintOverWhatCameBetween) {
    Draw(ReadExprTrack, "a.expr",
         "chr1\t501\t505\tclRed\n"    // line in column 50
         "chr1\t502\t503\tclRed\n"    // the same line again
         "chr1\t501\t505\tclBlue\n"   // same place, another colour
         "chr1\t1\t100\tclRed\n"      // bar over columns 0..9
         "chr1\t1\t30\tclBlue\n"      // bar over columns 0..2
         "chr1\t1\t100\tclRed\n"      // the first bar again, after another one
         "chr2\t301\t305\tclRed\n"    // a line in chromosome 2
         "chr2\t1\t400\tclBlue\n"     // a bar over it
         "chr2\t301\t305\tclRed\n");  // the line again on top
    EXPECT_EQ(LaneColour(1, 0, 50), kBlue);
    EXPECT_EQ(ColumnsOf(25, kRed), Span(0, 8));
    std::vector<int> blue = Span(0, 38);
    std::erase(blue, 30);
    EXPECT_EQ(ColumnsOf(45, kBlue), blue);
    EXPECT_EQ(LaneColour(2, 0, 30), kRed);
    // Two tracks in a row: the second reader starts afresh.
    Draw(ReadPosnTrack, "b.posn", "#clRed\nchr1\t501\t505\n");
    EXPECT_EQ(LaneColour(1, 0, 50), kRed);
}

}  // namespace
}  // namespace corvane::tracks
