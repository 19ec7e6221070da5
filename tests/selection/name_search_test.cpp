// The searches by gene name: a text that no gene line carries as its ID but that is a gene's
// name finds that gene's lines; a search by ID comes out byte for byte as the search by ID
// alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "genome/gene_names.h"
#include "selection/search.h"

namespace corvane::selection {
namespace {

text::TextList Table() {
    text::TextList table;
    for (const char* line :
         {"# chromosome\tstart\tend\tstrand\tname", "I\t100\t900\t+\tYAL001C",
          "I\t1000\t1900\t-\tYAL002W", "II\t50\t600\t+\tYBL001C", "II\t700\t800\t+\tYBL001C",
          "VI\t5000\t6000\t-\tYFL039C", "VI\t7000\t8000\t+\tybl001c", "VI\t9000\t9500\t+\tPAU8"})
        table.Add(line);
    return table;
}

constexpr std::string_view kNames =
    "# ID\tname\tkind\n"
    "YAL001C\tTFC3\tName\n"
    "YAL002W\tPAU8\tAlias\n"  // also another gene's ID
    "YAL002W\tVPS8\tName\n"
    "YBL001C\tECM15\tName\n"
    "YBL001C\tshared\tAlias\n"
    "YFL039C\tACT1\tName\n"
    "YFL039C\tShared\tAlias\n";

// Lists of IDs only, and texts that are nobody's name: the same bytes as without names.
TEST(NameSearchTest, SearchesByIdAreUnchangedByteForByte) {
    const text::TextList table = Table();
    const genome::GeneIndex genes(table, kNames);
    const char* lists[] = {
        "YAL001C\n",
        "yal001c\nYBL001C\nnothere\n",
        "PAU8\nYFL039C\n",  // an ID that is also a name: found by ID
        "name\n",           // field 5 of the column line
        "  YFL039C\tYAL002W 12345 x\n\nabsent other\n",
        "",
    };
    for (const char* pasted : lists) {
        const IdList ids = ParseIdList(pasted);
        ListSearchCounts counts;
        EXPECT_EQ(ListSearchResult(table, ids, 0x0000FF, genes, &counts),
                  ListSearchResult(table, ids, 0x0000FF))
            << pasted;
        EXPECT_EQ(counts.byName, 0u) << pasted;
    }
    for (const char* id : {"YAL001C", "YBL001C", "ybl001c", "PAU8", "name", "YFL039C "}) {
        EXPECT_EQ(QuickSearchResult(table, id, 0x0000FF, genes),
                  QuickSearchResult(table, id, 0x0000FF))
            << id;
    }
}

TEST(NameSearchTest, ANameFindsItsGenesLinesAsTheirIdsWould) {
    const text::TextList table = Table();
    const genome::GeneIndex genes(table, kNames);
    // The quick search: every line of every gene of the name, in table order.
    EXPECT_EQ(QuickSearchResult(table, "ecm15", 0x0000FF, genes),
              "#clRed\r\n# chromosome\tstart\tend\tstrand\tname\r\n"
              "II\t50\t600\t+\tYBL001C\r\nII\t700\t800\t+\tYBL001C\r\n");
    EXPECT_EQ(QuickSearchResult(table, "SHARED", 0x0000FF, genes),
              "#clRed\r\n# chromosome\tstart\tend\tstrand\tname\r\n"
              "II\t50\t600\t+\tYBL001C\r\nII\t700\t800\t+\tYBL001C\r\n"
              "VI\t5000\t6000\t-\tYFL039C\r\n");
    EXPECT_FALSE(QuickSearchResult(table, "ACT", 0x0000FF, genes));

    // The list search: the first line of each gene, merged with the IDs' lines in table order,
    // each once; the rest "not found".
    ListSearchCounts counts;
    EXPECT_EQ(ListSearchResult(table, ParseIdList("act1\nYAL001C\nshared\nECM15\nzzz9\n"), 0x0000FF,
                               genes, &counts),
              "# clRed\r\n# chromosome\tstart\tend\tstrand\tname\r\n"
              "I\t100\t900\t+\tYAL001C\r\nII\t50\t600\t+\tYBL001C\r\n"
              "VI\t5000\t6000\t-\tYFL039C\r\n# zzz9 was not found!\r\n");
    EXPECT_EQ(counts.byId, 1u);
    EXPECT_EQ(counts.byName, 3u);
    EXPECT_EQ(counts.notFound, 1u);
    EXPECT_EQ(counts.Text(), "5 lines: 1 found by ID, 3 by name, 1 not found");
    EXPECT_EQ((ListSearchCounts{1, 0, 0}).Text(), "1 line: 1 found by ID, 0 by name, 0 not found");
}

}  // namespace
}  // namespace corvane::selection
