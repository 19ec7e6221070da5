// One alias table for every import: genome import writes _data/aliases and matches its
// annotation through it, track import matches rows through it, and what still does not match is
// explained with the likely chromosome.

#include <gtest/gtest.h>

#include "import/fixture.h"
#include "platform/error.h"

namespace corvane::import {
namespace {

using corvane::testing::ReadBytes;
using corvane::testing::TempDir;
using testing::Recorder;

constexpr std::string_view kAliasesHead =
    "# chromosome\tanother name for it (edit freely; used by import, the locus box and the "
    "searches)\n";

// Yeast named as Ensembl names it, annotated with UCSC's names: every gene finds its chromosome.
// A forced import again keeps the user's own aliases of chromosomes that are still there.
TEST(AliasesImport, GenomeImportWritesTheTableAndMatchesItsAnnotationThroughIt) {
    TempDir dir;
    GenomeOptions o;
    o.fasta = dir.Write("g.fa", ">I\nACGTACGTAC\n>IV\nACGTACGTACGTACGTACGT\n>Mito\nACGTACGT\n");
    o.annotation = dir.Write("g.gff3",
                             "##gff-version 3\n"
                             "chrIV\t.\tgene\t2\t9\t.\t+\t.\tID=YDL001W\n"
                             "chrM\t.\tgene\t1\t5\t.\t-\t.\tID=Q0010\n"
                             "mitochondrion\t.\tgene\t6\t8\t.\t+\t.\tID=Q0020\n"
                             "chrI\t.\tgene\t3\t4\t.\t+\t.\tID=YAL001C\n"
                             "chrV\t.\tgene\t3\t4\t.\t+\t.\tID=YEL001C\n");
    Recorder r;
    const GenomeResult result = ImportGenome(dir.Path() + "G", o, r);
    const std::string data = dir.Path() + "G/_data/";
    EXPECT_EQ(result.genes, 4u);
    EXPECT_EQ(result.skippedGenes, 1u);
    EXPECT_EQ(ReadBytes(data + "genes"),
              "# chromosome\tstart\tend\tstrand\tname\n"
              "I\t3\t4\t+\tYAL001C\nIV\t2\t9\t+\tYDL001W\nMito\t1\t5\t-\tQ0010\n"
              "Mito\t6\t8\t+\tQ0020\n");
    EXPECT_EQ(ReadBytes(data + "aliases"),
              std::string(kAliasesHead) +
                  "I\tchrI\nIV\tchrIV\nMito\tchrMito\nMito\tM\nMito\tMT\nMito\tchrM\n"
                  "Mito\tchrMT\nMito\tmitochondrion\n");

    // The user's lines come first and stay; lines of chromosomes no longer there go.
    dir.Write("G/_data/aliases", "IV\tfourth\nMito\tmt_genome\n");
    o.fasta = dir.Write("g2.fa", ">I\nACGT\n>IV\nACGTACGT\n");
    o.annotation.clear();
    o.force = true;
    ImportGenome(dir.Path() + "G", o, r);
    EXPECT_EQ(ReadBytes(data + "aliases"),
              std::string(kAliasesHead) + "IV\tfourth\nI\tchrI\nIV\tchrIV\n");
}

// Rows named by aliases land on their chromosomes; a damaged aliases file is told once and its
// usable lines serve; what matches nothing is explained with the likely chromosome.
TEST(AliasesImport, TrackImportMatchesThroughTheTableAndExplainsWhatDidNot) {
    TempDir dir;
    dir.Write("G/_data/chromosomes", "I=1000\nIV=2000\nMito=500\n");
    dir.Write("G/_data/aliases", "Mito\tchrM\nbroken line\nnone\tx\nIV\tfourth\n");
    const std::string program = dir.Path() + "G/";
    const std::string source = dir.Write("cov.bedGraph",
                                         "chrM\t0\t10\t1.5\n"
                                         "fourth\t0\t10\t2\n"
                                         "chrIV\t10\t20\t3\n"
                                         "chr04\t0\t10\t4\n"
                                         "Chromosome_1\t0\t10\t5\n"
                                         "Chromosome_1\t10\t20\t5\n"
                                         "plasmid\t0\t10\t6\n");
    Recorder r;
    const TrackResult result = ImportTrack(program + "Cov/cov.graph", source, {}, r);
    EXPECT_EQ(result.rows, 3u);
    EXPECT_EQ(result.unknownRows, 4u);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0], program +
                                 "_data/aliases:2: 'broken' is not a chromosome of "
                                 "_data/chromosomes (and 1 more problem in the file); the rest "
                                 "of the file is used");
    const std::string written = ReadBytes(program + "Cov/cov.graph");
    EXPECT_NE(written.find("Mito\t1\t10\t1"), std::string::npos) << written;
    EXPECT_NE(written.find("IV\t1\t10\t2"), std::string::npos) << written;
    EXPECT_NE(written.find("IV\t11\t20\t3"), std::string::npos) << written;

    const NameAdvice advice = AdviseOnNames(result, ChromosomeNamesOf(program, r));
    EXPECT_EQ(advice.RenameText(), "chr04\tIV\nChromosome_1\tI\n");
    EXPECT_EQ(advice.Message(),
              "4 rows on 3 names matched no chromosome: 'chr04' (1 row), 'Chromosome_1' (2 "
              "rows), 'plasmid' (1 row). Likely: 'chr04' is 'IV', 'Chromosome_1' is 'I'. To "
              "match them, give lines \"name-in-file<TAB>chromosome\" as the rename table, or "
              "add lines \"chromosome<TAB>name-in-file\" to _data/aliases for every import.");

    // The rename text as the rename table: every row lands.
    TrackOptions renamed;
    renamed.renameFile = dir.Write("rename.txt", advice.RenameText());
    renamed.force = true;
    const TrackResult again = ImportTrack(program + "Cov/cov.graph", source, renamed, r);
    EXPECT_EQ(again.rows, 6u);
    const NameAdvice rest = AdviseOnNames(again, ChromosomeNamesOf(program, r));
    EXPECT_EQ(rest.RenameText(), "");
    EXPECT_EQ(rest.Message().substr(0, 66),
              "1 row on 1 name matched no chromosome: 'plasmid' (1 row). To match");
}

}  // namespace
}  // namespace corvane::import
