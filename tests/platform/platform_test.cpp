#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/testing.h"
#include "platform/byte_source.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "platform/memory.h"

namespace corvane::platform {
namespace {

using namespace std::string_literals;

// Runs body once with files without a name and once with the named fallback.
template <typename Body>
void InBothModes(Body body) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary file" : "named temporary file");
        detail::AllowUnnamedTemporaryFiles(unnamed);
        body(unnamed);
    }
    detail::AllowUnnamedTemporaryFiles(true);
}

bool FolderHoldsUnnamedFiles(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : ListFolder(folder))
        names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
}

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

// An entry given as its parts finds the file its joined text finds, however a name holding '\'
// was cut into parts.
TEST(ResolveParts, FindsWhatTheJoinedEntryFinds) {
    testing::TempDir dir;
    const std::string& base = dir.Path();
    dir.Write("Comp/a\\b.posn", "");
    dir.Write("Both/a/b.posn", "");
    dir.Write("Both/a\\b.posn", "");
    dir.Write("Expression/Leaf/DAY3.EXPR", "");
    const struct {
        std::vector<std::string> parts;
        std::optional<std::string> file;
    } rows[] = {
        {{"Comp", "a\\b.posn"}, base + "Comp/a\\b.posn"},
        {{"Comp", "a", "b.posn"}, base + "Comp/a\\b.posn"},
        {{"Both", "a\\b.posn"}, base + "Both/a/b.posn"},
        {{"expression", "leaf", "day3.expr"}, base + "Expression/Leaf/DAY3.EXPR"},
        {{"Comp", "..", "Comp", "a\\b.posn"}, std::nullopt},
        {{"Comp", "", "a\\b.posn"}, std::nullopt},
    };
    for (const auto& row : rows) {
        std::string joined;
        for (const std::string& part : row.parts)
            joined += (joined.empty() ? "" : "\\") + part;
        EXPECT_EQ(ResolveParts(base, row.parts), row.file) << joined;
        EXPECT_EQ(ResolveParts(base, row.parts), ResolveEntry(base, joined)) << joined;
    }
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
    InBothModes([](bool) {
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
    });
}

TEST(AtomicFileWriter, OverwriteFillsRoomLeftEarlierAndRefusesWhatWasNotWritten) {
    testing::TempDir dir;
    const std::string path = dir.Write("track", "old");
    {
        AtomicFileWriter out(path);
        out.Write("#head\n#.........\n");
        out.Write(std::string(3u << 20, 'r'));
        out.Write("tail");  // still gathered, not yet written: Overwrite writes it out first
        out.Overwrite(6, "#max 9    ");
        out.Overwrite(0, "#HEAD");
        out.Commit();
    }
    EXPECT_EQ(testing::ReadBytes(path),
              "#HEAD\n#max 9    \n" + std::string(3u << 20, 'r') + "tail");
    {
        AtomicFileWriter out(path);
        out.Write("short");
        EXPECT_THROW(out.Overwrite(3, "long text"), Error);
    }
    // The refused overwrite gave the file up: the old one stays, nothing beside it.
    EXPECT_EQ(testing::ReadBytes(path).substr(0, 5), "#HEAD");
    EXPECT_EQ(ListFolder(dir.Path()).size(), 1u);
}

// A file-size limit stops root too: the write fails part way, the old file stays whole.
TEST(AtomicFileWriter, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    InBothModes([](bool) {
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
    });
}

TEST(AtomicFileWriter, EveryNameTheFolderCanHoldIsWritable) {
    testing::TempDir dir;
    InBothModes([&](bool) {
        for (const std::size_t length : {1u, 240u, 245u, 250u, 255u}) {
            const std::string path = dir.Path() + std::string(length, 'n');
            dir.Write(std::string(length, 'n'), "old");
            WriteFileAtomic(path, "list of " + std::to_string(length));
            EXPECT_EQ(testing::ReadBytes(path), "list of " + std::to_string(length));
            ::unlink(path.c_str());
        }
        // One byte more than a name may have: the system's reason, nothing left behind; the
        // message shows a name no folder can hold as its first 100 bytes and its length.
        const std::string tooLong = dir.Path() + std::string(256, 'n');
        try {
            WriteFileAtomic(tooLong, "x");
            ADD_FAILURE() << "a 256-byte name was written";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + dir.Path() +
                                                 std::string(100, 'n') +
                                                 "... (256 bytes)\". File name too long");
        }
        EXPECT_TRUE(Names(dir.Path()).empty());
    });
}

// Permissions stop root from nothing, so the writes run as an unprivileged user on files that
// user owns.
TEST(AtomicFileWriter, ReadOnlyFilesAreRefusedAndReplacedFilesKeepTheirBits) {
    testing::TempDir dir;
    dir.OpenToOthers();
    const std::string folder = dir.MakeDir("out");
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        mode_t mode;
        bool ifChanged;        // WriteFileIfChanged instead of WriteFileAtomic
        const char* data;      // what is written
        const char* expected;  // "" when the write goes through, else the reason
    };
    const Case cases[] = {
        {"readonly.png", 0444, false, "new", "Permission denied"},
        {"owneronly.bmp", 0400, false, "new", "Permission denied"},
        {"stats", 0444, true, "old", ""},  // unchanged: nothing to write, no error
        {"stats2", 0444, true, "new", "Permission denied"},
        {"fragment.fasta", 0640, false, "new", ""},
        {"private", 0600, false, "new", ""},
        {"shared.posn", 0664, true, "new", ""},
    };
    const mode_t mask = ::umask(022);
    const std::string seen = [&] {
        std::string all;
        for (const bool unnamed : {true, false}) {
            for (const Case& c : cases) {
                const std::string path = folder + c.name;
                ::unlink(path.c_str());
                dir.Write(std::string("out/") + c.name, "old");
                ::chmod(path.c_str(), c.mode);
                if (root) {
                    EXPECT_EQ(::chown(path.c_str(), 65534, 65534), 0);
                }
            }
            if (root) {
                EXPECT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
            }
            all += testing::RunUnprivileged([&] {
                detail::AllowUnnamedTemporaryFiles(unnamed);
                std::string out;
                for (const Case& c : cases) {
                    const std::string path = folder + c.name;
                    std::string reason;
                    try {
                        if (c.ifChanged)
                            WriteFileIfChanged(path, c.data);
                        else
                            WriteFileAtomic(path, c.data);
                    } catch (const Error& e) {
                        reason = e.what();
                    }
                    struct stat st {};
                    ::stat(path.c_str(), &st);
                    const std::string expected =
                        *c.expected == '\0' ? ""
                                            : "Cannot create file \"" + path + "\". " + c.expected;
                    const bool refused = *c.expected != '\0';
                    const std::string content = testing::ReadBytes(path);
                    if (reason != expected || (st.st_mode & 07777) != c.mode ||
                        content != (refused ? "old" : c.data))
                        out += std::string(c.name) + ": '" + reason + "' mode " +
                               std::to_string(st.st_mode & 07777) + " '" + content + "'\n";
                }
                // A new file: 0666 less the umask, as a plain create.
                WriteFileAtomic(folder + "new", "x");
                struct stat st {};
                ::stat((folder + "new").c_str(), &st);
                if ((st.st_mode & 07777) != 0644)
                    out += "new file mode " + std::to_string(st.st_mode & 07777) + "\n";
                ::unlink((folder + "new").c_str());
                return out;
            });
            detail::AllowUnnamedTemporaryFiles(true);  // the task may have run here
        }
        return all;
    }();
    EXPECT_EQ(seen, "");
    EXPECT_EQ(Names(folder).size(), std::size(cases)) << "a temporary file was left behind";
    if (root) {
        // Root may write any file, as a plain write by root would; the file stays read-only
        // and stays the user's.
        const std::string path = folder + "readonly.png";
        WriteFileAtomic(path, "by root");
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(testing::ReadBytes(path), "by root");
    }
    ::umask(mask);
}

// A writer killed part way through a large file: the old file is whole and nothing else is in
// the folder, with no one left to clean up.
TEST(AtomicFileWriter, AKilledWriterLeavesTheOldFileAndNothingBesideIt) {
    testing::TempDir dir;
    if (!FolderHoldsUnnamedFiles(dir.Path()))
        GTEST_SKIP() << "the file system of " << dir.Path() << " has no unnamed files";
    const std::string path = dir.Write("fragment.fasta", "old fragment");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ready[0]);
        AtomicFileWriter out(path);
        const std::string piece(1u << 20, 'A');
        for (int i = 0;; ++i) {
            out.Write(piece);
            if (i == 64 && ::write(ready[1], "x", 1) != 1)
                ::_exit(1);
        }
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the writer did not start";
    ::close(ready[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"fragment.fasta"});
    EXPECT_EQ(testing::ReadBytes(path), "old fragment");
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

// Texts from files enter messages whole while short, else as their first 100 characters, "..."
// and their length in bytes; a UTF-8 sequence is one character and never cut.
TEST(MessageText, ShortTextsWholeLongOnesAsAPrefixWithTheirLength) {
    const std::string a100(100, 'a');
    const std::string e3 = "\xC3\xA9";            // é, 2 bytes
    const std::string euro = "\xE2\x82\xAC";      // €, 3 bytes
    const std::string clef = "\xF0\x9D\x84\x9E";  // 𝄞, 4 bytes
    std::string accents;
    for (int i = 0; i < 100; ++i)
        accents += e3;
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    } cases[] = {
        {"empty", "", ""},
        {"short", "clRedd", "clRedd"},
        {"exactly 100", a100, a100},
        {"101", a100 + "b", a100 + "... (101 bytes)"},
        {"100 two-byte characters stay whole", accents, accents},
        {"101 two-byte characters", accents + e3, accents + "... (202 bytes)"},
        {"the sequence at the cut is not split", std::string(99, 'a') + clef + "z",
         std::string(99, 'a') + clef + "... (104 bytes)"},
        {"three-byte characters", std::string(99, 'a') + euro + euro,
         std::string(99, 'a') + euro + "... (105 bytes)"},
        // Bytes that form no sequence count one each: Latin-1, a lone continuation byte, a cut
        // sequence, an overlong form, a surrogate.
        {"latin-1", std::string(99, 'a') + "\xE9\xE9",
         std::string(99, 'a') + "\xE9... (101 bytes)"},
        {"broken sequences", std::string(98, 'a') + "\x80\xE2\x82" + "\xC0\xAF\xED\xA0\x80",
         std::string(98, 'a') + "\x80\xE2... (106 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageText(c.text), c.shown);
    }
    const std::string huge(50 << 20, 'x');
    EXPECT_EQ(MessageText(huge), std::string(100, 'x') + "... (52428800 bytes)");
}

TEST(MessagePath, PathsOfRealFilesWholeLongNamesShortened) {
    const std::string real =
        "/home/user/genomes/" + std::string(255, 'n') + "/_stats/chr1.genes.txt";
    EXPECT_EQ(MessagePath(real), real);
    EXPECT_EQ(MessagePath("/g/_stats/" + std::string(256, 'c') + ".genes.txt"),
              "/g/_stats/" + std::string(100, 'c') + "... (266 bytes)");
    // Many short parts that no system path could hold: the whole is shortened.
    std::string deep;
    for (int i = 0; i < 2000; ++i)
        deep += "/ab";
    EXPECT_EQ(MessagePath(deep), deep.substr(0, 100) + "... (6000 bytes)");
    const Error e = CannotOpenFile("/g/_data/" + std::string(1 << 20, 'c') + ".fasta", "Why");
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"/g/_data/" + std::string(100, 'c') +
                                         "... (1048582 bytes)\". Why");
    EXPECT_EQ(std::string(CannotCreateFile("/g/x.png", "No space left on device").what()),
              "Cannot create file \"/g/x.png\". No space left on device");
}

// A UTF-8 byte-order mark at the start of a text file is no part of its text, for whole-file
// reads and for reads in pieces at offsets alike.
TEST(ByteOrderMark, IsLeftOutOfEveryTextRead) {
    testing::TempDir dir;
    const std::string mark = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"marked", mark + ">chr1\nACGT\n", ">chr1\nACGT\n"},
        {"unmarked", ">chr1\nACGT\n", ">chr1\nACGT\n"},
        {"only the mark", mark, ""},
        {"a mark later on stays", "a" + mark, "a" + mark},
        {"two marks: the second is text", mark + mark + "x", mark + "x"},
        {"part of a mark", "\xEF\xBB", "\xEF\xBB"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("f", c.bytes);
        EXPECT_EQ(ReadTextFile(path), c.text);
        EXPECT_EQ(ReadFile(path), c.bytes) << "ReadFile gives the bytes as they are";
        const ByteSource file = ByteSource::OpenFile(path);
        const ByteSource memory = ByteSource::InMemory(c.bytes);
        for (const ByteSource* source : {&file, &memory}) {
            EXPECT_EQ(source->Size(), c.text.size());
            // Every offset names the same byte of the text, whatever the piece size.
            for (std::size_t at = 0; at <= c.text.size(); ++at) {
                char buf[64] = {};
                const std::size_t got = source->ReadAt(at, buf, 2);
                EXPECT_EQ(std::string(buf, got), c.text.substr(at, 2)) << at;
            }
        }
    }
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
