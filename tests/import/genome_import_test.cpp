// Genome import: FASTA and annotation in, the _data files out; refusals change nothing.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "import/fixture.h"
#include "platform/error.h"
#include "platform/fs.h"

namespace corvane::import {
namespace {

using corvane::testing::ReadBytes;
using corvane::testing::TempDir;
using testing::Recorder;

// What a folder holds, by name (the build folder of an import must never stay behind).
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : platform::ListFolder(folder))
        names.push_back(e.name);
    // Sorted so that the comparisons with the expected name lists hold whatever order the folder
    // listing returns.
    std::sort(names.begin(), names.end());
    return names;
}

std::string Bases(char c, std::size_t n) {
    return std::string(n, c);
}

TEST(GenomeImport, FastaAndGff3BecomeTheDataFiles) {
    // The same FASTA is read plain and gzip-compressed, and both runs must give identical data
    // files and counts.
    for (const bool gz : {false, true}) {
        SCOPED_TRACE(gz ? "gzip" : "plain");
        TempDir dir;
        // CR LF, lower case, lines of any width, a description after the name.
        const std::string fasta = ">chrB first record\r\nACGTacgt\r\n" + Bases('N', 70) +
                                  "\r\nTT\r\n>chrA\n" + Bases('g', 60) + "\n" + Bases('c', 3) +
                                  "\n";
        // The mRNA line is neither written nor counted as skipped. The gene, pseudogene and
        // ncRNA_gene lines become genes. The chrC, past and bad lines are the three skipped ones.
        const std::string gff3 =
            "##gff-version 3\n"
            "chrA\t.\tgene\t20\t30\t.\t+\t.\tID=gene:a2\n"
            "chrB\t.\tgene\t50\t80\t.\t-\t.\tID=b2\n"
            "chrB\t.\tgene\t5\t9\t.\t+\t.\tID=b1\n"
            "chrA\t.\tmRNA\t1\t2\t.\t+\t.\tID=m\n"
            "chrA\t.\tpseudogene\t1\t10\t.\t.\t.\tID=a1\n"
            "chrB\t.\tncRNA_gene\t5\t6\t.\t+\t.\tID=b0\n"
            "chrC\t.\tgene\t1\t10\t.\t+\t.\tID=c1\n"
            "chrA\t.\tgene\t60\t64\t.\t+\t.\tID=past\n"
            "chrA\t.\tgene\tx\t64\t.\t+\t.\tID=bad\n";
        const std::string fastaPath = dir.Path() + (gz ? "g.fa.gz" : "g.fa");
        if (gz)
            testing::WriteGzip(fastaPath, fasta);
        else
            dir.Write("g.fa", fasta);
        GenomeOptions o;
        o.fasta = fastaPath;
        o.annotation = dir.Write("g.gff3", gff3);
        Recorder r;
        const GenomeResult result = ImportGenome(dir.Path() + "G", o, r);
        const std::string data = dir.Path() + "G/_data/";
        // Lengths count bases only: chrB is 8 + 70 + 2 = 80 and chrA is 60 + 3 = 63. The file
        // lists them in FASTA order, not by name.
        EXPECT_EQ(ReadBytes(data + "chromosomes"), "chrB=80\nchrA=63\n");
        // The description after the name is dropped, and the bases are rewrapped at 60 a line.
        // That gives 8 letters + 52 N on the first line, then the remaining 18 N + TT.
        EXPECT_EQ(ReadBytes(data + "chrB.fasta"),
                  ">chrB\nACGTacgt" + Bases('N', 52) + "\n" + Bases('N', 18) + "TT\n");
        EXPECT_EQ(ReadBytes(data + "chrA.fasta"), ">chrA\n" + Bases('g', 60) + "\nccc\n");
        // FASTA order, then start; equal starts in file order.
        EXPECT_EQ(ReadBytes(data + "genes"),
                  "# chromosome\tstart\tend\tstrand\tname\n"
                  "chrB\t5\t9\t+\tb1\nchrB\t5\t6\t+\tb0\nchrB\t50\t80\t-\tb2\n"
                  "chrA\t1\t10\t.\ta1\nchrA\t20\t30\t+\ta2\n");
        // aliases and colors are written although no input names them. Nothing but these files is
        // left in _data.
        EXPECT_EQ(Names(data),
                  (std::vector<std::string>{"aliases", "chrA.fasta", "chrB.fasta", "chromosomes",
                                            "colors", "gene_names", "genes"}));
        // Genes without names: the names file holds its header alone.
        EXPECT_EQ(ReadBytes(data + "gene_names"), "# ID\tname\tkind\n");
        EXPECT_EQ(Names(dir.Path() + "G/"), std::vector<std::string>{"_data"});
        EXPECT_EQ(result.sequences, 2u);
        // 80 + 63 bases over the two records.
        EXPECT_EQ(result.bases, 143u);
        EXPECT_EQ(result.genes, 5u);
        EXPECT_EQ(result.skippedGenes, 3u);
        EXPECT_EQ(result.Summary(),
                  "2 sequences, 143 bases, 5 genes written to " + data +
                      "; 3 skipped (line 9: gene past ends at 64, past the end of chrA (63); "
                      "line 10: start 'x' or end '64' is not a whole number; "
                      "1 gene on chrC, which is not in the FASTA)");
        EXPECT_TRUE(result.coloursWritten);
    }
}

TEST(GenomeImport, BlanksAndControlCharactersInSequenceLinesAreNoBases) {
    // Lines of every width up to 40, each without a blank and with one at every place; bytes
    // above 0x7F and '!' (0x21) are kept like letters.
    TempDir dir;
    // The multi-byte UTF-8 letter, 0xFF, '~' and 0x7F all lie above ' ' as unsigned bytes, so they
    // must survive as bases.
    const std::string letters = "ACGTNacgtn\xC3\xA9!~\x7F\xFF";
    // Every byte here is at or below ' ', so each must be dropped from the sequence.
    const char kBlanks[] = {' ', '\t', '\r', '\x01', '\x1F', '\x0B', '\x1C'};
    std::string fasta = ">chrX\n";
    std::string bases;
    for (std::size_t width = 1; width <= 40; ++width) {
        // at == width places no blank, giving the line without one.
        for (std::size_t at = 0; at <= width; ++at) {
            std::string line;
            for (std::size_t k = 0; k < width; ++k)
                line += letters[(width * 3 + at + k) % letters.size()];
            if (at < width)
                line[at] = kBlanks[(width + at) % sizeof kBlanks];
            fasta += line + "\n";
            // The expected bases follow the same rule: keep a byte only when, as unsigned, it is
            // above ' '.
            for (const char c : line) {
                if (static_cast<unsigned char>(c) > ' ')
                    bases += c;
            }
        }
    }
    // The output is expected in lines of 60 bases, with a shorter last line.
    std::string expected = ">chrX\n";
    for (std::size_t at = 0; at < bases.size(); at += 60)
        expected += bases.substr(at, 60) + "\n";
    GenomeOptions o;
    o.fasta = dir.Write("g.fa", fasta);
    Recorder r;
    const GenomeResult result = ImportGenome(dir.Path() + "G", o, r);
    EXPECT_EQ(result.bases, bases.size());
    // Compared with == inside EXPECT_TRUE, so a failure does not print both long strings.
    EXPECT_TRUE(ReadBytes(dir.Path() + "G/_data/chrX.fasta") == expected);
}

TEST(GenomeImport, GtfGenesWithoutGeneLinesAndAnotherIdentifier) {
    TempDir dir;
    GenomeOptions o;
    o.fasta = dir.Write("g.fasta", ">1\n" + Bases('A', 100) + "\n");
    // No gene lines: each gene spans all lines with its gene_id. G2 runs from 10 to 40 on '-', and
    // G3 from 5 to 6.
    o.annotation = dir.Write("g.gtf",
                             "1\ts\texon\t30\t40\t.\t-\t.\tgene_id \"G2\"; transcript_id \"T2\";\n"
                             "1\ts\tCDS\t10\t20\t.\t-\t.\tgene_id \"G2\"; gene_name \"two\";\n"
                             "1\ts\texon\t5\t6\t.\t+\t.\tgene_id \"G3\";\n");
    // G2 takes "two" from the one line that has gene_name. G3 has none and keeps its gene_id, G3.
    o.idAttribute = "gene_name";
    Recorder r;
    ImportGenome(dir.Path() + "G", o, r);
    EXPECT_EQ(ReadBytes(dir.Path() + "G/_data/genes"),
              "# chromosome\tstart\tend\tstrand\tname\n1\t5\t6\t+\tG3\n1\t10\t40\t-\ttwo\n");
}

TEST(GenomeImport, NamesThatCannotWorkAreRefusedBeforeAnythingIsWritten) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {">\nACGT\n", "the name is empty"},
        {">a/b\nACGT\n", "'/'"},
        {">a\\b\nACGT\n", "'/'"},
        {">a=b\nACGT\n", "'='"},
        {">.\nACGT\n", "\".\""},
        {">..\nACGT\n", "\".\""},
        {std::string(">a\x01z\nACGT\n"), "control character"},
        {">chrA\nAC\n>CHRA\nGT\n", "letter case ignored"},
        {"ACGT\n>chrA\nAC\n", "before the first"},
        {">chrA\n>chrB\nAC\n", "holds no sequence"},
        {"", "no FASTA record"},
    };
    for (const auto& [fasta, reason] : cases) {
        SCOPED_TRACE(fasta);
        TempDir dir;
        // The genome folder exists beforehand, so the check after the import can prove it stayed
        // empty.
        dir.MakeDir("G");
        GenomeOptions o;
        o.fasta = dir.Write("g.fa", fasta);
        Recorder r;
        try {
            ImportGenome(dir.Path() + "G", o, r);
            // Reached only when ImportGenome returns instead of throwing.
            ADD_FAILURE() << "not refused";
        } catch (const Error& e) {
            // Only a part of the message is matched. The backslash name must also mention '/'.
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
        // A refused name leaves no file or build folder behind.
        EXPECT_TRUE(Names(dir.Path() + "G/").empty());
    }
}

TEST(GenomeImport, AnExistingDataFolderIsReplacedWholeOnlyWhenForced) {
    TempDir dir;
    dir.Write("G/_data/chromosomes", "old=5\n");
    dir.Write("G/_data/old.fasta", ">old\nACGTA\n");
    dir.Write("G/_data/colors", "mine=clRed\n");
    GenomeOptions o;
    o.fasta = dir.Write("g.fa", ">new\nAC\n");
    Recorder r;
    // Without force, an existing _data folder is refused and its files stay as they were.
    EXPECT_THROW(ImportGenome(dir.Path() + "G", o, r), Error);
    EXPECT_EQ(ReadBytes(dir.Path() + "G/_data/chromosomes"), "old=5\n");

    // A cancelled import leaves the old folder too.
    o.force = true;
    Recorder cancel;
    // With cancelAfter 0 the first Progress call already returns false, since ++calls gives 1,
    // which is not <= 0.
    cancel.cancelAfter = 0;
    EXPECT_THROW(ImportGenome(dir.Path() + "G", o, cancel), Cancelled);
    EXPECT_EQ(ReadBytes(dir.Path() + "G/_data/chromosomes"), "old=5\n");
    EXPECT_EQ(Names(dir.Path() + "G/"), std::vector<std::string>{"_data"});

    // The forced run replaces the whole folder, so old.fasta disappears. The existing colors file
    // is kept as it was, and coloursWritten reports false.
    const GenomeResult result = ImportGenome(dir.Path() + "G", o, r);
    EXPECT_EQ(Names(dir.Path() + "G/_data/"),
              (std::vector<std::string>{"aliases", "chromosomes", "colors", "new.fasta"}));
    EXPECT_EQ(ReadBytes(dir.Path() + "G/_data/colors"), "mine=clRed\n");
    EXPECT_FALSE(result.coloursWritten);
    EXPECT_EQ(Names(dir.Path() + "G/"), std::vector<std::string>{"_data"});
}

// A large genome stopped part way, while the thread that writes its files is busy with them:
// cancelled after 16 MiB read, or failing on a record larger than the file-size limit (which
// stops root too). The old folder stays as it was and nothing else is left.
TEST(GenomeImport, AnImportStoppedWhileItsFilesAreWrittenLeavesTheOldFolder) {
    TempDir dir;
    dir.Write("G/_data/chromosomes", "old=5\n");
    dir.Write("G/_data/old.fasta", ">old\nACGTA\n");
    std::string fasta;
    for (int k = 0; k < 300; ++k)
        fasta += ">contig_" + std::to_string(k) + "\n" + Bases("ACGT"[k % 4], 120000) + "\n";
    // This record is 9 MiB, above the 8 MiB file-size limit set for the failing run, so writing
    // large.fasta must fail.
    fasta += ">large\n" + Bases('A', 9u << 20) + "\n";
    GenomeOptions o;
    o.fasta = dir.Write("g.fa", fasta);
    o.force = true;

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With a limit below the FASTA size even the test input or the import could not be written, so
    // the test is skipped.
    if (saved.rlim_cur != RLIM_INFINITY && saved.rlim_cur < fasta.size())
        GTEST_SKIP() << "the file-size limit is below what the test writes";
    // SIGXFSZ is ignored so that a write past the limit fails with an error instead of ending the
    // process.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "a record too large");
        Recorder r;
        // cancelAfter 1 lets the first Progress call pass and cancels on the second. 1 << 30 never
        // cancels in this run.
        r.cancelAfter = cancel ? 1 : 1 << 30;
        struct rlimit small = saved;
        small.rlim_cur = 8u << 20;
        if (!cancel) {
            // The smaller limit applies only to the run that must fail on the large record.
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        std::string message;
        try {
            ImportGenome(dir.Path() + "G", o, r);
        } catch (const Cancelled&) {
            message = "cancelled";
        } catch (const Error& e) {
            message = e.what();
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        if (cancel) {
            EXPECT_EQ(message, "cancelled");
        } else {
            // The message must name large.fasta and carry the system's "File too large" text for
            // the failed write.
            EXPECT_NE(message.find("large.fasta\". File too large"), std::string::npos) << message;
        }
        EXPECT_EQ(Names(dir.Path() + "G/"), std::vector<std::string>{"_data"});
        // After either stop, _data holds just the old two files, and no other folder is left in G.
        EXPECT_EQ(Names(dir.Path() + "G/_data/"),
                  (std::vector<std::string>{"chromosomes", "old.fasta"}));
        EXPECT_EQ(ReadBytes(dir.Path() + "G/_data/chromosomes"), "old=5\n");
    }
    // The SIGXFSZ handler in place before the test is put back.
    std::signal(SIGXFSZ, previous);
}

}  // namespace
}  // namespace corvane::import
