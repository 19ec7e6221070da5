// corvane-cli demo and --version: the demo genome written whole into a new or empty folder and
// nowhere else; the version line names the commit.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "build_info.h"
#include "cli/cli.h"
#include "cli/demo.h"
#include "common/testing.h"
#include "demo/demo_genome.h"

namespace corvane::cli {
namespace {

namespace fs = std::filesystem;
using corvane::testing::ReadBytes;
using corvane::testing::TempDir;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Calls Run in-process with string streams in place of stdout and stderr, so each test reads both
// outputs and the exit status without starting a process.
Result Cli(const std::vector<std::string>& args) {
    std::ostringstream o, e;
    Result r;
    r.status = Run(args, o, e);
    r.out = o.str();
    r.err = e.str();
    return r;
}

// Every file below folder with its bytes, by relative path.
std::vector<std::pair<std::string, std::string>> Contents(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    // Folders get the marker "<folder>" in place of bytes, so an empty subfolder present on one
    // side only still makes the two lists differ.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string rel = fs::relative(entry.path(), folder).string();
        files.emplace_back(rel, entry.is_directory() ? "<folder>" : ReadBytes(entry.path()));
    }
    // Sorted because the iterator's order is unspecified; two listings of identical trees then
    // compare equal.
    std::sort(files.begin(), files.end());
    return files;
}

// Only the folder's direct entries, sorted, to check that nothing extra was created beside the
// output.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CliDemo, WritesTheDemoGenomeIntoANewOrEmptyFolder) {
    TempDir dir;
    // The library's own output, written straight, to compare with.
    demo::WriteDemoGenome(dir.Path() + "reference");
    const auto reference = Contents(dir.Path() + "reference");
    // Guards against an empty or near-empty reference, which would let the comparisons below pass
    // trivially.
    ASSERT_GT(reference.size(), 10u);

    // Each run writes the whole genome (tens of megabytes): two cases cover the three ways in.
    struct Case {
        const char* what;
        std::string folder;  // as given on the command line
        std::string made;    // where the genome lands
    };
    ::mkdir((dir.Path() + "empty").c_str(), 0777);
    // The trailing slash is dropped from where the genome lands: "empty/" is reported and written
    // as ".../empty", and the message then adds its own "/".
    const std::vector<Case> cases = {
        {"below folders that do not exist yet", dir.Path() + "a/b/demo", dir.Path() + "a/b/demo"},
        {"an empty folder, written with '/'", dir.Path() + "empty/", dir.Path() + "empty"},
    };
    for (const Case& c : cases) {
        const Result r = Cli({"demo", c.folder});
        EXPECT_EQ(r.status, kOk) << c.what << ": " << r.err;
        EXPECT_EQ(r.out,
                  "Demo genome written to " + c.made + "/; open it with: corvane " + c.made + "\n")
            << c.what;
        EXPECT_EQ(r.err, "") << c.what;
        // Byte-for-byte equality with the library's direct output, including the set of
        // subfolders.
        EXPECT_EQ(Contents(c.made), reference) << c.what;
    }
    // Nothing else was left beside them (no folder the genome was written in first).
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a", "empty", "reference"}));
    EXPECT_EQ(Names(dir.Path() + "a/b"), std::vector<std::string>{"demo"});
}

// The line of a successful run quotes a folder the shell would split or expand.
TEST(CliDemo, TheLineSaidOnSuccessQuotesAFolderForTheShell) {
    // A path of letters, digits and "/-._" is left bare; one with a space, an apostrophe or "$" is
    // single-quoted, each apostrophe written as '\'' so the shell rejoins it.
    EXPECT_EQ(DemoWrittenLine("/home/ann/demo-2.1_x"),
              "Demo genome written to /home/ann/demo-2.1_x/; open it with: corvane "
              "/home/ann/demo-2.1_x");
    EXPECT_EQ(DemoWrittenLine("/home/ann/my demo's $HOME"),
              "Demo genome written to /home/ann/my demo's $HOME/; open it with: corvane "
              "'/home/ann/my demo'\\''s $HOME'");
}

TEST(CliDemo, LeavesAFolderThatHoldsAnythingAlone) {
    TempDir dir;
    dir.Write("full/notes.txt", "mine\n");
    dir.Write("file", "x");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // Two refusals of existing targets and two usage errors; a refusal never deletes or adds
    // anything.
    const std::vector<Case> cases = {
        {{"demo", dir.Path() + "full"},
         kFailure,
         "Cannot make the demo genome in \"" + dir.Path() + "full\". The folder is not empty.\n"},
        {{"demo", dir.Path() + "file"},
         kFailure,
         "Cannot make the demo genome in \"" + dir.Path() +
             "file\". It exists and is not a folder.\n"},
        {{"demo"},
         kUsage,
         "corvane-cli: missing FOLDER\nTry 'corvane-cli demo --help' for more information.\n"},
        {{"demo", dir.Path() + "x", dir.Path() + "y"},
         kUsage,
         "corvane-cli: unexpected operand '" + dir.Path() +
             "y'\nTry 'corvane-cli demo --help' for more information.\n"},
    };
    for (const Case& c : cases) {
        const Result r = Cli(c.args);
        // The last argument labels a failing case; for the bare {"demo"} case that label is
        // "demo".
        EXPECT_EQ(r.status, c.status) << c.args.back();
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(ReadBytes(dir.Path() + "full/notes.txt"), "mine\n");
    EXPECT_EQ(ReadBytes(dir.Path() + "file"), "x");
    // Neither the "x" nor the "y" operand of the two-operand usage case was created.
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"file", "full"}));
    EXPECT_EQ(Names(dir.Path() + "full"), std::vector<std::string>{"notes.txt"});
}

TEST(CliDemo, AFolderThatCannotBeWrittenGetsNothing) {
    TempDir dir;
    // 0555 below leaves "locked" readable and enterable but not writable, so creating
    // "locked/demo" inside it must fail.
    dir.OpenToOthers();
    dir.MakeDir("locked");
    ::chmod((dir.Path() + "locked").c_str(), 0555);
    // Status and message are packed into one string here and checked only after permissions are
    // restored.
    const std::string got = corvane::testing::RunUnprivileged([&] {
        const Result r = Cli({"demo", dir.Path() + "locked/demo"});
        return std::to_string(r.status) + " " + r.err;
    });
    ::chmod((dir.Path() + "locked").c_str(), 0755);
    EXPECT_EQ(got, "2 Cannot make the demo genome in \"" + dir.Path() +
                       "locked/demo\". Permission denied\n");
    // The failed run left no partial "demo" folder behind.
    EXPECT_TRUE(Names(dir.Path() + "locked").empty());
}

TEST(CliVersion, NamesTheVersionAndTheCommit) {
    const Result r = Cli({"--version"});
    EXPECT_EQ(r.status, kOk);
    EXPECT_EQ(r.out, "corvane-cli " + std::string(build::kVersion) + " (commit " +
                         std::string(build::kCommit) + ")\n");
    EXPECT_FALSE(build::kCommit.empty());
    // The commit must be non-empty and contain no space, quote, backslash or newline, so it stays
    // a single token inside "(commit …)".
    EXPECT_EQ(build::kCommit.find_first_of(" \"\\\n"), std::string_view::npos);
}

}  // namespace
}  // namespace corvane::cli
