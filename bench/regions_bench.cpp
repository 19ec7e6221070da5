// The main window on the demo genome with three tracks on display, on the offscreen platform: a
// change of range from the redraw to the painting of what changed, with 10,000 regions of
// interest on the overlay (range 10000) and without (range 0); the target is within 5 ms more.
// Then the Regions window with 10,000 regions: its list read again after a change and painted.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "demo/demo_genome.h"
#include "tracks/records/record_store.h"
#include "ui/fMain.h"
#include "ui/regionswindow.h"

namespace {

using namespace corvane;
namespace fs = std::filesystem;

tracks::RecordStore* BenchRecords() {
    static const std::unique_ptr<tracks::RecordStore> records =
        tracks::RecordStore::FromEnvironment({});
    return records.get();
}

const std::string& Demo() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/corvane-regions-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            std::abort();
        const std::string path = std::string(pattern) + "/";
        demo::WriteDemoGenome(path);
        return path;
    }();
    return folder;
}

std::unique_ptr<ui::TForm1> Window(int regions) {
    auto form = std::make_unique<ui::TForm1>(Demo(), Demo() + "corvane", BenchRecords());
    form->resize(1920, 1080);
    form->show();
    if (!QTest::qWaitFor([&] { return form->Model().ShownPicture().Width() > 0; }, 60000))
        std::abort();
    form->Model().TrackMenuClick({"Genes"}, "all genes", "posn");
    form->Model().TrackMenuClick({"Composition"}, "GC content", "graph");
    form->Model().TrackMenuClick({"Homology"}, "ESTs", "blast");
    std::mt19937 random(7);
    const genome::Genome& g = form->Model().Genome();
    for (int i = 0; i < regions; ++i) {
        const int chromosome =
            1 + static_cast<int>(random() % static_cast<unsigned>(g.chromosomeCount));
        const std::int32_t length = g.ChromosomeLength(chromosome);
        const std::int32_t first =
            1 + static_cast<std::int32_t>(random() % static_cast<unsigned>(length));
        form->Model().AddRegion({chromosome, first, first + 100, "r" + std::to_string(i), ""});
    }
    QTest::qWait(50);
    return form;
}

void BM_RedrawAndPaintWithRegions(benchmark::State& state) {
    auto form = Window(static_cast<int>(state.range(0)));
    std::int32_t first = 1;
    for (auto _ : state) {
        first = first == 1 ? 100001 : 1;
        form->Model().SetFirstValue(first);
        QApplication::processEvents();
    }
    state.counters["regions"] = static_cast<double>(form->Model().Regions().Size());
    state.counters["bands"] = static_cast<double>(form->Model().ShownRegionBands().size());
}
BENCHMARK(BM_RedrawAndPaintWithRegions)
    ->Arg(0)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// A rename in the Regions window: the list read again (the count, the model) and painted.
void BM_RegionsWindowAfterAChange(benchmark::State& state) {
    auto form = Window(static_cast<int>(state.range(0)));
    ui::RegionsWindow& window = form->Regions();
    window.show();
    QTest::qWait(50);
    int n = 0;
    for (auto _ : state) {
        form->Model().RenameRegion(0, "renamed" + std::to_string(++n));
        window.Table()->viewport()->repaint();
    }
    state.counters["regions"] = static_cast<double>(form->Model().Regions().Size());
}
BENCHMARK(BM_RegionsWindowAfterAChange)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
