// Genes found by ID or by any of their names: look-up with letter case ignored, names shared by
// several genes, completions by prefix, and a names file that is damaged in places.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "genome/gene_names.h"
#include "text/textlist.h"

namespace corvane::genome {
namespace {

text::TextList Genes() {
    text::TextList genes;
    genes.Assign({"# chromosome\tstart\tend\tstrand\tname", "I\t100\t900\t+\tYAL001C",
                  "I\t1000\t1900\t-\tYAL002W", "II\t50\t600\t+\tYBL001C",
                  "II\t700\t800\t+\tYBL001C",  // a second line of the same ID
                  "VI\t5000\t6000\t-\tYFL039C", "VI\t7000\t8000\t+\tACT1-like"});
    return genes;
}

constexpr std::string_view kNames =
    "# ID\tname\tkind\n"
    "YAL001C\tTFC3\tName\n"
    "YAL001C\tFUN24\tAlias\n"
    "YAL001C\tyal001c\tlocus_tag\n"  // the ID in other letter case: never the first name
    "YAL002W\tVPS8\tName\n"
    "YAL002W\tPAU8\tAlias\n"
    "YBL001C\tPAU8\tAlias\n"
    "YFL039C\tACT1\tName\n"
    "YFL039C\tABY1\tAlias\n"
    "YFL039C\tEND7\tAlias\n";

// "ID/kind" of each match, joined by blanks.
std::string Joined(const std::vector<GeneMatch>& matches) {
    std::string out;
    for (const GeneMatch& m : matches)
        out += (out.empty() ? "" : " ") + std::string(m.id) + "/" + std::string(m.kind);
    return out;
}

TEST(GeneIndexTest, FindsGenesByIdAndByNameIgnoringLetterCase) {
    const text::TextList genes = Genes();
    const GeneIndex index(genes, kNames);
    EXPECT_FALSE(index.Problem());
    EXPECT_EQ(index.GeneCount(), 5u);
    EXPECT_EQ(index.NameCount(), 9u);
    struct Case {
        const char* text;
        const char* byId;
        const char* byName;
    };
    const Case cases[] = {
        {"YAL001C", "YAL001C/ID", ""},  // the name equal to its ID: found once, as the ID
        {"yal001c", "YAL001C/ID", ""},
        {"act1", "", "YFL039C/Name"},
        {"ACT1", "", "YFL039C/Name"},
        {"End7", "", "YFL039C/Alias"},
        {"PAU8", "", "YAL002W/Alias YBL001C/Alias"},  // shared: both, in table order
        {"ACT", "", ""},                              // a prefix is no name
        {"ACT1-like", "ACT1-like/ID", ""},
        {"", "", ""},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Joined(index.FindId(c.text)), c.byId) << c.text;
        EXPECT_EQ(Joined(index.FindName(c.text)), c.byName) << c.text;
    }
    // A match carries the gene's first line and chromosome.
    const auto ybl = index.FindName("pau8");
    ASSERT_EQ(ybl.size(), 2u);
    EXPECT_EQ(ybl[1].line, 3);
    EXPECT_EQ(ybl[1].chromosome, "II");
    EXPECT_EQ(ybl[1].text, "PAU8");
}

TEST(GeneIndexTest, FirstNameIsTheFirstNameThatIsNotTheId) {
    text::TextList genes = Genes();
    const GeneIndex index(genes, std::string("YAL001C\tYAL001C\tName\n") + std::string(kNames));
    EXPECT_EQ(index.FirstName("YAL001C"), "TFC3");
    EXPECT_EQ(index.FirstName("YFL039C"), "ACT1");
    EXPECT_EQ(index.FirstName("YBL001C"), "PAU8");
    EXPECT_EQ(index.FirstName("ACT1-like"), "");  // no names
    EXPECT_EQ(index.FirstName("yfl039c"), "");    // the ID exactly
    EXPECT_EQ(index.FirstName("ACT1"), "");       // a name is no ID
    // The index keeps its own copies of the texts.
    genes.Clear();
    EXPECT_EQ(index.FirstName("YFL039C"), "ACT1");
    EXPECT_EQ(index.FindName("abY1").at(0).chromosome, "VI");
}

TEST(GeneIndexTest, CompletesIdsAndNamesByPrefixInFoldedOrder) {
    const GeneIndex index(Genes(), kNames);
    struct Case {
        const char* prefix;
        std::size_t most;
        const char* expected;  // text/ID per completion
    };
    const Case cases[] = {
        {"a", 20, "ABY1/YFL039C ACT1/YFL039C ACT1-like/ACT1-like"},
        {"AC", 20, "ACT1/YFL039C ACT1-like/ACT1-like"},
        {"y", 20, "YAL001C/YAL001C YAL002W/YAL002W YBL001C/YBL001C YFL039C/YFL039C"},
        {"y", 2, "YAL001C/YAL001C YAL002W/YAL002W"},
        {"pau", 20, "PAU8/YAL002W PAU8/YBL001C"},  // a shared name once per gene
        {"PAU8", 20, "PAU8/YAL002W PAU8/YBL001C"},
        {"PAU89", 20, ""},
        {"z", 20, ""},
        {"", 20, ""},
    };
    for (const Case& c : cases) {
        std::string got;
        for (const GeneMatch& m : index.Complete(c.prefix, c.most))
            got += (got.empty() ? "" : " ") + std::string(m.text) + "/" + std::string(m.id);
        EXPECT_EQ(got, c.expected) << c.prefix;
    }
}

// Long texts sort past their first eight bytes too.
TEST(GeneIndexTest, CompletesTextsLongerThanEightBytes) {
    text::TextList genes;
    genes.Assign({"c\t1\t2\t+\tgene_000000012", "c\t3\t4\t+\tgene_000000002",
                  "c\t5\t6\t+\tGENE_00000001", "c\t7\t8\t+\tgene_0000000"});
    const GeneIndex index(genes, "");
    std::string got;
    for (const GeneMatch& m : index.Complete("gene_0000000"))
        got += std::string(m.text) + " ";
    EXPECT_EQ(got, "gene_0000000 gene_000000002 GENE_00000001 gene_000000012 ");
    EXPECT_EQ(Joined(index.FindId("Gene_00000001")), "GENE_00000001/ID");
}

TEST(GeneIndexTest, ADamagedNamesFileIsToldOnceAndTheRestUsed) {
    const std::string text =
        "# ID\tname\tkind\n"
        "YFL039C\tACT1\tName\n"
        "YNOTHERE\tGHOST\tName\n"    // an unknown ID
        "YAL002W\n"                  // no name
        "YAL002W\tVP\x01S8\tName\n"  // a control character
        "YAL002W\t\tName\n"          // an empty name
        "YAL002W\tVPS8\tName\textra\n"
        "YAL002W\tPAU8\n";  // no kind: a plain name
    const GeneIndex index(Genes(), text);
    ASSERT_TRUE(index.Problem());
    EXPECT_EQ(index.Problem()->line, 3u);
    EXPECT_EQ(index.Problem()->reason,
              "'YNOTHERE' is not a gene ID of _data/genes (and 4 more problems in the file); "
              "the rest of the file is used");
    EXPECT_EQ(Joined(index.FindName("act1")), "YFL039C/Name");
    EXPECT_EQ(Joined(index.FindName("pau8")), "YAL002W/name");
    EXPECT_TRUE(index.FindName("ghost").empty());
    EXPECT_TRUE(index.FindName("vps8").empty());
}

TEST(GeneNamesTest, NameProblemsAndFileText) {
    EXPECT_FALSE(GeneNameProblem("ACT1"));
    EXPECT_FALSE(GeneNameProblem("GeneID:850504"));
    EXPECT_FALSE(GeneNameProblem("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(GeneNameProblem("a\tb"), "the name 'a\\tb' holds a TAB");
    EXPECT_EQ(GeneNameProblem("a\nb"), "the name 'a\\x0Ab' holds a line break");
    EXPECT_EQ(GeneNameProblem("a\x7F"), "the name 'a\\x7F' holds a control character");
    EXPECT_EQ(GeneNameProblem(""), "the name is empty");
    EXPECT_EQ(GeneNamesText({{"g1", "ACT1", "Name"}, {"g1", "ABY1", "Alias"}}),
              "# ID\tname\tkind\ng1\tACT1\tName\ng1\tABY1\tAlias\n");
}

}  // namespace
}  // namespace corvane::genome
