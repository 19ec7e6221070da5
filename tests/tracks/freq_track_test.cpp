// freq tracks: markers coloured by the class of their value.

#include <string>

#include "platform/error.h"
#include "tracks/track_fixture.h"

namespace corvane::tracks {
namespace {

constexpr map::Colour kRed = 0x0000FF;
constexpr map::Colour kBlue = 0xFF0000;
constexpr map::Colour kSilver = 0xC0C0C0;
constexpr map::Colour kYellow = 0x00112233;  // clYellow is an alias in the fixture's colour table
constexpr map::Colour kLime = 0x00FF00;

// One row's value text and the colour its lane should show.
struct ValueCase {
    const char* value;
    map::Colour colour;
};

// Draws one row per value, each on its own 10 columns of chr1, and checks the colours.
class FreqTest : public TrackTest {
  protected:
    // Builds a file from the header and one row per case, draws it with ReadFreqTrack, and checks
    // each row's lane colour.
    void Check(const std::string& header, const std::vector<ValueCase>& cases) {
        // An empty header means the file has no header line at all.
        std::string file = header.empty() ? std::string() : "#" + header + "\n";
        for (std::size_t i = 0; i < cases.size(); ++i) {
            // Row i spans nucleotides 100i+1 to 100i+51; at 10 nt per column it starts at column
            // 10i, which is where LaneColour reads it. For example, i = 2 gives 201 to 251, which
            // starts at column 20.
            const int start = static_cast<int>(i) * 100 + 1;
            file += "chr1\t" + std::to_string(start) + "\t" + std::to_string(start + 50) + "\t" +
                    cases[i].value + "\n";
        }
        Layout(1, 1000, 100, 1, map::kBackbone);  // white markers must show
        Draw(ReadFreqTrack, "a.freq", file);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(LaneColour(1, 0, static_cast<int>(i) * 10), cases[i].colour)
                << header << " / value " << cases[i].value;
        }
    }
};

TEST_F(FreqTest, AscendingClasses) {
    // The header is a base colour followed by pairs of threshold and colour. 0.79 reaches 0.5 but
    // not 0.8, so it is yellow. A value that is not a number reads as 10, so it is red.
    Check("clSilver\t0.5\tclYellow\t0.8\tclRed", {{"0.49", kSilver},
                                                  {"0.5", kYellow},
                                                  {"0.79", kYellow},
                                                  {"0.8", kRed},
                                                  {"12", kRed},
                                                  {"much", kRed},  // not a number: 10
                                                  {"-3", kSilver}});
}

TEST_F(FreqTest, TheWalkStopsAtTheFirstThresholdAboveTheValue) {
    // Thresholds are walked left to right: 0.6 stops at 0.8 and keeps the base colour, while 0.9
    // passes both thresholds and takes blue.
    Check("clBlack\t0.8\tclRed\t0.5\tclBlue", {{"0.6", map::kBlack}, {"0.9", kBlue}, {"0.1", 0}});
}

TEST_F(FreqTest, EvenFieldCountLeavesTheLastClassWhite) {
    // With an even field count the last threshold has no colour after it, so a value that reaches
    // it shows white.
    Check("clBlack\t0.5\tclRed\t0.9", {{"0.4", map::kBlack}, {"0.5", kRed}, {"0.9", map::kWhite}});
}

TEST_F(FreqTest, OneFieldColoursEveryRow) {
    Check("clBlue", {{"0", kBlue}, {"1e9", kBlue}, {"x", kBlue}});
}

TEST_F(FreqTest, ThresholdThatIsNoNumberIsZero) {
    // 'low' reads as 0, so -0.5 stays black and 0 reaches lime.
    Check("clBlack\tlow\tclLime", {{"-0.5", map::kBlack}, {"0", kLime}});
}

TEST_F(FreqTest, NoHeaderOrAnEmptyOneIsBlackWithoutClasses) {
    Check("", {{"0", map::kBlack}, {"100", map::kBlack}});
    // A header of one hash and blanks reduces to empty, which the freq reader treats like no
    // header instead of failing on a bad colour.
    Check(" # ", {{"0", map::kBlack}, {"100", map::kBlack}});
}

TEST_F(FreqTest, RowOfThreeFieldsTakesItsEndAsValue) {
    Layout(1, 1000, 100, 1);
    // A row of three fields uses its end as the value: 99 stays below threshold 100, and 100
    // reaches red.
    Draw(ReadFreqTrack, "a.freq", "#clBlack\t100\tclRed\nchr1\t1\t99\nchr2\t1\t100\n");
    EXPECT_EQ(LaneColour(1, 0, 0), map::kBlack);
    EXPECT_EQ(LaneColour(2, 0, 0), kRed);
}

TEST_F(FreqTest, RowsAboveHeaderOneAreBlackAndLaterHeadersAreIgnored) {
    Layout(1, 1000, 100, 1);
    // Only the first header counts: the row above it is black, and the later #clBlue changes
    // nothing.
    Draw(ReadFreqTrack, "a.freq",
         "chr1\t1\t100\t5\n#clRed\nchr2\t1\t100\t5\n#clBlue\nchr3\t1\t100\t5\n");
    EXPECT_EQ(LaneColour(1, 0, 0), map::kBlack);
    EXPECT_EQ(LaneColour(2, 0, 0), kRed);
    EXPECT_EQ(LaneColour(3, 0, 0), kRed);
}

TEST_F(FreqTest, AtMostTwentyClassesAndLaterFieldsAreNotRead) {
    // Base colour, then thresholds 1..22, each with a colour $0000k; fields after the 41st (the
    // 21st and 22nd class, one of them with a colour text that is none) are ignored.
    std::string header = "clBlack";
    for (int k = 1; k <= 22; ++k) {
        header += "\t" + std::to_string(k) + "\t" +
                  (k == 22 ? std::string("nonsense") : "$" + std::to_string(10 + k));
    }
    // Only 20 classes are read. Threshold 20 gives $30, and 21.5 and 99 keep $30 because threshold
    // 21, threshold 22 and the bad colour text are never read.
    Check(header, {{"0.5", map::kBlack}, {"1", 0x11}, {"20", 0x30}, {"21.5", 0x30}, {"99", 0x30}});
}

TEST_F(FreqTest, ExaggerateNeverWidensFreqMarkers) {
    exaggerate = true;
    Layout(1, 1000, 100, 1);
    Draw(ReadFreqTrack, "a.freq", "#clRed\nchr1\t501\t505\t1\nchr2\t101\t200\t1\n");
    // The five-nucleotide row stays one column wide even with exaggerate set.
    EXPECT_EQ(ColumnsOf(25, kRed), std::vector<int>{50});
    EXPECT_EQ(ColumnsOf(45, kRed), Span(10, 18));
}

TEST_F(FreqTest, UnknownChromosomeAndBadColour) {
    Layout(1, 1000, 100, 1);
    // An unknown chromosome leaves the lanes of all three chromosomes white.
    Draw(ReadFreqTrack, "a.freq", "#clRed\nchrZ\t1\t100\t1\n");
    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ(LaneColour(c, 0, 0), map::kWhite);
    // A class colour that is not a colour throws, even though a valid row follows.
    EXPECT_THROW(Draw(ReadFreqTrack, "b.freq", "#clRed\t0.5\tnocolour\nchr1\t1\t100\t1\n"), Error);
}

}  // namespace
}  // namespace corvane::tracks
