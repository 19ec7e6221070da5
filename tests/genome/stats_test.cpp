/*
 * Tests the genome report the writer puts in the stats folder: its column layout, the derived
 * bases per gene, rows for odd lengths, the empty case and rewriting. The Report helper runs the
 * full sequence of load, gene files and report, then returns the report bytes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "genome/fixture.h"
#include "genome/genome.h"

namespace corvane::genome {
namespace {

using ::testing::ElementsAre;
using testing::GeneLines;
using testing::GenomeFolder;

// Loads the files, writes the gene files and the report, and returns the report's bytes.
std::string Report(GenomeFolder& folder, Genome* out = nullptr) {
    Genome g = folder.Load();
    WriteGeneListFiles(g, folder.folders());
    WriteGenomeStats(g, folder.folders());
    // Hands the Genome back so callers can inspect list 0, which also receives the report lines.
    if (out != nullptr)
        *out = std::move(g);
    return folder.Stats("stats");
}

// Columns are right-aligned to widths 3, 4, 7, 4 and 5, separated by single blanks, and a wider
// value widens only its own row. Bases per gene are length/genes truncated, so 12345678/7 gives
// 1763668. Rows follow chromosome number, not file order.
TEST(WriteGenomeStatsTest, RowsArePaddedAndWidenedNeverCut) {
    GenomeFolder folder;
    std::string chromosomes = "chr1=4000000\nc2=999\n";
    for (int n = 3; n <= 11; ++n)
        chromosomes += "s" + std::to_string(n) + "=10\n";
    chromosomes += "scaffold_12=12345678\n";
    folder.WriteData("chromosomes", chromosomes);
    folder.WriteData("genes", "# chromosome\tstart\tend\tstrand\tname\n" +
                                  GeneLines("scaffold_12", 7) + GeneLines("chr1", 1250) +
                                  GeneLines("c2", 3));
    Genome g;
    const std::string report = Report(folder, &g);
    EXPECT_EQ(report,
              "### chrom length #genes bp/gene\r\n"
              "  1 chr1 4000000 1250  3200\r\n"
              "  2   c2     999    3   333\r\n"
              " 12 scaffold_12 12345678    7 1763668\r\n"
              "\r\n");
    EXPECT_THAT(
        g.chromosomeGeneLists[0].Lines(),
        ElementsAre("### chrom length #genes bp/gene", "  1 chr1 4000000 1250  3200",
                    "  2   c2     999    3   333", " 12 scaffold_12 12345678    7 1763668", ""));
}

// An unreadable length reports 0 with 0 per gene. -4000/3 truncates toward zero to -1333. The
// "a=b=100" chromosome gets no row despite its five genes.
TEST(WriteGenomeStatsTest, UnreadableNegativeAndHugeLengths) {
    GenomeFolder folder;
    folder.WriteData("chromosomes",
                     "bad=12 \nneg=-4000\nmax=2147483647\nhex=$10\na=b=100\nmin=-2147483648\n");
    folder.WriteData("genes", GeneLines("bad", 2) + GeneLines("neg", 3) + GeneLines("max", 1) +
                                  GeneLines("hex", 3) + GeneLines("a", 5) + GeneLines("min", 1));
    EXPECT_EQ(Report(folder),
              "### chrom length #genes bp/gene\r\n"
              "  1  bad       0    2     0\r\n"
              "  2  neg   -4000    3 -1333\r\n"
              "  3  max 2147483647    1 2147483647\r\n"
              "  4  hex      16    3     5\r\n"
              "  6  min -2147483648    1 -2147483648\r\n"
              "\r\n");
}

TEST(WriteGenomeStatsTest, NoGeneLinesGiveHeaderAndEmptyLine) {
    // Without any gene assigned to a chromosome, the report is just the header and an empty line.
    for (const char* genes : {"", "# only a comment\n", "unknown\t1\t2\t+\tfg1\n"}) {
        GenomeFolder folder;
        folder.WriteData("chromosomes", "chr1=100\n");
        folder.WriteData("genes", genes);
        EXPECT_EQ(Report(folder), "### chrom length #genes bp/gene\r\n\r\n") << genes;
    }
}

TEST(WriteGenomeStatsTest, WritingAgainGivesTheSameReportAndReplacesTheFile) {
    GenomeFolder folder;
    folder.WriteData("chromosomes", "chr1=1000\n");
    folder.WriteData("genes", GeneLines("chr1", 4));
    folder.dir().Write("_stats/stats", std::string(4096, 'x'));
    Genome g = folder.Load();
    WriteGenomeStats(g, folder.folders());
    const std::string first = folder.Stats("stats");
    WriteGenomeStats(g, folder.folders());
    EXPECT_EQ(folder.Stats("stats"), first);
    EXPECT_EQ(first, "### chrom length #genes bp/gene\r\n  1 chr1    1000    4   250\r\n\r\n");
    // List 0 holds the three report lines once, so writing again replaces them rather than
    // appending.
    EXPECT_EQ(g.chromosomeGeneLists[0].Count(), 3);
}

}  // namespace
}  // namespace corvane::genome
