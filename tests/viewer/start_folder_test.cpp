// The genome folder the window starts on, and the recent list of genome folders.

#include "viewer/start_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "common/testing.h"

namespace corvane::viewer {
namespace {

using corvane::testing::TempDir;

// Turns the source into text, so a whole case can be compared as one "source|folder" string. "?"
// covers values outside the four named ones.
std::string SourceName(StartFolderSource s) {
    switch (s) {
        case StartFolderSource::Argument:
            return "argument";
        case StartFolderSource::ExecutableFolder:
            return "executable folder";
        case StartFolderSource::Remembered:
            return "remembered";
        case StartFolderSource::Ask:
            return "ask";
    }
    return "?";
}

// Folders of every kind the choice meets, below one temporary folder that others may enter (the
// cases run as an ordinary user, for whom permissions apply).
class StartFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Lets others enter the folder, so the cases can run unprivileged below it.
        root_.OpenToOthers();
        root_.Write("genome/_data/chromosomes", "chr1=1000\n");
        root_.Write("other/_data/chromosomes", "chrA=500\n");
        root_.Write("withexe/_data/chromosomes", "chr1=1000\n");
        root_.Write("withexe/corvane", "");
        root_.MakeDir("bin");                         // an installed program's folder: no _data
        root_.MakeDir("emptydata/_data");             // _data without the chromosomes file
        root_.MakeDir("dirchrom/_data/chromosomes");  // a folder where the file should be
        root_.Write("locked/_data/chromosomes", "chr1=1000\n");
        ::chmod((root_.Path() + "locked/_data").c_str(), 0);
        root_.Write("notafolder", "x");
    }
    // Restores the permissions so TempDir can remove locked/_data.
    void TearDown() override { ::chmod((root_.Path() + "locked/_data").c_str(), 0755); }

    std::string P(const std::string& rel) const { return root_.Path() + rel; }

    TempDir root_;
};

// The order of choice is as follows. The argument is taken even without a genome, cleaned and
// ending in '/'. Next comes the executable's folder, but only when it holds a genome. Next comes
// the remembered folder, but only when it holds a genome. Otherwise the user is asked, with an
// empty folder. An empty text counts as absent.
TEST_F(StartFolderTest, ChoosesArgumentThenGenomeBesideTheProgramThenTheLastOneElseAsks) {
    struct Case {
        const char* what;
        std::optional<std::string> argument;
        std::string executableFolder;
        std::optional<std::string> remembered;
        std::string source;
        std::string folder;  // relative to the temporary folder; "" with ask
    };
    const std::vector<Case> cases = {
        {"argument wins over a genome beside the program", P("other"), P("withexe"), P("genome"),
         "argument", "other/"},
        {"argument without a genome is still taken", P("bin/"), P("withexe"), std::nullopt,
         "argument", "bin/"},
        {"argument written loosely", P("genome/./_data/.."), P("bin"), std::nullopt, "argument",
         "genome/"},
        {"executable folder holding a genome", std::nullopt, P("withexe/"), P("genome"),
         "executable folder", "withexe/"},
        {"empty argument counts as none", std::string(), P("withexe"), std::nullopt,
         "executable folder", "withexe/"},
        {"installed program, last genome present", std::nullopt, P("bin/"), P("genome/"),
         "remembered", "genome/"},
        {"executable folder with _data but no chromosomes file", std::nullopt, P("emptydata/"),
         P("other"), "remembered", "other/"},
        {"chromosomes is a folder, not a file", std::nullopt, P("dirchrom/"), P("genome"),
         "remembered", "genome/"},
        {"last genome moved away", std::nullopt, P("bin/"), P("moved-away/"), "ask", ""},
        {"last genome unreadable", std::nullopt, P("bin/"), P("locked/"), "ask", ""},
        {"last genome is a file", std::nullopt, P("bin/"), P("notafolder"), "ask", ""},
        {"last genome lost its chromosomes file", std::nullopt, P("bin/"), P("emptydata"), "ask",
         ""},
        {"nothing remembered", std::nullopt, P("bin/"), std::nullopt, "ask", ""},
        {"remembered text empty", std::nullopt, P("bin/"), std::string(), "ask", ""},
        {"executable folder unknown", std::nullopt, "", std::nullopt, "ask", ""},
    };
    for (const Case& c : cases) {
        // Run unprivileged, because root could still read locked/_data, and the "unreadable" case
        // would then be taken.
        const std::string got = corvane::testing::RunUnprivileged([&] {
            const StartFolderChoice choice =
                ChooseStartFolder({c.argument, c.executableFolder, c.remembered});
            return SourceName(choice.source) + "|" + choice.folder;
        });
        // The expected folder is absolute below the temporary folder, or empty when the user is
        // asked.
        const std::string want = c.source + "|" + (c.folder.empty() ? "" : P(c.folder));
        EXPECT_EQ(got, want) << c.what;
    }
}

// A folder counts as a genome only when _data/chromosomes is a readable file. A trailing '/' makes
// no difference, and a folder in place of the file, a locked _data, a plain file or a missing path
// all give "no".
TEST_F(StartFolderTest, AGenomeFolderHoldsAReadableChromosomesFile) {
    const std::string got = corvane::testing::RunUnprivileged([&] {
        std::string out;
        for (const char* rel : {"genome", "genome/", "bin", "emptydata", "dirchrom", "locked",
                                "notafolder", "missing"}) {
            out += std::string(rel) + "=" + (IsGenomeFolder(P(rel)) ? "yes" : "no") + " ";
        }
        return out;
    });
    EXPECT_EQ(got,
              "genome=yes genome/=yes bin=no emptydata=no dirchrom=no locked=no notafolder=no "
              "missing=no ");
}

// Each folder is stored ending in '/', and the newest comes first. After ten additions the list is
// full: /g/10 down to /g/3, so /g/1 and /g/2 were pushed out.
TEST(RecentFolders, MostRecentFirstWithoutRepeatsAndAtMostEight) {
    std::vector<std::string> list;
    for (int i = 1; i <= 10; ++i)
        list = WithRecentFolder(list, "/g/" + std::to_string(i));
    ASSERT_EQ(list.size(), kRecentFolderCount);
    EXPECT_EQ(list.front(), "/g/10/");
    EXPECT_EQ(list.back(), "/g/3/");  // 1 and 2 fell off the end

    // Opening one again moves it to the front; the same folder written another way is the same.
    list = WithRecentFolder(list, "/g/5/./");
    ASSERT_EQ(list.size(), kRecentFolderCount);
    EXPECT_EQ(list, (std::vector<std::string>{"/g/5/", "/g/10/", "/g/9/", "/g/8/", "/g/7/", "/g/6/",
                                              "/g/4/", "/g/3/"}));
    // The front one again: nothing moves.
    EXPECT_EQ(WithRecentFolder(list, "/g/5"), list);
    // A list read with repeats in it loses them when a folder is added.
    EXPECT_EQ(WithRecentFolder({"/a/", "/b", "/a"}, "/c"),
              (std::vector<std::string>{"/c/", "/a/", "/b/"}));
}

// Keeps the list's order. It drops gone/, which does not exist, and two/, which has no chromosomes
// file.
TEST(RecentFolders, MissingFoldersAreDropped) {
    TempDir dir;
    dir.Write("one/_data/chromosomes", "c=1\n");
    dir.Write("three/_data/chromosomes", "c=1\n");
    dir.MakeDir("two");  // its genome went away
    const std::vector<std::string> list = {dir.Path() + "three/", dir.Path() + "gone/",
                                           dir.Path() + "two/", dir.Path() + "one/"};
    EXPECT_EQ(GenomeFoldersOnly(list),
              (std::vector<std::string>{dir.Path() + "three/", dir.Path() + "one/"}));
}

// Parsing strips "\r", and skips blank lines, relative paths and the repeat of fg without its '/'.
// A space inside a name is kept. Once eight folders are read, the rest (/x/7 and /x/8) are left
// out.
TEST(RecentFolders, StoredOnePerLineAndReadBackSkippingWhatIsNotAFolder) {
    const std::string text =
        "/home/u/genomes/fg/\r\n"
        "\n"
        "relative/folder\n"
        "/home/u/genomes/fg\n"  // a repeat, written without '/'
        "/data/other genome/\n"
        "/x/1\n/x/2\n/x/3\n/x/4\n/x/5\n/x/6\n/x/7\n/x/8\n";
    const std::vector<std::string> list = ParseRecentFolders(text);
    EXPECT_EQ(list, (std::vector<std::string>{"/home/u/genomes/fg/", "/data/other genome/", "/x/1/",
                                              "/x/2/", "/x/3/", "/x/4/", "/x/5/", "/x/6/"}));
    EXPECT_EQ(ParseRecentFolders(FormatRecentFolders(list)), list);
    // A folder whose name holds a line break cannot be one line: it is left out.
    EXPECT_EQ(FormatRecentFolders({"/a/", "/b\nc/", "/d/"}), "/a/\n/d/\n");
}

// An absolute configuration folder is used, with or without a trailing '/'. A missing, empty or
// relative one falls back to .config below the home. No file can be named when the home is missing
// or relative.
TEST(RecentFolders, KeptUnderTheUsersConfigurationFolder) {
    EXPECT_EQ(RecentFoldersFile("/cfg", "/home/u"), "/cfg/corvane/recent-folders");
    EXPECT_EQ(RecentFoldersFile("/cfg/", "/home/u"), "/cfg/corvane/recent-folders");
    EXPECT_EQ(RecentFoldersFile(nullptr, "/home/u"), "/home/u/.config/corvane/recent-folders");
    EXPECT_EQ(RecentFoldersFile("", "/home/u"), "/home/u/.config/corvane/recent-folders");
    EXPECT_EQ(RecentFoldersFile("relative", "/home/u"), "/home/u/.config/corvane/recent-folders");
    EXPECT_EQ(RecentFoldersFile(nullptr, nullptr), std::nullopt);
    EXPECT_EQ(RecentFoldersFile("", "relative"), std::nullopt);
}

// Loading a file that does not exist yet gives an empty list. Saving creates config/corvane/ and
// writes one folder per line, each line ending in a line feed.
TEST(RecentFolders, SavedIntoAFolderMadeOnDemandAndLoadedBack) {
    TempDir dir;
    const std::string file = dir.Path() + "config/corvane/recent-folders";
    EXPECT_TRUE(LoadRecentFolders(file).empty());
    const std::vector<std::string> list = {"/g/b/", "/g/a/"};
    SaveRecentFolders(file, list);
    EXPECT_EQ(corvane::testing::ReadBytes(file), "/g/b/\n/g/a/\n");
    EXPECT_EQ(LoadRecentFolders(file), list);
}

}  // namespace
}  // namespace corvane::viewer
