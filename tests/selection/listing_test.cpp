#include "selection/listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/testing.h"
#include "platform/error.h"

namespace corvane::selection {
namespace {

using testing::TempDir;
using namespace std::string_literals;

std::string List(const TempDir& dir, const std::string& entry, const std::string& names,
                 std::int32_t a, std::int32_t b, char separator = '.') {
    std::string out;
    ListTrackRegion(dir.Path(), entry, names, a, b, separator, out);
    return out;
}

TEST(SelectedChromosomes, BlankBeforeAndAfterEveryName) {
    EXPECT_EQ(SelectedChromosomesText({}), " ");
    EXPECT_EQ(SelectedChromosomesText({"chr1", "chr2"}), " chr1 chr2 ");
    EXPECT_TRUE(NamesHold(" chr1 chr2 ", "CHR2"));
    EXPECT_TRUE(NamesHold(" chr 1 chr2 ", "chr 1"));
    EXPECT_FALSE(NamesHold(" chr10 ", "chr1"));
    EXPECT_FALSE(NamesHold(" chr1 ", "hr1"));
    EXPECT_FALSE(NamesHold(" ", ""));
}

// Range a = 100, b = 200: every comparison is strict.
TEST(ListTrackRegion, OverlapTestIsStrict) {
    struct Case {
        int s;
        int e;
        bool listed;
    };
    const Case cases[] = {
        {150, 300, true},   // a < s < b
        {100, 200, false},  // both ends on the range's ends
        {50, 100, false},   // ends where the range begins
        {50, 250, true},    // s < a < e (and s < b < e)
        {120, 130, true},   // inside
        {200, 300, false},  // begins where the range ends
        {99, 101, true},    // s < a < e
        {201, 300, false},  // after
        {300, 150, true},   // reversed: a < e < b
        {100, 100, false},  // a zero-length row at a
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string row = "chr1\t" + std::to_string(c.s) + "\t" + std::to_string(c.e);
        dir.Write("t/a.posn", "#clRed\n" + row + "\n");
        const std::string len = std::to_string(c.e - c.s + 1);
        const std::string listed = c.listed ? "chr1\t" + len + "\t" + row.substr(5) + "\n" : "";
        EXPECT_EQ(List(dir, "t\\a.posn", " chr1 ", 100, 200), "posn\tt\\a\tclRed\n" + listed + "\n")
            << row;
    }
}

// A plain click: a = b, only rows with s < a < e.
TEST(ListTrackRegion, ClickListsRowsAroundThePoint) {
    TempDir dir;
    dir.Write("t/a.graph", "chr1\t100\t200\t5\nchr1\t150\t160\t5\nchr1\t150\t300\t5\n");
    EXPECT_EQ(List(dir, "t\\a.graph", " chr1 ", 150, 150),
              "graph\tt\\a\nchr1\t101\t100\t200\t5\n\n");
}

TEST(ListTrackRegion, LengthBecomesTheSecondColumn) {
    TempDir dir;
    dir.Write("d/x.expr", "chr1\t1001\t1500\tx\n");
    EXPECT_EQ(List(dir, "d\\x.expr", " chr1 ", 1, 2000),
              "expr\td\\x\nchr1\t500\t1001\t1500\tx\n\n");
}

TEST(ListTrackRegion, TitleLines) {
    struct Case {
        const char* entry;
        const char* file;
        const char* title;
    };
    const Case cases[] = {
        {"temp\\temp.posn", "#clRed\n", "posn\ttemp\\temp\tclRed"},
        {"expression\\leaf\\day3.expr", "#ignored\n", "expr\texpression\\leaf\\day3"},
        {"b\\hits.blast", "# clGreen \n#e-5\n", "blast\tb\\hits\tclGreen\t< 1E-5"},
        {"b\\one.blast", "#clGreen\n", "blast\tb\\one\tclGreen\t< 10"},
        {"b\\none.blast", "", "blast\tb\\none\t\t< 10"},
        {"b\\word.blast", "#clRed\n#strict\n", "blast\tb\\word\tclRed\t< 10"},
        {"b\\plain.blast", "#clRed\n#0.001\n", "blast\tb\\plain\tclRed\t< 0.001"},
        {"b\\upper.blast", "#clRed\n#E-10\n", "blast\tb\\upper\tclRed\t< 1E-10"},
        {"f\\c.freq", "#clRed\t5\tclBlue\n", "freq\tf\\c"},
        {"g\\cov.graph", "#clRed\n#min 0 max 10\n", "graph\tg\\cov"},
        {"P\\UP.POSN", "##cl#Navy#\n", "posn\tP\\UP\tclNavy"},
        // A ':' or '.' in a caption is part of the name, as the menu shows it.
        {"Comp\\GC:AT ratio.graph", "", "graph\tComp\\GC:AT ratio"},
        {"a:b\\c:\\x.y.expr", "", "expr\ta:b\\c:\\x.y"},
        {"v1.2\\genes.posn", "#clRed\n", "posn\tv1.2\\genes\tclRed"},
        // Comment lines and empty lines only: the headers are still read.
        {"p\\only.posn", "\n#clLime\n\n#second\n\n", "posn\tp\\only\tclLime"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::string rel = c.entry;
        for (char& ch : rel)
            if (ch == '\\')
                ch = '/';
        dir.Write(rel, c.file);
        EXPECT_EQ(List(dir, c.entry, " chr1 ", 1, 100), std::string(c.title) + "\n\n") << c.entry;
    }
}

TEST(ListTrackRegion, ThresholdUsesTheLocaleSeparator) {
    TempDir dir;
    dir.Write("b/h.blast",
              "#clRed\n#0,5\nchr1\t10\t20\tq\t1\t2\t0,25\nchr1\t10\t20\tq\t1\t2\t0,75\n");
    EXPECT_EQ(List(dir, "b\\h.blast", " chr1 ", 1, 100, ','),
              "blast\tb\\h\tclRed\t< 0,5\nchr1\t11\t10\t20\tq\t1\t2\t0,25\n\n");
}

TEST(ListTrackRegion, BlastFilterNeedsSevenFieldsAndEValueNotAboveThreshold) {
    TempDir dir;
    dir.Write("b/h.blast",
              "#clGreen\n#e-5\n"
              "chr1\t10\t20\tq\t98\t120\t1e-6\n"     // listed
              "chr1\t10\t20\tq\t98\t120\t0.00001\n"  // equal: listed
              "chr1\t10\t20\tq\t98\t120\t2e-5\n"     // above
              "chr1\t10\t20\tq\t98\t120\n"           // six fields
              "chr1\t10\t20\tq\t98\t120\tn/a\n"      // not a number: 10
              "chr1\t10\t20\tq\t98\t120\t3e-7\textra\n");
    EXPECT_EQ(List(dir, "b\\h.blast", " chr1 ", 1, 100),
              "blast\tb\\h\tclGreen\t< 1E-5\n"
              "chr1\t11\t10\t20\tq\t98\t120\t1e-6\n"
              "chr1\t11\t10\t20\tq\t98\t120\t0.00001\n"
              "chr1\t11\t10\t20\tq\t98\t120\t3e-7\textra\n\n");
}

TEST(ListTrackRegion, BlastWithOneHeaderHasNoFilter) {
    TempDir dir;
    dir.Write("b/h.blast", "#clGreen\nchr1\t10\t20\nchr1\t10\t20\tq\t1\t2\t99\n");
    EXPECT_EQ(List(dir, "b\\h.blast", " chr1 ", 1, 100),
              "blast\tb\\h\tclGreen\t< 10\nchr1\t11\t10\t20\nchr1\t11\t10\t20\tq\t1\t2\t99\n\n");
}

// Unlike drawing, the header scan ends at the first data line: a '#' line below it is skipped
// and sets nothing.
TEST(ListTrackRegion, HeaderScanStopsAtTheFirstDataLine) {
    TempDir dir;
    dir.Write("b/h.blast", "#clGreen\nchr1\t10\t20\n#e-5\nchr1\t30\t40\tq\t1\t2\t5\n");
    EXPECT_EQ(List(dir, "b\\h.blast", " chr1 ", 1, 100),
              "blast\tb\\h\tclGreen\t< 10\nchr1\t11\t10\t20\nchr1\t11\t30\t40\tq\t1\t2\t5\n\n");
}

// A file large enough to be listed on two threads, in several pairs of stretches, lists its lines
// in file order, as the small file it repeats does, whatever line ends meet at the splits (CR LF
// included); the same listing written as it is made comes in pieces far smaller than itself.
TEST(ListTrackRegion, LargeFileOnTwoThreadsListsInFileOrder) {
    const std::string block =
        "chr1\t150\t300\tq\t1\t2\t1e-6\r\n"
        "chr2\t150\t300\tq\t1\t2\t1e-6\n"
        "CHR1\t50\t250\tq\t1\t2\t0.5\r"
        "chr1\t10\t20\tq\t1\t2\t1e-9\n"
        "#not a header here\n"
        "chr1\t199\t1000\tq\t1\t2\t1e-7\n";
    const std::string head = "#clGreen\n#e-5\n";
    TempDir dir;
    dir.Write("t/small.blast", head + block);
    const std::string small = List(dir, "t\\small.blast", " chr1 ", 100, 200);
    const std::string title = small.substr(0, small.find('\n') + 1);
    const std::string body = small.substr(title.size(), small.size() - title.size() - 1);
    ASSERT_EQ(body,
              "chr1\t151\t150\t300\tq\t1\t2\t1e-6\n"
              "chr1\t802\t199\t1000\tq\t1\t2\t1e-7\n");
    std::string big = head;
    std::string expected = "blast\tt\\big" + title.substr(title.find("\tclGreen"));
    while (big.size() < (std::size_t{40} << 20)) {
        big += block;
        expected += body;
    }
    expected += '\n';
    dir.Write("t/big.blast", big);
    const std::string got = List(dir, "t\\big.blast", " chr1 ", 100, 200);
    EXPECT_EQ(got.size(), expected.size());
    const auto diff = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
    EXPECT_TRUE(got == expected) << "first difference at " << (diff.first - got.begin()) << ": "
                                 << got.substr(static_cast<std::size_t>(diff.first - got.begin()),
                                               80);

    std::string written;
    std::size_t largest = 0;
    WriteListing(dir.Path(), map::TrackEntriesOf({"t\\big.blast", "t\\small.blast"}), " chr1 ", 100,
                 200, '.', [&](std::string_view piece) {
                     written.append(piece);
                     largest = std::max(largest, piece.size());
                 });
    EXPECT_TRUE(written == expected + small);
    EXPECT_LT(largest, expected.size() / 2);
    EXPECT_TRUE(ListTracks(dir.Path(), map::TrackEntriesOf({"t\\big.blast", "t\\small.blast"}),
                           " chr1 ", 100, 200, '.') == expected + small);
}

TEST(ListTrackRegion, ChromosomesMatchWholeIgnoringCase) {
    TempDir dir;
    dir.Write("t/a.posn",
              "#clRed\nCHR1\t10\t20\nchr2\t10\t20\nchr10\t10\t20\nchr3\t10\t20\nhr1\t10\t20\n");
    EXPECT_EQ(List(dir, "t\\a.posn", " chr1 chr3 ", 1, 100),
              "posn\tt\\a\tclRed\nCHR1\t11\t10\t20\nchr3\t11\t10\t20\n\n");
}

// Malformed lines never stop the listing: too few fields are skipped, numbers that are not
// integers count as 0, line ends of every kind, NUL bytes and blanks pass through unchanged.
TEST(ListTrackRegion, MalformedLines) {
    TempDir dir;
    dir.Write("t/m.posn",
              "#clRed\r\n"
              "chr1\t10\r\n"                        // two fields
              "\r\n"                                // empty
              "chr1\t\t\t10\t\t20\t\r\n"            // runs of TABs
              "chr1\tx\t50\tnote\r"                 // s not an integer: 0
              "chr1\t 5\t9 \n"                      // leading blank skipped, trailing: 0
              "\tchr1\t30\t40\n"                    // leading TAB
              "chr1\t30\t40\ta\0b\n"                // NUL byte
              "chr1\t$1E\t0x28\n"                   // hexadecimal
              "chr1\t-2147483648\t2147483647\n"s);  // length wraps
    EXPECT_EQ(List(dir, "t\\m.posn", " chr1 ", 1, 100),
              "posn\tt\\m\tclRed\n"
              "chr1\t11\t\t\t10\t\t20\t\n"
              "chr1\t51\tx\t50\tnote\n"
              "chr1\t-4\t 5\t9 \n"
              "\t11\tchr1\t30\t40\n"
              "chr1\t11\t30\t40\ta\0b\n"
              "chr1\t11\t$1E\t0x28\n"
              "chr1\t0\t-2147483648\t2147483647\n\n"s);
}

TEST(ListTrackRegion, AppendsToWhatIsThere) {
    TempDir dir;
    dir.Write("t/a.posn", "chr1\t10\t20\n");
    std::string out = "earlier\n";
    ListTrackRegion(dir.Path(), "t\\a.posn", " chr1 ", 1, 100, '.', out);
    EXPECT_EQ(out, "earlier\nposn\tt\\a\t\nchr1\t11\t10\t20\n\n");
}

TEST(ListTrackRegion, FileLargerThanOnePieceIsListedWhole) {
    TempDir dir;
    std::string file = "#clRed\n";
    std::string expected = "posn\tt\\big\tclRed\n";
    for (int i = 1; i <= 120000; ++i) {
        const std::string s = std::to_string(i * 10);
        const std::string e = std::to_string(i * 10 + 4);
        file += "chr1\t" + s + "\t" + e + (i % 2 ? "\r\n" : "\n");
        expected += "chr1\t5\t" + s + "\t" + e + "\n";
    }
    expected += "\n";
    ASSERT_GT(file.size(), std::size_t{2} << 20);
    dir.Write("t/big.posn", file);
    EXPECT_EQ(List(dir, "t\\big.posn", " chr1 ", 1, 2000000), expected);
}

// A line longer than the reading and the gathering buffers (1 MB each) between short ones.
TEST(ListTrackRegion, LineLongerThanTheBuffers) {
    TempDir dir;
    const std::string note(3 << 20, 'n');
    dir.Write("t/long.posn",
              "#clRed\nchr1\t10\t20\ta\nchr1\t10\t20\t" + note + "\nchr1\t10\t20\tb\n");
    EXPECT_EQ(List(dir, "t\\long.posn", " chr1 ", 1, 100),
              "posn\tt\\long\tclRed\nchr1\t11\t10\t20\ta\nchr1\t11\t10\t20\t" + note +
                  "\nchr1\t11\t10\t20\tb\n\n");
}

TEST(ListTrackRegion, TrackThatCannotBeReadThrows) {
    TempDir dir;
    // A listing written as it is made opens every file first: nothing is written before the
    // error of a missing one.
    dir.Write("t/here.posn", "chr1\t1\t50\n");
    std::string written;
    try {
        WriteListing(dir.Path(), map::TrackEntriesOf({"t\\here.posn", "t\\gone.posn"}), " chr1 ", 1,
                     100, '.', [&](std::string_view piece) { written.append(piece); });
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + dir.Path() + "t/gone.posn\". No such file or directory");
    }
    EXPECT_EQ(written, "");
    try {
        List(dir, "t\\gone.posn", " chr1 ", 1, 100);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + dir.Path() + "t/gone.posn\". No such file or directory");
    }
}

}  // namespace
}  // namespace corvane::selection
