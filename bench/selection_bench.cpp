// Listing and FASTA export benchmarks.
//
// Listing: a selection over every chromosome and the whole range with the three large tracks of
// bench_tracks.h on display (graph 4,000,000 rows, posn 1,000,000, blast 200,000), listed as the
// viewer lists a selection (ListTracks: ListTrackRegion for each track in display order), against
// the floor of reading the same files; and the memory the listing needs beyond the listing text.
// Then the same listing and a listing of 1 Mb of chr1 (5,000,001 to 6,000,000), each from the
// files' text and from their records (made by drawing each file once through a store in a
// temporary cache folder).
//
// Export: 1,000,000 nt cut from the middle of a 12,000,000 nt single-record FASTA file of 80- or
// 60-column lines, as the dialog's export does it (cut into 80-column lines, header line, atomic
// write), and without the write, against reading the file once; and the memory beyond the cut.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_tracks.h"
#include "genome/genome.h"
#include "map/canvas.h"
#include "map/layout.h"
#include "platform/file_cache.h"
#include "selection/fragment.h"
#include "selection/listing.h"
#include "tracks/records/record_store.h"
#include "tracks/tracks.h"

namespace {

using namespace corvane;

constexpr std::int32_t kFastaLength = 12000000;
constexpr std::int32_t kCutFirst = 5000001;
constexpr std::int32_t kCutLast = 6000000;

bench::TrackFiles* g_tracks = nullptr;

std::string AllChromosomes() {
    std::vector<std::string> names;
    for (const auto& c : bench::kChromosomes)
        names.emplace_back(c.name);
    return selection::SelectedChromosomesText(names);
}

// The listing of the whole genome, built afresh as every selection builds it.
std::size_t ListAll() {
    static const std::string names = AllChromosomes();
    const std::string listing =
        selection::ListTracks(g_tracks->folder, map::TrackEntriesOf(g_tracks->entries), names, 1,
                              g_tracks->genome.genomeSpan, '.');
    benchmark::DoNotOptimize(listing.data());
    return listing.size();
}

tracks::RecordStore* g_records = nullptr;
constexpr std::int32_t kRegionFirst = 5000001;
constexpr std::int32_t kRegionLast = 6000000;

// The listing of the whole genome through the record store.
std::size_t ListAllFromRecords() {
    static const std::string names = AllChromosomes();
    const std::string listing =
        selection::ListTracks(g_tracks->folder, map::TrackEntriesOf(g_tracks->entries), names, 1,
                              g_tracks->genome.genomeSpan, '.', g_records);
    benchmark::DoNotOptimize(listing.data());
    return listing.size();
}

// The listing of 1 Mb of chr1, from the text or through the record store.
std::size_t ListRegion(tracks::RecordStore* records) {
    const std::string listing =
        selection::ListTracks(g_tracks->folder, map::TrackEntriesOf(g_tracks->entries), " chr1 ",
                              kRegionFirst, kRegionLast, '.', records);
    benchmark::DoNotOptimize(listing.data());
    return listing.size();
}

class NoHost : public tracks::TrackHost {
  public:
    void ShowWarning(const std::string& text) override {
        throw std::runtime_error("unexpected warning: " + text);
    }
};

// Draws the three tracks once through store, which makes their records, and waits for them.
void MakeRecords(tracks::RecordStore& store) {
    const bench::TrackFiles& f = *g_tracks;
    const int lanes = static_cast<int>(f.entries.size());
    const map::Layout layout =
        map::ComputeLayout(f.genome.chromosomeCount, lanes, 1, f.genome.genomeSpan, 1000, 10000);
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
    NoHost host;
    long double graphMin = 0;
    long double graphMax = 0;
    tracks::TrackContext ctx{canvas, g,   f.genome, *f.lookup, f.folder,
                             false,  '.', host,     graphMin,  graphMax};
    ctx.records = &store;
    tracks::TrackReaders readers(ctx);
    // A file changed within the stamps' granularity gets no record: the files were just written.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    map::DrawTracks(map::TrackEntriesOf(f.entries), readers);
    store.Drain();
}

// A program folder with one chromosome's FASTA file: a header and kFastaLength nucleotides in
// lines of `width`.
struct FastaFolder {
    std::string folder;
    genome::Folders folders;
    std::string fasta;

    explicit FastaFolder(int width) {
        char pattern[] = "/tmp/corvane-bench-fasta-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        folder = std::string(pattern) + "/";
        folders = genome::Folders::For(folder);
        std::filesystem::create_directories(folders.data);
        std::filesystem::create_directories(folders.seqs);
        fasta = folders.data + "chrF.fasta";
        std::ofstream out(fasta, std::ios::binary);
        out << ">chrF single record\n";
        std::string line;
        std::uint64_t state = 0x243F6A8885A308D3ULL;
        for (std::int32_t done = 0; done < kFastaLength; done += width) {
            line.clear();
            for (int i = 0; i < width && done + i < kFastaLength; ++i) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                line.push_back("ACGT"[state & 3]);
            }
            line.push_back('\n');
            out << line;
        }
        if (!out)
            throw std::runtime_error("cannot write " + fasta);
    }
    ~FastaFolder() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

FastaFolder* g_fasta80 = nullptr;
FastaFolder* g_fasta60 = nullptr;

FastaFolder& Fasta(int width) {
    return width == 80 ? *g_fasta80 : *g_fasta60;
}

void BM_ListWholeGenome(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ListAll());
}
BENCHMARK(BM_ListWholeGenome)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(5);

void BM_ListWholeGenomeFromRecords(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ListAllFromRecords());
}
BENCHMARK(BM_ListWholeGenomeFromRecords)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(5);

void BM_ListRegion(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ListRegion(nullptr));
}
BENCHMARK(BM_ListRegion)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_ListRegionFromRecords(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ListRegion(g_records));
}
BENCHMARK(BM_ListRegionFromRecords)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_ListFloor(benchmark::State& state) {
    std::vector<char> buffer(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::ReadFloor(g_tracks->paths, buffer));
}
BENCHMARK(BM_ListFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);

// Writing a fresh text of the listing's size: what any listing pays for its output on this
// machine, whatever it reads (a virtual machine may make first touches of memory costly).
std::size_t g_listingBytes = 0;
std::size_t TouchFreshOutput() {
    std::string text;
    text.resize(g_listingBytes, 'x');
    benchmark::DoNotOptimize(text.data());
    return text.size();
}

void BM_OutputFloor(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(TouchFreshOutput());
}
BENCHMARK(BM_OutputFloor)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(5);

void BM_CutFasta(benchmark::State& state) {
    FastaFolder& f = Fasta(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto cut = selection::CutFasta(f.fasta, kCutFirst, kCutLast);
        benchmark::DoNotOptimize(cut.HeaderLine().size() + cut.lines.size());
    }
}
BENCHMARK(BM_CutFasta)->Arg(80)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveFragment(benchmark::State& state) {
    FastaFolder& f = Fasta(static_cast<int>(state.range(0)));
    for (auto _ : state)
        selection::SaveFragment(f.folders, "chrF", kCutFirst, kCutLast);
}
BENCHMARK(BM_SaveFragment)->Arg(80)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FastaFloor(benchmark::State& state) {
    FastaFolder& f = Fasta(static_cast<int>(state.range(0)));
    std::vector<char> buffer(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::ReadFloor({f.fasta}, buffer));
}
BENCHMARK(BM_FastaFloor)->Arg(80)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fastest of n alternating runs of two pieces of work, in ms.
template <typename A, typename B>
std::pair<double, double> Alternating(int n, A&& a, B&& b) {
    double bestA = 1e300;
    double bestB = 1e300;
    for (int i = 0; i < n; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        a();
        const auto t1 = std::chrono::steady_clock::now();
        b();
        const auto t2 = std::chrono::steady_clock::now();
        bestA = std::min(bestA, std::chrono::duration<double, std::milli>(t1 - t0).count());
        bestB = std::min(bestB, std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    return {bestA, bestB};
}

// Resident memory at the peak of work(), above what was resident before, in MB.
template <typename F>
double PeakAboveMb(F&& work, bool& ok) {
    const long before = bench::StatusKb("VmRSS");
    ok = bench::ResetPeak();
    work();
    const long peak = bench::StatusKb("VmHWM");
    return (peak - before) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::TrackFiles tracks;
    g_tracks = &tracks;
    FastaFolder fasta80(80);
    FastaFolder fasta60(60);
    g_fasta80 = &fasta80;
    g_fasta60 = &fasta60;
    const std::string cacheFolder = tracks.folder + "record-cache/";
    tracks::RecordStore store(platform::FileCache(cacheFolder, std::uint64_t{8} << 30), {});
    g_records = &store;
    MakeRecords(store);
    const std::size_t regionBytes = ListRegion(nullptr);
    if (ListRegion(&store) != regionBytes ||
        selection::LastListedFrom() != selection::ListedFrom::Record ||
        ListAllFromRecords() != ListAll())
        throw std::runtime_error(
            "the listing from the records differs from the text's, or no record was used");

    // Memory first, before the timed runs have grown the heap.
    bool ok = false;
    std::size_t listingBytes = 0;
    const double listingPeak = PeakAboveMb([&] { listingBytes = ListAll(); }, ok);
    g_listingBytes = listingBytes;
    std::size_t cutBytes = 0;
    const double exportPeak = PeakAboveMb(
        [&] {
            selection::SaveFragment(fasta80.folders, "chrF", kCutFirst, kCutLast);
            cutBytes = static_cast<std::size_t>(kCutLast - kCutFirst + 1);
        },
        ok);

    bench::FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::vector<char> buffer(1 << 20);
    const auto [list, listFloor] = Alternating(
        6, [] { ListAll(); },
        [&] { benchmark::DoNotOptimize(bench::ReadFloor(tracks.paths, buffer)); });
    const auto [list2, outputFloor] = Alternating(
        6, [] { ListAll(); }, [] { TouchFreshOutput(); });
    const auto [cut, fastaFloor] = Alternating(
        20,
        [] {
            const auto c = selection::CutFasta(g_fasta80->fasta, kCutFirst, kCutLast);
            benchmark::DoNotOptimize(c.HeaderLine().size() + c.lines.size());
        },
        [&] { benchmark::DoNotOptimize(bench::ReadFloor({fasta80.fasta}, buffer)); });
    const auto [save, fastaFloor2] = Alternating(
        20, [] { selection::SaveFragment(g_fasta80->folders, "chrF", kCutFirst, kCutLast); },
        [&] { benchmark::DoNotOptimize(bench::ReadFloor({fasta80.fasta}, buffer)); });

    std::uintmax_t trackBytes = 0;
    for (const auto& p : tracks.paths)
        trackBytes += std::filesystem::file_size(p);
    std::printf("\nlisting: files %.1f MB, listing text %.1f MB\n", trackBytes / 1048576.0,
                listingBytes / 1048576.0);
    std::printf("fastest of 5: list %.1f ms, floor %.1f ms, ratio %.2f (target <= 2)\n",
                reporter.ms["BM_ListWholeGenome"], reporter.ms["BM_ListFloor"],
                reporter.ms["BM_ListWholeGenome"] / reporter.ms["BM_ListFloor"]);
    std::printf("alternating, fastest of 6: list %.1f ms, floor %.1f ms, ratio %.2f\n", list,
                listFloor, list / listFloor);
    std::printf(
        "records: whole genome from records %.1f ms (median %.1f) against %.1f ms from the text; "
        "1 Mb of chr1 (%.1f KB listed) from records %.2f ms (median %.2f) against %.2f ms "
        "(median %.2f) from the text\n",
        reporter.ms["BM_ListWholeGenomeFromRecords"],
        reporter.MedianMs("BM_ListWholeGenomeFromRecords"), reporter.ms["BM_ListWholeGenome"],
        regionBytes / 1024.0, reporter.ms["BM_ListRegionFromRecords"],
        reporter.MedianMs("BM_ListRegionFromRecords"), reporter.ms["BM_ListRegion"],
        reporter.MedianMs("BM_ListRegion"));
    std::printf(
        "writing a fresh text of the listing's size: %.1f ms (fastest of 5 %.1f ms); list "
        "%.1f ms; list / (read floor + output floor) %.2f\n",
        outputFloor, reporter.ms["BM_OutputFloor"], list2,
        reporter.ms["BM_ListWholeGenome"] /
            (reporter.ms["BM_ListFloor"] + reporter.ms["BM_OutputFloor"]));
    if (ok) {
        std::printf(
            "listing peak resident %.1f MB above before, %.1f MB beyond the listing text "
            "(target <= 64 MB)\n",
            listingPeak, listingPeak - listingBytes / 1048576.0);
    }
    std::printf("\nexport: FASTA %.1f MB, cut %.1f MB\n",
                std::filesystem::file_size(fasta80.fasta) / 1048576.0, cutBytes / 1048576.0);
    std::printf(
        "alternating, fastest of 20: cut and header line %.2f ms, read once %.2f ms, "
        "ratio %.2f (target <= 2)\n",
        cut, fastaFloor, cut / fastaFloor);
    std::printf(
        "alternating, fastest of 20: whole export with atomic write %.2f ms, read once "
        "%.2f ms, ratio %.2f\n",
        save, fastaFloor2, save / fastaFloor2);
    if (ok) {
        std::printf(
            "export peak resident %.1f MB above before, %.1f MB beyond the cut "
            "(target <= 4 MB)\n",
            exportPeak, exportPeak - cutBytes / 1048576.0);
    }
    struct rusage ru {};
    ::getrusage(RUSAGE_SELF, &ru);
    std::printf("process peak resident (ru_maxrss) %.1f MB\n", ru.ru_maxrss / 1024.0);
    return 0;
}
