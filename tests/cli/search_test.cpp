// corvane-cli search: the quick search and the ID-list search write the window's files.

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

// Runs the search command on the fixture's genome folder and checks the .posn files it leaves
// under temp/, one scenario after another: the quick search, a failing case-sensitive search, the
// ID-list search, a table of refused calls, unusable list names, and a folder without a genes
// file. The steps share one folder and run in order. The second check expects the file the first
// search wrote, so moving or dropping the first search breaks it. Expected files use CRLF line
// ends: a colour line, the column header, one line per hit.
TEST_F(CliTest, SearchesWriteTheWindowsFiles) {
    const std::string F = dir.Path();
    const std::string temp = F + "temp/";
    // The header row every written file carries right after its colour line.
    const std::string columns = "# chromosome\tstart\tend\tstrand\tname\r\n";
    Result r = Cli({"search", F, "--id", "fg00002", "--colour", "clred"});
    EXPECT_EQ(r.status, kOk) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    // The colour was given as "clred" and is written back as "#clRed", so the name's letter case
    // is not kept from the option.
    EXPECT_EQ(ReadBytes(temp + "temp.posn"),
              "#clRed\r\n" + columns + "chr3\t1500\t1600\t-\tfg00002\r\n");

    // Letter case matters in the quick search: no match, the warning, the old file kept.
    r = Cli({"search", F, "--id", "FG00002", "--colour", "clRed"});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.err, "Could not find this fusarium ID!\n");
    // Still the bytes from the first search: the failed search must not rewrite or truncate
    // temp.posn.
    EXPECT_EQ(ReadBytes(temp + "temp.posn"),
              "#clRed\r\n" + columns + "chr3\t1500\t1600\t-\tfg00002\r\n");

    // The list search reads the file as pasted text, ignoring letter case.
    const std::string ids = dir.Write("ids.txt", "FG00002 fg00001\r\n  missing\t7\n");
    // The list file mixes spaces, tabs, CRLF and LF between tokens, and its IDs differ in case
    // from the genes file.
    r = Cli({"search", F, "--ids", ids, "--name", "mine", "--colour", "$00FF8000"});
    EXPECT_EQ(r.status, kOk) << r.err;
    // A "$" colour is written after "# " with a space, unlike the "#clRed" form above. Hits come
    // out as fg00001 then fg00002, not in the list's order, and only "missing" gets a not-found
    // line while "7" gets none.
    EXPECT_EQ(ReadBytes(temp + "mine.posn"), "# $00FF8000\r\n" + columns +
                                                 "chr1\t100\t400\t+\tfg00001\r\n"
                                                 "chr3\t1500\t1600\t-\tfg00002\r\n"
                                                 "# missing was not found!\r\n");

    struct Row {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // Usage errors end with this hint and kUsage; the unreadable-list row below has neither.
    const std::string trySearch = "Try 'corvane-cli search --help' for more information.\n";
    const std::vector<Row> rows = {
        {{"--id", "fg00001"},
         kUsage,
         "corvane-cli: missing required option --colour\n" + trySearch},
        {{"--id", "fg00001", "--colour", "reddish"},
         kUsage,
         "corvane-cli: --colour 'reddish' is not a colour (clRed, #FF0000, $000000FF, ...)\n" +
             trySearch},
        {{"--id", "a", "--ids", ids, "--colour", "clRed"},
         kUsage,
         "corvane-cli: give either --id or --ids\n" + trySearch},
        {{"--id", "a", "--name", "n", "--colour", "clRed"},
         kUsage,
         "corvane-cli: --name goes with --ids\n" + trySearch},
        {{"--ids", ids, "--colour", "clRed"},
         kUsage,
         "corvane-cli: missing required option --name\n" + trySearch},
        {{"--ids", F + "none.txt", "--name", "n", "--colour", "clRed"},
         kFailure,
         "Cannot open file \"" + F + "none.txt\". No such file or directory\n"},
    };
    // Each row adds its own options after "search" and the folder.
    for (const Row& row : rows) {
        std::vector<std::string> args = {"search", F};
        args.insert(args.end(), row.args.begin(), row.args.end());
        r = Cli(args);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.err, row.err);
    }
    // A list name that cannot name a file: the window's message, nothing written.
    r = Cli({"search", F, "--ids", ids, "--name", "a/b", "--colour", "clRed"});
    EXPECT_EQ(r.status, kFailure);
    // The expected text is dereferenced, so the test relies on ListNameProblem reporting a problem
    // for "a/b".
    EXPECT_EQ(r.err, *selection::ListNameProblem("a/b") + "\n");
    // Nothing may be created under temp/ for the part of the name before the slash.
    EXPECT_FALSE(platform::FolderExists(temp + "a"));
    // An empty name: refused, no hidden ".posn" written.
    r = Cli({"search", F, "--ids", ids, "--name", "", "--colour", "clRed"});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.err, *selection::ListNameProblem("") + "\n");
    EXPECT_FALSE(platform::FileExists(temp + ".posn"));

    // Without a genes file there is nothing to search.
    TempDir bare;
    // This folder has colours and chromosomes but no _data/genes.
    bare.Write("_data/colors", "");
    bare.Write("_data/chromosomes", "chr1=100\n");
    r = Cli({"search", bare.Path(), "--id", "fg00001", "--colour", "clRed"});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_EQ(r.err, "The searches need the genes file \"" + bare.Path() + "_data/genes\"\n");
}

}  // namespace
}  // namespace corvane::cli
