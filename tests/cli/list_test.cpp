// corvane-cli list: the gene list dialog's listing of named chromosomes or of a drag.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_fixture.h"
#include "common/bmp_reader.h"
#include "common/testing.h"
#include "platform/fs.h"
#include "selection/search.h"

namespace corvane::cli {
namespace {

TEST_F(CliTest, ListByNamesAndByADragAgree) {
    const std::string F = dir.Path();
    const std::string listing =
        "posn\ttracks\\genes\tclRed\nchr3\t101\t1500\t1600\n\n"
        "posn\ttracks\\other\tclBlue\nchr3\t2000\t1\t2000\n\n";
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string out;
    };
    const std::vector<Row> rows = {
        {"names", {"--chromosomes", "chr3", "--from", "1201", "--to", "1801"}, listing},
        {"names in any case and order, range reversed",
         {"--chromosomes", "CHR3,chr1", "--from", "1801", "--to", "1201"},
         listing},
        // Whole genome at 100 columns: scale 30. With two lanes, chromosome 3's block spans rows
        // 100 to 139; columns 40 and 60 are nucleotides 1201 and 1801.
        {"drag", {"--select", "40,105,60,110", "--width", "100"}, listing},
        {"drag from right to left", {"--select", "60,110,40,105", "--width", "100"}, listing},
        // From the block's top row to the row below it: the comparisons are strict, so no
        // block is crossed and nothing is listed.
        {"drag from edge to edge", {"--select", "40,100,60,140", "--width", "100"}, ""},
        {"drag over no block", {"--select", "0,0,99,19", "--width", "100"}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = {
            "list", F, "--track", "tracks/genes.posn", "--track", "tracks/other.posn"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const Result r = Cli(args);
        EXPECT_EQ(r.status, kOk);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, row.out);
    }
}

// A track whose file name holds ':' and '.' is titled as its menu item reads; its bytes are
// listed unchanged, Latin-1 or not.
TEST_F(CliTest, ListTitleNamesTheTrackAsTheMenuDoes) {
    dir.Write("Comp/GC:AT v1.2.posn", "#clRed\nchr3\t1500\t1600\tprot\xe9ine\n");
    const Result r = Cli({"list", dir.Path(), "--track", "Comp/GC:AT v1.2.posn", "--chromosomes",
                          "chr3", "--from", "1", "--to", "2000"});
    EXPECT_EQ(r.status, kOk);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "posn\tComp\\GC:AT v1.2\tclRed\nchr3\t101\t1500\t1600\tprot\xe9ine\n\n");
}

TEST_F(CliTest, ListAndFragmentFailures) {
    const std::string F = dir.Path();
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::string tryList = "Try 'corvane-cli list --help' for more information.\n";
    const std::string tryFragment = "Try 'corvane-cli fragment --help' for more information.\n";
    const std::vector<Row> rows = {
        {{"list", F, "--chromosomes", "chrX", "--from", "1", "--to", "9"},
         kFailure,
         "Chromosome not found: \"chrX\"\n"},
        {{"list", F, "--chromosomes", "chr1", "--from", "1", "--to", "9", "--track",
          "tracks/gone.posn"},
         kFailure,
         "Cannot open file \"" + F + "tracks/gone.posn\". No such file or directory\n"},
        {{"list", F, "--from", "1", "--to", "9"},
         kUsage,
         "corvane-cli: give either --chromosomes or --select\n" + tryList},
        {{"list", F, "--chromosomes", "chr1", "--from", "1", "--to", "9", "--width", "5"},
         kUsage,
         "corvane-cli: --width goes with --select\n" + tryList},
        {{"list", F, "--chromosomes", "chr1", "--from", "one", "--to", "9"},
         kUsage,
         "corvane-cli: --from 'one' is not an integer\n" + tryList},
        {{"list", F, "--select", "1,2,3", "--width", "100"},
         kUsage,
         "corvane-cli: --select '1,2,3' is not X1,Y1,X2,Y2\n" + tryList},
        {{"list", F, "--select", "1,2,3,4,5", "--width", "100"},
         kUsage,
         "corvane-cli: --select '1,2,3,4,5' is not X1,Y1,X2,Y2\n" + tryList},
        {{"fragment", F, "chrQ", "1", "2"}, kFailure, "Chromosome not found: \"chrQ\"\n"},
        {{"fragment", F, "chr2", "1", "10"}, kFailure, "Fasta file not found: chr2.fasta\n"},
        {{"fragment", F, "chr1", "x", "2"},
         kUsage,
         "corvane-cli: A 'x' is not an integer\n" + tryFragment},
        {{"fragment", F, "chr1", "1"}, kUsage, "corvane-cli: missing B\n" + tryFragment},
    };
    for (const Row& row : rows) {
        std::string call;
        for (const auto& a : row.args)
            call += a + " ";
        SCOPED_TRACE(call);
        const Result r = Cli(row.args);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.err, row.err);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(platform::FileExists(F + "_seqs/chr2_fragment.fasta"));
}

// A drag needs the layout, not the picture: a track whose colour cannot be converted is listed
// as the window's drag lists it, and the listing is the one of the same rows in a good colour.
TEST_F(CliTest, ListByADragDoesNotNeedThePicture) {
    dir.Write("tracks/hit.posn", "#hit\nchr3\t1500\t1600\tfg1\n");
    dir.Write("tracks/good.posn", "#clRed\nchr3\t1500\t1600\tfg1\n");
    const auto list = [&](const std::string& track) {
        // Two lanes: chromosome 3's block spans rows 100 to 139.
        return Cli({"list", dir.Path(), "--select", "0,105,99,110", "--width", "100", "--track",
                    "tracks/genes.posn", "--track", track});
    };
    const Result bad = list("tracks/hit.posn");
    const Result good = list("tracks/good.posn");
    EXPECT_EQ(bad.status, kOk);
    EXPECT_EQ(bad.err, "");
    EXPECT_EQ(bad.out,
              "posn\ttracks\\genes\tclRed\nchr3\t101\t1500\t1600\n\n"
              "posn\ttracks\\hit\thit\nchr3\t101\t1500\t1600\tfg1\n\n");
    ASSERT_EQ(good.status, kOk);
    std::string expected = good.out;
    expected.replace(expected.find("good\tclRed"), 10, "hit\thit");
    EXPECT_EQ(bad.out, expected);
    // Drawing it still fails, as in the window.
    EXPECT_EQ(Cli({"render", dir.Path(), "-o", out, "--width", "100", "--track", "tracks/hit.posn"})
                  .status,
              kFailure);
}

}  // namespace
}  // namespace corvane::cli
