// corvane-cli locate: every place a text names, with how it was found, and its exit statuses;
// corvane-cli search takes names as the window does.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "platform/fs.h"

namespace corvane::cli {
namespace {

// chr1..chr3 of the tool's fixture, an alias, genes with names (one shared, one the name of a
// chromosome, one an ID in another letter case).
class LocateTest : public CliTest {
  protected:
    LocateTest() {
        dir.Write("_data/aliases", "chr1\tI\n");
        dir.Write("_data/genes",
                  "# chromosome\tstart\tend\tstrand\tname\n"
                  "chr1\t100\t400\t+\tYAL001C\n"
                  "chr1\t500\t900\t-\tYAL002W\n"
                  "chr3\t1500\t1600\t-\tYCL001W\n"
                  "chr3\t1700\t1800\t+\tYCL001W\n"
                  "chr3\t1900\t1950\t+\tact1\n"
                  "chrQ\t1\t5\t+\tYQ1\n");
        dir.Write("_data/gene_names",
                  "# ID\tname\tkind\n"
                  "YAL001C\tTFC3\tName\n"
                  "YAL001C\tPAU8\tAlias\n"
                  "YAL002W\tVPS8\tName\n"
                  "YCL001W\tPAU8\tAlias\n"
                  "YCL001W\tACT1\tName\n"
                  "YCL001W\tchr2\tAlias\n"
                  "YQ1\tQUEER\tName\n");
        F = dir.Path();
    }
    std::string F;
};

TEST_F(LocateTest, PrintsEveryMatchWithHowItWasFound) {
    struct Case {
        std::vector<std::string> texts;
        int status;
        std::string out;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"tfc3"}, kOk, "tfc3\tchr1\t100\t400\tYAL001C\tName\n", ""},
        {{"YAL002W"}, kOk, "YAL002W\tchr1\t500\t900\tYAL002W\tID\n", ""},
        // A shared name: each gene, in the genes file's order.
        {{"pau8"},
         kOk,
         "pau8\tchr1\t100\t400\tYAL001C\tAlias\npau8\tchr3\t1500\t1600\tYCL001W\tAlias\n",
         ""},
        // An ID (letter case ignored) before another gene's name.
        {{"ACT1"},
         kOk,
         "ACT1\tchr3\t1900\t1950\tact1\tID\nACT1\tchr3\t1500\t1600\tYCL001W\tName\n",
         ""},
        // A chromosome (by name or alias) before the gene that carries its name.
        {{"CHR2"},
         kOk,
         "CHR2\tchr2\t1\t500\t.\tchromosome\nCHR2\tchr3\t1500\t1600\tYCL001W\tAlias\n",
         ""},
        {{"I"}, kOk, "I\tchr1\t1\t1000\t.\tchromosome\n", ""},
        {{"chr3:1,500-1,600", "chr1:20"},
         kOk,
         "chr3:1,500-1,600\tchr3\t1500\t1600\t.\tstretch\nchr1:20\tchr1\t20\t20\t.\tposition\n",
         ""},
        // No match: told, the others printed, exit status 1. A gene on a chromosome the genome
        // lacks leads nowhere.
        {{"VPS8", "nothing", "QUEER"},
         kUsage,
         "VPS8\tchr1\t500\t900\tYAL002W\tName\n",
         "corvane-cli locate: no match for 'nothing'\n"
         "corvane-cli locate: no match for 'QUEER'\n"},
        {{"TFC"}, kUsage, "", "corvane-cli locate: no match for 'TFC'\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"locate", F};
        args.insert(args.end(), c.texts.begin(), c.texts.end());
        const Result r = Cli(args);
        EXPECT_EQ(r.status, c.status) << c.texts.front();
        EXPECT_EQ(r.out, c.out) << c.texts.front();
        EXPECT_EQ(r.err, c.err) << c.texts.front();
    }
    // Nothing is written into the folder.
    EXPECT_FALSE(platform::FolderExists(F + "_stats"));
    EXPECT_FALSE(platform::FolderExists(F + "temp"));
}

TEST_F(LocateTest, ExitStatusesOfMistakesAndAGenomeWithoutNames) {
    Result r = Cli({"locate", F});
    EXPECT_EQ(r.status, kUsage);
    EXPECT_NE(r.err.find("missing TEXT"), std::string::npos) << r.err;
    r = Cli({"locate"});
    EXPECT_EQ(r.status, kUsage);
    r = Cli({"locate", F + "nowhere", "x"});
    EXPECT_EQ(r.status, kFailure);
    // Without the names file, IDs alone; a damaged one is told once and the rest used.
    std::filesystem::remove(F + "_data/gene_names");
    r = Cli({"locate", F, "yal001c", "TFC3"});
    EXPECT_EQ(r.status, kUsage);
    EXPECT_EQ(r.out, "yal001c\tchr1\t100\t400\tYAL001C\tID\n");
    dir.Write("_data/gene_names", "YAL001C\tTFC3\tName\nbroken\nGHOST\tBOO\tName\n");
    r = Cli({"locate", F, "TFC3"});
    EXPECT_EQ(r.status, kOk);
    EXPECT_EQ(r.out, "TFC3\tchr1\t100\t400\tYAL001C\tName\n");
    EXPECT_EQ(r.err, F + "_data/gene_names:2: a line holds an ID, a TAB, a name, and a TAB and "
                         "its kind (and 1 more problem in the file); the rest of the file is "
                         "used\n");
}

TEST_F(LocateTest, SearchTakesNamesAsTheWindowDoes) {
    const std::string columns = "# chromosome\tstart\tend\tstrand\tname\r\n";
    Result r = Cli({"search", F, "--id", "pau8", "--colour", "clRed"});
    EXPECT_EQ(r.status, kOk) << r.err;
    EXPECT_EQ(ReadBytes(F + "temp/temp.posn"), "#clRed\r\n" + columns +
                                                   "chr1\t100\t400\t+\tYAL001C\r\n"
                                                   "chr3\t1500\t1600\t-\tYCL001W\r\n"
                                                   "chr3\t1700\t1800\t+\tYCL001W\r\n");
    const std::string ids = dir.Write("ids.txt", "VPS8\nyal001c\nnone\n");
    r = Cli({"search", F, "--ids", ids, "--name", "mine", "--colour", "clRed"});
    EXPECT_EQ(r.status, kOk) << r.err;
    EXPECT_EQ(ReadBytes(F + "temp/mine.posn"), "# clRed\r\n" + columns +
                                                   "chr1\t100\t400\t+\tYAL001C\r\n"
                                                   "chr1\t500\t900\t-\tYAL002W\r\n"
                                                   "# none was not found!\r\n");
    // A damaged names file is told but does not fail the search.
    dir.Write("_data/gene_names", "YAL002W\tVPS8\tName\nGHOST\tBOO\tName\n");
    r = Cli({"search", F, "--id", "vps8", "--colour", "clRed"});
    EXPECT_EQ(r.status, kOk);
    EXPECT_NE(r.err.find("'GHOST' is not a gene ID of _data/genes"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace corvane::cli
