#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/testing.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "platform/memory.h"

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

// ':' and '\' are ordinary characters of Linux names; an entry spelling such a name (as the
// track menus make it) must find that very file.
TEST(ResolveEntry, NamesHoldingColonsAndBackslashes) {
    testing::TempDir dir;
    const std::string& base = dir.Path();
    dir.Write("Comp/GC:AT ratio.posn", "");
    dir.Write("Comp/a\\b.posn", "");
    dir.Write("x\\y/t.graph", "");
    dir.Write("Both/a/b.posn", "");
    dir.Write("Both/a\\b.posn", "");
    dir.Write("Deep/a/other.posn", "");  // a folder "a" that does not hold the rest
    dir.Write("Deep/a\\b.posn", "");
    dir.Write("Tail/c\\/t.posn", "");  // a folder name ending in '\'
    const struct {
        const char* entry;
        std::optional<std::string> file;
    } rows[] = {
        {"Comp\\GC:AT ratio.posn", base + "Comp/GC:AT ratio.posn"},
        {"Comp\\a\\b.posn", base + "Comp/a\\b.posn"},
        {"comp\\A\\B.POSN", base + "Comp/a\\b.posn"},
        {"x\\y\\t.graph", base + "x\\y/t.graph"},
        // Both spellings exist: the folder level wins, consistently.
        {"Both\\a\\b.posn", base + "Both/a/b.posn"},
        // The folder "a" does not lead to the file: the name holding '\' is taken.
        {"Deep\\a\\b.posn", base + "Deep/a\\b.posn"},
        {"Deep\\a\\other.posn", base + "Deep/a/other.posn"},
        {"Tail\\c\\\\t.posn", base + "Tail/c\\/t.posn"},
        {"Comp\\AT ratio.posn", std::nullopt},
        {"Comp\\a", std::nullopt},
        {"Comp\\a\\", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ResolveEntry(base, row.entry), row.file) << row.entry;
}

// Menu folders: any directory the user can list and enter, also read-only ones and links to
// one; never hidden ones, nor ones the user cannot read. Run as an ordinary user: root reads
// every folder.
TEST(ListFolder, MarksReadableDirectoriesAndLinksToThem) {
    testing::TempDir dir;
    dir.OpenToOthers();
    dir.MakeDir("tracks");
    dir.MakeDir(".hidden");
    dir.MakeDir("shared");
    dir.MakeDir("store/data");
    dir.MakeDir("locked");
    dir.Write("file.posn", "");
    const std::string& base = dir.Path();
    ASSERT_EQ(::symlink((base + "store/data").c_str(), (base + "link").c_str()), 0);
    ASSERT_EQ(::symlink((base + "file.posn").c_str(), (base + "filelink").c_str()), 0);
    ASSERT_EQ(::symlink((base + "gone").c_str(), (base + "dangling").c_str()), 0);
    ASSERT_EQ(::chmod((base + "shared").c_str(), 0555), 0);
    ASSERT_EQ(::chmod((base + "locked").c_str(), 0), 0);
    const std::string seen = testing::RunUnprivileged([&] {
        auto entries = ListFolder(base);
        std::sort(entries.begin(), entries.end(),
                  [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
        std::string s;
        for (const auto& e : entries)
            s += e.name + (e.isDirectory ? " dir" : "") + (e.plainDirectory ? " menu" : "") + ";";
        // The names alone: the same entries.
        std::vector<std::string> names = ListFolderNames(base);
        std::sort(names.begin(), names.end());
        for (std::size_t i = 0; i < names.size() && i < entries.size(); ++i)
            if (names[i] != entries[i].name)
                s += "names differ at " + names[i] + ";";
        if (names.size() != entries.size())
            s += "names count differs;";
        return s + (ListFolder(base + "locked/").empty() ? "" : "locked listed") +
               (ListFolderNames(base + "locked/").empty() ? "" : "locked names listed");
    });
    EXPECT_EQ(seen,
              ".hidden dir;dangling;file.posn;filelink;link dir menu;locked dir;"
              "shared dir menu;store dir menu;tracks dir menu;");
    EXPECT_TRUE(ListFolder(dir.Path() + "nothing/").empty());
    EXPECT_TRUE(ListFolderNames(dir.Path() + "nothing/").empty());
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

TEST(WriteFileIfChanged, WritesOnlyWhatDiffers) {
    testing::TempDir dir;
    struct Case {
        const char* old;  // nullptr: no file
        const char* data;
        bool written;
    };
    const Case cases[] = {
        {"same bytes", "same bytes", false},
        {"same size!", "other size", true},
        {"shorter", "shorter and more", true},
        {"longer than new", "longer", true},
        {"", "", false},
        {nullptr, "", true},
    };
    for (const Case& c : cases) {
        const std::string path = dir.Path() + "f";
        ::unlink(path.c_str());
        if (c.old != nullptr)
            dir.Write("f", c.old);
        struct stat before {};
        ::stat(path.c_str(), &before);
        EXPECT_EQ(WriteFileIfChanged(path, c.data), c.written) << c.data;
        EXPECT_EQ(testing::ReadBytes(path), c.data);
        struct stat after {};
        ::stat(path.c_str(), &after);
        // Writing replaces the file; leaving it keeps the very same file.
        EXPECT_EQ(after.st_ino == before.st_ino && c.old != nullptr, !c.written) << c.data;
    }
    // A link to a file with that content is replaced by a file, as a write always does.
    dir.Write("target", "linked");
    ASSERT_EQ(::symlink((dir.Path() + "target").c_str(), (dir.Path() + "link").c_str()), 0);
    EXPECT_TRUE(WriteFileIfChanged(dir.Path() + "link", "linked"));
    struct stat st {};
    ASSERT_EQ(::lstat((dir.Path() + "link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // A folder in the way fails as the write does.
    dir.MakeDir("folder");
    EXPECT_THROW(WriteFileIfChanged(dir.Path() + "folder", "data"), Error);
}

TEST(AtomicFileWriter, PiecesBecomeTheFileOnlyAtCommit) {
    testing::TempDir dir;
    const std::string path = dir.Write("image", "old");
    {
        AtomicFileWriter out(path);
        out.Write("new ");
        out.Write(std::string(3u << 20, 'x'));  // larger than the gathering buffer
        out.Write("end");
        EXPECT_EQ(testing::ReadBytes(path), "old") << "nothing is replaced before Commit";
        out.Commit();
    }
    EXPECT_EQ(testing::ReadBytes(path), "new " + std::string(3u << 20, 'x') + "end");
    {
        AtomicFileWriter abandoned(path);
        abandoned.Write("half");
    }
    EXPECT_EQ(testing::ReadBytes(path).substr(0, 4), "new ");
    EXPECT_EQ(ListFolder(dir.Path()).size(), 1u) << "an abandoned temporary file was left";
}

// A file-size limit stops root too: the write fails part way, the old file stays whole.
TEST(AtomicFileWriter, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    testing::TempDir dir;
    const std::string path = dir.Write("image", "old");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        AtomicFileWriter out(path);
        for (int i = 0; i < 8; ++i)
            out.Write(std::string(1u << 20, 'x'));
        out.Commit();
    } catch (const Error& e) {
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(message, "Cannot create file \"" + path + "\". File too large");
    EXPECT_EQ(testing::ReadBytes(path), "old");
    EXPECT_EQ(ListFolder(dir.Path()).size(), 1u);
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

TEST(AllocateLarge, WholeHugePagesAndTheSameBlockForTheNextRedraw) {
    // Small sizes come from the heap as usual; large ones start at a huge-page boundary.
    void* small = AllocateLarge(1000);
    DeallocateLarge(small, 1000);
    const std::size_t size = 3 * kHugePageBytes + 12;
    void* a = AllocateLarge(size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % kHugePageBytes, 0u);
    std::memset(a, 1, size);  // all of it is usable
    DeallocateLarge(a, size);
    // Given back and asked again at that size: the same block, pages and all.
    void* b = AllocateLarge(size);
    EXPECT_EQ(b, a);
    // A block of another size is another block; a block too large to keep is not kept.
    void* c = AllocateLarge(size + kHugePageBytes);
    EXPECT_NE(c, b);
    DeallocateLarge(c, size + kHugePageBytes);
    DeallocateLarge(b, size);
    const std::size_t huge = std::size_t{80} << 20;
    void* d = AllocateLarge(huge);
    DeallocateLarge(d, huge);
    void* e = AllocateLarge(size);  // still kept
    EXPECT_EQ(e, a);
    DeallocateLarge(e, size);
    // A container over it holds what it is given.
    std::vector<std::uint32_t, LargeAllocator<std::uint32_t>> pixels(kHugePageBytes, 7u);
    EXPECT_EQ(pixels.back(), 7u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pixels.data()) % kHugePageBytes, 0u);
}

}  // namespace
}  // namespace corvane::platform
