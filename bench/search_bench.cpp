// Gene ID searches against reading the genes file once.
//
// A genes file of 100,000 lines (IDs fg000001 ..), then
//   - Read: the genes file loaded into the gene table, as start-up does (the floor);
//   - QuickSearch: one ID over the table, result file written;
//   - ListSearch: 1,000 pasted IDs (every tenth absent, one in three upper-cased) over the
//     table, result file written;
// and prints each search against the read (target <= 3).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_tracks.h"
#include "platform/fs.h"
#include "selection/search.h"
#include "text/textlist.h"

namespace {

using namespace corvane;

constexpr int kGenes = 100000;
constexpr int kIds = 1000;

struct Fixture {
    std::string folder;
    std::string genesPath;
    std::string pasted;
    text::TextList genes;
    Fixture() {
        const auto dir = std::filesystem::temp_directory_path() / "corvane-search-bench";
        std::filesystem::create_directories(dir);
        folder = dir.string() + "/";
        genesPath = folder + "genes";
        std::ofstream out(genesPath, std::ios::binary | std::ios::trunc);
        out << "# chromosome\tstart\tend\tstrand\tname\n";
        for (int i = 1; i < kGenes; ++i) {
            char line[128];
            std::snprintf(line, sizeof line, "chr%d\t%d\t%d\t%c\tfg%06d\n", 1 + i % 4, 100 * i,
                          100 * i + 1500, i % 2 ? '+' : '-', i);
            out << line;
        }
        out.close();
        for (int k = 0; k < kIds; ++k) {
            char id[16];
            // Spread over the table; every tenth ID is not in it.
            const int n = k % 10 == 9 ? 200000 + k : 1 + k * 97;
            std::snprintf(id, sizeof id, k % 3 == 0 ? "FG%06d" : "fg%06d", n);
            pasted += id;
            pasted += "\n";
        }
        genes.LoadFromFile(genesPath);
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Fixture* g_fixture = nullptr;

void BM_ReadGenesFile(benchmark::State& state) {
    for (auto _ : state) {
        text::TextList table;
        table.LoadFromFile(g_fixture->genesPath);
        benchmark::DoNotOptimize(table.Count());
    }
}
BENCHMARK(BM_ReadGenesFile)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_QuickSearch(benchmark::State& state) {
    for (auto _ : state) {
        const auto file = selection::QuickSearchResult(g_fixture->genes, "fg050001", 0x0000FF);
        platform::WriteFileAtomic(g_fixture->folder + "temp.posn", *file);
    }
}
BENCHMARK(BM_QuickSearch)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_ListSearch(benchmark::State& state) {
    for (auto _ : state) {
        const selection::IdList ids = selection::ParseIdList(g_fixture->pasted);
        const std::string file = selection::ListSearchResult(g_fixture->genes, ids, 0x0000FF);
        platform::WriteFileAtomic(g_fixture->folder + "list.posn", file);
    }
}
BENCHMARK(BM_ListSearch)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Fixture fixture;
    g_fixture = &fixture;
    bench::FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double read = reporter.ms["BM_ReadGenesFile"];
    std::printf("\ngenes file %d lines, %.1f MB; %d IDs in the list\n", kGenes,
                static_cast<double>(std::filesystem::file_size(fixture.genesPath)) / 1048576.0,
                kIds);
    const double readCpu = reporter.cpuMs["BM_ReadGenesFile"];
    for (const char* name : {"BM_QuickSearch", "BM_ListSearch"}) {
        std::printf(
            "%s: real %.2f ms against the read's %.2f ms, ratio %.2f (target <= 3); CPU "
            "%.2f ms against %.2f ms, ratio %.2f\n",
            name, reporter.ms[name], read, read > 0 ? reporter.ms[name] / read : 0.0,
            reporter.cpuMs[name], readCpu, readCpu > 0 ? reporter.cpuMs[name] / readCpu : 0.0);
    }
    return 0;
}
