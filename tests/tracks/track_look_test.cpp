// A track's colour and range read from and written into its header lines.

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "common/testing.h"
#include "platform/error.h"
#include "tracks/track_look.h"

namespace corvane::tracks {
namespace {

using corvane::testing::ReadBytes;
using corvane::testing::TempDir;

// Each case writes a colour and a range into a file, compares the whole file byte for byte, then
// reads the look back from what was written.
TEST(TrackLook, WritesTheHeaderLinesAndKeepsEveryOtherByte) {
    const std::string bom = "\xEF\xBB\xBF";
    // A fixed range of -1.5..250, an auto range with max 2451, and a default-constructed range
    // that the cases label full.
    GraphRange fixed{GraphRangeMode::Fixed, -1.5, 250};
    GraphRange automatic{GraphRangeMode::Auto, 0, 2451};
    GraphRange full{};
    struct Case {
        const char* name;
        const char* file;
        std::string before;
        std::string colour;
        GraphRange range;
        std::string after;
    } cases[] = {
        {"posn: header 1 replaced, header 2 and rows kept", "a.posn",
         "#clRed\n# chromosome\tstart\n\nchr1\t1\t5\r\n", "clBlue", full,
         "#clBlue\n# chromosome\tstart\n\nchr1\t1\t5\r\n"},
        {"posn without a header: header 1 on top with the file's CR LF", "b.posn",
         "chr1\t1\t5\r\nchr1\t9\t10", "#FF0000", full, "#$000000FF\r\nchr1\t1\t5\r\nchr1\t9\t10"},
        {"a byte-order mark stays first", "c.posn", bom + "chr1\t1\t5\n", "hits", full,
         bom + "#hits\nchr1\t1\t5\n"},
        {"a header 1 below the rows is replaced where it stands", "d.blast",
         "chr1\t1\t5\t+\tq\t9\t1e-5\n## clRed ##\n#1e-10\n", "clGreen", full,
         "chr1\t1\t5\t+\tq\t9\t1e-5\n#clGreen\n#1e-10\n"},
        {"freq keeps its classes", "e.freq", "#clSilver\t0.5\tclRed\nchr1\t1\t5\t0.7\n", "clBlack",
         full, "#clBlack\t0.5\tclRed\nchr1\t1\t5\t0.7\n"},
        {"expr has no track colour: unchanged", "f.expr", "#x\nchr1\t1\t5\tclRed\n", "clBlue",
         fixed, "#x\nchr1\t1\t5\tclRed\n"},
        {"graph: both header lines replaced", "g.graph",
         "#clBlack\n#min\t0\tmax\t9\trange\tauto        \nchr1\t1\t5\t3\n", "clNavy", fixed,
         "#clNavy\n#min\t-1.5\tmax\t250\nchr1\t1\t5\t3\n"},
        {"graph: header 2 added after header 1", "h.graph", "#clBlack\r\nchr1\t1\t5\t3\r\n",
         "clBlack", automatic, "#clBlack\r\n#min\t0\tmax\t2451\trange\tauto\r\nchr1\t1\t5\t3\r\n"},
        {"graph: header 1 ending the file gets a line end", "i.graph", "chr1\t1\t5\t3\n#clRed",
         "clRed", fixed, "chr1\t1\t5\t3\n#clRed\n#min\t-1.5\tmax\t250\n"},
        {"graph without headers: both on top", "j.graph", "chr1\t1\t5\t3\n", "clRed", automatic,
         "#clRed\n#min\t0\tmax\t2451\trange\tauto\nchr1\t1\t5\t3\n"},
        {"graph full without a header 2: none added", "k.graph", "#clRed\nchr1\t1\t5\t3\n", "clRed",
         full, "#clRed\nchr1\t1\t5\t3\n"},
        {"graph full over a header 2: the header says so", "l.graph",
         "#clRed\n#min\t0\tmax\t5\nchr1\t1\t5\t3\n", "clRed", full,
         "#clRed\n#range\tfull\nchr1\t1\t5\t3\n"},
        {"old Mac line ends", "m.graph", "#clRed\rchr1\t1\t5\t3\r", "clRed", fixed,
         "#clRed\r#min\t-1.5\tmax\t250\rchr1\t1\t5\t3\r"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file under the folder T, so no case sees another's output.
        const std::string path = dir.Write(std::string("T/") + c.file, c.before);
        TrackLook look;
        look.colour = c.colour;
        look.range = c.range;
        WriteTrackLook(path, look, '.');
        EXPECT_EQ(ReadBytes(path), c.after);
        // Read back as written.
        const TrackLook back = ReadTrackLook(path, '.');
        // Kinds without a track colour, such as expr, skip the colour check. A colour given as
        // #FF0000 is stored and read back as $000000FF, as case b shows.
        if (KindHasColour(back.kind)) {
            EXPECT_EQ(back.colour, c.colour == "#FF0000" ? "$000000FF" : c.colour);
        }
        // The range is compared only for graph files where a min/max header ended up in the file;
        // a file left without one, or holding only "#range\tfull", keeps no values to compare.
        if (back.kind == "graph" && c.after.find("#min") != std::string::npos) {
            EXPECT_EQ(back.range.mode, c.range.mode);
            EXPECT_EQ(back.range.min, c.range.min);
            EXPECT_EQ(back.range.max, c.range.max);
        }
    }
}

// Covers a file with no header, a header 1 in the "## name #" form, a header 2 holding only some
// keys (the rest read as 0), and a zero range marked auto, which reads as full.
TEST(TrackLook, ReadsWhatTheReadersRead) {
    TempDir dir;
    struct Case {
        const char* file;
        std::string bytes;
        std::string colour;
        GraphRangeMode mode;
        double min, max;
    } cases[] = {
        {"a.graph", "chr1\t1\t2\t3\n", "", GraphRangeMode::Full, 0, 0},
        {"b.graph", "## clRed #\n#\tmax\t50\n", "clRed", GraphRangeMode::Fixed, 0, 50},
        {"c.graph", "#clRed\n#min\t0\tmax\t0\trange\tauto\n", "clRed", GraphRangeMode::Full, 0, 0},
        {"d.graph", "#clRed\n#min\t-5\n", "clRed", GraphRangeMode::Fixed, -5, 0},
        {"e.graph", "#clRed\n#min\t1\tmax\t7\trange\tauto  \n", "clRed", GraphRangeMode::Auto, 1,
         7},
        {"f.freq", "#clSilver\t0.5\tclRed\n", "clSilver", GraphRangeMode::Full, 0, 0},
        {"g.expr", "#clRed\n", "", GraphRangeMode::Full, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const TrackLook look = ReadTrackLook(dir.Write(c.file, c.bytes), '.');
        EXPECT_EQ(look.colour, c.colour);
        EXPECT_EQ(look.range.mode, c.mode);
        EXPECT_EQ(look.range.min, c.min);
        EXPECT_EQ(look.range.max, c.max);
    }
    // A missing file throws Error rather than giving a default look.
    EXPECT_THROW(ReadTrackLook(dir.Path() + "none.graph", '.'), Error);
}

// The two header lines are skipped, leaving 1000 values: 1..999 and one outlier of 1000000.
TEST(TrackLook, AutoRangeOfAFileSkipsHeadersAndReadsTheLastField) {
    TempDir dir;
    std::string bytes = "#clRed\n#min\t0\tmax\t1\n";
    for (int i = 1; i <= 1000; ++i)
        bytes += "chr1\t" + std::to_string(i) + "\t" + std::to_string(i) + "\t" +
                 std::to_string(i == 1000 ? 1000000 : i) + "\n";
    const GraphRange r = AutoRangeOfFile(dir.Write("a.graph", bytes), '.');
    EXPECT_EQ(r.mode, GraphRangeMode::Auto);
    // The minimum is 0 although the smallest value is 1; the second file below shows that a
    // negative smallest value is kept as the minimum.
    EXPECT_EQ(r.min, 0);
    EXPECT_EQ(r.max, 995);  // the 995th of 1000 values
    bytes = "chr1\t1\t2\t-8\nchr1\t1\t2\t4\n";
    const GraphRange negative = AutoRangeOfFile(dir.Write("b.graph", bytes), '.');
    EXPECT_EQ(negative.min, -8);
    EXPECT_EQ(negative.max, 4);
}

TEST(ValueQuantiles, ExactThenWithinTheHistogramsResolution) {
    ValueQuantiles exact;
    // Values 500 down to 0.5, added in descending order, so the answers cannot depend on insertion
    // order.
    for (int i = 1000; i >= 1; --i)
        exact.Add(i * 0.5);
    // 0.995 of 1000 values picks the 995th in sorted order, 995 × 0.5 = 497.5; 0.5 picks the
    // 500th, 250; 1 and 0 give the largest and smallest.
    EXPECT_EQ(exact.Quantile(0.995), 497.5);
    EXPECT_EQ(exact.Quantile(0.5), 250);
    EXPECT_EQ(exact.Quantile(1), 500);
    EXPECT_EQ(exact.Quantile(0), 0.5);

    // Past the exact limit: 3 million values in a mixed order, and one towering outlier.
    ValueQuantiles many;
    const std::uint64_t n = 3'000'000;
    // 7919 shares no factor with 3,000,000, so (i * 7919) % n visits each of 0..n-1 once and the
    // values are 1..n in scrambled order.
    for (std::uint64_t i = 0; i < n; ++i)
        many.Add(static_cast<double>((i * 7919) % n) + 1);
    many.Add(1e12);
    const double q = many.Quantile(0.995);
    // With the outlier there are n + 1 values, and since the values are 1..n the exact answer is
    // the rank itself: ceil(0.995 × 3000001) = 2985001.
    const double truth = std::ceil(0.995 * static_cast<double>(n + 1));
    // The histogram answer only has to fall within 0.1% of the exact one.
    EXPECT_GE(q, truth * (1 - 1e-3));
    EXPECT_LE(q, truth * (1 + 1e-3));
    // The extremes stay exact even after the switch away from exact answers.
    EXPECT_EQ(many.Largest(), 1e12);
    EXPECT_EQ(many.Smallest(), 1);
    // For positive data the auto range runs from 0 to the 0.995 quantile, so the 1e12 outlier does
    // not stretch it.
    const GraphRange r = AutoRange(many);
    EXPECT_EQ(r.mode, GraphRangeMode::Auto);
    EXPECT_EQ(r.min, 0);
    EXPECT_EQ(r.max, q);
    // Nothing to spread: the file's own range.
    ValueQuantiles flat;
    flat.Add(3);
    flat.Add(3);
    // Two equal nonzero values still give an Auto range, while a lone zero or no values at all
    // fall back to Full.
    EXPECT_EQ(AutoRange(flat).mode, GraphRangeMode::Auto);
    ValueQuantiles zeros;
    zeros.Add(0);
    EXPECT_EQ(AutoRange(zeros).mode, GraphRangeMode::Full);
    EXPECT_EQ(AutoRange(ValueQuantiles()).mode, GraphRangeMode::Full);
}

TEST(ValueQuantiles, AddAllInPiecesIsAddOneByOne) {
    // Signed zeros (equal, yet told apart by the first kept), a NaN (not counted), and enough
    // values to cross from exact answers to the histogram inside a piece.
    std::vector<double> values = {-0.0, 0.0, std::nan(""), 5, -3, -3.0, 0.0, -0.0};
    // With kExactValues + 5000 values, the switch from exact answers to the histogram falls inside
    // a single piece whenever the pieces are large.
    for (std::uint64_t i = 0; i < ValueQuantiles::kExactValues + 5000; ++i)
        values.push_back(static_cast<double>((i * 7919) % 100003) / 8);
    // Every piece size and prefix runs once with full tracking and once with only the extremes
    // kept.
    for (const bool extremesOnly : {false, true}) {
        for (const std::size_t piece :
             {std::size_t{1}, std::size_t{3}, std::size_t{65536}, values.size()}) {
            for (const std::size_t prefix : {std::size_t{0}, std::size_t{2}, std::size_t{4}}) {
                SCOPED_TRACE(std::to_string(piece) + " " + std::to_string(prefix));
                ValueQuantiles one;
                ValueQuantiles all;
                if (extremesOnly) {
                    one.KeepExtremesOnly();
                    all.KeepExtremesOnly();
                }
                for (const double v : values)
                    one.Add(v);
                for (std::size_t k = 0; k < prefix; ++k)
                    all.Add(values[k]);
                // The last piece is cut short to the values that remain.
                for (std::size_t at = prefix; at < values.size(); at += piece) {
                    all.AddAll(std::span<const double>(values).subspan(
                        at, std::min(piece, values.size() - at)));
                }
                EXPECT_EQ(all.Count(), one.Count());
                // EXPECT_EQ alone would accept -0.0 against 0.0, so the signs are compared first.
                EXPECT_EQ(std::signbit(all.Smallest()), std::signbit(one.Smallest()));
                EXPECT_EQ(all.Smallest(), one.Smallest());
                EXPECT_EQ(std::signbit(all.Largest()), std::signbit(one.Largest()));
                EXPECT_EQ(all.Largest(), one.Largest());
                for (const double q : {0.0, 0.25, 0.5, 0.995, 1.0})
                    EXPECT_EQ(all.Quantile(q), one.Quantile(q)) << q;
            }
        }
    }
}

}  // namespace
}  // namespace corvane::tracks
