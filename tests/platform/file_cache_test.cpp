// The keyed file cache: where it lives, what it keeps, and what it gives up first.

#include "platform/file_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "common/testing.h"

namespace corvane::platform {
namespace {

std::optional<std::string> Blob(const FileCache& cache, std::string_view key) {
    const auto entry = cache.Open(key);
    if (!entry)
        return std::nullopt;
    std::string out(static_cast<std::size_t>(entry->Size()), '\0');
    if (!entry->ReadAt(0, out.data(), out.size()))
        return std::nullopt;
    return out;
}

bool Put(const FileCache& cache, std::string_view key, std::string_view blob) {
    FileCache::Writer writer(cache, key);
    writer.Write(blob.substr(0, blob.size() / 2));
    writer.Write(blob.substr(blob.size() / 2));
    return writer.Commit();
}

TEST(CacheFolder, FollowsTheEnvironment) {
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<std::string> folder;
    };
    const Case cases[] = {
        {"/x/cache", "/home/u", "/x/cache/corvane/"},
        {"/x/cache/", "/home/u", "/x/cache/corvane/"},
        {nullptr, "/home/u", "/home/u/.cache/corvane/"},
        {"", "/home/u/", "/home/u/.cache/corvane/"},
        {"relative/cache", "/home/u", "/home/u/.cache/corvane/"},
        {nullptr, nullptr, std::nullopt},
        {nullptr, "relative", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CacheFolder(c.xdg, c.home, "corvane"), c.folder)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST(FileCache, KeepsBlobsByKeyInAPrivateFolder) {
    corvane::testing::TempDir dir;
    const FileCache cache(dir.Path() + "a/b/corvane", 1 << 20);
    EXPECT_FALSE(Blob(cache, "one"));
    ASSERT_TRUE(Put(cache, "one", "first blob"));
    ASSERT_TRUE(Put(cache, "two", std::string(1000, 'x')));
    EXPECT_EQ(Blob(cache, "one"), "first blob");
    EXPECT_EQ(Blob(cache, "two"), std::string(1000, 'x'));
    ASSERT_TRUE(Put(cache, "one", ""));  // replaced whole
    EXPECT_EQ(Blob(cache, "one"), "");
    struct stat st {};
    ASSERT_EQ(::stat((dir.Path() + "a/b/corvane").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((dir.Path() + "a").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Nothing but the entries is left in the folder.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path() + "a/b/corvane")) {
        EXPECT_TRUE(e.path().string().ends_with(".blob")) << e.path();
        ++files;
    }
    EXPECT_EQ(files, 2);
    cache.Remove("two");
    EXPECT_FALSE(Blob(cache, "two"));
}

// An entry's file holds its key: another key's file found under a key's name (as a hash
// collision would put it) is not that key's blob; nor is a file with a damaged head or trailer.
TEST(FileCache, AFileThatIsNotTheKeysWholeEntryIsNoBlob) {
    corvane::testing::TempDir dir;
    const FileCache cache(dir.Path() + "c", 1 << 20);
    ASSERT_TRUE(Put(cache, "other", "blob of other"));
    const std::string whole = corvane::testing::ReadBytes(cache.PathOf("other"));
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string lengthened = whole;
    lengthened.insert(30, "zz");
    const Case cases[] = {
        {"another key's entry", whole},
        {"cut short", whole.substr(0, whole.size() - 1)},
        {"lengthened", lengthened},
        {"empty", ""},
        {"not an entry", "just some text that is long enough to hold a head and a trailer"},
    };
    for (const Case& c : cases) {
        std::filesystem::create_directories(dir.Path() + "c");
        std::filesystem::remove(cache.PathOf("key"));
        {
            std::FILE* f = std::fopen(cache.PathOf("key").c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
            std::fclose(f);
        }
        EXPECT_FALSE(Blob(cache, "key")) << c.name;
    }
    EXPECT_EQ(Blob(cache, "other"), "blob of other");
}

// Over its bound, the cache removes the entries used longest ago until they fill three
// quarters of it; using an entry (opening it) makes it the most recent.
TEST(FileCache, RemovesTheLeastRecentlyUsedFirst) {
    corvane::testing::TempDir dir;
    const std::string blob(1000, 'b');
    // Four entries of about 1 KB fit; a fifth is too many.
    const FileCache cache(dir.Path() + "d", 4 * 1200);
    for (const char* key : {"a", "b", "c", "d"}) {
        ASSERT_TRUE(Put(cache, key, blob));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(Blob(cache, "a"));  // now the most recent
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(Put(cache, "e", blob));
    EXPECT_FALSE(Blob(cache, "b"));
    EXPECT_FALSE(Blob(cache, "c"));
    EXPECT_TRUE(Blob(cache, "d"));
    EXPECT_TRUE(Blob(cache, "a"));
    EXPECT_TRUE(Blob(cache, "e"));
}

// Only a regular file is an entry: a FIFO, a folder, a link or a device under an entry's name is
// none, and opening it never waits (a FIFO with no writer would block a plain open for ever).
TEST(FileCache, ANameThatIsNoRegularFileIsNoEntryAndNeverBlocks) {
    corvane::testing::TempDir dir;
    const FileCache cache(dir.Path() + "c", 1 << 20);
    ASSERT_TRUE(Put(cache, "real", "a real blob"));
    const std::string path = cache.PathOf("key");
    struct Case {
        const char* name;
        bool (*make)(const std::string& path, const std::string& real);
    };
    const Case cases[] = {
        {"FIFO",
         [](const std::string& p, const std::string&) { return ::mkfifo(p.c_str(), 0600) == 0; }},
        {"folder",
         [](const std::string& p, const std::string&) { return ::mkdir(p.c_str(), 0700) == 0; }},
        {"link to a whole entry",
         [](const std::string& p, const std::string& real) {
             // A copy of the real entry under the key's own head would be a blob: the link to it
             // must not be followed.
             return ::symlink(real.c_str(), p.c_str()) == 0;
         }},
        {"character device",
         [](const std::string& p, const std::string&) {
             return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;  // like /dev/null
         }},
    };
    // What a whole entry of "key" looks like, for the link to point at.
    corvane::testing::TempDir other;
    const FileCache model(other.Path() + "m", 1 << 20);
    ASSERT_TRUE(Put(model, "key", "forged through a link"));
    ASSERT_TRUE(Blob(model, "key"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(path);
        if (!c.make(path, model.PathOf("key"))) {
            ASSERT_STREQ(c.name, "character device");  // only mknod may be refused
            continue;
        }
        auto opened = std::async(std::launch::async, [&] { return Blob(cache, "key"); });
        if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Let the blocked open go before failing.
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            ADD_FAILURE() << "opening the entry blocked";
        }
        EXPECT_EQ(opened.get(), std::nullopt);
        // A write puts a real entry in its place (a folder stays and the write fails).
        const bool written = Put(cache, "key", "made again");
        EXPECT_EQ(written, std::string(c.name) != "folder");
        EXPECT_EQ(Blob(cache, "key"),
                  written ? std::optional<std::string>("made again") : std::nullopt);
    }
    EXPECT_EQ(Blob(cache, "real"), "a real blob");
}

// Entries are written 0600 whatever the umask and whatever the entry they replace had; an entry
// an earlier version left readable by others is made private when used.
TEST(FileCache, EntriesArePrivate) {
    corvane::testing::TempDir dir;
    const FileCache cache(dir.Path() + "p", 1 << 20);
    const mode_t mask = ::umask(0);
    ASSERT_TRUE(Put(cache, "a", "blob"));
    ::umask(mask);
    const auto mode = [&](std::string_view key) {
        struct stat st {};
        EXPECT_EQ(::stat(cache.PathOf(key).c_str(), &st), 0);
        return st.st_mode & 07777;
    };
    EXPECT_EQ(mode("a"), 0600u);
    ASSERT_EQ(::chmod(cache.PathOf("a").c_str(), 0644), 0);
    ASSERT_TRUE(Put(cache, "a", "replaced"));
    EXPECT_EQ(mode("a"), 0600u);
    ASSERT_EQ(::chmod(cache.PathOf("a").c_str(), 0644), 0);
    EXPECT_EQ(Blob(cache, "a"), "replaced");
    EXPECT_EQ(mode("a"), 0600u);
}

// A folder that is not the user's, or that group or others may write to, is not used at all:
// nothing is read from it (another user could put forged entries there) and nothing written.
TEST(FileCache, AFolderOthersControlIsNotUsed) {
    struct Case {
        const char* name;
        mode_t mode;
        bool otherOwner;
        bool used;
    };
    const Case cases[] = {
        {"private", 0700, false, true},
        {"readable by others", 0755, false, true},
        {"writable by all", 0777, false, false},
        {"writable by the group", 0770, false, false},
        {"writable by others, sticky", 01733, false, false},
        {"another user's", 0700, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        corvane::testing::TempDir dir;
        const FileCache cache(dir.Path() + "f", 1 << 20);
        ASSERT_TRUE(Put(cache, "old", "old blob"));
        const std::string folder = dir.Path() + "f";
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        if (c.otherOwner) {
            if (::geteuid() != 0)
                GTEST_SKIP() << "giving a folder to another user needs root";
            ASSERT_EQ(::chown(folder.c_str(), 4242, 4242), 0);
        }
        EXPECT_EQ(cache.FolderFault().has_value(), !c.used);
        EXPECT_EQ(Blob(cache, "old").has_value(), c.used);
        EXPECT_EQ(Put(cache, "new", "new blob"), c.used);
        EXPECT_EQ(std::filesystem::exists(cache.PathOf("new")), c.used);
        ASSERT_EQ(::chown(folder.c_str(), ::geteuid(), ::getegid()), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    }
    // A folder not made yet is made private, and used.
    corvane::testing::TempDir dir;
    const FileCache cache(dir.Path() + "new/corvane", 1 << 20);
    EXPECT_FALSE(cache.FolderFault());
    EXPECT_TRUE(Put(cache, "k", "v"));
}

// An entry larger than three quarters of the bound is not kept (it would remove every other
// entry, and the next write it); no entry is removed for it.
TEST(FileCache, AnEntryThatCannotFitIsNotKept) {
    corvane::testing::TempDir dir;
    const FileCache cache(dir.Path() + "e", 4000);
    ASSERT_TRUE(Put(cache, "small", std::string(1000, 's')));
    FileCache::Writer writer(cache, "large");
    writer.Write(std::string(2000, 'l'));
    EXPECT_FALSE(writer.Failed());
    writer.Write(std::string(1000, 'l'));  // past 3000 bytes with its head and trailer
    EXPECT_TRUE(writer.Failed());
    EXPECT_FALSE(writer.Commit());
    EXPECT_TRUE(writer.TooLarge());
    EXPECT_FALSE(Blob(cache, "large"));
    EXPECT_EQ(Blob(cache, "small"), std::string(1000, 's'));
    // Just under three quarters is kept (in a folder of its own: beside "small", which is in
    // use, it would not fit the bound).
    const FileCache alone(dir.Path() + "f", 4000);
    ASSERT_TRUE(Put(alone, "fits", std::string(alone.KeptBytes() - 64, 'f')));
    EXPECT_TRUE(Blob(alone, "fits"));
}

// Over the bound, entries this process did not use go first (even when used more recently),
// then those it wrote only; entries it opened stay, and when they alone fill the bound the
// entry just written gives way: two large entries in use never remove each other.
TEST(FileCache, EntriesInUseStay) {
    corvane::testing::TempDir dir;
    const std::string blob(1000, 'b');
    const FileCache cache(dir.Path() + "u", 3100);
    const FileCache another(dir.Path() + "u", 3100);  // as another process sees the folder
    ASSERT_TRUE(Put(cache, "a", blob));
    ASSERT_TRUE(Blob(cache, "a"));  // in use
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(Put(another, "x", blob));  // used more recently, by another process
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(Put(cache, "b", blob));  // over the bound: x goes, a stays
    EXPECT_FALSE(Blob(another, "x"));
    EXPECT_TRUE(Blob(cache, "a"));
    EXPECT_TRUE(Blob(cache, "b"));                          // now in use too
    ASSERT_TRUE(Put(another, "y", std::string(100, 'y')));  // fits beside them
    FileCache::Writer writer(cache, "c");
    writer.Write(blob);
    EXPECT_FALSE(writer.Commit());  // a and b in use fill the bound: c is not kept
    EXPECT_TRUE(writer.TooLarge());
    EXPECT_FALSE(Blob(cache, "c"));
    EXPECT_FALSE(Blob(another, "y"));  // removed first, which was not enough
    EXPECT_TRUE(Blob(cache, "a"));
    EXPECT_TRUE(Blob(cache, "b"));
}

// Checksums see a changed bit anywhere and a changed length.
TEST(Checksum64, SeesEveryChange) {
    std::string bytes(300, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    const std::uint64_t sum = Checksum64(bytes.data(), bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string changed = bytes;
            changed[i] = static_cast<char>(changed[i] ^ (1 << bit));
            ASSERT_NE(Checksum64(changed.data(), changed.size()), sum) << i << " " << bit;
        }
    }
    EXPECT_NE(Checksum64(bytes.data(), bytes.size() - 1), sum);
    EXPECT_NE(Checksum64(bytes.data(), bytes.size(), 1), sum);
}

}  // namespace
}  // namespace corvane::platform
