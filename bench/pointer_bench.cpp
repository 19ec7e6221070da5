// The tooltip's look-up of the rows under the pointer against one redraw of the same track.
//
// Over the benchmark genome (chr1..chr4, 36.7 Mnt) with its posn track of 1,000,000 rows on
// display alone, on a 1920-column map of the whole genome (19,120 nt a column):
//   - Redraw: the map drawn as a redraw draws it (clear, backbones, the track, separators);
//   - Lookup: the rows under one pixel of the track's lane, as the tooltip finds them
//     (viewer::ListPointerRows: the listing of a one-column selection there), for a pixel in
//     the middle of chr2 and one at the start of chr1;
// and prints the fastest of each and their ratio. The look-up must answer within one redraw.
// The look-ups are measured from the file's text and from its record (made by one redraw through
// a store in a temporary cache folder, the way the window makes it).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_tracks.h"
#include "map/canvas.h"
#include "map/draw.h"
#include "map/layout.h"
#include "platform/file_cache.h"
#include "tracks/records/record_store.h"
#include "tracks/tracks.h"
#include "viewer/pointer_rows.h"

namespace {

using namespace corvane;

constexpr int kWidth = 1920;
const std::string kEntry = "big\\genes.posn";

bench::TrackFiles* g_fixture = nullptr;
tracks::RecordStore* g_records = nullptr;

class NoHost : public tracks::TrackHost {
  public:
    void ShowWarning(const std::string&) override {}
};

map::Geometry WholeGenome() {
    const bench::TrackFiles& f = *g_fixture;
    const map::Layout layout =
        map::ComputeLayout(f.genome.chromosomeCount, 1, 1, f.genome.genomeSpan, kWidth, 10000);
    map::Geometry g;
    g.first = 1;
    g.last = f.genome.genomeSpan;
    g.scale = layout.scale;
    g.laneCount = 1;
    g.chromosomeCount = f.genome.chromosomeCount;
    g.width = layout.width;
    g.height = layout.height;
    return g;
}

// One redraw of the whole genome from the track's text, or through records.
void Redraw(map::MapCanvas& canvas, tracks::RecordStore* records) {
    bench::TrackFiles& f = *g_fixture;
    const map::Geometry g = WholeGenome();
    NoHost host;
    const std::vector<map::TrackEntry> shown = {map::TrackEntry::FromText(kEntry)};
    canvas.SetSize(g.width, g.height);
    canvas.SetBrush(map::kWhite);
    canvas.FillRect(0, 0, g.width, g.height);
    map::DrawBackbones(canvas, g, *f.lookup);
    long double graphMin = 0;
    long double graphMax = 0;
    tracks::TrackContext ctx{canvas, g,   f.genome, *f.lookup, f.folder,
                             false,  '.', host,     graphMin,  graphMax};
    ctx.records = records;
    tracks::TrackReaders readers(ctx);
    map::DrawTracks(shown, readers);
    map::DrawSeparators(canvas, g);
}

void BM_Redraw(benchmark::State& state) {
    map::MapCanvas canvas;
    for (auto _ : state) {
        Redraw(canvas, nullptr);
        benchmark::DoNotOptimize(canvas.Pixels().data());
    }
}
BENCHMARK(BM_Redraw)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// The rows under the pixel of column x on chromosome `names`: the range x * scale + first to the
// next column's first nucleotide.
void Lookup(benchmark::State& state, std::int64_t x, const std::string& names,
            tracks::RecordStore* records = nullptr) {
    const map::Geometry g = WholeGenome();
    const auto a = static_cast<std::int32_t>(g.first + x * g.scale);
    const auto b = static_cast<std::int32_t>(a + g.scale);
    std::uint64_t rows = 0;
    const map::TrackEntry track = map::TrackEntry::FromText(kEntry);
    for (auto _ : state) {
        const viewer::PointerRows found =
            viewer::ListPointerRows(g_fixture->folder, track, names, a, b, '.', records);
        rows = found.rows.size() + found.more;
        benchmark::DoNotOptimize(rows);
    }
    state.SetLabel(names + "column " + std::to_string(x) + ": " + std::to_string(rows) + " rows");
}

void BM_LookupMiddleOfChr2(benchmark::State& state) {
    Lookup(state, 210, " chr2 ");
}
BENCHMARK(BM_LookupMiddleOfChr2)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_LookupStartOfChr1(benchmark::State& state) {
    Lookup(state, 0, " chr1 ");
}
BENCHMARK(BM_LookupStartOfChr1)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_LookupMiddleOfChr2FromRecord(benchmark::State& state) {
    Lookup(state, 210, " chr2 ", g_records);
}
BENCHMARK(BM_LookupMiddleOfChr2FromRecord)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);

void BM_LookupStartOfChr1FromRecord(benchmark::State& state) {
    Lookup(state, 0, " chr1 ", g_records);
}
BENCHMARK(BM_LookupStartOfChr1FromRecord)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::TrackFiles fixture;
    g_fixture = &fixture;
    // The record of the track, made as the window makes it: by a redraw through the store. A file
    // changed within the stamps' granularity gets none, and the files were just written.
    tracks::RecordStore store(
        platform::FileCache(fixture.folder + "record-cache/", std::uint64_t{8} << 30), {});
    g_records = &store;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        map::MapCanvas canvas;
        Redraw(canvas, &store);
        store.Drain();
        Redraw(canvas, &store);
        if (store.LastDraw() != tracks::RecordStore::Last::Record)
            throw std::runtime_error("no record was made of " + kEntry);
    }
    bench::FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double redraw = reporter.ms["BM_Redraw"];
    std::printf("\nposn track of 1,000,000 rows, whole genome on %d columns (fastest of 5):\n",
                kWidth);
    for (const auto& [name, ms] : reporter.ms) {
        if (name.rfind("BM_Lookup", 0) == 0) {
            std::printf("  %s %.2f ms against a redraw of %.2f ms: %.2f of a redraw\n",
                        name.c_str(), ms, redraw, redraw > 0 ? ms / redraw : 0.0);
        }
    }
    return 0;
}
