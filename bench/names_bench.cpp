// Genes by name: a genome of 100,000 genes with five names each (500,000 lines of
// _data/gene_names), then
//   - StartupToFirstPicture/0 and /1: the viewer's start-up to its first picture without and with
//     the names file (target: at most 10% more with it; start-up does not read it);
//   - FirstUse: the names file read and the index built, which the first completion, locus or
//     search pays once (the floor: ReadNamesFile, the file read alone); the window builds it on
//     a thread of its own after its first picture (PreparedFirstCompletion: start-up, then the
//     first completion 300 ms later, as a user reaching for the locus box);
//   - Complete/N: the locus box's completions (at most 20) for a prefix of N characters (target:
//     at most 5 ms); FindName: one name's genes; FirstName: the tooltip's look-up.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "genome/gene_names.h"
#include "platform/fs.h"
#include "viewer/viewer.h"

namespace {

using namespace corvane;

constexpr int kGenes = 100000;
constexpr int kNamesPerGene = 5;

// A window that draws nothing: what remains is the viewer's own work.
class BenchHost : public viewer::ViewerHost {
  public:
    void ShowWarning(const std::string&) override {}
    void ShowError(const std::string&) override {}
    void BeginBusy() override {}
    void EndBusy() override {}
    void ShowMap(const map::MapCanvas& picture) override {
        benchmark::DoNotOptimize(picture.Pixels().data());
    }
    void ApplyLayout(const map::Layout&) override {}
    void SetScaleCaption(const std::string&) override {}
    void RangeControlsChanged() override {}
    void SetSampleGeneId(const std::string&) override {}
    void EnableSearch() override {}
    viewer::PanelSize PanelClientSize() const override { return {1920, 1000}; }
    void ArmStartupTimer(int) override {}
    void SetImageTop(int) override {}
};

// Two genome folders that differ only in the names file: 16 chromosomes of 1 Mb, genes
// YAA00001W.. with the symbols S00001.., aliases, a locus tag, an old locus tag and a cross
// reference each (a few symbols shared, as gene families are).
struct Fixture {
    std::string with;
    std::string without;
    Fixture() {
        const auto root = std::filesystem::temp_directory_path() / "corvane-names-bench";
        std::filesystem::remove_all(root);
        with = (root / "with").string() + "/";
        without = (root / "without").string() + "/";
        std::string chromosomes;
        for (int c = 1; c <= 16; ++c)
            chromosomes += "chr" + std::to_string(c) + "=1000000\n";
        std::string genes = "# chromosome\tstart\tend\tstrand\tname\n";
        std::string names(genome::kGeneNamesHeader);
        names += '\n';
        char line[256];
        for (int i = 0; i < kGenes; ++i) {
            const int c = 1 + i / (kGenes / 16 + 1);
            const int start = 1 + (i % (kGenes / 16 + 1)) * 150;
            std::snprintf(line, sizeof line, "chr%d\t%d\t%d\t%c\tY%c%c%05d%c\n", c, start,
                          start + 120, i % 2 ? '+' : '-', 'A' + c - 1, 'A' + i % 26, i,
                          i % 2 ? 'W' : 'C');
            genes += line;
            const std::string id = std::string(line).substr(std::string(line).rfind('\t') + 1, 9);
            std::snprintf(line, sizeof line,
                          "%s\tS%05d\tName\n%s\tALIAS%d_%d\tAlias\n%s\tLT_%06d\tlocus_tag\n"
                          "%s\tOLD%06d\told_locus_tag\n%s\tGeneID:%d\tDbxref\n",
                          id.c_str(), i % 99000, id.c_str(), i, i % 7, id.c_str(), i, id.c_str(), i,
                          id.c_str(), 850000 + i);
            names += line;
        }
        for (const std::string& folder : {with, without}) {
            std::filesystem::create_directories(folder + "_data");
            platform::WriteFileAtomic(folder + "_data/colors", "gene=clNavy\n");
            platform::WriteFileAtomic(folder + "_data/chromosomes", chromosomes);
            platform::WriteFileAtomic(folder + "_data/genes", genes);
        }
        platform::WriteFileAtomic(with + "_data/gene_names", names);
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(with).parent_path().parent_path(), ec);
    }
};

Fixture& Folders() {
    static Fixture fixture;
    return fixture;
}

void BM_StartupToFirstPicture(benchmark::State& state) {
    const std::string& folder = state.range(0) ? Folders().with : Folders().without;
    for (auto _ : state) {
        BenchHost host;
        viewer::Viewer v(host, folder, "/opt/corvane/corvane");
        v.FormCreate();
        v.Timer1Timer();
        benchmark::DoNotOptimize(v.ShownPicture().Pixels().data());
    }
}
BENCHMARK(BM_StartupToFirstPicture)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The state of a started viewer on the folder with names.
struct Started {
    BenchHost host;
    viewer::Viewer viewer{host, Folders().with, "/opt/corvane/corvane"};
    Started() { viewer.FormCreate(); }
};

void BM_ReadNamesFile(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::ReadTextFile(Folders().with + "_data/gene_names"));
}
BENCHMARK(BM_ReadNamesFile)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_FirstUse(benchmark::State& state) {
    Started started;
    for (auto _ : state) {
        const genome::LoadedGeneIndex loaded = genome::LoadGeneIndex(
            started.viewer.Genome().geneTable, Folders().with + "_data/gene_names");
        benchmark::DoNotOptimize(loaded.index->NameCount());
    }
}
BENCHMARK(BM_FirstUse)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_PreparedFirstCompletion(benchmark::State& state) {
    for (auto _ : state) {
        Started started;
        started.viewer.Timer1Timer();
        started.viewer.PrepareGenes();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto begin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(started.viewer.CompleteLocus("s0").size());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
}
BENCHMARK(BM_PreparedFirstCompletion)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void BM_Complete(benchmark::State& state) {
    Started started;
    const genome::GeneIndex& genes = started.viewer.Genes();
    const char* prefixes[] = {"s", "s0", "ali", "alias12", "lt_0500", "geneid:85"};
    const std::string prefix = prefixes[state.range(0)];
    std::size_t found = 0;
    for (auto _ : state) {
        const auto completions = started.viewer.CompleteLocus(prefix);
        found = completions.size();
        benchmark::DoNotOptimize(completions.data());
    }
    state.SetLabel(prefix);
    state.counters["completions"] = static_cast<double>(found);
    state.counters["keys"] = static_cast<double>(genes.GeneCount() + genes.NameCount());
}
BENCHMARK(BM_Complete)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_FindName(benchmark::State& state) {
    Started started;
    const genome::GeneIndex& genes = started.viewer.Genes();
    for (auto _ : state)
        benchmark::DoNotOptimize(genes.FindName("s01234").size());
}
BENCHMARK(BM_FindName)->Unit(benchmark::kMicrosecond);

void BM_FirstName(benchmark::State& state) {
    Started started;
    const genome::GeneIndex& genes = started.viewer.Genes();
    const std::string id(genes.Complete("YB", 1).at(0).id);
    for (auto _ : state)
        benchmark::DoNotOptimize(genes.FirstName(id).size());
}
BENCHMARK(BM_FirstName)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
