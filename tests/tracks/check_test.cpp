// The row checker against the readers: for one-row files of every kind, the problems the checker
// names, and whether the reader really draws the row. A reason that says "not drawn" must leave
// the lane empty; a file without problems must draw.

#include "tracks/check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "tracks/track_fixture.h"

namespace corvane::tracks {
namespace {

using Reader = void (*)(TrackContext&, const std::string&, int);

// One table row holds a name for the trace, the track kind, the file text, the expected problems
// in the checker's order, and whether any pixel differs from the background after drawing.
struct Case {
    const char* name;
    map::TrackKind kind;
    std::string text;
    std::vector<std::string> problems;  // "line: reason"
    bool drawn;
};

// Gives the extension for the temporary file name; Unknown falls through to "txt".
const char* Extension(map::TrackKind kind) {
    switch (kind) {
        case map::TrackKind::Posn:
            return "posn";
        case map::TrackKind::Blast:
            return "blast";
        case map::TrackKind::Expr:
            return "expr";
        case map::TrackKind::Freq:
            return "freq";
        case map::TrackKind::Graph:
            return "graph";
        case map::TrackKind::Unknown:
            break;
    }
    return "txt";
}

// Maps a kind to its reader function; any kind not listed, Graph and Unknown included, gets
// ReadGraphTrack.
Reader ReaderOf(map::TrackKind kind) {
    switch (kind) {
        case map::TrackKind::Posn:
            return ReadPosnTrack;
        case map::TrackKind::Blast:
            return ReadBlastTrack;
        case map::TrackKind::Expr:
            return ReadExprTrack;
        case map::TrackKind::Freq:
            return ReadFreqTrack;
        default:
            return ReadGraphTrack;
    }
}

const std::vector<Case>& Cases() {
    using K = map::TrackKind;
    static const std::vector<Case> cases = {
        {"posn row", K::Posn, "#clRed\nchr1\t100\t200\n", {}, true},
        {"posn name in other case", K::Posn, "#clRed\nCHR1\t100\t200\n", {}, true},
        {"posn hex start", K::Posn, "#clRed\nchr1\t$64\t200\n", {}, true},
        {"posn two fields",
         K::Posn,
         "#clRed\nchr1\t100\n",
         {"2: 2 fields; a row needs chromosome, start and end"},
         false},
        {"posn empty column vanishes",
         K::Posn,
         "#clRed\nchr1\t\t100\n",
         {"2: 2 fields; a row needs chromosome, start and end"},
         false},
        {"posn unknown chromosome",
         K::Posn,
         "#clRed\nchrX\t100\t200\n",
         {"2: unknown chromosome 'chrX'"},
         false},
        {"posn line numbers count CR LF, CR and empty lines",
         K::Posn,
         "#clRed\r\n\r\nchr1\t1\t2\rchrX\t1\t2\r\n",
         {"4: unknown chromosome 'chrX'"},
         true},
        {"posn start not an integer",
         K::Posn,
         "#clRed\nchr1\tabc\t200\n",
         {"2: start 'abc' is not an integer; read as 0"},
         true},
        {"posn end with a trailing blank",
         K::Posn,
         "#clRed\nchr1\t100\t200 \n",
         {"2: end '200 ' is not an integer; read as 0"},
         false},
        {"posn both numbers bad",
         K::Posn,
         "#clRed\nchr1\tx\ty\n",
         {"2: start 'x' is not an integer; read as 0; end 'y' is not an integer; read as 0"},
         false},
        {"posn bad colour",
         K::Posn,
         "#reddish\nchr1\t100\t200\n",
         {"1: 'reddish' is not a valid integer value (the track colour; the redraw stops here)"},
         false},
        {"posn header of only marks",
         K::Posn,
         "# #\nchr1\t100\t200\n",
         {"1: '' is not a valid integer value (the track colour; the redraw stops here)"},
         false},
        {"posn control bytes are shown escaped",
         K::Posn,
         "#clRed\nchr\x01 1\t1\t2\n",
         {"2: unknown chromosome 'chr\\x01 1'"},
         false},
        {"blast row", K::Blast, "#clRed\n#e-5\nchr1\t100\t200\tq\t98\t1\t1e-10\n", {}, true},
        {"blast four fields",
         K::Blast,
         "#clRed\n#e-5\nchr1\t100\t200\tq\n",
         {"3: 4 fields; a blast row needs at least 5"},
         false},
        {"blast without e-value",
         K::Blast,
         "#clRed\n#e-5\nchr1\t100\t200\tq\t98\n",
         {"3: no e-value (field 7); read as 10, above the threshold"},
         false},
        {"blast without e-value or threshold",
         K::Blast,
         "#clRed\nchr1\t100\t200\tq\t98\n",
         {},
         true},
        {"blast e-value not a number",
         K::Blast,
         "#clRed\n#e-5\nchr1\t100\t200\tq\t98\t1\tlow\n",
         {"3: e-value 'low' is not a number; read as 10, above the threshold"},
         false},
        {"blast above the threshold is filtered, not a problem",
         K::Blast,
         "#clRed\n#e-5\nchr1\t100\t200\tq\t98\t1\t0.1\n",
         {},
         false},
        {"blast threshold not a number",
         K::Blast,
         "#clRed\n#tiny\nchr1\t100\t200\tq\t98\t1\t1e-10\n",
         {"2: e-value threshold 'tiny' is not a number; read as 10"},
         true},
        {"blast unknown chromosome after the filter",
         K::Blast,
         "#clRed\n#e-5\nchrZ\t100\t200\tq\t98\t1\t1e-10\n",
         {"3: unknown chromosome 'chrZ'"},
         false},
        {"expr row", K::Expr, "#any\nchr1\t100\t200\tclBlue\n", {}, true},
        {"expr alias", K::Expr, "chr1\t100\t200\tleafy\n", {}, true},
        {"expr bad colour",
         K::Expr,
         "chr1\t100\t200\tblueish\n",
         {"1: 'blueish' is not a valid integer value (the row's colour; the redraw stops here)"},
         false},
        {"expr short row with a good colour",
         K::Expr,
         "chr1\tclBlue\n",
         {"1: 2 fields; a row needs chromosome, start and end"},
         false},
        {"freq row", K::Freq, "#clSilver\t0.5\tclRed\nchr1\t100\t200\t0.7\n", {}, true},
        {"freq value not a number",
         K::Freq,
         "#clSilver\t0.5\tclRed\nchr1\t100\t200\thigh\n",
         {"2: value 'high' is not a number; read as 10"},
         true},
        {"freq threshold not a number",
         K::Freq,
         "#clSilver\thalf\tclRed\nchr1\t100\t200\t1\n",
         {"1: class threshold 'half' is not a number; read as 0"},
         true},
        {"freq bad class colour",
         K::Freq,
         "#clSilver\t0.5\tpink\nchr1\t100\t200\t1\n",
         {"1: 'pink' is not a valid integer value (a class colour; the redraw stops here)"},
         false},
        {"freq short row",
         K::Freq,
         "#clSilver\nchr1\t5\n",
         {"2: 2 fields; a row needs chromosome, start and end"},
         false},
        {"graph rows", K::Graph, "#clBlue\nchr1\t100\t200\t5\nchr1\t300\t400\t10\n", {}, true},
        {"graph of one value",
         K::Graph,
         "#clBlue\nchr1\t100\t200\t5\n",
         {"0: no row is drawn: the value range 5 to 5 is empty"},
         false},
        {"graph value not a number",
         K::Graph,
         "#clBlue\nchr1\t100\t200\tfive\nchr1\t300\t400\t10\n",
         {"2: value 'five' is not a number; read as 0"},
         true},
        {"graph range number bad",
         K::Graph,
         "#clBlue\n#min\tlow\tmax\t10\nchr1\t100\t200\t5\n",
         {"2: range min 'low' is not a number; read as 0"},
         true},
        {"graph range without its number",
         K::Graph,
         "#clBlue\n#max\nchr1\t1\t2\t0\nchr1\t3\t4\t1\n",
         {"2: no number after 'max'; read as 0"},
         true},
        {"graph short row still sets the range",
         K::Graph,
         "#clBlue\nchr1\t0\nchr1\t100\t200\t5\n",
         {"2: 2 fields; a row needs chromosome, start and end"},
         true},
        {"posn rows past the chromosome's end",
         K::Posn,
         "#clRed\nchr2\t400\t500\nchr2\t450\t501\nchr2\t600\t700\n",
         {"3: the row reaches past the end of 'chr2' (500)",
          "4: the row lies past the end of 'chr2' (500)"},
         true},
        {"graph bad colour",
         K::Graph,
         "#navyish\nchr1\t1\t2\t1\nchr1\t3\t4\t2\n",
         {"1: 'navyish' is not a valid integer value (the track colour; the redraw stops here)"},
         false},
    };
    return cases;
}

// Adds no members to TrackTest.
class CheckTest : public TrackTest {};

// For each case, the checker's problems are compared with the table; then the same text is drawn
// with the kind's reader, and the test checks whether anything showed.
TEST_F(CheckTest, ProblemsAndWhatTheReaderDraws) {
    const CheckContext ctx{genome, *lookup, '.'};
    for (const Case& c : Cases()) {
        // Adds the case name to every failure inside this iteration.
        SCOPED_TRACE(c.name);
        std::vector<std::string> got;
        // Each problem is formatted as its line number, a colon and its reason, so the list
        // compares directly with the table's strings.
        for (const RowProblem& p : CheckTrackText(c.kind, c.text, ctx))
            got.push_back(std::to_string(p.line) + ": " + p.reason);
        EXPECT_EQ(got, c.problems);

        // Lays out nucleotides 1 to 1000 over 100 columns with one lane, the same before every
        // case's draw.
        Layout(1, 1000, 100, 1);
        bool drawn = false;
        try {
            // The file goes under t/ with the kind's extension and is read by the reader that the
            // kind maps to.
            Draw(ReaderOf(c.kind), std::string("t/case.") + Extension(c.kind), c.text);
            // Any pixel that differs from the background counts as drawn.
            for (map::Colour px : canvas.Pixels())
                drawn = drawn || px != background;
        } catch (const Error&) {
            // A reader that throws Error, as it does for the bad colours whose reasons say the
            // redraw stops, counts as not drawn; other exceptions are not caught here.
            drawn = false;
        }
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST_F(CheckTest, FileLevelProblemsUseTheReadersTexts) {
    const CheckContext ctx{genome, *lookup, '.'};
    // A missing file: the warning the reader shows.
    Layout(1, 1000, 100, 1);
    // The reader runs first on the missing file, so its warning text can be compared with the
    // checker's reason.
    TrackContext drawCtx = Context();
    ReadPosnTrack(drawCtx, "t\\gone.posn", 0);
    // ASSERT stops the test unless exactly one warning came, because warnings[0] is read below.
    ASSERT_EQ(host.warnings.size(), 1u);
    const TrackCheck missing = CheckTrack(ctx, dir.Path(), "t\\gone.posn");
    ASSERT_EQ(missing.problems.size(), 1u);
    EXPECT_EQ(missing.problems[0].line, 0u);
    EXPECT_EQ(missing.problems[0].reason, host.warnings[0]);
    // The entry is written with a backslash, but the checked path comes back under dir.Path() with
    // a slash.
    EXPECT_EQ(missing.path, dir.Path() + "t/gone.posn");

    // A file found by a case-insensitive match is checked under its real name.
    dir.Write("t/Mixed.POSN", "#clRed\nchrQ\t1\t2\n");
    const TrackCheck mixed = CheckTrack(ctx, dir.Path(), "t\\mixed.posn");
    EXPECT_EQ(mixed.path, dir.Path() + "t/Mixed.POSN");
    ASSERT_EQ(mixed.problems.size(), 1u);
    EXPECT_EQ(mixed.problems[0].line, 2u);
}

}  // namespace
}  // namespace corvane::tracks
