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
#include "tracks/tracks.h"

namespace {

using namespace corvane;
using Fixture = bench::TrackFiles;

constexpr int kWidth = 1920;

Fixture* g_fixture = nullptr;

std::uint64_t Floor(std::vector<char>& buffer) {
    return bench::ReadFloor(g_fixture->paths, buffer);
}

class NoHost : public tracks::TrackHost {
  public:
    void ShowWarning(const std::string& text) override {
        throw std::runtime_error("unexpected warning: " + text);
    }
};

// One full redraw of the whole genome with the three tracks on display; with `only` >= 0, the
// same map with only that one track read (for the breakdown).
std::uint64_t Redraw(map::MapCanvas& canvas, int only = -1, bool oneThread = false) {
    Fixture& f = *g_fixture;
    const int lanes = static_cast<int>(f.entries.size());
    const map::Layout layout =
        map::ComputeLayout(f.genome.chromosomeCount, lanes, 1, f.genome.genomeSpan, kWidth, 10000);
    map::Geometry g;
    g.first = 1;
    g.last = f.genome.genomeSpan;
    g.scale = layout.scale;
    g.laneCount = lanes;
    g.chromosomeCount = f.genome.chromosomeCount;
    g.width = layout.width;
    g.height = layout.height;
    canvas.SetSize(g.width, g.height);
    canvas.SetBrush(map::kWhite);
    canvas.FillRect(0, 0, g.width, g.height);
    map::DrawBackbones(canvas, g, *f.lookup);
    NoHost host;
    long double graphMin = 0;
    long double graphMax = 0;
    tracks::TrackContext ctx{canvas, g,   f.genome, *f.lookup, f.folder,
                             false,  '.', host,     graphMin,  graphMax};
    if (oneThread)
        ctx.read.splitFrom = UINT64_MAX;
    tracks::TrackReaders readers(ctx);
    if (only < 0) {
        map::DrawTracks(f.entries, readers);
    } else {
        const std::string& entry = f.entries[static_cast<std::size_t>(only)];
        readers.DrawTrack(map::TrackKindOf(entry), entry, only);
    }
    map::DrawSeparators(canvas, g);
    std::uint64_t sum = 0;
    for (map::Colour c : canvas.Pixels())
        sum += c;
    return sum;
}

void BM_Redraw(benchmark::State& state) {
    map::MapCanvas canvas;
    for (auto _ : state)
        benchmark::DoNotOptimize(Redraw(canvas));
}
BENCHMARK(BM_Redraw)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);

void BM_RedrawOneTrack(benchmark::State& state) {
    map::MapCanvas canvas;
    const int only = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Redraw(canvas, only));
    state.SetLabel(g_fixture->entries[static_cast<std::size_t>(only)]);
}
BENCHMARK(BM_RedrawOneTrack)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on one thread: every file read in one piece.
void BM_RedrawOneThread(benchmark::State& state) {
    map::MapCanvas canvas;
    const int only = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Redraw(canvas, only, true));
    state.SetLabel(only < 0 ? "all three" : g_fixture->entries[static_cast<std::size_t>(only)]);
}
BENCHMARK(BM_RedrawOneThread)->DenseRange(-1, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Floor(benchmark::State& state) {
    std::vector<char> buffer(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(Floor(buffer));
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Fixture fixture;
    g_fixture = &fixture;

    // Memory of one redraw on its own, before the timed runs.
    map::MapCanvas canvas;
    const long before = bench::StatusKb("VmRSS");
    const bool reset = bench::ResetPeak();
    Redraw(canvas);
    const long peak = bench::StatusKb("VmHWM");
    canvas = map::MapCanvas();

    bench::FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The same two figures measured alternately, so that both see the same load on a shared
    // machine; the fastest of each is kept.
    double bestRedraw = 1e300;
    double bestFloor = 1e300;
    {
        std::vector<char> buffer(1 << 20);
        map::MapCanvas c;
        for (int i = 0; i < 8; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(Floor(buffer));
            auto t1 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(Redraw(c));
            auto t2 = std::chrono::steady_clock::now();
            bestFloor =
                std::min(bestFloor, std::chrono::duration<double, std::milli>(t1 - t0).count());
            bestRedraw =
                std::min(bestRedraw, std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
    }

    struct rusage ru {};
    ::getrusage(RUSAGE_SELF, &ru);
    const double redraw = reporter.ms["BM_Redraw"];
    const double floor = reporter.ms["BM_Floor"];
    std::printf(
        "\nfiles: graph 4,000,000 rows, posn 1,000,000 rows, blast 200,000 rows; largest %.1f MB\n",
        static_cast<double>(fixture.largestFile) / 1048576.0);
    std::printf("fastest of 5: redraw %.1f ms, floor %.1f ms, ratio %.2f (target <= 3)\n", redraw,
                floor, floor > 0 ? redraw / floor : 0.0);
    std::printf("alternating, fastest of 8: redraw %.1f ms, floor %.1f ms, ratio %.2f\n",
                bestRedraw, bestFloor, bestRedraw / bestFloor);
    if (reset && peak > 0) {
        std::printf(
            "redraw peak resident %.1f MB, %.1f MB above the %.1f MB before it (target <= largest "
            "file + 64 MB = %.1f MB)\n",
            peak / 1024.0, (peak - before) / 1024.0, before / 1024.0,
            static_cast<double>(fixture.largestFile) / 1048576.0 + 64.0);
    }
    std::printf("process peak resident (ru_maxrss) %.1f MB\n", ru.ru_maxrss / 1024.0);
    return 0;
}
