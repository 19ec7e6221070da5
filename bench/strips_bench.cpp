// What the chromosome names beside the map and the ruler above it cost: a change of range in the
// main window on the demo genome with three tracks on display, from the redraw to what changed
// painted on the offscreen platform, with the strips (range 1) and without them (range 0, the
// strips hidden and the window made smaller by their size, so the map is the same). Then the
// strips' own painting, on the demo genome and on a strip over 50,000 contigs; and a picture for a
// file of the view with and without names and ruler.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "demo/demo_genome.h"
#include "map/annotate.h"
#include "map/picture.h"
#include "tracks/records/record_store.h"
#include "ui/fMain.h"
#include "ui/mapstrips.h"

namespace {

using namespace corvane;
namespace fs = std::filesystem;

// The track records of this benchmark's viewers, made from the environment as the programs make
// them.
tracks::RecordStore* BenchRecords() {
    static const std::unique_ptr<tracks::RecordStore> records =
        tracks::RecordStore::FromEnvironment({});
    return records.get();
}

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class DemoFolder {
  public:
    DemoFolder() {
        char pattern[] = "/tmp/corvane-strips-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            std::abort();
        }
        path_ = std::string(pattern) + "/";
        corvane::demo::WriteDemoGenome(path_);
    }
    ~DemoFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    DemoFolder(const DemoFolder&) = delete;
    DemoFolder& operator=(const DemoFolder&) = delete;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

const DemoFolder& Demo() {
    static const DemoFolder demo;
    return demo;
}

// The window on the demo genome with three tracks, its picture on screen.
std::unique_ptr<ui::TForm1> Window(bool strips) {
    auto form =
        std::make_unique<ui::TForm1>(Demo().Path(), Demo().Path() + "corvane", BenchRecords());
    form->resize(kWidth, kHeight);
    form->show();
    if (!QTest::qWaitFor([&] { return form->Model().ShownPicture().Width() > 0; }, 60000)) {
        std::abort();
    }
    form->Model().TrackMenuClick({"Genes"}, "all genes", "posn");
    form->Model().TrackMenuClick({"Composition"}, "GC content", "graph");
    form->Model().TrackMenuClick({"Homology"}, "ESTs", "blast");
    if (!strips) {
        auto* names = form->findChild<ui::NamesStrip*>(QStringLiteral("NamesStrip"));
        auto* ruler = form->findChild<ui::RulerStrip*>(QStringLiteral("RulerStrip"));
        const int rulerHeight = ruler->height();
        names->hide();
        ruler->hide();
        form->resize(kWidth - ui::NamesStrip::kWidth, kHeight - rulerHeight);
    }
    QTest::qWait(50);
    return form;
}

void BM_RedrawAndPaint(benchmark::State& state) {
    const bool strips = state.range(0) != 0;
    auto form = Window(strips);
    const int mapWidth = form->Model().Geometry().width;
    // A change of range moves every tick: the redraw, the show, and the painting of what
    // changed on screen (the map, and the strips when they are there).
    std::int32_t first = 1;
    for (auto _ : state) {
        first = first == 1 ? 100001 : 1;
        form->Model().SetFirstValue(first);
        QApplication::processEvents();
    }
    state.counters["strips"] = strips ? 1 : 0;
    state.counters["map_width"] = mapWidth;
}
BENCHMARK(BM_RedrawAndPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The strips alone, painted with what they show (range 1) and empty (range 0): the difference
// is what the names and the ticks cost, the rest is the painting of any widget.
void BM_PaintStrips(benchmark::State& state) {
    auto form = Window(true);
    auto* names = form->findChild<ui::NamesStrip*>(QStringLiteral("NamesStrip"));
    auto* ruler = form->findChild<ui::RulerStrip*>(QStringLiteral("RulerStrip"));
    if (state.range(0) == 0) {
        names->SetMap(form->Model().Geometry(), false);
        ruler->SetMap(form->Model().Geometry(), false);
    }
    for (auto _ : state) {
        names->repaint();
        ruler->repaint();
    }
}
BENCHMARK(BM_PaintStrips)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PaintNamesOf50000Contigs(benchmark::State& state) {
    ui::NamesStrip strip([](int) -> std::string_view { return "scaffold_000123"; });
    strip.resize(ui::NamesStrip::kWidth, kHeight);
    map::Geometry g;
    g.chromosomeCount = 50000;
    g.laneCount = 3;
    g.width = kWidth;
    g.height = map::MapHeight(g.chromosomeCount, g.laneCount);
    strip.SetMap(g, true);
    strip.SetScroll(g.height / 2);
    strip.show();
    if (!QTest::qWaitForWindowExposed(&strip)) {
        std::abort();
    }
    for (auto _ : state) {
        strip.repaint();
    }
}
BENCHMARK(BM_PaintNamesOf50000Contigs)->Unit(benchmark::kMicrosecond);

class NullSink : public map::BandSink {
  public:
    void Begin(int, int) override {}
    void Band(const map::MapCanvas& band) override {
        benchmark::DoNotOptimize(band.Row(band.Top()));
    }
};

void BM_PictureOfTheView(benchmark::State& state) {
    const auto annotation =
        state.range(0) != 0 ? map::Annotation::NamesAndRuler : map::Annotation::None;
    auto form = Window(true);
    for (auto _ : state) {
        NullSink sink;
        form->Model().RenderView(sink, map::kBandBytes, annotation);
    }
    state.counters["annotated"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_PictureOfTheView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
