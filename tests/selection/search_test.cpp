/*
 * Tests the selection searches over a tab-separated gene table, where a gene's ID is field 5
 * counting only nonempty fields. QuickSearchResult gives an optional file: absent when nothing
 * matches, otherwise a "#" colour line, the column line and every line whose field 5 equals the ID
 * exactly. ParseIdList turns pasted text into an IdList that ignores letter case. ListSearchResult
 * takes that list and writes "# " and the colour, the column line, the first line of each found ID
 * in table order, then one "not found" line per missing ID. Every output line ends in CR LF.
 */
#include "selection/search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::selection {
namespace {

text::TextList Genes(const std::vector<std::string>& lines) {
    text::TextList table;
    for (const auto& line : lines)
        table.Add(line);
    return table;
}

// The lines of a result file; every line must end in CR LF.
std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < file.size()) {
        const std::size_t end = file.find("\r\n", start);
        // A last piece without CR LF is reported as a failure and then dropped, so a file whose
        // final line lacks CR LF cannot pass unnoticed.
        EXPECT_NE(end, std::string::npos) << "a line without CR LF at the end of the file";
        if (end == std::string::npos)
            break;
        out.push_back(file.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

// A colour with a known identifier prints that name, any other prints "$" and eight upper-case hex
// digits: 0xFF000000 is clScrollBar, but 0xFE000000 prints as "$FE000000".
TEST(ColourText, IdentifierWhenTheColourHasOneElseEightHexDigits) {
    struct Row {
        genome::Colour colour;
        const char* text;
    };
    for (const Row& row :
         {Row{0x000000, "clBlack"}, Row{0x0000FF, "clRed"}, Row{0xC0DCC0, "clMoneyGreen"},
          Row{0xFF00000F, "clBtnFace"}, Row{0xFF000000, "clScrollBar"}, Row{0x1FFFFFFF, "clNone"},
          Row{0x00FF8000, "$00FF8000"}, Row{0x00ABCDEF, "$00ABCDEF"}, Row{0x00000001, "$00000001"},
          Row{0xFE000000, "$FE000000"}}) {
        EXPECT_EQ(ColourText(row.colour), row.text) << std::hex << row.colour;
    }
}

// Fields are counted over nonempty runs, so the empty column still leaves fg00003 as field 5,
// while the four-field line has no field 5 and never matches.
const text::TextList kGenes = Genes({
    "# chromosome\tstart\tend\tstrand\tname",
    "chr1\t100\t400\t+\tfg00001",
    "chr1\t500\t900\t-\tfg00002\tnote",
    "chr2\t\t50\t70\t+\tfg00003",  // an empty column shifts the ID to field 5
    "chr2\t60\t80\t+\tfg00001 ",   // a trailing blank is part of the field
    "chr2\t90\t95\tfg00001",       // four fields only
    "chr3\t10\t20\t+\tfg00001",
    "chr3\t30\t40\t+\tFG00004",
    "chr4\t5\t6\t+\tfg00001\textra",
});

TEST(QuickSearch, WritesEveryExactMatchInTableOrder) {
    const auto file = QuickSearchResult(kGenes, "fg00001", 0x0000FF);
    ASSERT_TRUE(file);
    EXPECT_EQ(*file,
              "#clRed\r\n# chromosome\tstart\tend\tstrand\tname\r\n"
              "chr1\t100\t400\t+\tfg00001\r\n"
              "chr3\t10\t20\t+\tfg00001\r\n"
              "chr4\t5\t6\t+\tfg00001\textra\r\n");
}

// The quick search needs the whole field with the same case: "FG00001" and the prefix "fg0000"
// find nothing, and an empty ID gives no file at all.
TEST(QuickSearch, ComparesTheWholeFieldWithLetterCase) {
    struct Row {
        const char* id;
        std::vector<std::string> matches;  // empty: no result at all
    };
    const std::vector<Row> rows = {
        {"fg00003", {"chr2\t\t50\t70\t+\tfg00003"}},
        {"fg00001 ", {"chr2\t60\t80\t+\tfg00001 "}},
        {"FG00001", {}},
        {"fg00004", {}},
        {"fg0000", {}},
        {"", {}},
        {"name", {"# chromosome\tstart\tend\tstrand\tname"}},  // the header line is a gene line
    };
    for (const Row& row : rows) {
        const auto file = QuickSearchResult(kGenes, row.id, 0x00FF8000);
        if (row.matches.empty()) {
            EXPECT_FALSE(file) << row.id;
            continue;
        }
        ASSERT_TRUE(file) << row.id;
        // The quick search's colour line has no blank after "#", unlike the list search's "#
        // clRed".
        std::vector<std::string> expected = {"#$00FF8000", std::string(kColumnLine)};
        expected.insert(expected.end(), row.matches.begin(), row.matches.end());
        EXPECT_EQ(Lines(*file), expected) << row.id;
    }
}

// Only blanks and tabs split a line. Control characters are trimmed from line ends but kept inside
// a field. Single characters and all-digit fields are dropped, and a repeat that differs only in
// case keeps its first spelling. Sorted orders by character code ignoring case, so "+2" sorts
// before "-1" and "..".
TEST(ParseIdList, FieldsOfTrimmedLinesLongerThanOneCharacterAndNotAllDigits) {
    struct Row {
        const char* pasted;
        std::vector<std::string> ids;  // sorted ignoring case
    };
    const std::vector<Row> rows = {
        {"fg00001 fg00002\tfg00003", {"fg00001", "fg00002", "fg00003"}},
        {"7\n12345\nx\n", {}},
        {"fg00001\r\nFG00001\rfg00001\n", {"fg00001"}},
        {"FG00002\nfg00002", {"FG00002"}},  // the first spelling stays
        {"  \t fg9 \t\x01\r\n\n\n", {"fg9"}},
        {"\x01\x02"
         "ab\x1f",
         {"ab"}},
        {"a\x01"
         "b",
         {"a\x01"
          "b"}},  // only blanks and tabs separate
        {"-1 +2 0x12 007 1e5 ..", {"+2", "-1", "..", "0x12", "1e5"}},
        {"c3\nA1\nb2", {"A1", "b2", "c3"}},
        {"", {}},
    };
    for (const Row& row : rows) {
        const IdList ids = ParseIdList(row.pasted);
        EXPECT_EQ(ids.Sorted(), row.ids) << row.pasted;
        EXPECT_EQ(ids.Size(), row.ids.size()) << row.pasted;
    }
}

TEST(IdList, LooksUpAndRemovesIgnoringCase) {
    IdList ids;
    EXPECT_TRUE(ids.Add("Fg00001"));
    EXPECT_FALSE(ids.Add("fG00001"));
    EXPECT_TRUE(ids.Contains("FG00001"));
    EXPECT_FALSE(ids.Contains("fg0000"));
    EXPECT_TRUE(ids.Remove("fg00001"));
    EXPECT_FALSE(ids.Remove("fg00001"));
    EXPECT_TRUE(ids.Empty());
}

// Unlike the quick search, matching ignores case: FG00001 finds the chr1 fg00001 line and fg00004
// finds FG00004. Missing IDs come out sorted ignoring case: A1, b2, c3.
TEST(ListSearch, FirstGeneLinePerIdThenTheMissingOnesInCaseInsensitiveOrder) {
    const IdList ids = ParseIdList("FG00001\nc3\nfg00004\nA1\nfg00003\nb2\n");
    EXPECT_EQ(Lines(ListSearchResult(kGenes, ids, 0x000080)),
              (std::vector<std::string>{"# clMaroon", std::string(kColumnLine),
                                        "chr1\t100\t400\t+\tfg00001", "chr2\t\t50\t70\t+\tfg00003",
                                        "chr3\t30\t40\t+\tFG00004", "# A1 was not found!",
                                        "# b2 was not found!", "# c3 was not found!"}));
}

TEST(ListSearch, NoMatchStillGivesTheHeadersAndOneLinePerId) {
    const std::string file = ListSearchResult(kGenes, ParseIdList("zz9\nYY8"), 0x00FF8000);
    EXPECT_EQ(file,
              "# $00FF8000\r\n# chromosome\tstart\tend\tstrand\tname\r\n"
              "# YY8 was not found!\r\n# zz9 was not found!\r\n");
    // An empty table and an empty list still give both header lines.
    EXPECT_EQ(ListSearchResult(text::TextList(), IdList(), 0),
              "# clBlack\r\n# chromosome\tstart\tend\tstrand\tname\r\n");
}

// Even IDs have two lines (chr1, chr2) but only the chr1 line is written, giving 2 headers + 500
// found + 500 missing = 1002 lines. Zero padding makes the case-insensitive order of the missing
// IDs their numeric order.
TEST(ListSearch, OneThousandIdsOverTheTableInOnePass) {
    // Every second ID has a gene line, some twice; the not-found lines follow the ID order.
    text::TextList genes;
    std::string pasted;
    for (int i = 0; i < 1000; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "fg%05d", i);
        // id + 2 skips "fg"; every third ID is pasted as "FG", e.g. i = 3 gives "FG00003", and the
        // not-found line keeps that spelling.
        pasted += std::string(i % 3 == 0 ? "FG" : "fg") + (id + 2) + "\n";
        if (i % 2 == 0) {
            genes.Add("chr1\t" + std::to_string(i) + "\t" + std::to_string(i + 5) + "\t+\t" + id);
            genes.Add("chr2\t" + std::to_string(i) + "\t" + std::to_string(i + 5) + "\t+\t" + id);
        }
    }
    const std::vector<std::string> lines = Lines(ListSearchResult(genes, ParseIdList(pasted), 0));
    ASSERT_EQ(lines.size(), 2u + 500u + 500u);
    for (int k = 0; k < 500; ++k) {
        char id[16];
        std::snprintf(id, sizeof id, "fg%05d", 2 * k);
        EXPECT_EQ(lines[2 + k].rfind("chr1\t", 0), 0u) << lines[2 + k];
        EXPECT_NE(lines[2 + k].find(id), std::string::npos);
        const int missing = 2 * k + 1;
        std::snprintf(id, sizeof id, "%s%05d", missing % 3 == 0 ? "FG" : "fg", missing);
        EXPECT_EQ(lines[502 + k], std::string("# ") + id + " was not found!");
    }
}

// Empty or blank-only names, "." and "..", slash, backslash, NUL and "&" are refused. Dots
// elsewhere, as in ".hidden" or "...", and inner spaces are allowed.
TEST(ListNameProblem, RefusesNamesThatCannotNameTheResultFile) {
    struct Row {
        std::string name;
        bool refused;
    };
    for (const Row& row : {Row{"", true}, Row{" \t", true}, Row{"my list", false},
                           Row{"a.b", false}, Row{".hidden", false}, Row{"...", false},
                           Row{".", true}, Row{"..", true}, Row{"a/b", true}, Row{"a\\b", true},
                           Row{std::string("a\0b", 3), true}, Row{"R&D", true}, Row{"&", true}}) {
        EXPECT_EQ(ListNameProblem(row.name).has_value(), row.refused) << row.name;
    }
}

}  // namespace
}  // namespace corvane::selection
