// corvane-cli check: start-up and every track file, each problem with its file and line.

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

TEST_F(CliTest, CheckReportsEveryProblemWithFileAndLine) {
    const std::string F = dir.Path();
    dir.Write("tracks/bad.expr",
              "#x\nchr1\t1\t2\tclRed\nchr1\t1\t2\tnocolour\nchr9\t1\t2\tclRed\n");
    // Checked one by one, or every track file of the menus (in menu order) without --track.
    Result r = Cli({"check", F, "--track", "tracks/genes.posn"});
    EXPECT_EQ(r.status, kOk);
    EXPECT_EQ(r.out, "no problems; 1 track file checked\n");
    EXPECT_EQ(r.err, "");

    r = Cli({"check", F});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.out, F +
                         "tracks/bad.expr:3: 'nocolour' is not a valid integer value (the row's "
                         "colour; the redraw stops here)\n" +
                         F + "tracks/bad.expr:4: unknown chromosome 'chr9'\n" +
                         "2 problems: 2 in 1 of 3 track files checked, 0 at start-up\n");

    r = Cli({"check", F, "--track", "tracks/gone.posn"});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.out, F + "tracks/gone.posn: File not found: \"" + F + "tracks/gone.posn\"\n" +
                         "1 problem: 1 in 1 of 1 track file checked, 0 at start-up\n");
}

TEST_F(CliTest, CheckReportsStartUp) {
    // A file where a working folder belongs: the window's error box, then the rest goes on.
    dir.Write("_seqs", "");
    Result r = Cli({"check", dir.Path(), "--track", "tracks/genes.posn"});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.out,
              "Could not create missing Seqs Folder!\n"
              "1 problem: 0 in 0 of 1 track file checked, 1 at start-up\n");

    // Chromosome lines that load but do not draw as written.
    TempDir odd;
    odd.Write("_data/colors", "");
    odd.Write("_data/chromosomes", "chr1=1000\nchr2\nchr3=12k\n");
    r = Cli({"check", odd.Path()});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.out, odd.Path() +
                         "_data/chromosomes:2: no '=' between name and length: block 2 has no "
                         "name and no backbone\n" +
                         odd.Path() +
                         "_data/chromosomes:3: length '12k' is not an integer: block 3 has no "
                         "backbone\n"
                         "2 problems: 0 in 0 of 0 track files checked, 2 at start-up\n");

    TempDir empty;
    empty.Write("_data/colors", "");
    r = Cli({"check", empty.Path()});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.out, "Cannot open file \"" + empty.Path() +
                         "_data/chromosomes\". No such file or directory. To import a genome: "
                         "corvane-cli import genome \"" +
                         empty.Path() +
                         "\" --fasta FILE [--gff3 FILE | --gtf FILE]\n"
                         "start-up failed; no track file checked\n");
}

}  // namespace
}  // namespace corvane::cli
