// Large-track redraw benchmark.
//
// Writes three large tracks over a four-chromosome genome (chr1..chr4 of 11.7, 8.0, 7.7 and
// 9.3 Mnt) into a temporary program folder: a graph track of 4,000,000 rows, a posn track of
// 1,000,000 rows and a blast track of 200,000 rows. Then measures
//   - Redraw: the whole genome on a 1920-column map with the three tracks on display, as a map
//     redraw does it (clear, backbones, the tracks through TrackReaders, separators);
//   - Floor: reading the same files from the page cache and counting their lines;
// and prints both, their ratio, and the memory the redraw needs at its peak.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_tracks.h"
#include "genome/genome.h"
#include "map/canvas.h"
#include "map/draw.h"
#include "map/layout.h"
#include "tracks/records/record_store.h"
#include "tracks/tracks.h"

namespace {

using namespace corvane;
using Fixture = bench::TrackFiles;

// Google Benchmark cases time Redraw and Floor over the files bench::TrackFiles prepares, reaching
// them through the global g_fixture that main sets before any case runs; the FastestReporter's
// `ms` map is then read by case name. main adds figures the library cannot give: a resident-memory
// peak around one untimed redraw, alternating wall and process-CPU timings, and redraws through a
// RecordStore whose records are made by the first draw and awaited with Drain. Unless
// CORVANE_BENCH_BIG is "0", a file of ten copies of the first entry's file is also drawn, from the
// text and from its record. Pictures are compared by the pixel sum that Redraw returns; kWidth is
// the map's column count.
constexpr int kWidth = 1920;

// Null until main points it at its local Fixture; Floor, Redraw and the benchmark cases
// dereference it, so none of them may run earlier.
Fixture* g_fixture = nullptr;

// The caller's buffer is reused for every read, so the floor measures reading and counting, not
// allocation.
std::uint64_t Floor(std::vector<char>& buffer) {
    return bench::ReadFloor(g_fixture->paths, buffer);
}

class NoHost : public tracks::TrackHost {
  public:
    // A warning aborts the draw instead of being drawn past, so no timing includes a warning path.
    void ShowWarning(const std::string& text) override {
        throw std::runtime_error("unexpected warning: " + text);
    }
};

// One full redraw of the whole genome with the three tracks on display; with `only` >= 0, the
// same map with only that one track read (for the breakdown).
// With records, the tracks are drawn through that store; first and last set a zoom (last 0: the
// whole genome).
std::uint64_t Redraw(map::MapCanvas& canvas, int only = -1, bool oneThread = false,
                     const std::vector<std::string>* shown = nullptr,
                     tracks::RecordStore* records = nullptr, std::int32_t first = 1,
                     std::int32_t last = 0) {
    Fixture& f = *g_fixture;
    // `shown` replaces the fixture's entries, and the lane count follows it, so the layout height
    // changes with the number of entries shown.
    const std::vector<std::string>& entries = shown != nullptr ? *shown : f.entries;
    const int lanes = static_cast<int>(entries.size());
    if (last == 0)
        last = f.genome.genomeSpan;
    const map::Layout layout =
        map::ComputeLayout(f.genome.chromosomeCount, lanes, first, last, kWidth, 10000);
    map::Geometry g;
    g.first = first;
    g.last = last;
    g.scale = layout.scale;
    g.laneCount = lanes;
    g.chromosomeCount = f.genome.chromosomeCount;
    g.width = layout.width;
    g.height = layout.height;
    // The canvas is resized and cleared on every call, which lets callers reuse one canvas across
    // iterations.
    canvas.SetSize(g.width, g.height);
    canvas.SetBrush(map::kWhite);
    canvas.FillRect(0, 0, g.width, g.height);
    // Backbones go down before the tracks and separators after them, so separators lie on top of
    // the track drawing.
    map::DrawBackbones(canvas, g, *f.lookup);
    NoHost host;
    long double graphMin = 0;
    long double graphMax = 0;
    tracks::TrackContext ctx{canvas, g,   f.genome, *f.lookup, f.folder,
                             false,  '.', host,     graphMin,  graphMax};
    ctx.records = records;
    if (oneThread)
        ctx.read.splitFrom = UINT64_MAX;
    // CORVANE_BENCH_CHUNK=<bytes> tries another piece size.
    if (const char* chunk = std::getenv("CORVANE_BENCH_CHUNK"))
        ctx.read.chunkBytes = std::strtoull(chunk, nullptr, 10);
    tracks::TrackReaders readers(ctx);
    // A non-negative `only` must index into `entries`; that single track is drawn in lane `only`,
    // while the layout still has a lane for every entry.
    if (only < 0) {
        map::DrawTracks(map::TrackEntriesOf(entries), readers);
    } else {
        const std::string& entry = entries[static_cast<std::size_t>(only)];
        readers.DrawTrack(map::TrackEntry::FromText(entry), only);
    }
    map::DrawSeparators(canvas, g);
    // The sum serves as a checksum: equal sums are taken as equal pictures, although two different
    // pictures could share a sum.
    std::uint64_t sum = 0;
    for (map::Colour c : canvas.Pixels())
        sum += c;
    return sum;
}

void BM_Redraw(benchmark::State& state) {
    map::MapCanvas canvas;
    // DoNotOptimize on the sum keeps the whole redraw from being optimised away.
    for (auto _ : state)
        benchmark::DoNotOptimize(Redraw(canvas));
}
// Milliseconds of wall time, at least one second per repetition, five repetitions; main reads this
// case's figure back by name.
BENCHMARK(BM_Redraw)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);

void BM_RedrawOneTrack(benchmark::State& state) {
    map::MapCanvas canvas;
    const int only = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Redraw(canvas, only));
    // The label names the entry drawn, so the three breakdown rows can be told apart.
    state.SetLabel(g_fixture->entries[static_cast<std::size_t>(only)]);
}
BENCHMARK(BM_RedrawOneTrack)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on one thread: every file read in one piece.
void BM_RedrawOneThread(benchmark::State& state) {
    map::MapCanvas canvas;
    const int only = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Redraw(canvas, only, true));
    // DenseRange(-1, 2) adds -1, which Redraw treats as all three tracks on one thread.
    state.SetLabel(only < 0 ? "all three" : g_fixture->entries[static_cast<std::size_t>(only)]);
}
BENCHMARK(BM_RedrawOneThread)->DenseRange(-1, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Floor(benchmark::State& state) {
    std::vector<char> buffer(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(Floor(buffer));
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);

// CLOCK_PROCESS_CPUTIME_ID counts the CPU time of every thread of the process, so a redraw's
// worker thread is included.
double ProcessCpuMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    // Initialize runs first, so the library's own flags are taken from argv before anything else
    // reads them.
    benchmark::Initialize(&argc, argv);
    Fixture fixture;
    g_fixture = &fixture;

    // Memory of one redraw on its own, before the timed runs.
    map::MapCanvas canvas;
    // The resident size is read before the peak is reset, and the peak right after one redraw. If
    // the reset fails, the peak is not printed later.
    const long before = bench::StatusKb("VmRSS");
    const bool reset = bench::ResetPeak();
    Redraw(canvas);
    const long peak = bench::StatusKb("VmHWM");
    // Replacing the canvas releases the picture's memory before the timed runs.
    canvas = map::MapCanvas();

    bench::FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The same two figures measured alternately, so that both see the same load on a shared
    // machine; the fastest of each is kept.
    // Also the CPU time of the whole process (both threads of a redraw), which a loaded machine
    // disturbs less than the wall clock.
    double bestRedraw = 1e300;
    double bestFloor = 1e300;
    double bestGraph = 1e300;
    double cpuRedraw = 1e300;
    double cpuFloor = 1e300;
    {
        std::vector<char> buffer(1 << 20);
        map::MapCanvas c;
        const auto ms = [](auto a, auto b) {
            return std::chrono::duration<double, std::milli>(b - a).count();
        };
        // Each round runs the floor, the full redraw and then Redraw(c, 0), which draws only the
        // first entry and is reported as the graph alone. The fastest of each over eight rounds is
        // kept.
        for (int i = 0; i < 8; ++i) {
            const double c0 = ProcessCpuMs();
            auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(Floor(buffer));
            auto t1 = std::chrono::steady_clock::now();
            const double c1 = ProcessCpuMs();
            benchmark::DoNotOptimize(Redraw(c));
            auto t2 = std::chrono::steady_clock::now();
            const double c2 = ProcessCpuMs();
            benchmark::DoNotOptimize(Redraw(c, 0));
            auto t3 = std::chrono::steady_clock::now();
            bestFloor = std::min(bestFloor, ms(t0, t1));
            bestRedraw = std::min(bestRedraw, ms(t1, t2));
            bestGraph = std::min(bestGraph, ms(t2, t3));
            // CPU time is kept only for the floor and the full redraw, not for the single-entry
            // draw.
            cpuFloor = std::min(cpuFloor, c1 - c0);
            cpuRedraw = std::min(cpuRedraw, c2 - c1);
        }
    }

    // Taken after every timed run, so ru_maxrss is the peak of the whole process so far,
    // benchmarks included.
    struct rusage ru {};
    ::getrusage(RUSAGE_SELF, &ru);
    // operator[] yields 0 for a missing name; the `floor > 0` check below keeps that case from
    // dividing by zero.
    const double redraw = reporter.ms["BM_Redraw"];
    const double floor = reporter.ms["BM_Floor"];
    std::printf(
        "\nfiles: graph 4,000,000 rows, posn 1,000,000 rows, blast 200,000 rows; largest %.1f MB\n",
        static_cast<double>(fixture.largestFile) / 1048576.0);
    std::printf("fastest of 5: redraw %.1f ms, floor %.1f ms, ratio %.2f (target <= 3)\n", redraw,
                floor, floor > 0 ? redraw / floor : 0.0);
    std::printf(
        "alternating, fastest of 8: redraw %.1f ms, floor %.1f ms, ratio %.2f; graph alone %.1f "
        "ms (target <= 100)\n",
        bestRedraw, bestFloor, bestRedraw / bestFloor, bestGraph);
    std::printf("  process CPU time: redraw %.1f ms, floor %.1f ms, ratio %.2f\n", cpuRedraw,
                cpuFloor, cpuRedraw / cpuFloor);
    if (reset && peak > 0) {
        std::printf(
            "redraw peak resident %.1f MB, %.1f MB above the %.1f MB before it (target: at most "
            "64 MB above the picture)\n",
            peak / 1024.0, (peak - before) / 1024.0, before / 1024.0);
    }
    std::printf("process peak resident (ru_maxrss) %.1f MB\n", ru.ru_maxrss / 1024.0);

    // Records of the three files: the first redraw (the records made meanwhile on the worker
    // thread, then waited for), then redraws from them, alternating with the floor.
    const std::string cacheFolder = fixture.folder + "record-cache/";
    const auto msSince = [](std::chrono::steady_clock::time_point t0) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
            .count();
    };
    {
        // `{}` gives the store default options; `std::uint64_t{8} << 30` is 8589934592 bytes.
        tracks::RecordStore store(platform::FileCache(cacheFolder, std::uint64_t{8} << 30), {});
        map::MapCanvas c;
        auto t0 = std::chrono::steady_clock::now();
        // The sum of this first, text-read redraw is the reference that every redraw from records
        // must match.
        const std::uint64_t textSum = Redraw(c, -1, false, nullptr, &store);
        const double first = msSince(t0);
        t0 = std::chrono::steady_clock::now();
        store.Drain();
        const double making = msSince(t0);
        std::uintmax_t textBytes = 0;
        for (const auto& path : fixture.paths)
            textBytes += std::filesystem::file_size(path);
        std::uintmax_t recordBytes = 0;
        // The record size is every entry in the cache folder, taken after Drain, so all three
        // records are complete.
        for (const auto& e : std::filesystem::directory_iterator(cacheFolder))
            recordBytes += e.file_size();
        double bestRecord = 1e300;
        double bestFloorAgain = 1e300;
        double cpuRecord = 1e300;
        double cpuFloorAgain = 1e300;
        std::vector<char> buffer(1 << 20);
        bool same = true;
        for (int i = 0; i < 8; ++i) {
            const double c0 = ProcessCpuMs();
            t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(Floor(buffer));
            bestFloorAgain = std::min(bestFloorAgain, msSince(t0));
            const double c1 = ProcessCpuMs();
            t0 = std::chrono::steady_clock::now();
            // The floor and the redraw from records alternate in each round, as in the rounds
            // above.
            same = same && Redraw(c, -1, false, nullptr, &store) == textSum;
            bestRecord = std::min(bestRecord, msSince(t0));
            cpuFloorAgain = std::min(cpuFloorAgain, c1 - c0);
            cpuRecord = std::min(cpuRecord, ProcessCpuMs() - c1);
        }
        bool fromRecord = true;
        std::string perTrack;
        for (int only = 0; only < 3; ++only) {
            double best = 1e300;
            for (int i = 0; i < 3; ++i) {
                t0 = std::chrono::steady_clock::now();
                Redraw(c, only, false, nullptr, &store);
                best = std::min(best, msSince(t0));
                // Checked after every single-track draw, so one draw that did not come from its
                // record clears the flag.
                fromRecord = fromRecord && store.LastDraw() == tracks::RecordStore::Last::Record;
            }
            // Adding 0.5 before the truncating cast rounds to the nearest millisecond: 12.6
            // becomes 13.
            perTrack += " " + fixture.entries[static_cast<std::size_t>(only)] + " " +
                        std::to_string(static_cast<int>(best + 0.5)) + " ms;";
        }
        // A fresh, empty canvas makes the picture's own memory count inside the measured peak.
        c = map::MapCanvas();
        const long rssBefore = bench::StatusKb("VmRSS");
        const bool resetRecord = bench::ResetPeak();
        Redraw(c, -1, false, nullptr, &store);
        const long recordPeak = bench::StatusKb("VmHWM");
        std::printf(
            "\nrecords: first redraw %.1f ms (records made meanwhile, then %.1f ms more), records "
            "%.1f MB for %.1f MB of text (%.2f)\n",
            first, making, static_cast<double>(recordBytes) / 1048576.0,
            static_cast<double>(textBytes) / 1048576.0,
            static_cast<double>(recordBytes) / static_cast<double>(textBytes));
        std::printf(
            "  redraw from records %.1f ms, floor %.1f ms, ratio %.2f (target <= 0.2)%s%s\n",
            bestRecord, bestFloorAgain, bestRecord / bestFloorAgain,
            fromRecord ? "" : " NOT FROM RECORDS", same ? "" : " PICTURE DIFFERS");
        std::printf("  process CPU time: redraw from records %.1f ms, floor %.1f ms, ratio %.2f\n",
                    cpuRecord, cpuFloorAgain, cpuRecord / cpuFloorAgain);
        std::printf("  each track from its record:%s\n", perTrack.c_str());
        if (resetRecord && recordPeak > 0)
            std::printf("  peak resident %.1f MB above the %.1f MB before it\n",
                        (recordPeak - rssBefore) / 1024.0, rssBefore / 1024.0);
    }
    // Emptied here so that the big file's store, which uses the same folder, starts with no
    // record.
    std::filesystem::remove_all(cacheFolder);

    // A graph file of more than 1 GB, made on the fly from ten copies of the benchmark's graph
    // file: the memory of a redraw must not grow with the file.
    if (const char* big = std::getenv("CORVANE_BENCH_BIG");
        big == nullptr || std::string(big) != "0") {
        const std::string bigPath = fixture.folder + "big/huge.graph";
        {
            // The block scope closes both streams and frees the copy held in `one` before the
            // file's size and the baseline memory are read.
            std::ifstream in(fixture.paths[0], std::ios::binary);
            std::string one(std::filesystem::file_size(fixture.paths[0]), '\0');
            in.read(one.data(), static_cast<std::streamsize>(one.size()));
            std::ofstream out(bigPath, std::ios::binary | std::ios::trunc);
            for (int i = 0; i < 10; ++i)
                out << one;
        }
        const double bigMb = static_cast<double>(std::filesystem::file_size(bigPath)) / 1048576.0;
        // The single entry is shown in one lane; with no store passed, these three redraws read
        // the text.
        const std::vector<std::string> shown = {"big\\huge.graph"};
        map::MapCanvas c;
        const long rssBefore = bench::StatusKb("VmRSS");
        const bool resetBig = bench::ResetPeak();
        double fastest = 1e300;
        for (int i = 0; i < 3; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(Redraw(c, -1, false, &shown));
            auto t1 = std::chrono::steady_clock::now();
            fastest = std::min(fastest, std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
        const long bigPeak = bench::StatusKb("VmHWM");
        // Four bytes per pixel of the last canvas, in MiB, so the peak can be set against the
        // picture's own size.
        const double picture = 4.0 * c.Width() * c.Height() / 1048576.0;
        std::printf("graph file of %.0f MB (40,000,000 rows): redraw %.0f ms (fastest of 3)\n",
                    bigMb, fastest);
        if (resetBig && bigPeak > 0) {
            std::printf(
                "  peak resident %.1f MB, %.1f MB above the %.1f MB before it; picture %.1f MB "
                "(target: at most 64 MB above the picture)\n",
                bigPeak / 1024.0, (bigPeak - rssBefore) / 1024.0, rssBefore / 1024.0, picture);
        }
        // The same file through records: made once, then the whole genome and a 1 Mb zoom.
        {
            // The cache folder is empty, so the first redraw through this store reads the text and
            // makes the record.
            tracks::RecordStore store(platform::FileCache(cacheFolder, std::uint64_t{8} << 30), {});
            auto t0 = std::chrono::steady_clock::now();
            Redraw(c, -1, false, &shown, &store);
            const double first = msSince(t0);
            t0 = std::chrono::steady_clock::now();
            store.Drain();
            const double making = msSince(t0);
            std::uintmax_t recordBytes = 0;
            for (const auto& e : std::filesystem::directory_iterator(cacheFolder))
                recordBytes += e.file_size();
            const std::int32_t zoomFirst = 5000001;
            const std::int32_t zoomLast = 6000000;
            // The zoom drawn from the text, with no store, is the reference sum for every zoom
            // drawn from the record.
            const std::uint64_t zoomText =
                Redraw(c, -1, false, &shown, nullptr, zoomFirst, zoomLast);
            double whole = 1e300;
            double zoom = 1e300;
            double zoomOneThread = 1e300;
            double zoomOfText = 1e300;
            bool same = true;
            const bool resetZoom = bench::ResetPeak();
            const long zoomBefore = bench::StatusKb("VmRSS");
            for (int i = 0; i < 3; ++i) {
                t0 = std::chrono::steady_clock::now();
                Redraw(c, -1, false, &shown, &store);
                whole = std::min(whole, msSince(t0));
                t0 = std::chrono::steady_clock::now();
                same =
                    same && Redraw(c, -1, false, &shown, &store, zoomFirst, zoomLast) == zoomText;
                zoom = std::min(zoom, msSince(t0));
                // The same on one thread: what the zoom costs the processor, which the
                // machine's other work disturbs less than the two threads' sharing.
                t0 = std::chrono::steady_clock::now();
                // With `oneThread` set, the zoom from the record is drawn again, and must still
                // give the text's sum.
                same = same && Redraw(c, -1, true, &shown, &store, zoomFirst, zoomLast) == zoomText;
                zoomOneThread = std::min(zoomOneThread, msSince(t0));
            }
            const long zoomPeak = bench::StatusKb("VmHWM");
            // Reflects only the last draw, the one-thread zoom.
            const bool fromRecord = store.LastDraw() == tracks::RecordStore::Last::Record;
            t0 = std::chrono::steady_clock::now();
            // A single untimed-again run, not a fastest of several, for the zoom read from the
            // text.
            Redraw(c, -1, false, &shown, nullptr, zoomFirst, zoomLast);
            zoomOfText = msSince(t0);
            std::printf(
                "  records: first redraw %.0f ms (record made meanwhile, then %.0f ms more), "
                "record %.0f MB (%.2f of the text)\n",
                first, making, static_cast<double>(recordBytes) / 1048576.0,
                static_cast<double>(recordBytes) / 1048576.0 / bigMb);
            // The whole-genome target is a quarter of the fastest text redraw measured above.
            std::printf(
                "  from the record: whole genome %.0f ms (target <= %.0f, a quarter of the text), "
                "1 Mb zoom %.1f ms (target <= 20; one thread %.1f ms; from the text %.0f ms)%s%s\n",
                whole, fastest / 4, zoom, zoomOneThread, zoomOfText,
                fromRecord ? "" : " NOT FROM RECORDS", same ? "" : " ZOOM PICTURE DIFFERS");
            if (resetZoom && zoomPeak > 0)
                std::printf("  peak resident %.1f MB above the %.1f MB before it\n",
                            (zoomPeak - zoomBefore) / 1024.0, zoomBefore / 1024.0);
        }
        // The record and the big file are removed; the fixture's own files are left to the
        // Fixture.
        std::filesystem::remove_all(cacheFolder);
        std::filesystem::remove(bigPath);
    }
    return 0;
}
