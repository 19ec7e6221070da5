// The main window on a fragmented assembly: contigs of 1 to 100 knt, two genes each, the genes
// as a position track on display. The window draws and keeps only the band of map rows around
// the view, so its time and memory follow the view, not the map's height.
//
// For each assembly size (50,000 and 20,000 contigs unless `--contigs N` names one), in a child
// process of its own so that each peak is its own, on the offscreen platform:
//  - the window from its creation to the first picture (this includes the start-up timer's
//    100 ms), then the genes put on display and redrawn, and the process's peak resident size;
//  - a scroll step beyond the band (scroll bar moved, the rows in view drawn and the picture
//    repainted), at positions spread over the map; after each, outside its time, the idle work
//    it left (the band around the view drawn and shown, the picture repainted), timed on its
//    own; and a step within the band once that ran;
//  - beside them, the window's own redraw from the same scroll positions (the viewer's
//    RedrawMap and ShowMap and the picture repainted, as a resize or a changed view redraws;
//    a redraw lays the map out afresh, so it draws the band at the map's top), and a redraw of
//    the band alone: the viewer without a window scrolled to the same positions (the rows in
//    view drawn), then the band around them drawn as its idle work;
//  - how many times a record of the genes was set about making meanwhile (the genes get none:
//    their record would take more than half their text).
// Prints the median and the slowest of each, and the ratios of the scroll step to the two
// redraws. No display is needed.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_tracks.h"
#include "map/layout.h"
#include "tracks/records/record_store.h"
#include "ui/fMain.h"
#include "ui/mapwidgets.h"
#include "viewer/viewer.h"

namespace {

using namespace corvane;
using Clock = std::chrono::steady_clock;

// The track records of this benchmark's viewers, made from the environment as the programs make
// them.
tracks::RecordStore* BenchRecords() {
    static const std::unique_ptr<tracks::RecordStore> records =
        tracks::RecordStore::FromEnvironment({});
    return records.get();
}

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Slowest(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// A program folder of contigs of 1 to 100 knt with two genes on each, in the folder "Genes".
std::string AssemblyFolder(int contigs) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("corvane-band-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "_data");
    std::filesystem::create_directories(dir / "Genes");
    const std::string folder = dir.string() + "/";
    std::ofstream colors(folder + "_data/colors");
    std::ofstream chromosomes(folder + "_data/chromosomes");
    std::ofstream genes(folder + "Genes/genes.posn");
    genes << "#clRed\n";
    for (int i = 1; i <= contigs; ++i) {
        const int length = 1000 + static_cast<int>((std::int64_t{i} * 7919) % 99001);
        chromosomes << "contig" << i << "=" << length << "\n";
        const int third = length / 3;
        genes << "contig" << i << "\t" << 1 + third / 4 << "\t" << third << "\n"
              << "contig" << i << "\t" << 2 * third << "\t" << length - third / 4 << "\n";
    }
    return folder;
}

// The viewer without a window, with the window's panel: its scrolling draws the band alone.
class BandHost : public viewer::ViewerHost {
  public:
    explicit BandHost(viewer::PanelSize panel) : panel_(panel) {}
    void ShowWarning(const std::string& text) override {
        std::fprintf(stderr, "warning: %s\n", text.c_str());
    }
    void ShowError(const std::string& text) override {
        std::fprintf(stderr, "error: %s\n", text.c_str());
    }
    void BeginBusy() override {}
    void EndBusy() override {}
    void ShowMap(const map::MapCanvas&) override {}
    void ShowMapRows(const map::MapCanvas&) override { ++bands; }
    void ApplyLayout(const map::Layout&) override {}
    void SetScaleCaption(const std::string&) override {}
    void RangeControlsChanged() override {}
    void SetSampleGeneId(const std::string&) override {}
    void EnableSearch() override {}
    viewer::PanelSize PanelClientSize() const override { return panel_; }
    void ArmStartupTimer(int) override {}
    void SetImageTop(int) override {}
    void RequestIdleWork() override { ++idleRequests; }
    int bands = 0;
    int idleRequests = 0;

  private:
    viewer::PanelSize panel_;
};

// Scroll positions spread over the map, each beyond the band of the one before.
std::vector<int> Positions(int scrollMax) {
    std::vector<int> positions;
    for (int k = 1; k <= 20; ++k)
        positions.push_back(static_cast<int>(std::int64_t{scrollMax} * ((k * 7) % 20 + 1) / 21));
    return positions;
}

int RunAssembly(int contigs) {
    const std::string folder = AssemblyFolder(contigs);
    int argc = 1;
    char name[] = "corvane_band_bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const long baseKb = bench::StatusKb("VmRSS");

    auto start = Clock::now();
    ui::TForm1 form(folder, folder + "corvane", BenchRecords());
    form.resize(1920, 1080);
    form.show();
    if (!QTest::qWaitFor([&] { return form.Model().ShownPicture().Width() > 0; }, 120000))
        return 1;
    QApplication::processEvents();
    const double firstMs = MsSince(start);
    start = Clock::now();
    form.Model().TrackMenuClick({"Genes"}, "genes", "posn");
    QApplication::processEvents();
    const double trackMs = MsSince(start);
    const viewer::Viewer& model = form.Model();
    const map::Geometry& g = model.ShownGeometry();
    const auto* bar = form.findChild<QScrollBar*>(QStringLiteral("VScrollBar"));
    auto* picture = form.findChild<ui::MapPicture*>(QStringLiteral("Image"));
    if (bar == nullptr || picture == nullptr || !bar->isVisible())
        return 1;
    const long firstPeakKb = bench::StatusKb("VmHWM");
    // A record of the genes file may be in the making on a worker thread: it is waited for, so
    // that the scroll steps and the band redraws below run alike, neither beside its making.
    tracks::RecordStore* records = BenchRecords();
    if (records != nullptr)
        records->Drain();
    std::printf("%d contigs, genes on display: map %d x %d (%.0f MB drawn whole), band %d rows\n",
                contigs, g.width, g.height, 4.0 * g.width * g.height / 1048576.0,
                model.ShownPicture().Height());
    std::printf("  window: first picture %.0f ms, genes on display %.0f ms (together %.0f ms)\n",
                firstMs, trackMs, firstMs + trackMs);
    std::printf("  peak resident %.0f MB (%.0f MB above the process before the window)\n",
                firstPeakKb / 1024.0, (firstPeakKb - baseKb) / 1024.0);

    // Scroll steps in the window: the bar moved, the band drawn, the picture repainted.
    QScrollBar* scroll = form.findChild<QScrollBar*>(QStringLiteral("VScrollBar"));
    const std::vector<int> positions = Positions(bar->maximum());
    const std::uint64_t buildsBefore = records != nullptr ? records->BuildsStarted() : 0;
    // The idle work a step left, run as the event loop would once idle, with the repaint of
    // what it showed: its time in ms.
    const auto* idleWork = form.findChild<QTimer*>(QStringLiteral("IdleWork"));
    if (idleWork == nullptr)
        return 1;
    const auto runIdleWork = [&] {
        const auto begin = Clock::now();
        while (idleWork->isActive())
            QApplication::processEvents();
        picture->repaint();
        return MsSince(begin);
    };
    std::vector<double> steps;
    std::vector<double> extensions;
    for (const int position : positions) {
        start = Clock::now();
        scroll->setValue(position);
        picture->repaint();
        steps.push_back(MsSince(start));
        extensions.push_back(runIdleWork());
    }
    std::vector<double> within;
    for (int i = 0; i < 10; ++i) {
        start = Clock::now();
        scroll->setValue(scroll->value() + 50);
        picture->repaint();
        within.push_back(MsSince(start));
    }

    const long scrolledPeakKb = bench::StatusKb("VmHWM");

    // The window's own redraw, from each of the same scroll positions.
    std::vector<double> redraws;
    for (const int position : positions) {
        scroll->setValue(position);
        picture->repaint();
        runIdleWork();
        start = Clock::now();
        form.Model().RedrawMap();
        form.Model().ShowMap();
        picture->repaint();
        redraws.push_back(MsSince(start));
    }
    if (records != nullptr)
        records->Drain();
    const std::uint64_t builds = records != nullptr ? records->BuildsStarted() - buildsBefore : 0;

    // The band alone, in the viewer without a window.
    BandHost host(form.PanelClientSize());
    viewer::Viewer alone(host, folder, folder + "corvane", BenchRecords());
    alone.FormCreate();
    alone.Timer1Timer();
    alone.TrackMenuClick({"Genes"}, "genes", "posn");
    std::vector<double> viewRows;
    std::vector<double> bands;
    for (const int position : positions) {
        start = Clock::now();
        alone.VScrollBarChange(position);
        viewRows.push_back(MsSince(start));
        start = Clock::now();
        alone.ExtendBand();
        bands.push_back(MsSince(start));
    }
    std::printf(
        "  scroll step beyond the band: median %.1f ms, slowest %.1f ms (%zu steps); "
        "within the band: median %.1f ms\n",
        Median(steps), Slowest(steps), steps.size(), Median(within));
    std::printf("  idle extension to the band after a step: median %.1f ms, slowest %.1f ms\n",
                Median(extensions), Slowest(extensions));
    std::printf(
        "  redraw of the band alone: median %.1f ms, slowest %.1f ms; of the rows in view alone: "
        "median %.1f ms (%d bands shown, %d extensions asked for)\n",
        Median(bands), Slowest(bands), Median(viewRows), host.bands, host.idleRequests);
    std::printf("  the window's redraw: median %.1f ms, slowest %.1f ms\n", Median(redraws),
                Slowest(redraws));
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    std::printf(
        "  scroll step / window's redraw %.2f, scroll step / band alone %.2f (target <= 1)\n",
        ratio(Median(steps), Median(redraws)), ratio(Median(steps), Median(bands)));
    std::printf("  records of the genes set about making during the steps and redraws: %llu\n",
                static_cast<unsigned long long>(builds));
    std::printf("  peak resident after the scroll steps %.0f MB\n", scrolledPeakKb / 1024.0);
    std::printf("  the genes drawn from %s\n",
                records == nullptr ? "their text (no records)"
                : records->LastDraw() == tracks::RecordStore::Last::Record ? "their record"
                                                                           : "their text");
    std::filesystem::remove_all(folder);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<int> sizes{50000, 20000};
    if (argc == 3 && std::string(argv[1]) == "--contigs")
        sizes = {std::atoi(argv[2])};
    int status = 0;
    for (const int contigs : sizes) {
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child == 0) {
            const int rc = RunAssembly(contigs);
            std::fflush(stdout);
            std::_Exit(rc);
        }
        int result = 0;
        if (child < 0 || ::waitpid(child, &result, 0) != child || !WIFEXITED(result) ||
            WEXITSTATUS(result) != 0) {
            std::fprintf(stderr, "the case of %d contigs failed\n", contigs);
            status = 1;
        }
    }
    return status;
}
