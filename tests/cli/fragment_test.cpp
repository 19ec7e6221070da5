// corvane-cli fragment: the FASTA fragment the gene list dialog writes.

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

TEST_F(CliTest, FragmentWritesWhatTheDialogWrites) {
    dir.Write("_data/chr1.fasta", ">chr1 test\r\nACGT\n  ACGT  \n\n");
    const std::string fragment = dir.Path() + "_seqs/chr1_fragment.fasta";
    for (const std::vector<std::string>& range :
         std::vector<std::vector<std::string>>{{"chr1", "2", "5"}, {"CHR1", "5", "2"}}) {
        std::vector<std::string> args = {"fragment", dir.Path()};
        args.insert(args.end(), range.begin(), range.end());
        const Result r = Cli(args);
        EXPECT_EQ(r.status, kOk) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadBytes(fragment), ">chr1 test  -> Selected Nucleotides: 2 - 5\r\nCGTA\r\n");
    }
    // A start below 1 starts at 1; an end past the sequence ends with it.
    EXPECT_EQ(Cli({"fragment", dir.Path(), "chr1", "-3", "100"}).status, kOk);
    EXPECT_EQ(ReadBytes(fragment), ">chr1 test  -> Selected Nucleotides: 1 - 8\r\nACGTACGT\r\n");
}

}  // namespace
}  // namespace corvane::cli
