#include "tracks/rows_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "text/fields.h"
#include "text/textlist.h"

namespace corvane::tracks {
namespace {

// The scanner must split exactly as the line and field functions of the text layer do.
TEST(RowScanner, AgreesWithTheTextLayer) {
    const std::vector<std::string> inputs = {
        "",
        "a",
        "a\tb\tc\n",
        "a\tb\tc",
        "a\r\nb\rc\nd",
        "\n\n\r\r\n",
        "\n\r",
        "x\r",
        "\t\tchr1\t\t100\t\t\t200\t\n",
        "\t\n\t\t\nchr2\t1\t2\t3.5\t\t\nlast\tline",
        "chr1\t1\t2\t3\t4\t5\t6\t7\t8\t9\tlast\r\n",
        "  \t  \n\t\t\t\n",
        "# head\ter\n# two\r\nrow\twith spaces \t in it",
        std::string("nul\0byte\tfield\n", 16),
    };
    for (const auto& in : inputs) {
        std::vector<std::string_view> lines;
        text::ForEachLine(in, [&](std::string_view l) { lines.push_back(l); });
        RowScanner scan(in);
        TabRow row;
        std::size_t i = 0;
        while (scan.Next(row)) {
            ASSERT_LT(i, lines.size()) << "extra line in " << testing::PrintToString(in);
            const std::string_view line = lines[i];
            EXPECT_EQ(row.line, line);
            const int count = text::FieldCount(line, text::kTab);
            EXPECT_EQ(row.count, count) << testing::PrintToString(std::string(line));
            for (int n = 1; n <= count + 1; ++n) {
                const std::string_view want =
                    n <= TabRow::kKept ? text::FieldView(n, line, text::kTab) : std::string_view();
                EXPECT_EQ(row.Field(n), want) << "field " << n << " of " << line;
            }
            EXPECT_EQ(row.last, text::LastFieldView(line, text::kTab));
            ++i;
        }
        EXPECT_EQ(i, lines.size()) << testing::PrintToString(in);

        LastFieldScanner lastOnly(in);
        std::string_view line;
        std::string_view last;
        i = 0;
        while (lastOnly.Next(line, last)) {
            ASSERT_LT(i, lines.size()) << "extra line in " << testing::PrintToString(in);
            EXPECT_EQ(line, lines[i]);
            EXPECT_EQ(last, text::LastFieldView(lines[i], text::kTab));
            ++i;
        }
        EXPECT_EQ(i, lines.size()) << testing::PrintToString(in);
    }
}

// Splits text with the text layer and checks that both scanners give the same lines and fields.
void ExpectSameSplit(const std::string& in) {
    std::vector<std::string_view> lines;
    text::ForEachLine(in, [&](std::string_view l) { lines.push_back(l); });
    RowScanner scan(in);
    LastFieldScanner lastOnly(in);
    TabRow row;
    std::string_view line;
    std::string_view last;
    for (const std::string_view want : lines) {
        ASSERT_TRUE(scan.Next(row)) << testing::PrintToString(in);
        ASSERT_EQ(row.line, want) << testing::PrintToString(in);
        ASSERT_EQ(row.line.data(), want.data()) << testing::PrintToString(in);
        const int count = text::FieldCount(want, text::kTab);
        ASSERT_EQ(row.count, count) << testing::PrintToString(in);
        for (int n = 1; n <= std::min(count, TabRow::kKept); ++n)
            ASSERT_EQ(row.Field(n), text::FieldView(n, want, text::kTab)) << n;
        ASSERT_EQ(row.last, text::LastFieldView(want, text::kTab)) << testing::PrintToString(in);
        ASSERT_TRUE(lastOnly.Next(line, last));
        ASSERT_EQ(line, want);
        ASSERT_EQ(last, row.last);
    }
    EXPECT_FALSE(scan.Next(row)) << testing::PrintToString(in);
    EXPECT_FALSE(lastOnly.Next(line, last)) << testing::PrintToString(in);
}

// The scanner reads 64-byte blocks: line ends, CR LF pairs and runs of TABs that straddle a
// block's edge, a text that ends exactly at an edge or just after one, and lines longer than a
// block must split as anywhere else.
TEST(RowScanner, AgreesAcrossBlockEdges) {
    for (std::size_t pad = 58; pad <= 130; ++pad) {
        const std::string fill(pad, 'x');
        for (const std::string tail : {"\r\n", "\r", "\n", "\t\t", "\n\r", "\t\r\n\t", ""}) {
            ExpectSameSplit(fill + tail);
            ExpectSameSplit(fill + tail + "y\tz");
            ExpectSameSplit("a\t" + fill + tail + "\t" + fill + "\r\n" + fill);
        }
    }
    ExpectSameSplit(std::string(1000, '\t'));
    ExpectSameSplit(std::string(1000, '\n'));
    ExpectSameSplit(std::string(1000, '\r'));
    std::string pairs;
    for (int i = 0; i < 200; ++i)
        pairs += "\r\n";
    ExpectSameSplit(pairs);
    ExpectSameSplit(pairs.substr(1));
}

// Random texts over the bytes that matter (and NUL, blank, '#' and a high byte), of lengths
// around the block size and far beyond it.
TEST(RowScanner, AgreesOnRandomTexts) {
    const char alphabet[] = {'a', 'b', '\t', '\t', '\n', '\r', '\0', ' ', '#', '\xE9'};
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::size_t length = next() % (round % 10 == 0 ? 2000 : 200);
        std::string in;
        for (std::size_t i = 0; i < length; ++i)
            in.push_back(alphabet[next() % sizeof alphabet]);
        ExpectSameSplit(in);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(RowScanner, RunsOfTabsLeaveNoEmptyColumn) {
    RowScanner scan("chrX\t100\t\t200");
    TabRow row;
    ASSERT_TRUE(scan.Next(row));
    EXPECT_EQ(row.count, 3);
    EXPECT_EQ(row.Field(1), "chrX");
    EXPECT_EQ(row.Field(2), "100");
    EXPECT_EQ(row.Field(3), "200");
    EXPECT_EQ(row.last, "200");
    EXPECT_FALSE(scan.Next(row));
}

}  // namespace
}  // namespace corvane::tracks
