// Opening a session of 20 tracks (the three large benchmark tracks among them) against putting
// the same tracks on display by hand, one menu click after the other, and then the range typed:
// each from a fresh viewer's start-up to the picture shown. The session's target: within the
// time by hand plus 50 ms.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_tracks.h"
#include "tracks/records/record_store.h"
#include "viewer/session.h"
#include "viewer/viewer.h"

namespace {

using namespace corvane;

tracks::RecordStore* BenchRecords() {
    static const std::unique_ptr<tracks::RecordStore> records =
        tracks::RecordStore::FromEnvironment({});
    return records.get();
}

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

constexpr std::int32_t kFirst = 2000001;
constexpr std::int32_t kLast = 6000000;

void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The benchmark tracks' folder made a genome folder, with 17 small tracks beside the three large
// ones, and a session of all 20 saved beside it.
struct SessionFolder {
    bench::TrackFiles files;
    std::vector<map::TrackEntry> tracks;
    std::string session;

    SessionFolder() {
        std::string chromosomes;
        for (const auto& c : bench::kChromosomes)
            chromosomes += std::string(c.name) + "=" + std::to_string(c.length) + "\n";
        Write(files.folder + "_data/chromosomes", chromosomes);
        Write(files.folder + "_data/colors", "gene=clNavy\n");
        for (const std::string& entry : files.entries)
            tracks.push_back(map::TrackEntry::FromText(entry));
        for (int i = 0; i < 17; ++i) {
            std::string rows = "#clPurple\n";
            for (int k = 0; k < 200; ++k)
                rows += std::string(bench::kChromosomes[k % 4].name) + "\t" +
                        std::to_string(1 + k * 37000 + i * 1000) + "\t" +
                        std::to_string(k * 37000 + i * 1000 + 5000) + "\n";
            const std::string name = "mark" + std::to_string(i);
            Write(files.folder + "small/" + name + ".posn", rows);
            tracks.push_back(map::TrackEntry::FromText("small\\" + name + ".posn"));
        }
        viewer::Session s;
        s.genomeFolder = files.folder;
        for (const map::TrackEntry& t : tracks)
            s.tracks.push_back({t, std::nullopt});
        s.first = kFirst;
        s.last = kLast;
        s.mapWidth = 1920;
        session = files.folder + "view.corvane";
        viewer::WriteSessionFile(s, session);
    }
};

SessionFolder& Folder() {
    static SessionFolder folder;
    static const bool warm = [] {
        // The records of the track files are made by the first redraw that reads them: both ways
        // are timed with them made, as every later opening finds them.
        BenchHost host;
        viewer::Viewer v(host, folder.files.folder, "/opt/corvane/corvane", BenchRecords());
        v.FormCreate();
        v.Timer1Timer();
        v.ApplySession(viewer::ReadSessionFile(folder.session));
        return true;
    }();
    benchmark::DoNotOptimize(warm);
    return folder;
}

void BM_TracksByHand(benchmark::State& state) {
    SessionFolder& f = Folder();
    for (auto _ : state) {
        BenchHost host;
        viewer::Viewer v(host, f.files.folder, "/opt/corvane/corvane", BenchRecords());
        v.FormCreate();
        v.Timer1Timer();
        for (const map::TrackEntry& t : f.tracks)
            v.ShowTrack(t);
        v.SetFirstValue(kFirst);
        v.SetLastValue(kLast);
        benchmark::DoNotOptimize(v.ShownPicture().Pixels().data());
    }
    state.counters["tracks"] = static_cast<double>(f.tracks.size());
}
BENCHMARK(BM_TracksByHand)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_OpenSession(benchmark::State& state) {
    SessionFolder& f = Folder();
    for (auto _ : state) {
        BenchHost host;
        viewer::Viewer v(host, f.files.folder, "/opt/corvane/corvane", BenchRecords());
        v.FormCreate();
        v.Timer1Timer();
        const viewer::Session s = viewer::ReadSessionFile(f.session);
        if (!v.ApplySession(s).empty())
            state.SkipWithError("the session's tracks were not all found");
        benchmark::DoNotOptimize(v.ShownPicture().Pixels().data());
    }
    state.counters["tracks"] = static_cast<double>(f.tracks.size());
}
BENCHMARK(BM_OpenSession)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Reading and checking the session file alone.
void BM_ReadSessionFile(benchmark::State& state) {
    SessionFolder& f = Folder();
    for (auto _ : state)
        benchmark::DoNotOptimize(viewer::ReadSessionFile(f.session).tracks.size());
}
BENCHMARK(BM_ReadSessionFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
