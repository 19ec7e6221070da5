// The genes' other names: read from GFF3 and GTF attributes at genome import and by
// corvane-cli import names (also from a table), written to _data/gene_names in the genes file's
// order; names that would break a row refused with their line; a huge attribute field read in
// bounded memory.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "cli/cli.h"
#include "import/fixture.h"
#include "platform/error.h"
#include "platform/fs.h"

namespace corvane::import {
namespace {

using corvane::testing::ReadBytes;
using corvane::testing::TempDir;
using testing::Recorder;

constexpr std::string_view kHeader = "# ID\tname\tkind\n";

// Imports a genome of one chromosome "c" (1000 nt) with the annotation; the names file's lines
// after its header.
std::string NamesOf(TempDir& dir, const std::string& annotation, Format format, Recorder& r,
                    const std::string& id = {}) {
    GenomeOptions o;
    o.fasta = dir.Write("g.fa", ">c\n" + std::string(1000, 'A') + "\n");
    o.annotation = dir.Write(format == Format::Gtf ? "g.gtf" : "g.gff3", annotation);
    o.idAttribute = id;
    o.force = true;
    ImportGenome(dir.Path() + "G", o, r);
    const std::string names = ReadBytes(dir.Path() + "G/_data/gene_names");
    EXPECT_EQ(names.substr(0, kHeader.size()), kHeader);
    return names.substr(kHeader.size());
}

TEST(GeneNamesImport, Gff3AttributesBecomeNamesInTheGenesOrder) {
    struct Case {
        const char* attributes;
        const char* names;  // the lines for gene "g"
    };
    const Case cases[] = {
        {"ID=g;Name=ACT1", "g\tACT1\tName\n"},
        {"ID=gene:g;Name=ACT1;Alias=ABY1,END7;Alias=x",
         "g\tACT1\tName\ng\tABY1\tAlias\n"
         "g\tEND7\tAlias\ng\tx\tAlias\n"},
        // The kinds' order, whatever the attributes' order.
        {"Dbxref=SGD:S000001855,GeneID:850504;old_locus_tag=OL1;locus_tag=LT1;gene=gg;"
         "gene_name=gn;Alias=al;Name=nm;ID=g",
         "g\tnm\tName\ng\tal\tAlias\ng\tgn\tgene_name\ng\tgg\tgene\ng\tLT1\tlocus_tag\n"
         "g\tOL1\told_locus_tag\ng\tSGD:S000001855\tDbxref\ng\tGeneID:850504\tDbxref\n"},
        // Percent-encoded characters decoded: ',' and ';' inside a name, a blank, UTF-8.
        {"ID=g;Name=a%2Cb;Alias=c%3Bd,e%20f,%C3%A9t%C3%A9",
         "g\ta,b\tName\ng\tc;d\tAlias\n"
         "g\te f\tAlias\ng\t\xC3\xA9t\xC3\xA9"
         "\tAlias\n"},
        // Each name once (the first kind kept); the ID itself and empty values left out.
        {"ID=g;Name=ACT1;gene=ACT1;Alias=g,,ACT1;locus_tag= ", "g\tACT1\tName\n"},
        // No naming attribute at all; attributes of other keys.
        {"ID=g", ""},
        {"ID=g;Note=ACT1;description=actin;Ontology_term=GO:1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        TempDir dir;
        Recorder r;
        EXPECT_EQ(NamesOf(dir, std::string("c\t.\tgene\t10\t20\t.\t+\t.\t") + c.attributes + "\n",
                          Format::Gff3, r),
                  c.names);
        EXPECT_TRUE(r.problems.empty());
    }
    // Several genes: the genes file's order (by start), not the annotation's.
    TempDir dir;
    Recorder r;
    EXPECT_EQ(NamesOf(dir,
                      "c\t.\tgene\t500\t600\t.\t+\t.\tID=late;Name=L1\n"
                      "c\t.\tmRNA\t500\t600\t.\t+\t.\tID=m;Parent=late;Name=notagene\n"
                      "c\t.\tgene\t10\t20\t.\t+\t.\tID=early;Name=E1;Alias=E2\n",
                      Format::Gff3, r),
              "early\tE1\tName\nearly\tE2\tAlias\nlate\tL1\tName\n");
}

TEST(GeneNamesImport, GtfAttributesBecomeNames) {
    struct Case {
        const char* rows;
        const char* names;
    };
    const Case cases[] = {
        {"c\ts\tgene\t10\t20\t.\t+\t.\tgene_id \"g\"; gene_name \"ACT1\";\n",
         "g\tACT1\tgene_name\n"},
        {"c\ts\tgene\t10\t20\t.\t+\t.\tgene_id \"g\"; gene_synonym \"s1\"; gene_synonym \"s2\"; "
         "locus_tag \"LT\"; gene_name \"N\";\n",
         "g\tN\tgene_name\ng\ts1\tgene_synonym\ng\ts2\tgene_synonym\ng\tLT\tlocus_tag\n"},
        // Percent escapes are GFF3's, not GTF's: kept as written.
        {"c\ts\tgene\t10\t20\t.\t+\t.\tgene_id \"g\"; gene_name \"a%2Cb\";\n",
         "g\ta%2Cb\tgene_name\n"},
        {"c\ts\tgene\t10\t20\t.\t+\t.\tgene_id \"g\"; Name \"x\"; transcript_name \"t\";\n", ""},
        // Genes without gene lines: the names of all their rows, each once.
        {"c\ts\texon\t10\t20\t.\t+\t.\tgene_id \"g\"; transcript_id \"t1\"; gene_name \"N\";\n"
         "c\ts\texon\t30\t40\t.\t+\t.\tgene_id \"g\"; gene_name \"N\"; gene_synonym \"S\";\n",
         "g\tN\tgene_name\ng\tS\tgene_synonym\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        TempDir dir;
        Recorder r;
        EXPECT_EQ(NamesOf(dir, c.rows, Format::Gtf, r), c.names);
        EXPECT_TRUE(r.problems.empty());
    }
}

TEST(GeneNamesImport, NamesThatWouldBreakARowAreRefusedWithTheirLine) {
    TempDir dir;
    Recorder r;
    const std::string names =
        NamesOf(dir,
                "##gff-version 3\n"
                "c\t.\tgene\t10\t20\t.\t+\t.\tID=g1;Name=a%09b;Alias=ok1\n"
                "c\t.\tgene\t30\t40\t.\t+\t.\tID=g2;Alias=line%0Abreak,ok2;Dbxref=x%0Dy\n"
                "c\t.\tgene\t50\t60\t.\t+\t.\tID=g3;Name=bell\x07;gene=del%7F\n",
                Format::Gff3, r);
    EXPECT_EQ(names, "g1\tok1\tAlias\ng2\tok2\tAlias\n");
    const std::string file = dir.Path() + "g.gff3:";
    EXPECT_EQ(r.problems,
              (std::vector<std::string>{
                  file + "2: the Name of gene 'g1': the name 'a\\tb' holds a TAB; the name is "
                         "left out",
                  file + "3: the Alias of gene 'g2': the name 'line\\x0Abreak' holds a line "
                         "break; the name is left out",
                  file + "3: the Dbxref of gene 'g2': the name 'x\\x0Dy' holds a line break; "
                         "the name is left out",
                  file + "4: the Name of gene 'g3': the name 'bell\\x07' holds a control "
                         "character; the name is left out",
                  file + "4: the gene of gene 'g3': the name 'del\\x7F' holds a control "
                         "character; the name is left out"}));
    // The genes are kept; the summary tells the refusals.
    EXPECT_EQ(ReadBytes(dir.Path() + "G/_data/genes"),
              "# chromosome\tstart\tend\tstrand\tname\nc\t10\t20\t+\tg1\nc\t30\t40\t+\tg2\n"
              "c\t50\t60\t+\tg3\n");
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome Cli(std::vector<std::string> args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::Run(args, out, err);
    return {status, out.str(), err.str()};
}

// A genome with genes g1, g2, g3 (and g1 twice) and no names file.
class ImportNamesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.Write("G/_data/chromosomes", "chr1=1000\nchr2=500\n");
        dir.Write("G/_data/colors", "");
        dir.Write("G/_data/genes",
                  "# chromosome\tstart\tend\tstrand\tname\nchr2\t1\t9\t+\tg3\n"
                  "chr1\t1\t9\t+\tg1\nchr1\t20\t29\t+\tg2\nchr1\t40\t49\t+\tg1\n");
        program = dir.Path() + "G";
        names = dir.Path() + "G/_data/gene_names";
    }
    TempDir dir;
    std::string program;
    std::string names;
};

TEST_F(ImportNamesTest, AddsOrReplacesTheNamesFromEachSource) {
    const std::string gff = dir.Write(
        "a.gff3",
        "chr1\t.\tgene\t1\t9\t.\t+\t.\tID=g1;Name=ONE;Alias=uno\n"
        "chr1\t.\tgene\t20\t29\t.\t+\t.\tID=g2;locus_tag=LT2\n"
        "chr2\t.\tgene\t1\t9\t.\t+\t.\tID=g3;Name=THREE\n"
        "chr1\t.\tgene\t60\t69\t.\t+\t.\tID=gX;Name=STRANGER\n");  // not in the genes file
    Outcome o = Cli({"import", "names", program, "--gff3", gff});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadBytes(names), std::string(kHeader) +
                                    "g3\tTHREE\tName\ng1\tONE\tName\ng1\tuno\tAlias\n"
                                    "g2\tLT2\tlocus_tag\n");
    EXPECT_EQ(o.out, "4 names of 3 genes written to " + names +
                         "; 1 ID not in the genes file left out (first: 'gX')\n");

    const std::string gtf =
        dir.Write("a.gtf", "chr1\ts\tgene\t1\t9\t.\t+\t.\tgene_id \"g1\"; gene_name \"ONE\";\n");
    o = Cli({"import", "names", program, "--gtf", gtf});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadBytes(names), std::string(kHeader) + "g1\tONE\tgene_name\n");

    // A table: TAB- or blank-separated, an optional kind, comments; bad lines told with their
    // line and left out.
    const std::string table = dir.Write("t.tsv",
                                        "# gene\tsymbol\n"
                                        "g2\tTWO\n"
                                        "g1 uno\n"
                                        "g3\tTHREE\tsymbol\n"
                                        "g2\n"
                                        "g3\tbad\x01name\n"
                                        "g9\tNINE\n"
                                        "\n");
    o = Cli({"import", "names", program, "--table", table});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadBytes(names),
              std::string(kHeader) + "g3\tTHREE\tsymbol\ng1\tuno\tname\ng2\tTWO\tname\n");
    EXPECT_EQ(o.err, table + ":5: a line holds an ID and a name (and optionally its kind)\n" +
                         table +
                         ":6: the name 'bad\\x01name' holds a control character; the name is "
                         "left out\n");
    EXPECT_EQ(o.out, "3 names of 3 genes written to " + names +
                         "; 1 ID not in the genes file left out (first: 'g9'); 2 lines refused\n");
}

TEST_F(ImportNamesTest, RefusalsChangeNothing) {
    const std::string table = dir.Write("t.tsv", "g1\tONE\n");
    dir.Write("G/_data/gene_names", "old");
    struct Call {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string errHas;
    };
    const std::vector<Call> calls = {
        {"no source", {"import", "names", program}, 1, "give one source of names"},
        {"two sources",
         {"import", "names", program, "--table", table, "--gff3", table},
         1,
         "give one source of names"},
        {"--id with a table",
         {"import", "names", program, "--table", table, "--id", "Name"},
         1,
         "--id goes with"},
        {"--fasta",
         {"import", "names", program, "--table", table, "--fasta", "x"},
         1,
         "--fasta does not go with import names"},
        {"missing source",
         {"import", "names", program, "--table", dir.Path() + "none"},
         2,
         "Cannot open file"},
        {"no genome",
         {"import", "names", dir.Path() + "none", "--table", table},
         2,
         "Cannot open file"},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        const Outcome o = Cli(c.args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_NE(o.err.find(c.errHas), std::string::npos) << o.err;
        EXPECT_EQ(ReadBytes(names), "old");
    }
    // A genome without genes.
    TempDir bare;
    bare.Write("B/_data/chromosomes", "c=10\n");
    const Outcome o = Cli({"import", "names", bare.Path() + "B", "--table", table});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("has no genes file"), std::string::npos) << o.err;
    EXPECT_FALSE(platform::FileExists(bare.Path() + "B/_data/gene_names"));
}

// Peak resident size (KiB) of corvane-cli run with args, as a child process.
long ChildPeakKiB(const std::vector<std::string>& args, int& status) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>("corvane-cli"));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(CORVANE_CLI_PATH, argv.data());
        ::_exit(127);
    }
    struct rusage usage {};
    int raw = 0;
    ::wait4(pid, &raw, 0, &usage);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return usage.ru_maxrss;
}

// A gene whose attribute field is 100 MB: its line is reported as too long and skipped, the
// genes around it and their names kept, and the import's memory stays far below the line's size.
// The peak an import may reach while it skips a 100 MB line: far below the line itself. The
// child's peak also counts the test process's pages it shared when forked; under the sanitizers
// those and the sanitizers' own tables and quarantine come to about 90 MB (a test run alone, as
// ctest runs it), so there the bound leaves that room and stays below what holding the line
// would cost.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kBoundedPeakKiB = 160 * 1024;
#else
constexpr long kBoundedPeakKiB = 40 * 1024;
#endif

TEST(GeneNamesImport, AHundredMegabyteAttributeIsReadInBoundedMemory) {
    TempDir dir;
    const std::string fasta = dir.Write("g.fa", ">c\n" + std::string(1000, 'A') + "\n");
    const std::string gff = dir.Path() + "big.gff3";
    {
        std::ofstream out(gff, std::ios::binary);
        out << "c\t.\tgene\t10\t20\t.\t+\t.\tID=g1;Name=ONE\n";
        out << "c\t.\tgene\t30\t40\t.\t+\t.\tID=big;Alias=";
        const std::string chunk(1 << 20, 'x');
        for (int i = 0; i < 100; ++i)
            out << chunk;
        out << "\n";
        out << "c\t.\tgene\t50\t60\t.\t+\t.\tID=g3;Name=THREE\n";
    }
    int status = -1;
    const long peak = ChildPeakKiB(
        {"import", "genome", dir.Path() + "G", "--fasta", fasta, "--gff3", gff}, status);
    EXPECT_EQ(status, 0);
    EXPECT_LT(peak, kBoundedPeakKiB) << "KiB";
    EXPECT_EQ(ReadBytes(dir.Path() + "G/_data/gene_names"),
              std::string(kHeader) + "g1\tONE\tName\ng3\tTHREE\tName\n");

    const std::string table = dir.Path() + "big.tsv";
    {
        std::ofstream out(table, std::ios::binary);
        out << "g1\tUNO\ng3\t";
        const std::string chunk(1 << 20, 'y');
        for (int i = 0; i < 100; ++i)
            out << chunk;
        out << "\ng3\tTRES\n";
    }
    const long tablePeak =
        ChildPeakKiB({"import", "names", dir.Path() + "G", "--table", table}, status);
    EXPECT_EQ(status, 0);
    EXPECT_LT(tablePeak, kBoundedPeakKiB) << "KiB";
    EXPECT_EQ(ReadBytes(dir.Path() + "G/_data/gene_names"),
              std::string(kHeader) + "g1\tUNO\tname\ng3\tTRES\tname\n");
}

}  // namespace
}  // namespace corvane::import
