// The keyed file cache: where it lives, what it keeps, and what it gives up first.

#include "platform/file_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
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
