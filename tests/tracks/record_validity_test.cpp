// When a record of a track file is used: only while the file's identity is the one it was made
// from, never for a file changed within the stamps' granularity, never when it is damaged or
// foreign, and a cache that cannot be written never fails a redraw.

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/testing.h"
#include "platform/byte_source.h"
#include "tracks/record_fixture.h"
#include "tracks/records/record_format_internal.h"
#include "tracks/records/record_internal.h"

namespace corvane::tracks {
namespace {

const Kind& kPosn = kKinds[0];
const char kOld[] = "#clRed\nchr1\t10\t200\nchr2\t300\t400\n";
const char kNew[] = "#clRed\nchr1\t10\t200\nchr2\t600\t700\n";  // the same size

void SetMtime(const std::string& path, std::int64_t ns) {
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(ns / 1'000'000'000), ns % 1'000'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}
std::int64_t MtimeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

class RecordValidity : public RecordTest {
  protected:
    const std::string rel = "v/t.posn";
    const std::string entry = "v\\t.posn";

    // The file with a record of it in use.
    void Recorded(const std::string& content) {
        dir.Write(rel, content);
        WaitPastStamps(PathOf(rel));
        Redraw(kPosn, entry, kViews[0], true);
        Redraw(kPosn, entry, kViews[0], true);
        ASSERT_EQ(store->LastDraw(), RecordStore::Last::Record);
    }
    Outcome TextOf(const std::string& content) {
        dir.Write("v/reference.posn", content);
        return Redraw(kPosn, "v\\reference.posn", kViews[0], false);
    }
    std::string BlobPath() const { return store->Cache().PathOf(KeyOf(rel, kPosn.kind)); }
};

// Every way of changing the file: the next redraw reads the text and shows the change; a
// change within the stamps' granularity is never recorded; once the stamps are old enough the
// record is made again and used.
TEST_F(RecordValidity, AChangedFileIsReadAfresh) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string content;  // after the change
    };
    const Case cases[] = {
        {"rewritten, same size, modification time put back",
         [this] {
             const std::int64_t mtime = MtimeOf(PathOf(rel));
             dir.Write(rel, kNew);
             SetMtime(PathOf(rel), mtime);
         },
         kNew},
        {"modification time changed",
         [this] { SetMtime(PathOf(rel), MtimeOf(PathOf(rel)) + 1'000'000'000); }, kOld},
        {"change time changed alone (mode set again)",
         [this] { ASSERT_EQ(::chmod(PathOf(rel).c_str(), 0644), 0); }, kOld},
        {"truncated",
         [this] { std::filesystem::resize_file(PathOf(rel), std::string(kOld).size() - 8); },
         std::string(kOld).substr(0, std::string(kOld).size() - 8)},
        {"appended to", [this] { dir.Write(rel, std::string(kOld) + "chr3\t1\t900\n"); },
         "#clRed\nchr1\t10\t200\nchr2\t300\t400\nchr3\t1\t900\n"},
        {"replaced by a link to another file",
         [this] {
             const std::string other = dir.Write("v/other.txt", kNew);
             const std::string link = PathOf("v/link");
             ASSERT_EQ(::symlink(other.c_str(), link.c_str()), 0);
             ASSERT_EQ(::rename(link.c_str(), PathOf(rel).c_str()), 0);
         },
         kNew},
        {"replaced by another file with the old stamps",
         [this] {
             const std::int64_t mtime = MtimeOf(PathOf(rel));
             const std::string other = dir.Write("v/other2.txt", kNew);
             SetMtime(other, mtime);
             ASSERT_EQ(::rename(other.c_str(), PathOf(rel).c_str()), 0);
         },
         kNew},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(PathOf(rel));
        Recorded(kOld);
        c.change();
        const Outcome expected = TextOf(c.content);
        // Right after the change: read afresh (and a record made of it only when its stamps
        // already lie the granularity in the past).
        EXPECT_TRUE(Redraw(kPosn, entry, kViews[0], true) == expected);
        EXPECT_EQ(store->LastDraw(), RecordStore::Last::Text);
        WaitPastStamps(PathOf(rel));
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_TRUE(Redraw(kPosn, entry, kViews[0], true) == expected) << "pass " << pass;
        EXPECT_EQ(store->LastDraw(), RecordStore::Last::Record);
    }
}

// A file changed within the stamps' granularity of the redraw is never recorded: one stamped
// in the future stays so for a minute, however slowly the redraws run.
TEST_F(RecordValidity, AFileChangedJustNowIsNotRecorded) {
    dir.Write(rel, kOld);
    SetMtime(PathOf(rel), platform::NowNs() + 60'000'000'000);
    const Outcome expected = TextOf(kOld);
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_TRUE(Redraw(kPosn, entry, kViews[0], true) == expected) << "pass " << pass;
        EXPECT_EQ(store->LastDraw(), RecordStore::Last::Text) << "pass " << pass;
    }
    EXPECT_FALSE(std::filesystem::exists(BlobPath()));
}

// A record whose file identity differs from the file's in one part only is not used. The
// record describes other content, so using it would show in the picture; the first case (the
// identity as it is) shows that it would be used otherwise.
TEST_F(RecordValidity, EachPartOfTheIdentityCounts) {
    struct Case {
        const char* name;
        std::function<void(platform::FileIdentity&, std::int64_t&)> change;
        bool used;
    };
    const Case cases[] = {
        {"none", [](platform::FileIdentity&, std::int64_t&) {}, true},
        {"device", [](platform::FileIdentity& id, std::int64_t&) { ++id.device; }, false},
        {"inode", [](platform::FileIdentity& id, std::int64_t&) { ++id.inode; }, false},
        {"size", [](platform::FileIdentity& id, std::int64_t&) { ++id.size; }, false},
        {"modification time", [](platform::FileIdentity& id, std::int64_t&) { --id.mtimeNs; },
         false},
        {"change time", [](platform::FileIdentity& id, std::int64_t&) { --id.ctimeNs; }, false},
        {"made within the granularity",
         [](platform::FileIdentity& id, std::int64_t& made) {
             made = id.LatestStampNs() + id.GranularityNs() - 1;
         },
         false},
    };
    dir.Write(rel, kNew);
    dir.Write("v/forged.posn", kOld);
    WaitPastStamps(PathOf(rel));
    const Outcome truth = TextOf(kNew);
    const Outcome forged = TextOf(kOld);
    ASSERT_FALSE(truth == forged);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = platform::ByteSource::OpenFile(PathOf(rel));
        platform::FileIdentity id = *file.Identity();
        std::int64_t made = platform::NowNs();
        c.change(id, made);
        {
            platform::FileCache::Writer writer(store->Cache(), KeyOf(rel, kPosn.kind));
            struct Into : record::Sink {
                platform::FileCache::Writer& w;
                explicit Into(platform::FileCache::Writer& writer) : w(writer) {}
                void Write(std::string_view b) override { w.Write(b); }
            } sink(writer);
            const auto other = platform::ByteSource::OpenFile(PathOf("v/forged.posn"));
            // The forged record claims the real file's content too: only the stamps tell.
            const auto sample = record::SampleContent(file);
            ASSERT_TRUE(sample);
            ASSERT_TRUE(
                record::Build(other, kPosn.kind, '.', id, made, *sample, 0, 0, UINT64_MAX, sink));
            ASSERT_TRUE(writer.Commit());
        }
        const Outcome shown = Redraw(kPosn, entry, kViews[0], true);
        EXPECT_TRUE(shown == (c.used ? forged : truth));
        EXPECT_EQ(store->LastDraw(), c.used ? RecordStore::Last::Record : RecordStore::Last::Text);
    }
}

// A file rewritten through a shared mapping keeps its size, inode and, on a memory file system,
// its times: its record is refused all the same, for its content sample, and the picture is the
// text's; the record made again then draws the edit. On a file system that stamps the write the
// stamps already see it, so the case is run on the shared-memory mount when there is one.
TEST_F(RecordValidity, ARewriteThroughASharedMappingIsSeen) {
    std::string large;
    for (int i = 0; large.size() < 3 * record::kWholeSample / 2; ++i)
        large += std::string(i % 3 ? "chr1" : "chr2") + "\t" + std::to_string(i % 900 + 1) + "\t" +
                 std::to_string(i % 900 + 30) + "\n";
    const std::string small = large.substr(0, large.find('\n', 2000) + 1);
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {{"a small file, hashed whole", "#clRed\n" + small},
                          {"a large file, sampled", "#clRed\n" + large}};
    std::string shm = "/dev/shm/corvane-test-XXXXXX";
    const bool onShm = ::mkdtemp(shm.data()) != nullptr;
    struct Remove {
        std::string path;
        ~Remove() {
            if (!path.empty())
                std::filesystem::remove_all(path);
        }
    } remove{onShm ? shm : std::string()};
    if (onShm)
        ASSERT_EQ(::symlink(shm.c_str(), PathOf("m").c_str()), 0);
    else
        dir.MakeDir("m");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf("m/t.posn");
        dir.Write("m/t.posn", c.content);
        WaitPastStamps(path);
        Redraw(kPosn, "m\\t.posn", kViews[0], true);
        Redraw(kPosn, "m\\t.posn", kViews[0], true);
        ASSERT_EQ(store->LastDraw(), RecordStore::Last::Record);

        const auto before = platform::ByteSource::OpenFile(path).Identity();
        std::string edited = c.content;
        for (std::size_t at = edited.find("\nchr1\t"); at != std::string::npos;
             at = edited.find("\nchr1\t", at + 1))
            edited[at + 4] = '3';
        {
            const int fd = ::open(path.c_str(), O_RDWR);
            ASSERT_GE(fd, 0);
            void* map = ::mmap(nullptr, edited.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            ASSERT_NE(map, MAP_FAILED);
            // Read, then written, as an editor that maps the file does (m[:] = m[:].replace(...)):
            // the pages are mapped on reading, and a memory file system stamps no later write.
            std::string read(edited.size(), '\0');
            std::memcpy(read.data(), map, read.size());
            ASSERT_EQ(read, c.content);
            std::memcpy(map, edited.data(), edited.size());
            ::msync(map, edited.size(), MS_SYNC);
            ::munmap(map, edited.size());
            ::close(fd);
        }
        const auto after = platform::ByteSource::OpenFile(path).Identity();
        ASSERT_TRUE(before && after);
        if (!(*before == *after))
            GTEST_SKIP() << "this file system stamps writes through a mapping";

        const Outcome expected = TextOf(edited);
        ASSERT_FALSE(expected == TextOf(c.content));
        EXPECT_TRUE(Redraw(kPosn, "m\\t.posn", kViews[0], true) == expected);
        EXPECT_EQ(store->LastDraw(), RecordStore::Last::Text);
        EXPECT_TRUE(Redraw(kPosn, "m\\t.posn", kViews[0], true) == expected);
        EXPECT_EQ(store->LastDraw(), RecordStore::Last::Record);
    }
}

// A damaged record, or one of another format, is ignored, the text drawn, and the record made
// again. Drawing reads only the blocks' drawing parts: a damaged places part leaves drawing from
// the record (listings, which read it, find the damage).
TEST_F(RecordValidity, DamagedAndForeignRecordsAreMadeAgain) {
    // Rows enough for two blocks, so that a damaged block is found after one was drawn.
    std::string content = "#leafy\n";
    for (int i = 0; i < 5000; ++i)
        content += "chr" + std::to_string(1 + i % 3) + "\t" + std::to_string(i % 900) + "\t" +
                   std::to_string(i % 900 + 40) + "\n";
    content += "#clRed\nchr1\t500\t520\n";
    // A byte at offset `at` of the entry's file (negative: from its end), turned over.
    const auto flip = [](std::string& b, std::int64_t at) {
        const auto i =
            static_cast<std::size_t>(at < 0 ? static_cast<std::int64_t>(b.size()) + at : at);
        b[i] = static_cast<char>(b[i] ^ 0x10);
    };
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        bool used;  // the damaged record is still drawn from
    };
    const std::uint64_t firstDrawing = [&] {
        Recorded(content);
        return BlockPartAt(rel, kPosn.kind, 0, false);
    }();
    const std::uint64_t secondDrawing = BlockPartAt(rel, kPosn.kind, 1, false);
    const std::uint64_t firstPlaces = BlockPartAt(rel, kPosn.kind, 0, true);
    const std::uint64_t secondPlaces = BlockPartAt(rel, kPosn.kind, 1, true);
    ASSERT_LT(firstDrawing, firstPlaces);
    ASSERT_LT(secondDrawing, secondPlaces);
    const auto at = [](std::uint64_t v) { return static_cast<std::int64_t>(v); };
    const Case cases[] = {
        {"cache header", [&](std::string& b) { flip(b, 2); }, false},
        {"first block's drawing part", [&](std::string& b) { flip(b, at(firstDrawing) + 20); },
         false},
        {"second block's drawing part", [&](std::string& b) { flip(b, at(secondDrawing) + 30); },
         false},
        {"last byte of the second drawing part",
         [&](std::string& b) { flip(b, at(secondPlaces) - 1); }, false},
        {"first block's places part", [&](std::string& b) { flip(b, at(firstPlaces) + 5); }, true},
        {"second block's places part", [&](std::string& b) { flip(b, at(secondPlaces)); }, true},
        {"directory", [&](std::string& b) { flip(b, -60); }, false},
        {"cache trailer", [&](std::string& b) { flip(b, -3); }, false},
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); }, false},
        {"empty", [](std::string& b) { b.clear(); }, false},
        {"another record version", [](std::string& b) { b[b.size() - 24 - 1] = '9'; }, false},
        {"the previous record version", [](std::string& b) { b[b.size() - 24 - 1] = '2'; }, false},
        {"another cache version", [](std::string& b) { b[8] = 7; }, false},
    };
    const Outcome expected = TextOf(content);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every other case draws the record in two halves on two threads.
        const bool halves = (&c - cases) % 2 == 1;
        Redraw(kPosn, entry, kViews[0], true, halves);
        ASSERT_TRUE(Redraw(kPosn, entry, kViews[0], true, halves) == expected);
        ASSERT_EQ(store->LastDraw(), RecordStore::Last::Record);
        std::string blob = corvane::testing::ReadBytes(BlobPath());
        c.damage(blob);
        platform::WriteFileAtomic(BlobPath(), blob);
        EXPECT_TRUE(Redraw(kPosn, entry, kViews[0], true, halves) == expected);
        EXPECT_EQ(store->LastDraw(), c.used ? RecordStore::Last::Record : RecordStore::Last::Text);
        EXPECT_TRUE(Redraw(kPosn, entry, kViews[0], true, halves) == expected);
        EXPECT_EQ(store->LastDraw(), RecordStore::Last::Record);
        if (c.used)
            store->Forget(platform::ByteSource::OpenFile(PathOf(rel)), kPosn.kind, '.');
    }
}

// A cache folder this user cannot write: every redraw reads the text, silently. Run as an
// ordinary user, since root writes anywhere.
TEST_F(RecordValidity, AnUnwritableCacheFolderNeverFailsARedraw) {
    dir.Write(rel, kOld);
    const Outcome expected = TextOf(kOld);
    const std::string cache = cacheDir.MakeDir("locked");
    ASSERT_EQ(::chmod(cache.c_str(), 0500), 0);
    dir.OpenToOthers();
    std::filesystem::permissions(folder + "v", std::filesystem::perms::all);
    std::filesystem::permissions(
        PathOf(rel), std::filesystem::perms::owner_all | std::filesystem::perms::others_read);
    WaitPastStamps(PathOf(rel));
    store = std::make_unique<RecordStore>(platform::FileCache(cache + "corvane/", 1 << 20),
                                          RecordStore::Options{false, false});
    const std::string result = corvane::testing::RunUnprivileged([&] {
        std::string report;
        for (int pass = 0; pass < 2; ++pass) {
            const Outcome shown = Redraw(kPosn, entry, kViews[0], true);
            report += shown == expected ? "same " : "different ";
            report += store->LastDraw() == RecordStore::Last::Text ? "text " : "record ";
        }
        return report;
    });
    EXPECT_EQ(result, "same text same text ");
    EXPECT_FALSE(std::filesystem::exists(cache + "corvane"));
}

// A cache folder on a full disk: the record cannot be written, the redraw goes on. A limit on
// the size of files this process writes stops root as well.
TEST_F(RecordValidity, AFullCacheNeverFailsARedraw) {
    dir.Write(rel, kOld);
    const Outcome expected = TextOf(kOld);
    WaitPastStamps(PathOf(rel));
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Outcome shown[2];
    RecordStore::Last last[2];
    for (int pass = 0; pass < 2; ++pass) {
        shown[pass] = Redraw(kPosn, entry, kViews[0], true);
        last[pass] = store->LastDraw();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(shown[pass] == expected);
        EXPECT_EQ(last[pass], RecordStore::Last::Text);
    }
    // A cache that cannot be written may have room later: each redraw tries again.
    EXPECT_EQ(store->BuildsStarted(), 2u);
    EXPECT_FALSE(std::filesystem::exists(BlobPath()));
    // With room again, the record is made.
    Redraw(kPosn, entry, kViews[0], true);
    EXPECT_TRUE(Redraw(kPosn, entry, kViews[0], true) == expected);
    EXPECT_EQ(store->LastDraw(), RecordStore::Last::Record);
}

// Records made on the worker thread: the store waits for them when asked and they are used.
TEST_F(RecordValidity, RecordsMadeInTheBackgroundAreUsedOnceMade) {
    store = std::make_unique<RecordStore>(
        platform::FileCache(cacheDir.Path() + "bg/", std::uint64_t{1} << 30),
        RecordStore::Options{true, false});
    dir.Write(rel, kOld);
    const Outcome expected = TextOf(kOld);
    WaitPastStamps(PathOf(rel));
    EXPECT_TRUE(Redraw(kPosn, entry, kViews[0], true) == expected);
    store->Drain();
    EXPECT_TRUE(Redraw(kPosn, entry, kViews[0], true) == expected);
    EXPECT_EQ(store->LastDraw(), RecordStore::Last::Record);
}

// A one-shot tool's store makes no record while it works: only when it is drained, and within a
// time: a file that took longer than that to draw from its text is not read again for a record.
TEST_F(RecordValidity, DeferredRecordsAreMadeOnlyWhenDrainedAndInTime) {
    RecordStore::Options options{true, false};
    options.deferred = true;
    store = std::make_unique<RecordStore>(
        platform::FileCache(cacheDir.Path() + "deferred/", std::uint64_t{1} << 30), options);
    dir.Write(rel, kOld);
    const Outcome expected = TextOf(kOld);
    WaitPastStamps(PathOf(rel));
    EXPECT_TRUE(Redraw(kPosn, entry, kViews[0], true) == expected);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(store->BuildsStarted(), 0u);                      // held until drained
    EXPECT_TRUE(store->DrainFor(std::chrono::nanoseconds(0)));  // no time: not set about
    EXPECT_EQ(store->BuildsStarted(), 0u);
    EXPECT_FALSE(std::filesystem::exists(BlobPath()));
    EXPECT_TRUE(Redraw(kPosn, entry, kViews[0], true) == expected);
    EXPECT_EQ(store->LastDraw(), RecordStore::Last::Text);
    EXPECT_TRUE(store->DrainFor(std::chrono::minutes(1)));
    EXPECT_EQ(store->BuildsStarted(), 1u);
    EXPECT_TRUE(Redraw(kPosn, entry, kViews[0], true) == expected);
    EXPECT_EQ(store->LastDraw(), RecordStore::Last::Record);
}

// A record larger than the cache keeps (three quarters of its bound) is given up as it grows
// past that, removes no other record, and is not tried again while its file is unchanged.
TEST_F(RecordValidity, ARecordLargerThanTheCacheKeepsIsGivenUp) {
    std::string large = "#clRed\n";
    for (int i = 0; i < 3000; ++i)
        large += "chr" + std::to_string(1 + i % 3) + "\t" + std::to_string(i % 900 + 1) + "\t" +
                 std::to_string(i % 900 + 20) + "\n";
    store = std::make_unique<RecordStore>(platform::FileCache(cacheDir.Path() + "bound/", 8000),
                                          RecordStore::Options{false, false});
    Recorded(kOld);  // a small record, in use
    dir.Write("v/large.posn", large);
    WaitPastStamps(PathOf("v/large.posn"));
    const Outcome expected = TextOf(large);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Redraw(kPosn, "v\\large.posn", kViews[0], true) == expected);
        EXPECT_EQ(store->LastDraw(), RecordStore::Last::Text);
    }
    EXPECT_EQ(store->BuildsStarted(), 2u);  // the small file's, and the large file's once
    EXPECT_FALSE(std::filesystem::exists(store->Cache().PathOf(KeyOf("v/large.posn", kPosn.kind))));
    EXPECT_TRUE(std::filesystem::exists(BlobPath()));
    Redraw(kPosn, entry, kViews[0], true);
    EXPECT_EQ(store->LastDraw(), RecordStore::Last::Record);
}

// A file that gets no record for what it holds is not read for one again while it is unchanged:
// a redraw of it costs reading its text, no more. Once it changes, a record is tried again.
TEST_F(RecordValidity, AFileWithoutARecordIsNotReadForOneUntilItChanges) {
    // More distinct colour texts than a record can hold.
    std::string manyColours;
    for (std::size_t i = 0; i <= record::format::kMaxTexts; ++i)
        manyColours += "chr1\t" + std::to_string(1 + i % 900) + "\t" + std::to_string(2 + i % 900) +
                       "\t" + std::to_string(i) + "\n";
    struct Case {
        const char* name;
        const Kind& kind;
        std::string rel;
        std::string content;
        RecordStore::Options options;
    };
    const Case cases[] = {
        {"its record would take more than half its size", kPosn, "g/small.posn", kOld,
         RecordStore::Options{false, true}},
        {"the same, records made in the background", kPosn, "g/small2.posn", kOld,
         RecordStore::Options{true, true}},
        {"more distinct colour texts than a record holds", kKinds[2], "g/many.expr", manyColours,
         RecordStore::Options{false, false}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = std::make_unique<RecordStore>(
            platform::FileCache(cacheDir.Path() + "given-up-" + std::to_string(++n) + "/",
                                std::uint64_t{1} << 30),
            c.options);
        const std::string at = EntryOf(c.rel);
        const auto draw = [&] {
            const Outcome shown = Redraw(c.kind, at, kViews[0], true);
            store->Drain();
            return shown;
        };
        dir.Write(c.rel, c.content);
        const Outcome expected = Redraw(c.kind, at, kViews[0], false);
        ASSERT_EQ(expected.message, "drawn");
        WaitPastStamps(PathOf(c.rel));
        EXPECT_TRUE(draw() == expected);
        EXPECT_EQ(store->BuildsStarted(), 1u);
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_TRUE(draw() == expected);
            EXPECT_EQ(store->LastDraw(), RecordStore::Last::Text);
        }
        EXPECT_EQ(store->BuildsStarted(), 1u);
        EXPECT_FALSE(std::filesystem::exists(store->Cache().PathOf(KeyOf(c.rel, c.kind.kind))));

        // An edit: read for a record once more, and given up again while it stays as it is.
        dir.Write(c.rel, c.content + "chr2\t10\t20\t7\n");
        const Outcome edited = Redraw(c.kind, at, kViews[0], false);
        EXPECT_FALSE(edited == expected);
        WaitPastStamps(PathOf(c.rel));
        EXPECT_TRUE(draw() == edited);
        EXPECT_EQ(store->BuildsStarted(), 2u);
        EXPECT_TRUE(draw() == edited);
        EXPECT_EQ(store->BuildsStarted(), 2u);
    }
}

}  // namespace
}  // namespace corvane::tracks
