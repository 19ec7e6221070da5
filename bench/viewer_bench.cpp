// Times the map redraw of the demo genome and the start-up to the first picture.
//
// The demo genome is generated once into a temporary folder by the project's generator.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "demo/demo_genome.h"
#include "tracks/records/record_store.h"
#include "viewer/viewer.h"

namespace {

using namespace corvane;

// The track records of this benchmark's viewers, made from the environment as the programs make
// them.
tracks::RecordStore* BenchRecords() {
    static const std::unique_ptr<tracks::RecordStore> records =
        tracks::RecordStore::FromEnvironment({});
    return records.get();
}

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

const std::string& DemoFolder() {
    static const std::string folder = [] {
        const auto dir = std::filesystem::temp_directory_path() / "corvane-bench-demo";
        if (!std::filesystem::exists(dir / "_data" / "chromosomes"))
            demo::WriteDemoGenome(dir.string());
        return dir.string() + "/";
    }();
    return folder;
}

void BM_RedrawAndShowMap(benchmark::State& state) {
    BenchHost host;
    viewer::Viewer v(host, DemoFolder(), "/opt/corvane/corvane", BenchRecords());
    v.FormCreate();
    v.Timer1Timer();
    for (auto _ : state) {
        v.RedrawMap();
        v.ShowMap();
    }
    state.counters["width"] = v.Geometry().width;
    state.counters["height"] = v.Geometry().height;
}
BENCHMARK(BM_RedrawAndShowMap)->Unit(benchmark::kMicrosecond);

void BM_StartupToFirstPicture(benchmark::State& state) {
    for (auto _ : state) {
        BenchHost host;
        viewer::Viewer v(host, DemoFolder(), "/opt/corvane/corvane", BenchRecords());
        v.FormCreate();
        v.Timer1Timer();
        benchmark::DoNotOptimize(v.ShownPicture().Pixels().data());
    }
}
BENCHMARK(BM_StartupToFirstPicture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
