#include "tracks/rows.h"

#include <gtest/gtest.h>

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
