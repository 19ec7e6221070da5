#pragma once
// Drawing track files with and without a store of their records, in a temporary cache folder.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/error.h"
#include "platform/file_cache.h"
#include "platform/fs.h"
#include "tracks/records/record_internal.h"
#include "tracks/records/record_store.h"
#include "tracks/track_fixture.h"

namespace corvane::tracks {

using Reader = void (*)(TrackContext&, const std::string&, int);

struct Kind {
    Reader reader;
    const char* extension;
    map::TrackKind kind;
};
inline const Kind kKinds[] = {{ReadPosnTrack, "posn", map::TrackKind::Posn},
                              {ReadBlastTrack, "blast", map::TrackKind::Blast},
                              {ReadExprTrack, "expr", map::TrackKind::Expr},
                              {ReadFreqTrack, "freq", map::TrackKind::Freq},
                              {ReadGraphTrack, "graph", map::TrackKind::Graph}};

// What a redraw shows: the message it ended with ("drawn" without one), the pixels, and the
// graph range it settled.
struct Outcome {
    std::string message;
    map::PixelBuffer pixels;
    long double graphMin = 0;
    long double graphMax = 0;
    bool operator==(const Outcome&) const = default;
};

struct View {
    std::int32_t first;
    std::int32_t last;
    int width;
    bool exaggerate;
};
// The whole chromosome, zooms that cut rows at both ends, one column per nucleotide, and a view
// wider than the genome; each with and without the exaggerated markers.
inline const View kViews[] = {{1, 1000, 100, false}, {1, 1000, 100, true},  {200, 450, 50, false},
                              {995, 1400, 60, true}, {300, 340, 41, false}, {1, 2000, 200, false}};

class RecordTest : public TrackTest {
  protected:
    RecordTest()
        : store(std::make_unique<RecordStore>(
              platform::FileCache(cacheDir.Path() + "cache/", std::uint64_t{1} << 30),
              RecordStore::Options{false, false})) {}

    // Draws entry in lane 1 of view, with the store or without it.
    // halves: files of any size are read, and records drawn, in two halves on two threads.
    Outcome Redraw(const Kind& kind, const std::string& entry, const View& view, bool records,
                   bool halves = false) {
        Layout(view.first, view.last, view.width, 2);
        exaggerate = view.exaggerate;
        graphMin = graphMax = -7;
        TrackContext ctx = Context();
        if (records)
            ctx.records = store.get();
        if (halves)
            ctx.read.splitFrom = 0;
        Outcome out{"drawn", {}, 0, 0};
        try {
            kind.reader(ctx, entry, 1);
        } catch (const Error& e) {
            out.message = e.what();
        }
        out.pixels = canvas.Pixels();
        if (kind.kind == map::TrackKind::Graph) {
            out.graphMin = graphMin;
            out.graphMax = graphMax;
        }
        return out;
    }

    std::string PathOf(const std::string& rel) const { return folder + rel; }
    static std::string EntryOf(std::string rel) {
        for (char& c : rel) {
            if (c == '/')
                c = '\\';
        }
        return rel;
    }
    std::string KeyOf(const std::string& rel, map::TrackKind kind) const {
        return RecordStore::KeyOf(*platform::ResolveEntry(folder, EntryOf(rel)), kind, '.');
    }

    // Where in the cache file of rel's record (as kind) block b begins: its drawing part, or
    // (places) its places part; and the directory, for the sizes.
    std::uint64_t BlockPartAt(const std::string& rel, map::TrackKind kind, std::size_t b,
                              bool places) const {
        const std::string key = KeyOf(rel, kind);
        const auto entry = store->Cache().Open(key);
        EXPECT_TRUE(entry) << rel;
        if (!entry)
            return 0;
        const auto directory = record::ReadDirectory(*entry);
        EXPECT_TRUE(directory && b < directory->blocks.size()) << rel;
        if (!directory || b >= directory->blocks.size())
            return 0;
        // The entry's file: head and key, the blob, and a trailer of 24 bytes.
        const std::uint64_t fileSize = std::filesystem::file_size(store->Cache().PathOf(key));
        const std::uint64_t blobBegin = fileSize - 24 - entry->Size();
        const record::BlockInfo& block = directory->blocks[b];
        return blobBegin + block.offset + (places ? block.drawBytes : 0);
    }

    // Waits until the file's stamps lie the stamps' granularity in the past, so that a record
    // of it may be made.
    static void WaitPastStamps(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0) << path;
        const auto id = platform::IdentityOf(fd);
        ::close(fd);
        ASSERT_TRUE(id);
        const std::int64_t wait =
            id->LatestStampNs() + id->GranularityNs() - platform::NowNs() + 1'000'000;
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
    }

    corvane::testing::TempDir cacheDir;
    std::unique_ptr<RecordStore> store;
};

}  // namespace corvane::tracks
