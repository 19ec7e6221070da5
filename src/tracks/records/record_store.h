#pragma once
// Records of track files kept in a file cache, used in place of the text while they provably
// describe it (see record_internal.h for what a record holds, record.h for how it is read).
//
// A record is used only when all of these hold; otherwise the text is read, as without a store:
// - its file's device, inode, size, modification and change times (nanoseconds) are those the
//   record was made from;
// - the file's content sample (record::SampleContent: the whole file up to 256 KiB, else 64
//   pages spread over it) is the one taken before the record was made: a file rewritten through
//   a shared mapping keeps its stamps, and is seen when the rewrite touches a sampled page;
// - it was made at least the file system's stamp granularity (FileIdentity::GranularityNs)
//   after the later of those times: a file written within that time of the making could change
//   again without a new stamp, so no record is made of it then (and one found is not trusted);
// - it is whole: the cache entry's key and size, the directory's checksum and the checksum of
//   every block read check out; a damaged or foreign entry is removed, the text read, and the
//   record made again;
// - the genome's colour table still resolves every colour text of the record: otherwise the
//   text is read, so a colour error stops the redraw where and with the message the text gives.
// A file whose reading ends in an error (a colour that does not resolve, a file that cannot be
// read) gets no record: such a file always draws from its text, so the picture and message are
// those of the text by construction.
//
// The record of a file is made after its text was drawn, by a worker thread that reads the file
// again (so a first redraw costs what it did without a store), and is written whole into the
// cache only when the file was not changed meanwhile. Nothing the store does fails a redraw: a
// cache that cannot be written leaves the text path as it is.
//
// A file whose record is given up for what the file holds (its record would take more than half
// its size, or it has too many distinct names or colour texts) is remembered, for the life of the
// store, with its identity: it is not read again for a record until it changes, so redrawing it
// costs what reading its text costs and nothing more. A give-up that may pass (the file changed
// while it was read, the cache could not be written, the store was closing) is not remembered.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/byte_source.h"
#include "platform/file_cache.h"
#include "tracks/records/record.h"
#include "tracks/tracks.h"

namespace corvane::tracks {

class RecordStore {
  public:
    // The default size bound of the cache: 1 GiB. Records take at most half their text, so
    // this holds the records of at least 2 GB of track files, a genome's worth of large tracks,
    // without making the user's cache folder grow without end.
    static constexpr std::uint64_t kDefaultMaxBytes = std::uint64_t{1} << 30;

    struct Options {
        // Make records on a worker thread (else right after the text is drawn).
        bool background = true;
        // A file whose record would take more than half its size gets none (reading such a file
        // costs about what reading the record would); tests switch it off to reach the record
        // path with small files.
        bool atMostHalf = true;
        // How long after a file's last change a record of it may be made and trusted; below 0:
        // the granularity of the file's stamps (FileIdentity::GranularityNs). Only a fuzz
        // target, which never writes a file twice under one record, sets 0.
        std::int64_t settleNs = -1;
        // Records asked for are made only once Drain or DrainFor is called, not while the
        // asking process still works (a one-shot tool: a record made meanwhile would compete
        // with the picture for the processor and the disk).
        bool deferred = false;
        // Draw from the blocks' summaries where a view's columns are wide enough (else every
        // picture from the rows); benchmarks and tests compare both.
        bool summaries = true;
        // The rows a block summary's finest bin holds where rows lie evenly; tests make it small
        // to reach the summaries with small files.
        std::size_t summaryRows = record::kSummaryRows;
        // Draw every block from its summary where one of its levels is coarse enough for the
        // view, also where its rows would cost less; tests and fuzz targets reach every path of
        // the summaries so with small files.
        bool summaryEveryBlock = false;
    };
    RecordStore(platform::FileCache cache, Options options);
    // Records still waiting or being made are dropped (the one being made is left unwritten).
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Draws source as a track of kind into lane: from its record when one is valid, else from
    // its text (then a record is made).
    void DrawTrack(TrackContext& ctx, map::TrackKind kind, const platform::ByteSource& source,
                   int lane);

    // A record that provably describes its file, and its directory.
    struct Found {
        platform::FileCache::Entry blob;
        record::Directory directory;
    };
    // The record of source's file as a track of kind read with decimal separator, while it
    // provably describes the file (the rules above, less the colour table, which only drawing
    // uses); nullopt otherwise. A damaged or foreign record is removed. Makes no record.
    std::optional<Found> FindRecord(const platform::ByteSource& source, map::TrackKind kind,
                                    char separator);
    // Removes the record of source's file, which its reader found damaged: it is made again.
    void Forget(const platform::ByteSource& source, map::TrackKind kind, char separator);

    // Waits until every record asked for is made (or given up).
    void Drain();
    // Waits as Drain does, but for at most `within`: a record whose file took longer than that
    // to draw from its text is not set about (making it reads the text again, and costs more),
    // and at the end the records still waiting are dropped and the one being made is stopped and
    // left unwritten (the store goes on making records asked for later). True when every record
    // asked for was made or given up in time.
    bool DrainFor(std::chrono::steady_clock::duration within);

    const platform::FileCache& Cache() const { return cache_; }

    // What the last DrawTrack did, for tests and benchmarks.
    enum class Last { Record, Text };
    Last LastDraw() const { return last_; }

    // How many times a record was set about making (a file read for it), for tests and
    // benchmarks.
    std::uint64_t BuildsStarted() const { return builds_.load(std::memory_order_relaxed); }

    // How many blocks were drawn from their summaries, for tests and benchmarks.
    std::uint64_t SummaryBlocks() const { return summaryBlocks_.load(std::memory_order_relaxed); }
    // How many blocks were painted from their directory entries alone (no read), for the same.
    std::uint64_t WholeBlocks() const { return wholeBlocks_.load(std::memory_order_relaxed); }

    // The cache key of a file's record for a kind and decimal separator.
    static std::string KeyOf(const std::string& path, map::TrackKind kind, char separator);

    // A store made with options from the environment: nullptr when CORVANE_NO_TRACK_CACHE is set
    // to anything but "" or "0", or when neither XDG_CACHE_HOME nor HOME names a folder. The
    // folder is $XDG_CACHE_HOME/corvane (else $HOME/.cache/corvane), the bound
    // CORVANE_TRACK_CACHE_MB megabytes when set to a number, else kDefaultMaxBytes. A folder that
    // is not the user's or that others may write to (platform::FileCache::FolderFault) gives
    // nullptr too, said on standard error.
    static std::unique_ptr<RecordStore> FromEnvironment(const Options& options);

  private:
    struct Job {
        std::string path;
        map::TrackKind kind;
        char separator;
        platform::FileIdentity identity;
        std::int64_t madeNs;
        long double graphMin;
        long double graphMax;
        std::int64_t textNs;  // how long drawing the file from its text took
    };
    // Draws from a valid record; false (nothing drawn, or only what the text draws over) when
    // there is none. Sets current when a record of this very file exists.
    bool DrawFromRecord(TrackContext& ctx, map::TrackKind kind, const platform::ByteSource& source,
                        const std::string& key, const platform::FileIdentity& identity, int lane,
                        bool& current);
    // The record of key while it describes source, whose identity is identity; sets current
    // when it was made of this very file.
    std::optional<Found> OpenValid(const platform::ByteSource& source, const std::string& key,
                                   map::TrackKind kind, char separator,
                                   const platform::FileIdentity& identity, bool& current);
    void Make(const Job& job);
    void Loop();
    // Whether the file of key had its record given up, for what it holds, at this identity.
    bool GivenUp(const std::string& key, const platform::FileIdentity& identity);

    platform::FileCache cache_;
    // The time a file must have been left alone before a record of it is made or used.
    std::int64_t SettleNs(const platform::FileIdentity& identity) const {
        return options_.settleNs >= 0 ? options_.settleNs : identity.GranularityNs();
    }
    Options options_;
    Last last_ = Last::Text;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::set<std::string> pending_;  // keys queued or being made
    // Files that get no record for what they hold, by key: the identity they had then.
    std::map<std::string, platform::FileIdentity> givenUp_;
    std::atomic<std::uint64_t> builds_{0};
    std::atomic<std::uint64_t> summaryBlocks_{0};
    std::atomic<std::uint64_t> wholeBlocks_{0};
    bool busy_ = false;
    bool quit_ = false;
    bool held_ = false;              // deferred jobs wait for Drain or DrainFor
    std::atomic<bool> stop_{false};  // ends the record being made
    std::thread worker_;
};

// The record store of a program run, owned by whoever runs it and handed to the viewers it
// starts: made from the environment (RecordStore::FromEnvironment) the first time it is asked
// for, so that a run that draws no track neither sets up the cache folder nor says that records
// are off, and says so at most once.
class RecordStoreOnDemand {
  public:
    explicit RecordStoreOnDemand(RecordStore::Options options = {}) : options_(options) {}
    RecordStoreOnDemand(const RecordStoreOnDemand&) = delete;
    RecordStoreOnDemand& operator=(const RecordStoreOnDemand&) = delete;

    // The store, made on the first call; nullptr when records are off.
    RecordStore* Get();
    // The store when Get was called already, else nullptr without making it.
    RecordStore* IfMade() const;

  private:
    RecordStore::Options options_;
    mutable std::mutex mutex_;
    bool made_ = false;
    std::unique_ptr<RecordStore> store_;
};

}  // namespace corvane::tracks
