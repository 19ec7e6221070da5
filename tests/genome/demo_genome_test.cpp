// The demo genome generator writes a folder that loads cleanly: no gene line is skipped, every
// row lies inside its chromosome, every colour text of every track resolves, and the FASTA files
// hold exactly the chromosome lengths.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/testing.h"
#include "demo/demo_genome.h"
#include "genome/genome.h"
#include "platform/error.h"
#include "text/fields.h"
#include "text/numbers.h"
#include "text/textlist.h"

namespace corvane::genome {
namespace {

using text::FieldAt;
using text::FieldCount;
using text::kTab;

// The demo genome is written once for the whole suite into one shared TempDir. SetUp reloads
// colours, chromosomes and the gene table from it for each test, so tests share files but never a
// Genome.
class DemoGenomeTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new corvane::testing::TempDir();
        // dir_ is a static pointer so the folder outlives every test of the suite;
        // TearDownTestSuite deletes it, which removes the folder.
        demo::WriteDemoGenome(dir_->Path(), 100);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        folders_ = Folders::For(dir_->Path());
        LoadColours(genome_, folders_);
        LoadChromosomes(genome_, folders_);
        // ASSERT ends the test before DistributeGenes if the gene table could not be loaded.
        // sample_ keeps the gene ID that DistributeGenes returns.
        ASSERT_TRUE(LoadGeneTable(genome_, folders_));
        sample_ = DistributeGenes(genome_);
    }
    text::TextList Lines(const std::string& rel) const {
        text::TextList list;
        list.LoadFromFile(dir_->Path() + rel);
        return list;
    }
    // A row's chromosome is known and its start and end lie inside it, in order.
    void ExpectInside(const std::string& row, const std::string& where) const {
        // An unknown chromosome name gives a number below 1. The ASSERTs leave the method before
        // ChromosomeLength is asked about it or about an unparsed end.
        const int n = genome_.ChromosomeNumber(FieldAt(1, row, kTab));
        ASSERT_GE(n, 1) << where << ": " << row;
        const auto start = text::ParseInteger(FieldAt(2, row, kTab));
        const auto end = text::ParseInteger(FieldAt(3, row, kTab));
        ASSERT_TRUE(start && end) << where << ": " << row;
        EXPECT_GE(*start, 1) << where << ": " << row;
        EXPECT_LE(*start, *end) << where << ": " << row;
        EXPECT_LE(*end, genome_.ChromosomeLength(n)) << where << ": " << row;
    }
    // Removes every '#' and trims the blanks, so "# clRed " becomes "clRed".
    static std::string HeaderText(std::string line) {
        line.erase(std::remove(line.begin(), line.end(), '#'), line.end());
        return std::string(text::Trim(line));
    }

    static corvane::testing::TempDir* dir_;
    Folders folders_;
    Genome genome_;
    std::optional<std::string> sample_;
};

corvane::testing::TempDir* DemoGenomeTest::dir_ = nullptr;

TEST_F(DemoGenomeTest, GenesAllLoadInsideTheirChromosomesWithAscendingIdentifiers) {
    EXPECT_EQ(genome_.chromosomeCount, 4);
    int rows = 0, placed = 0;
    std::string lastId;
    for (const std::string& line : genome_.geneTable.Lines()) {
        if (line.empty() || line[0] == '#')
            continue;
        ++rows;
        ExpectInside(line, "genes");
        const std::string id = FieldAt(5, line, kTab);
        // IDs are "fg" plus exactly five digits, so comparing them as strings matches their
        // numeric order.
        EXPECT_THAT(id, ::testing::MatchesRegex("fg[0-9]{5}"));
        EXPECT_GT(id, lastId);
        EXPECT_THAT(FieldAt(4, line, kTab), ::testing::AnyOf("+", "-"));
        lastId = id;
    }
    // Adds up lists 1 to kMaxGeneLists. placed equal to rows means every non-comment line reached
    // some chromosome's list.
    for (int n = 1; n <= kMaxGeneLists; ++n)
        placed += genome_.chromosomeGeneLists[n].Count();
    EXPECT_GT(rows, 100);
    EXPECT_EQ(placed, rows);  // no gene line was skipped
    ASSERT_TRUE(sample_.has_value());
    EXPECT_THAT(*sample_, ::testing::StartsWith("fg"));
    // WriteGeneListFiles and WriteGenomeStats write into _stats, which the test must create itself
    // because there is no start-up here.
    dir_->MakeDir("_stats");  // start-up creates it
    WriteGeneListFiles(genome_, folders_);
    WriteGenomeStats(genome_, folders_);
    EXPECT_EQ(genome_.chromosomeGeneLists[0].Count(), 4 + 2);
}

TEST_F(DemoGenomeTest, FastaFilesHoldTheChromosomeLengths) {
    for (int n = 1; n <= genome_.chromosomeCount; ++n) {
        const std::string name(genome_.ChromosomeName(n));
        const text::TextList fasta = Lines("_data/" + name + ".fasta");
        ASSERT_GT(fasta.Count(), 1);
        EXPECT_THAT(fasta[0], ::testing::StartsWith(">" + name + " "));
        std::size_t length = 0;
        for (int i = 1; i < fasta.Count(); ++i) {
            EXPECT_LE(fasta[i].size(), 80u);
            EXPECT_EQ(fasta[i].find_first_not_of("ACGTN"), std::string::npos) << fasta[i];
            length += fasta[i].size();
        }
        EXPECT_EQ(length, static_cast<std::size_t>(genome_.ChromosomeLength(n))) << name;
    }
}

// The extension decides where colours appear. In .freq, the first header's odd fields (1, 3, 5 and
// so on) are colours. In .expr, the header has none and each row's last field is a colour. Any
// other kind has a whole header that is one colour. Only a file's first header line is checked.
TEST_F(DemoGenomeTest, EveryTrackRowIsPlacedAndEveryColourResolves) {
    struct Track {
        std::string rel;
        int minFields;
    } tracks[] = {
        {"Genes/all genes.posn", 5},        {"Genes/secondary metabolism.posn", 5},
        {"Homology/ESTs.blast", 7},         {"Expression/leaf/day3.expr", 4},
        {"Expression/SNP density.freq", 4}, {"Composition/GC content.graph", 4},
    };
    for (const Track& t : tracks) {
        const text::TextList lines = Lines(t.rel);
        const std::string kind = text::PathExtension(t.rel);
        int headers = 0, rows = 0;
        for (const std::string& line : lines.Lines()) {
            // ASSERT here rejects any empty line, which also guards the line[0] read just below.
            ASSERT_FALSE(line.empty()) << t.rel;
            if (line[0] == '#') {
                const std::string header = HeaderText(line);
                if (++headers != 1)
                    continue;
                if (kind == "freq") {
                    for (int f = 1; f <= FieldCount(header, kTab); f += 2) {
                        EXPECT_NO_THROW(
                            ResolveColour(genome_.colourTable, FieldAt(f, header, kTab)));
                    }
                } else if (kind != "expr") {
                    EXPECT_NO_THROW(ResolveColour(genome_.colourTable, header)) << t.rel;
                }
                continue;
            }
            ++rows;
            EXPECT_GE(FieldCount(line, kTab), t.minFields) << t.rel << ": " << line;
            ExpectInside(line, t.rel);
            if (kind == "expr") {
                EXPECT_NO_THROW(ResolveColour(genome_.colourTable, text::LastFieldView(line, kTab)))
                    << line;
            }
        }
        // Each track must hold at least one placed row besides its headers.
        EXPECT_GT(rows, 0) << t.rel;
    }
}

}  // namespace
}  // namespace corvane::genome
