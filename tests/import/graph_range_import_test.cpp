// The range a graph import writes into header 2: auto, full, MIN:MAX and the track line's.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "import/fixture.h"
#include "platform/locale.h"
#include "tracks/graph_range.h"
#include "tracks/headers_internal.h"

namespace corvane::import {
namespace {

using corvane::testing::ReadBytes;
using testing::GenomeFolder;
using testing::Recorder;

// The header lines of a track file, in order.
std::vector<std::string> Headers(const std::string& bytes) {
    // Collects the header lines in file order; only lines starting with '#' are kept, so data rows
    // and blank lines are dropped.
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // The last line may lack a newline: find then gives npos, min clamps it to the end of the
        // bytes, and at = end + 1 passes the size and ends the loop.
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        if (bytes[at] == '#')
            out.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Coverage as sequencing gives it: values around 1000 and a handful of towering bins.
std::string Coverage(int rows, std::vector<double>& values) {
    // A fixed seed gives the same values on every run, so the test and the import see identical
    // rows and the expected percentile can be computed here.
    std::mt19937 random(7);
    std::normal_distribution<double> around(1000, 150);
    std::string bytes;
    for (int i = 0; i < rows; ++i) {
        // Every 397th row, from i = 5 on, is an outlier of 99289: rows 5, 402, ..., 11518, which
        // is 30 rows out of 11830. The rest are normal draws around 1000, rounded and clamped at
        // 0.
        const double v = i % 397 == 5 ? 99289 : std::max(0.0, std::round(around(random)));
        values.push_back(v);
        // Row i covers bedGraph's zero-based half-open [i*100, i*100+100), so row 0 is 0 to 100
        // and the import writes it as chrI 1 to 100.
        bytes += "chrI\t" + std::to_string(i * 100) + "\t" + std::to_string(i * 100 + 100) + "\t" +
                 std::to_string(static_cast<long long>(v)) + "\n";
    }
    return bytes;
}

TEST(GraphRangeImport, AutoReachesTheHighPercentileNotTheOutliers) {
    GenomeFolder g;
    // chrI is 2,000,000 bases long, which is enough for 11830 bins of 100 (1,183,000 bases).
    g.dir.Write("G/_data/chromosomes", "chrI=2000000\n");
    std::vector<double> values;
    // The quick bedGraph path, and wiggle through the general one.
    g.dir.Write("cov.bedgraph", Coverage(11830, values));
    // fixedStep with start=1 and step and span of 100 puts value k on bases 100k+1 to 100k+100,
    // the same bins as bedGraph row k. The ".0" makes every value a decimal.
    std::string wig = "fixedStep chrom=chrI start=1 step=100 span=100\n";
    for (double v : values)
        wig += std::to_string(static_cast<long long>(v)) + ".0\n";
    g.dir.Write("cov.wig", wig);
    // The 99.5th percentile: the smallest value with 99.5 % of the values at or below it,
    // the 11771st of 11830.
    ASSERT_EQ(values.size(), 11830u);
    std::sort(values.begin(), values.end());
    // ceil(0.995 * 11830) = ceil(11770.85) = 11771, which is zero-based index 11770 once the
    // values are sorted.
    const double expected = values.at(11770);
    // The 30 outliers sort into the last 30 places, indices 11800 to 11829, above index 11770. The
    // expected maximum is therefore an ordinary coverage value well below the towering bins.
    ASSERT_LT(expected, 2000);
    for (const std::string kind : {"bedgraph", "wig"}) {
        SCOPED_TRACE(kind);
        const std::string source = "cov." + kind;
        Recorder r;
        const std::string dest = g.program + "Cov/" + kind + ".graph";
        // Empty options leave the range at Default, which becomes auto when the file has no track
        // line.
        const TrackResult result = ImportTrack(dest, g.dir.Path() + source, {}, r);
        EXPECT_EQ(result.rows, 11830u);
        const std::vector<std::string> headers = Headers(ReadBytes(dest));
        ASSERT_EQ(headers.size(), 2u);
        EXPECT_EQ(headers[0], "#clBlack");
        // Header 2 is read back with the platform's decimal separator, so the check does not
        // depend on how the number is spelled in the file.
        const tracks::GraphRange range = tracks::ParseGraphRangeHeader(
            tracks::HeaderText(headers[1]), platform::DecimalSeparator());
        EXPECT_EQ(range.mode, tracks::GraphRangeMode::Auto);
        EXPECT_EQ(range.min, 0);
        EXPECT_EQ(range.max, expected);
        const std::string said = "range 0 to " + std::to_string(static_cast<long long>(expected));
        EXPECT_NE(result.Summary().find(said), std::string::npos) << result.Summary();
        // The rows follow the header as they did before.
        EXPECT_NE(ReadBytes(dest).find("\nchrI\t1\t100\t"), std::string::npos);
    }
}

TEST(GraphRangeImport, EveryRangeChoice) {
    using Range = TrackOptions::Range;
    // min and max are passed as the option's text. Default lets a track line's viewLimits decide,
    // and Fixed overrides them. Auto over all-equal values falls back to header "#range full",
    // while an explicit Full writes no header 2 at all.
    struct Case {
        const char* name;
        std::string input;
        Range mode;
        std::string min, max;
        std::string header2;  // "" when the file has no header 2
        std::string summary;
    } cases[] = {
        {"auto by default", "chr1\t0\t10\t3\nchr1\t10\t20\t5\n", Range::Default, "", "",
         "#min\t0\tmax\t5\trange\tauto", "range 0 to 5 (auto"},
        {"auto from a negative minimum", "chr1\t0\t10\t-4\nchr1\t10\t20\t5\n", Range::Auto, "", "",
         "#min\t-4\tmax\t5\trange\tauto", "range -4 to 5 (auto"},
        {"auto over equal values is the file's range", "chr1\t0\t10\t0\nchr1\t10\t20\t0\n",
         Range::Auto, "", "", "#range\tfull", "range 0 to 0 (the file's minimum to maximum)"},
        {"full", "chr1\t0\t10\t3\nchr1\t10\t20\t5\n", Range::Full, "", "", "",
         "range 3 to 5 (the file's minimum to maximum)"},
        {"given", "chr1\t0\t10\t3\n", Range::Fixed, "-1.5", "250", "#min\t-1.5\tmax\t250",
         "range -1.5 to 250"},
        {"the track line's viewLimits by default",
         "track type=bedGraph viewLimits=0:2.5\nchr1\t0\t10\t3\n", Range::Default, "", "",
         "#min\t0\tmax\t2.5", "range 0 to 2.5"},
        {"an explicit range over viewLimits",
         "track type=bedGraph viewLimits=0:2.5\nchr1\t0\t10\t3\n", Range::Fixed, "1", "9",
         "#min\t1\tmax\t9", "range 1 to 9"},
    };
    // Headers and summaries use the locale's decimal separator, so each '.' in an expected string
    // is replaced with it before comparing.
    const char sep = platform::DecimalSeparator();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GenomeFolder g;
        g.dir.Write("in.bedgraph", c.input);
        TrackOptions o;
        o.range = c.mode;
        o.rangeMin = c.min;
        o.rangeMax = c.max;
        Recorder r;
        const std::string dest = g.program + "T/t" + std::to_string(n++) + ".graph";
        const TrackResult result = ImportTrack(dest, g.dir.Path() + "in.bedgraph", o, r);
        const std::vector<std::string> headers = Headers(ReadBytes(dest));
        std::string expected = c.header2;
        std::replace(expected.begin(), expected.end(), '.', sep);
        // Only the Full case leaves header 2 out, which leaves the colour line as the sole header.
        if (c.header2.empty()) {
            EXPECT_EQ(headers.size(), 1u);
        } else {
            ASSERT_EQ(headers.size(), 2u);
            // Auto ranges are written into room left for them: blanks the header trims.
            EXPECT_EQ(tracks::HeaderText(headers[1]), tracks::HeaderText(expected));
        }
        std::string summary = c.summary;
        std::replace(summary.begin(), summary.end(), '.', sep);
        EXPECT_NE(result.Summary().find(summary), std::string::npos) << result.Summary();
    }
}

TEST(GraphRangeImport, RangeOptionWords) {
    struct Case {
        const char* text;
        bool accepted;
        TrackOptions::Range mode;
        const char* min;
        const char* max;
    } cases[] = {
        {"auto", true, TrackOptions::Range::Auto, "", ""},
        {"full", true, TrackOptions::Range::Full, "", ""},
        {"0:250", true, TrackOptions::Range::Fixed, "0", "250"},
        {"-5:1e3", true, TrackOptions::Range::Fixed, "-5", "1e3"},
        {"-10:-2", true, TrackOptions::Range::Fixed, "-10", "-2"},
        {"5:5", false, {}, "", ""},
        {"9:1", false, {}, "", ""},
        {"0:0", false, {}, "", ""},
        {"1:x", false, {}, "", ""},
        {":5", false, {}, "", ""},
        {"5", false, {}, "", ""},
        {"Auto", false, {}, "", ""},
        {"", false, {}, "", ""},
    };
    // A refused word must leave the options at Default. 5:5 and 0:0 have an empty span, 9:1 is
    // reversed, and 1:x, :5, 5, the capitalised Auto and the empty word are malformed. Accepted
    // bounds keep their text as given, so 1e3 stays "1e3".
    for (const Case& c : cases) {
        TrackOptions o;
        EXPECT_EQ(ParseRangeOption(c.text, o), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(o.range, c.mode) << c.text;
            EXPECT_EQ(o.rangeMin, c.min) << c.text;
            EXPECT_EQ(o.rangeMax, c.max) << c.text;
        } else {
            EXPECT_EQ(o.range, TrackOptions::Range::Default) << c.text;
        }
    }
}

}  // namespace
}  // namespace corvane::import
