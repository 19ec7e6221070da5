#include "tracks/records/record_store.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

#include "genome/genome.h"
#include "platform/error.h"
#include "tracks/graph_levels_internal.h"
#include "tracks/kinds_internal.h"
#include "tracks/marker_row_internal.h"
#include "tracks/placement_internal.h"
#include "tracks/reading_internal.h"
#include "tracks/records/record_draw_internal.h"
#include "tracks/records/record_internal.h"
#include "tracks/surfaces_internal.h"

namespace corvane::tracks {

RecordStore::RecordStore(platform::FileCache cache, Options options)
    : cache_(std::move(cache)), options_(options), held_(options.deferred) {
    if (options_.background)
        worker_ = std::thread([this] { Loop(); });
}

RecordStore::~RecordStore() {
    if (!worker_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        stop_ = true;
        jobs_.clear();
        wake_.notify_all();
    }
    worker_.join();
}

std::string RecordStore::KeyOf(const std::string& path, map::TrackKind kind, char separator) {
    std::string key = "track record\n";
    key.push_back(static_cast<char>('0' + static_cast<int>(kind)));
    key.push_back(separator);
    key.push_back('\n');
    key += path;
    return key;
}

std::unique_ptr<RecordStore> RecordStore::FromEnvironment(const Options& options) {
    const char* off = std::getenv("CORVANE_NO_TRACK_CACHE");
    if (off != nullptr && off[0] != '\0' && std::string_view(off) != "0")
        return nullptr;
    const auto folder =
        platform::CacheFolder(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"), "corvane");
    if (!folder)
        return nullptr;
    std::uint64_t bound = kDefaultMaxBytes;
    if (const char* mb = std::getenv("CORVANE_TRACK_CACHE_MB")) {
        char* end = nullptr;
        const unsigned long long v = std::strtoull(mb, &end, 10);
        if (end != mb && *end == '\0' && v < (std::uint64_t{1} << 40))
            bound = static_cast<std::uint64_t>(v) << 20;
    }
    platform::FileCache cache(*folder, bound);
    // A folder another user owns or may write to could hand forged records to the drawing
    // and read the records of the user's files: records are off, said.
    if (const auto fault = cache.FolderFault()) {
        std::fprintf(stderr, "Track records are off: the cache folder \"%s\" is not used: %s.\n",
                     folder->c_str(), fault->c_str());
        return nullptr;
    }
    return std::make_unique<RecordStore>(std::move(cache), options);
}

RecordStore* RecordStoreOnDemand::Get() {
    std::lock_guard lock(mutex_);
    if (!made_) {
        made_ = true;
        store_ = RecordStore::FromEnvironment(options_);
    }
    return store_.get();
}

RecordStore* RecordStoreOnDemand::IfMade() const {
    std::lock_guard lock(mutex_);
    return store_.get();
}

void RecordStore::DrawTrack(TrackContext& ctx, map::TrackKind kind,
                            const platform::ByteSource& source, int lane) {
    // The time is taken before the file's stamps: a change after it gets a later stamp.
    const std::int64_t now = platform::NowNs();
    const auto identity = source.Identity();
    last_ = Last::Text;
    if (!identity || kind == map::TrackKind::Unknown) {
        DrawTrackFrom(ctx, kind, source, lane);
        return;
    }
    const std::string key = KeyOf(source.Path(), kind, ctx.decimalSeparator);
    bool current = false;
    if (DrawFromRecord(ctx, kind, source, key, *identity, lane, current)) {
        last_ = Last::Record;
        return;
    }
    const std::int64_t textFrom = platform::NowNs();
    DrawTrackFrom(ctx, kind, source, lane);  // an error here leaves the file without a record
    // A record of this very file exists and only the colour table kept it from use; and a file
    // changed within the stamps' granularity could change again unseen: no record of it now.
    if (current || now - identity->LatestStampNs() < SettleNs(*identity) || GivenUp(key, *identity))
        return;
    const bool graph = kind == map::TrackKind::Graph;
    Job job{source.Path(),
            kind,
            ctx.decimalSeparator,
            *identity,
            now,
            graph ? ctx.graphMin : 0,
            graph ? ctx.graphMax : 0,
            platform::NowNs() - textFrom};
    if (!options_.background) {
        Make(job);
        return;
    }
    std::lock_guard lock(mutex_);
    if (pending_.count(key) != 0)
        return;
    pending_.insert(key);
    jobs_.push_back(std::move(job));
    wake_.notify_all();
}

bool RecordStore::GivenUp(const std::string& key, const platform::FileIdentity& identity) {
    std::lock_guard lock(mutex_);
    const auto it = givenUp_.find(key);
    return it != givenUp_.end() && it->second == identity;
}

void RecordStore::Drain() {
    std::unique_lock lock(mutex_);
    held_ = false;
    wake_.notify_all();
    idle_.wait(lock, [&] { return jobs_.empty() && !busy_; });
}

bool RecordStore::DrainFor(std::chrono::steady_clock::duration within) {
    std::unique_lock lock(mutex_);
    const std::int64_t withinNs = std::chrono::nanoseconds(within).count();
    std::erase_if(jobs_, [&](const Job& job) {
        if (job.textNs <= withinNs)
            return false;
        pending_.erase(KeyOf(job.path, job.kind, job.separator));
        return true;
    });
    held_ = false;
    wake_.notify_all();
    if (idle_.wait_for(lock, within, [&] { return jobs_.empty() && !busy_; })) {
        held_ = options_.deferred;
        return true;
    }
    for (const Job& job : jobs_)
        pending_.erase(KeyOf(job.path, job.kind, job.separator));
    jobs_.clear();
    stop_ = true;
    idle_.wait(lock, [&] { return !busy_; });
    held_ = options_.deferred;
    stop_ = false;
    return false;
}

void RecordStore::Loop() {
    // Records are made at the lowest priority, so that making them never slows a redraw (or
    // anything else the user waits for) on the same cores; a failure leaves the default.
    // Deferred records are made when the process has nothing else to do: at the usual priority,
    // or another program's work would hold up the process's end.
    if (!options_.deferred)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return quit_ || (!jobs_.empty() && !held_); });
        if (quit_)
            break;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        Make(job);
        lock.lock();
        busy_ = false;
        pending_.erase(KeyOf(job.path, job.kind, job.separator));
        idle_.notify_all();
    }
    busy_ = false;
    idle_.notify_all();
}

namespace {

class WriterSink : public record::Sink {
  public:
    explicit WriterSink(platform::FileCache::Writer& writer) : writer_(writer) {}
    void Write(std::string_view bytes) override { writer_.Write(bytes); }

  private:
    platform::FileCache::Writer& writer_;
};

}  // namespace

void RecordStore::Make(const Job& job) {
    builds_.fetch_add(1, std::memory_order_relaxed);
    const std::string key = KeyOf(job.path, job.kind, job.separator);
    try {
        const auto source = platform::ByteSource::OpenFile(job.path);
        const auto before = source.Identity();
        if (!before || !(*before == job.identity))
            return;
        // The content is sampled before the file is read: a change while it is read that the
        // stamps miss shows in the sample taken after.
        const auto sample = record::SampleContent(source);
        if (!sample)
            return;
        platform::FileCache::Writer writer(cache_, key);
        if (writer.Failed())
            return;
        WriterSink sink(writer);
        // A record larger than the cache keeps is given up as it grows past that.
        const std::uint64_t room =
            cache_.KeptBytes() > key.size() + 64 ? cache_.KeptBytes() - key.size() - 64 : 0;
        const std::uint64_t limit =
            std::min(options_.atMostHalf ? job.identity.size / 2 : UINT64_MAX, room);
        const bool built =
            record::Build(source, job.kind, job.separator, job.identity, job.madeNs, *sample,
                          job.graphMin, job.graphMax, limit, sink, &stop_, options_.summaryRows);
        // The record holds what the file held all the while it was read.
        const auto after = source.Identity();
        const bool unchanged =
            after && *after == job.identity && record::SampleContent(source) == sample;
        if (!built) {
            // Unless the making was stopped or the file changed under it, the record was given
            // up for what the file holds: the same file would give it up again.
            if (unchanged && !stop_.load(std::memory_order_relaxed)) {
                std::lock_guard lock(mutex_);
                givenUp_.insert_or_assign(key, job.identity);
            }
            return;
        }
        if (!unchanged)
            return;
        if (!writer.Commit() && writer.TooLarge()) {
            // No room beside the records in use: the same file would find none again.
            std::lock_guard lock(mutex_);
            givenUp_.insert_or_assign(key, job.identity);
        }
    } catch (const std::exception&) {
        // The file went away or cannot be read: it has no record, its text is read.
    }
}

std::optional<RecordStore::Found> RecordStore::OpenValid(const platform::ByteSource& source,
                                                         const std::string& key,
                                                         map::TrackKind kind, char separator,
                                                         const platform::FileIdentity& identity,
                                                         bool& current) {
    auto blob = cache_.Open(key);
    if (!blob)
        return std::nullopt;
    auto dir = record::ReadDirectory(*blob);
    if (!dir || dir->kind != kind || dir->separator != separator) {
        cache_.Remove(key);
        return std::nullopt;
    }
    if (!(dir->identity == identity) || dir->madeNs - identity.LatestStampNs() < SettleNs(identity))
        return std::nullopt;
    // The same stamps, other bytes (a write through a shared mapping): the text is read and the
    // record made again.
    if (record::SampleContent(source) != dir->contentSample)
        return std::nullopt;
    current = true;
    return Found{std::move(*blob), std::move(*dir)};
}

std::optional<RecordStore::Found> RecordStore::FindRecord(const platform::ByteSource& source,
                                                          map::TrackKind kind, char separator) {
    const auto identity = source.Identity();
    if (!identity || kind == map::TrackKind::Unknown)
        return std::nullopt;
    bool current = false;
    return OpenValid(source, KeyOf(source.Path(), kind, separator), kind, separator, *identity,
                     current);
}

void RecordStore::Forget(const platform::ByteSource& source, map::TrackKind kind, char separator) {
    cache_.Remove(KeyOf(source.Path(), kind, separator));
}

bool RecordStore::DrawFromRecord(TrackContext& ctx, map::TrackKind kind,
                                 const platform::ByteSource& source, const std::string& key,
                                 const platform::FileIdentity& identity, int lane, bool& current) {
    auto found = OpenValid(source, key, kind, ctx.decimalSeparator, identity, current);
    if (!found)
        return false;
    const auto* const blob = &found->blob;
    const auto* const dir = &found->directory;

    // Every colour text as the text's reading resolves it; one that no longer resolves sends the
    // drawing to the text, which stops where it meets it with its message.
    std::vector<map::Colour> colours = {map::kBlack, map::kWhite};
    colours.reserve(record::kFirstText + dir->colourTexts.size());
    genome::ColourResolver resolver(ctx.genome.colourTable);
    try {
        for (const std::string& text : dir->colourTexts)
            colours.push_back(resolver.Resolve(text));
    } catch (const Error&) {
        return false;
    }
    // The names' chromosomes, and how many of the names up to each are known, so that a block
    // of unknown names only is passed over.
    std::vector<int> chromosome(dir->names.size());
    std::vector<std::uint32_t> known(dir->names.size() + 1, 0);
    for (std::size_t i = 0; i < dir->names.size(); ++i) {
        chromosome[i] = ctx.chromosomes.Number(dir->names[i]);
        known[i + 1] = known[i] + (chromosome[i] >= 1 ? 1 : 0);
    }

    const map::Geometry& g = ctx.geometry;
    std::optional<GraphScale> scale;
    if (kind == map::TrackKind::Graph) {
        ctx.graphMin = dir->graphMin;
        ctx.graphMax = dir->graphMax;
        const long double span = ctx.graphMax - ctx.graphMin;
        if (!(span > 0))
            return true;
        scale.emplace(ctx.graphMax, span, g.rowPitch);
    }
    record::DrawSetup setup;
    setup.geometry = &g;
    setup.kind = kind;
    setup.lane = lane;
    setup.chromosome = &chromosome;
    setup.colours = &colours;
    setup.scale = scale ? &*scale : nullptr;
    setup.graphColour = colours[dir->graphColour];
    setup.widen = ctx.exaggerate && kind != map::TrackKind::Freq;
    setup.summaryEveryBlock = options_.summaryEveryBlock;

    // The blocks that can reach the view, in file order.
    std::vector<std::size_t> shown;
    for (std::size_t b = 0; b < dir->blocks.size(); ++b) {
        const record::BlockInfo& block = dir->blocks[b];
        if (block.maxEnd < g.first || block.minStart > g.last ||
            known[block.maxName + 1] == known[block.minName])
            continue;
        shown.push_back(b);
    }
    // A graph's summaries hold levels worked out for one row pitch in the rounding mode
    // drawing uses; another view draws from the rows.
    const bool summaries =
        options_.summaries &&
        (kind != map::TrackKind::Graph || (dir->summaryPitch == g.rowPitch && scale->nearest));
    // Draws shown blocks [from, to) onto surface; false when one of them is damaged.
    const auto drawBlocks = [&](std::size_t from, std::size_t to, auto& surface,
                                const std::atomic<bool>* stop) {
        record::BlockDrawer drawer(setup);
        std::string bytes;
        std::string summary;
        std::uint64_t summarised = 0;
        std::uint64_t painted = 0;
        for (std::size_t k = from; k < to; ++k) {
            if (stop != nullptr && stop->load(std::memory_order_relaxed))
                break;
            const record::BlockInfo& block = dir->blocks[shown[k]];
            // A block wholly inside one column paints from the directory, with no read.
            if (summaries && drawer.DrawWhole(block, surface)) {
                ++painted;
                continue;
            }
            // A summary that is damaged (its checksum) is passed over: the rows draw the block.
            if (summaries && block.summaryBytes != 0 &&
                (std::int64_t{1} << block.summaryShift) <= std::max(g.scale, 1) &&
                record::ReadSummary(*blob, block, summary)) {
                const auto outcome = drawer.DrawSummary(
                    summary, block, surface, [&](std::uint64_t at, std::size_t n, char* out) {
                        return at <= block.drawBytes && n <= block.drawBytes - at &&
                               blob->ReadAt(block.offset + at, out, n);
                    });
                if (outcome == record::BlockDrawer::Outcome::Damaged)
                    return false;
                if (outcome == record::BlockDrawer::Outcome::Drawn) {
                    ++summarised;
                    continue;
                }
            }
            if (!record::ReadBlock(*blob, block, false, bytes) ||
                !drawer.Draw(bytes, block, surface))
                return false;
        }
        summaryBlocks_.fetch_add(summarised, std::memory_order_relaxed);
        wholeBlocks_.fetch_add(painted, std::memory_order_relaxed);
        return true;
    };

    // The record of a file that the text path reads in two halves (ReadOptions::splitFrom) is
    // drawn in two halves on two threads too: the later half onto a layer laid over the map
    // afterwards, so the picture is the one drawing in order gives. The halves are halves of the
    // blocks that can reach the view, so that a zoom shares the work as the whole genome does.
    const std::size_t count = shown.size();
    bool whole = true;
    CanvasSurface canvas(ctx.canvas);
    if (count >= 2 && identity.size >= ctx.read.splitFrom && detail::MayDrawInHalves(ctx)) {
        const std::size_t middle = count / 2;
        Layer layer(ctx.canvas);
        bool secondWhole = true;
        std::exception_ptr secondError;
        std::atomic<bool> stop{false};
        const bool started = detail::HalfWorker::Get().RunHalves(
            [&] { secondWhole = drawBlocks(middle, count, layer, &stop); },
            [&] {
                whole = drawBlocks(0, middle, canvas, nullptr);
                if (!whole)
                    stop = true;
            },
            stop, secondError);
        if (!started) {
            whole = drawBlocks(0, count, canvas, nullptr);
        } else {
            if (secondError)
                std::rethrow_exception(secondError);
            whole = whole && secondWhole;
            if (whole)
                layer.ComposeOnto(ctx.canvas);
        }
    } else {
        whole = drawBlocks(0, count, canvas, nullptr);
    }
    if (!whole) {
        // Damaged: what was drawn so far are rows of the text, which the text now draws again
        // in order over them; and the record is made again.
        current = false;
        cache_.Remove(key);
        return false;
    }
    return true;
}

}  // namespace corvane::tracks
