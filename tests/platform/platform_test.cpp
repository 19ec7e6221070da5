#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "common/testing.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"

namespace corvane::platform {
namespace {

using namespace std::string_literals;

TEST(ResolveEntry, MatchesEachPartExactlyFirstThenIgnoringCase) {
    testing::TempDir dir;
    dir.Write("Expression/Leaf/day3.expr", "x");
    dir.Write("Expression/Leaf/DAY3.EXPR", "y");
    dir.Write("temp/temp.posn", "z");
    dir.MakeDir("temp/folder.posn");
    const std::string& base = dir.Path();
    EXPECT_EQ(ResolveEntry(base, "Expression\\Leaf\\day3.expr"),
              base + "Expression/Leaf/day3.expr");
    EXPECT_EQ(ResolveEntry(base, "Expression\\Leaf\\DAY3.EXPR"),
              base + "Expression/Leaf/DAY3.EXPR");
    // Neither spelling exact: the first case-insensitive match in name order.
    EXPECT_EQ(ResolveEntry(base, "expression\\leaf\\Day3.Expr"),
              base + "Expression/Leaf/DAY3.EXPR");
    EXPECT_EQ(ResolveEntry(base, "TEMP\\temp.posn"), base + "temp/temp.posn");
    EXPECT_EQ(ResolveEntry(base, "temp\\missing.posn"), std::nullopt);
    EXPECT_EQ(ResolveEntry(base, "temp\\folder.posn"), std::nullopt);  // a folder is no file
    EXPECT_EQ(ResolveEntry(base, "temp\\..\\temp\\temp.posn"), std::nullopt);
    EXPECT_EQ(ResolveEntry(base, "temp\\\\temp.posn"), std::nullopt);
    EXPECT_EQ(EntryPath(base, "temp\\a b.posn"), base + "temp/a b.posn");
}

TEST(ListFolder, MarksPlainDirectories) {
    testing::TempDir dir;
    dir.MakeDir("tracks");
    dir.MakeDir(".hidden");
    dir.Write("file.posn", "");
    ASSERT_EQ(::symlink((dir.Path() + "tracks").c_str(), (dir.Path() + "link").c_str()), 0);
    auto entries = ListFolder(dir.Path());
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, ".hidden");
    EXPECT_FALSE(entries[0].plainDirectory);
    EXPECT_TRUE(entries[0].isDirectory);
    EXPECT_EQ(entries[1].name, "file.posn");
    EXPECT_FALSE(entries[1].isDirectory);
    EXPECT_EQ(entries[2].name, "link");
    EXPECT_TRUE(entries[2].isDirectory);
    EXPECT_FALSE(entries[2].plainDirectory);
    EXPECT_EQ(entries[3].name, "tracks");
    EXPECT_TRUE(entries[3].plainDirectory);
    EXPECT_TRUE(ListFolder(dir.Path() + "nothing/").empty());
}

TEST(WriteFileAtomic, ReplacesWholeOrLeavesTheOldFile) {
    testing::TempDir dir;
    const std::string path = dir.Write("stats", "old");
    WriteFileAtomic(path, "new content");
    EXPECT_EQ(testing::ReadBytes(path), "new content");
    // Into a folder that does not exist: error naming the target, nothing created.
    EXPECT_THROW(WriteFileAtomic(dir.Path() + "none/x", "data"), Error);
    // A target that is a folder: the rename fails, the folder and no temporary file remain.
    dir.MakeDir("folder");
    EXPECT_THROW(WriteFileAtomic(dir.Path() + "folder", "data"), Error);
    EXPECT_TRUE(FolderExists(dir.Path() + "folder"));
    const auto entries = ListFolder(dir.Path());
    EXPECT_EQ(entries.size(), 2u) << "a temporary file was left behind";
    EXPECT_EQ(testing::ReadBytes(path), "new content");
}

TEST(Folders, CreateOneLevelAndTestExistence) {
    testing::TempDir dir;
    EXPECT_TRUE(CreateFolder(dir.Path() + "_data/"));
    EXPECT_TRUE(FolderExists(dir.Path() + "_data/"));
    EXPECT_FALSE(FileExists(dir.Path() + "_data"));
    EXPECT_FALSE(CreateFolder(dir.Path() + "a/b/"));  // the parent must exist
    const char* argv[] = {"corvane", dir.Path().c_str()};
    EXPECT_EQ(ProgramFolder(2, argv), dir.Path());
    EXPECT_EQ(FolderOf("/opt/x/corvane"), "/opt/x/");
    EXPECT_EQ(BackslashPath("/opt/x/corvane"), "\\opt\\x\\corvane");
}

TEST(IsSafeFileName, RefusesNamesThatLeaveTheFolder) {
    for (const std::string& bad : {""s, "."s, ".."s, "a/b"s, "a\\b"s, "a\0b"s})
        EXPECT_FALSE(IsSafeFileName(bad)) << bad;
    for (const std::string& good : {"chr1"s, "scaffold 12"s, ".x"s, "..."s})
        EXPECT_TRUE(IsSafeFileName(good)) << good;
}

TEST(Error, ShowsNulBytesInsteadOfEndingTheMessageThere) {
    const Error e("'a" + std::string(1, '\0') + "b' is not a valid integer value");
    EXPECT_STREQ(e.what(), "'a\\0b' is not a valid integer value");
}

TEST(CompareText, IgnoresAsciiCaseOnly) {
    EXPECT_EQ(CompareText("ChrA", "chra"), 0);
    EXPECT_LT(CompareText("a", "B"), 0);
    EXPECT_LT(CompareText("ab", "ABC"), 0);
    EXPECT_GT(CompareText("b", "A"), 0);
    EXPECT_EQ(LowerCase("POSN.X"), "posn.x");
}

}  // namespace
}  // namespace corvane::platform
