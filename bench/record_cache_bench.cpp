// The record cache's own costs, on the benchmarks' large tracks (bench_tracks.h):
//   - the content sample checked at every use of a record (record::SampleContent), on the graph
//     file (sampled pages) and on a small file (hashed whole), from the page cache and, where
//     the system lets it drop the file's pages, from the disk; target: at most 1 ms a use;
//   - the size bound and its eviction: two large graph files whose records each fit the bound
//     but not both, drawn together by one store after another (a run of the window or the tool
//     each): how each run draws them and what it costs, against the same runs with records off;
//   - a write into a cache of 2,000 entries at its bound (every write evicts), against a write
//     under the bound: what eviction adds to a record's making.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_tracks.h"
#include "map/draw.h"
#include "map/layout.h"
#include "platform/byte_source.h"
#include "platform/file_cache.h"
#include "tracks/records/record_internal.h"
#include "tracks/records/record_store.h"
#include "tracks/tracks.h"

namespace {

using namespace corvane;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

class NoHost : public tracks::TrackHost {
  public:
    void ShowWarning(const std::string& text) override {
        throw std::runtime_error("unexpected warning: " + text);
    }
};

// Draws entries over the whole genome at 1920 columns, through records when given; returns a
// sum of the pixels and how many of the entries were drawn from their records.
std::uint64_t Redraw(const bench::TrackFiles& f, const std::vector<std::string>& entries,
                     tracks::RecordStore* records, int& fromRecords) {
    const int lanes = static_cast<int>(entries.size());
    const map::Layout layout =
        map::ComputeLayout(f.genome.chromosomeCount, lanes, 1, f.genome.genomeSpan, 1920, 10000);
    map::Geometry g;
    g.first = 1;
    g.last = f.genome.genomeSpan;
    g.scale = layout.scale;
    g.laneCount = lanes;
    g.chromosomeCount = f.genome.chromosomeCount;
    g.width = layout.width;
    g.height = layout.height;
    map::MapCanvas canvas;
    canvas.SetSize(g.width, g.height);
    canvas.SetBrush(map::kWhite);
    canvas.FillRect(0, 0, g.width, g.height);
    NoHost host;
    long double graphMin = 0;
    long double graphMax = 0;
    tracks::TrackContext ctx{canvas, g,   f.genome, *f.lookup, f.folder,
                             false,  '.', host,     graphMin,  graphMax};
    ctx.records = records;
    tracks::TrackReaders readers(ctx);
    fromRecords = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        readers.DrawTrack(map::TrackEntry::FromText(entries[i]), static_cast<int>(i));
        if (records != nullptr && records->LastDraw() == tracks::RecordStore::Last::Record)
            ++fromRecords;
    }
    std::uint64_t sum = 0;
    for (map::Colour c : canvas.Pixels())
        sum += c;
    return sum;
}

std::uintmax_t FolderBytes(const std::string& folder) {
    std::uintmax_t bytes = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        bytes += e.file_size();
    return bytes;
}

void Sample() {
    const bench::TrackFiles files;
    const std::string& graph = files.paths[0];
    const std::string small = files.folder + "small.posn";
    {
        const auto source = platform::ByteSource::OpenFile(graph);
        std::string head(static_cast<std::size_t>(tracks::record::kWholeSample), '\0');
        source.ReadAt(0, head.data(), head.size());
        std::FILE* out = std::fopen(small.c_str(), "wb");
        std::fwrite(head.data(), 1, head.size(), out);
        std::fclose(out);
    }
    for (const std::string& path : {graph, small}) {
        const auto source = platform::ByteSource::OpenFile(path);
        tracks::record::SampleContent(source);
        std::vector<double> warm;
        for (int i = 0; i < 200; ++i) {
            const auto t0 = Clock::now();
            if (!tracks::record::SampleContent(source))
                throw std::runtime_error("cannot sample " + path);
            warm.push_back(MsSince(t0));
        }
        std::vector<double> cold;
        for (int i = 0; i < 5; ++i) {
            const int fd = ::open(path.c_str(), O_RDONLY);
            ::fdatasync(fd);
            const bool dropped = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
            ::close(fd);
            if (!dropped)
                break;
            const auto t0 = Clock::now();
            tracks::record::SampleContent(source);
            cold.push_back(MsSince(t0));
        }
        std::sort(warm.begin(), warm.end());
        std::sort(cold.begin(), cold.end());
        std::printf(
            "content sample of %.1f MB (%s): from the page cache median %.3f ms, slowest "
            "%.3f ms; pages dropped first: median %.3f ms (target <= 1 ms)\n",
            static_cast<double>(source.Size()) / 1048576.0,
            source.Size() > tracks::record::kWholeSample ? "64 pages" : "whole",
            warm[warm.size() / 2], warm.back(), cold.empty() ? 0.0 : cold[cold.size() / 2]);
    }
    std::filesystem::remove(small);
}

void Eviction() {
    const bench::TrackFiles files;
    // A second graph file of the same size: a copy under another name.
    const std::string copy = files.folder + "big/copy.graph";
    std::filesystem::copy_file(files.paths[0], copy);
    const std::vector<std::string> entries = {files.entries[0], "big\\copy.graph"};
    const std::string folder = files.folder + "record-cache/";
    // The size of one record, made alone.
    std::uintmax_t record = 0;
    {
        tracks::RecordStore store(platform::FileCache(folder, std::uint64_t{8} << 30), {});
        int used = 0;
        Redraw(files, {entries[0]}, &store, used);
        store.Drain();
        record = FolderBytes(folder);
        std::filesystem::remove_all(folder);
    }
    if (record == 0)
        throw std::runtime_error("no record was made");
    // Each record fits three quarters of the bound; both do not fit the bound.
    const std::uint64_t bound = record * 3 / 2;
    std::printf(
        "\ntwo graph files of %.1f MB, records of %.1f MB each, cache bound %.1f MB "
        "(holds one)\n",
        static_cast<double>(std::filesystem::file_size(copy)) / 1048576.0,
        static_cast<double>(record) / 1048576.0, static_cast<double>(bound) / 1048576.0);
    int unused = 0;
    const std::uint64_t text = Redraw(files, entries, nullptr, unused);
    double textMs = 1e300;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = Clock::now();
        Redraw(files, entries, nullptr, unused);
        textMs = std::min(textMs, MsSince(t0));
    }
    std::printf("  records off: redraw of both %.1f ms (fastest of 3)\n", textMs);
    for (int run = 1; run <= 5; ++run) {
        tracks::RecordStore store(platform::FileCache(folder, bound), {});
        int used = 0;
        auto t0 = Clock::now();
        const bool same = Redraw(files, entries, &store, used) == text;
        const double ms = MsSince(t0);
        t0 = Clock::now();
        store.Drain();
        const double making = MsSince(t0);
        std::printf(
            "  run %d: redraw %.1f ms, %d of 2 from records, %llu records set about, then "
            "%.1f ms making them; cache %.1f MB%s\n",
            run, ms, used, static_cast<unsigned long long>(store.BuildsStarted()), making,
            static_cast<double>(FolderBytes(folder)) / 1048576.0, same ? "" : " PICTURE DIFFERS");
    }
    std::filesystem::remove_all(folder);
    std::filesystem::remove(copy);
}

void Writes() {
    const std::string folder =
        (std::filesystem::temp_directory_path() / "corvane-cache-bench/").string();
    std::filesystem::remove_all(folder);
    const std::string blob(4096, 'r');
    constexpr int kEntries = 2000;
    const std::uint64_t entryBytes = blob.size() + 64;
    for (const bool full : {false, true}) {
        std::filesystem::remove_all(folder);
        const platform::FileCache cache(folder,
                                        full ? entryBytes * kEntries : entryBytes * kEntries * 4);
        for (int i = 0; i < kEntries; ++i) {
            platform::FileCache::Writer w(cache, "entry " + std::to_string(i));
            w.Write(blob);
            w.Commit();
        }
        std::vector<double> ms;
        for (int i = 0; i < 200; ++i) {
            const auto t0 = Clock::now();
            platform::FileCache::Writer w(cache, "more " + std::to_string(i));
            w.Write(blob);
            w.Commit();
            ms.push_back(MsSince(t0));
        }
        std::sort(ms.begin(), ms.end());
        std::printf("write of a 4 KB entry into %d entries %s: median %.3f ms\n", kEntries,
                    full ? "at the bound (each write evicts)" : "under the bound",
                    ms[ms.size() / 2]);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

int main() {
    try {
        Sample();
        Eviction();
        Writes();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
