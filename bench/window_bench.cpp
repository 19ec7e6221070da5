// The main window on a genome beside a track folder of many files: the time from creating the
// window to its first picture, and the time the folder's menu takes to open, against the same
// genome with a folder of three files. Runs on the offscreen platform; no display is needed.
//
// The program folders are made afresh in a temporary folder (the demo genome by the project's
// generator, the track files empty: the menus never read them) and removed at the end. Peak
// memory is the process's; run one benchmark at a time with --benchmark_filter to read it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "demo/demo_genome.h"
#include "tracks/records/record_store.h"
#include "ui/fMain.h"
#include "ui/menus.h"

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

constexpr int kManyFiles = 100000;
constexpr int kFewFiles = 3;

// A program folder: the demo genome and a folder "Tracks" of n empty position tracks.
class ProgramFolder {
  public:
    explicit ProgramFolder(int files) {
        char pattern[] = "/tmp/corvane-window-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            std::abort();
        }
        path_ = std::string(pattern) + "/";
        corvane::demo::WriteDemoGenome(path_);
        fs::create_directory(path_ + "Tracks");
        char name[64];
        for (int i = 0; i < files; ++i) {
            std::snprintf(name, sizeof name, "Tracks/t%06d.posn", i);
            const int fd = ::open((path_ + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd < 0) {
                std::abort();
            }
            ::close(fd);
        }
    }
    ~ProgramFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

const ProgramFolder& Folder(int files) {
    static const ProgramFolder few(kFewFiles);
    if (files == kFewFiles) {
        return few;
    }
    static const ProgramFolder many(kManyFiles);
    return many;
}

// A shown main window over the folder whose first picture is on screen.
std::unique_ptr<ui::TForm1> StartedWindow(const ProgramFolder& folder) {
    auto form =
        std::make_unique<ui::TForm1>(folder.Path(), folder.Path() + "corvane", BenchRecords());
    form->resize(1280, 900);
    form->show();
    if (!QTest::qWaitFor([&] { return form->Model().ShownPicture().Width() > 0; }, 60000)) {
        std::abort();
    }
    return form;
}

QMenu* TracksMenu(const ui::TForm1& form) {
    for (QAction* action : form.menuBar()->actions()) {
        if (action->property(ui::kCaptionProperty).toString() == QStringLiteral("Tracks")) {
            return action->menu();
        }
    }
    std::abort();
}

// Whether the window's folder menus hold their items (a window that fills them at start-up
// always does).
template <class Form>
bool MenusFilled(const Form& form) {
    if constexpr (requires { form.FolderMenusFilled(); }) {
        return form.FolderMenusFilled();
    } else {
        return true;
    }
}

// The track items reachable from a folder's menu: its own, and those of its group submenus (a
// folder of very many files shows them in groups), which are filled for the count.
qsizetype ItemCount(QMenu& menu) {
    qsizetype count = 0;
    for (QAction* action : menu.actions()) {
        if (action->property(ui::kGroupProperty).toBool() && action->menu() != nullptr) {
            ui::FillFolderMenu(*action->menu());
            count += action->menu()->actions().size();
        } else {
            ++count;
        }
    }
    return count;
}

// The menu of the last group of a grouped folder menu; nullptr when the menu has no groups.
QMenu* LastGroup(const QMenu& menu) {
    const QList<QAction*> actions = menu.actions();
    if (actions.isEmpty() || !actions.back()->property(ui::kGroupProperty).toBool()) {
        return nullptr;
    }
    return actions.back()->menu();
}

long PeakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// From creating the window to its first picture on screen; this includes the start-up timer's
// 100 ms.
void BM_StartupToFirstPicture(benchmark::State& state) {
    const ProgramFolder& folder = Folder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto form = StartedWindow(folder);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        form.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["files"] = static_cast<double>(state.range(0));
    state.counters["peak_MB"] = static_cast<double>(PeakMegabytes());
}
BENCHMARK(BM_StartupToFirstPicture)
    ->Arg(kFewFiles)
    ->Arg(kManyFiles)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The first opening of the folder's menu, from the request to the menu on screen with its items:
// at once after the first picture (range 0), or once the window has settled with its menus
// filled (range 1), as when a user opens the menu some seconds after the start. Where the folder
// is shown in groups, group_ms is the opening of its last group that follows, with the folder's
// menu still open.
void BM_OpenTrackMenu(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    const bool settled = state.range(1) != 0;
    const ProgramFolder& folder = Folder(files);
    double settleSeconds = 0;
    double groupSeconds = 0;
    for (auto _ : state) {
        auto form = StartedWindow(folder);
        if (settled) {
            const auto start = std::chrono::steady_clock::now();
            if (!QTest::qWaitFor([&] { return MenusFilled(*form); }, 120000)) {
                std::abort();
            }
            settleSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        QMenu* menu = TracksMenu(*form);
        const auto start = std::chrono::steady_clock::now();
        menu->popup(form->mapToGlobal(QPoint(100, 0)));
        if (!QTest::qWaitFor([&] { return menu->isVisible(); }, 120000)) {
            std::abort();
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (QMenu* group = LastGroup(*menu)) {
            const auto groupStart = std::chrono::steady_clock::now();
            group->popup(menu->mapToGlobal(QPoint(menu->width(), 0)));
            if (!QTest::qWaitFor([&] { return group->isVisible(); }, 120000)) {
                std::abort();
            }
            groupSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - groupStart)
                    .count();
            group->close();
        }
        if (ItemCount(*menu) != files) {
            state.SkipWithError("the menu does not list every file");
        }
        menu->close();
        form.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["files"] = files;
    state.counters["settle_s"] = settleSeconds / static_cast<double>(state.iterations());
    state.counters["group_ms"] = 1000 * groupSeconds / static_cast<double>(state.iterations());
    state.counters["peak_MB"] = static_cast<double>(PeakMegabytes());
}
BENCHMARK(BM_OpenTrackMenu)
    ->Args({kFewFiles, 0})
    ->Args({kManyFiles, 0})
    ->Args({kManyFiles, 1})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
