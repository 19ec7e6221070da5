// The gene list dialog with a large listing, against corvane-cli list of the same selection.
//
// A temporary program folder holds a four-chromosome genome (bench_tracks.h) and one posn track
// of 1,000,000 rows. The window runs on the offscreen platform with the track on display; a drag
// over the whole map lists every row. Several times, alternately:
//   - window: from the release of the drag to the dialog shown and painted with the listing in
//     its text box, in this process, and the peak resident size that adds to what the window
//     held before the drag;
//   - process: corvane-cli list --select of the same drag, from exec to exit, its output
//     written to a file, timed from outside, with its peak resident size from wait4.
// Printed: the fastest and the median of each, the listing's size, and the targets: window
// within 2x the process, and the window's added peak within 3x the listing text.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_tracks.h"
#include "tracks/records/record_store.h"
#include "ui/GeneList.h"
#include "ui/fMain.h"
#include "ui/mapwidgets.h"

extern char** environ;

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

constexpr int kRows = 1000000;
constexpr int kRuns = 5;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A program folder with the genome of bench_tracks.h and big/genes.posn of kRows rows spread
// evenly over it; removed again at the end.
struct Folder {
    std::string path;
    Folder() {
        char pattern[] = "/tmp/corvane-bench-dialog-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path = std::string(pattern) + "/";
        std::filesystem::create_directories(path + "_data");
        std::filesystem::create_directories(path + "big");
        std::ofstream chromosomes(path + "_data/chromosomes", std::ios::binary);
        std::int64_t total = 0;
        for (const auto& c : bench::kChromosomes) {
            chromosomes << c.name << '=' << c.length << '\n';
            total += c.length;
        }
        std::ofstream(path + "_data/colors", std::ios::binary) << "gene=clNavy\n";
        std::ofstream track(path + "big/genes.posn", std::ios::binary);
        track << "#clRed\n# chromosome\tstart\tend\tstrand\tname\n";
        int gene = 0;
        std::int64_t written = 0;
        const std::size_t count = std::size(bench::kChromosomes);
        std::string line;
        for (std::size_t k = 0; k < count; ++k) {
            const auto& c = bench::kChromosomes[k];
            const std::int64_t share =
                k + 1 == count ? kRows - written : std::int64_t{kRows} * c.length / total;
            const std::int64_t step = std::max<std::int64_t>(1, c.length / share);
            for (std::int64_t i = 0; i < share; ++i) {
                char id[16];
                std::snprintf(id, sizeof id, "fg%07d", ++gene);
                const std::int64_t s = 1 + i * step;
                line.assign(c.name).append("\t").append(std::to_string(s)).append("\t");
                line.append(std::to_string(s + step / 2)).append(i % 2 ? "\t+\t" : "\t-\t");
                line.append(id).append("\n");
                track << line;
            }
            written += share;
        }
        if (!track)
            throw std::runtime_error("cannot write the track");
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

struct ProcessRun {
    double ms = 0;
    long peakKb = 0;
    int status = -1;
};

// Starts the tool from a small process forked before this one grows: a child started straight
// from a large process reports that process's resident size as its own peak (the high-water
// mark goes with the process across exec), so the tool's figure would be this window's.
class Spawner {
  public:
    Spawner() {
        int toChild[2];
        int fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ < 0)
            throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            close(toChild[1]);
            close(fromChild[0]);
            Serve(toChild[0], fromChild[1]);
            _exit(0);
        }
        close(toChild[0]);
        close(fromChild[1]);
        to_ = toChild[1];
        from_ = fromChild[0];
    }
    ~Spawner() {
        close(to_);
        close(from_);
        waitpid(pid_, nullptr, 0);
    }
    Spawner(const Spawner&) = delete;
    Spawner& operator=(const Spawner&) = delete;

    // Runs args[0] with args, its output into the file output.
    ProcessRun Run(const std::vector<std::string>& args, const std::string& output) {
        std::string request = output;
        for (const auto& a : args)
            request.append(1, '\0').append(a);
        const std::uint64_t size = request.size();
        ProcessRun run;
        if (!WriteAll(to_, &size, sizeof size) || !WriteAll(to_, request.data(), size) ||
            !ReadAll(from_, &run, sizeof run))
            throw std::runtime_error("the spawner failed");
        return run;
    }

  private:
    static bool WriteAll(int fd, const void* data, std::size_t n) {
        const char* p = static_cast<const char*>(data);
        while (n > 0) {
            const ssize_t k = write(fd, p, n);
            if (k <= 0)
                return false;
            p += k;
            n -= static_cast<std::size_t>(k);
        }
        return true;
    }
    static bool ReadAll(int fd, void* data, std::size_t n) {
        char* p = static_cast<char*>(data);
        while (n > 0) {
            const ssize_t k = read(fd, p, n);
            if (k <= 0)
                return false;
            p += k;
            n -= static_cast<std::size_t>(k);
        }
        return true;
    }

    static void Serve(int in, int out) {
        std::uint64_t size = 0;
        while (ReadAll(in, &size, sizeof size)) {
            std::string request(size, '\0');
            if (!ReadAll(in, request.data(), size))
                return;
            std::vector<std::string> parts;
            std::size_t at = 0;
            while (at <= request.size()) {
                const std::size_t end = std::min(request.find('\0', at), request.size());
                parts.push_back(request.substr(at, end - at));
                at = end + 1;
            }
            const std::vector<std::string> args(parts.begin() + 1, parts.end());
            const ProcessRun run = RunProcess(args, parts[0]);
            if (!WriteAll(out, &run, sizeof run))
                return;
        }
    }

    static ProcessRun RunProcess(const std::vector<std::string>& args, const std::string& output) {
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        const auto t0 = Clock::now();
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ProcessRun run;
        if (spawned != 0)
            return run;
        int status = 0;
        struct rusage ru {};
        if (wait4(pid, &status, 0, &ru) != pid)
            return run;
        run.ms = Ms(Clock::now() - t0);
        run.peakKb = ru.ru_maxrss;
        run.status = status;
        return run;
    }

    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
};

void Send(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
          QPoint at) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    Spawner spawner;  // before anything grows
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::printf("Writing a %d-row posn track...\n", kRows);
    Folder folder;
    ui::TForm1 form(folder.path, folder.path + "corvane", BenchRecords());
    form.resize(1920, 1080);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form) ||
        !QTest::qWaitFor([&] { return form.Model().MapReady(); }, 10000)) {
        std::fprintf(stderr, "the window never showed its map\n");
        return 1;
    }
    form.Model().TrackMenuClick({"big"}, "genes", "posn");
    QCoreApplication::processEvents();

    auto* overlay = form.findChild<ui::MapOverlay*>(QStringLiteral("labImage"));
    const QImage picture = form.findChild<ui::MapPicture*>(QStringLiteral("Image"))->Image();
    // From above the first block to below the last, across the whole width.
    const QPoint from(0, 5);
    const QPoint to(picture.width() - 1, picture.height() - 1);

    std::vector<double> windowMs;
    std::vector<double> windowPeakKb;
    std::string shown;
    long lines = 0;
    bool scrollable = false;
    Clock::time_point released;
    form.SetGeneListRunner([&](ui::TGeneListDlg& dialog) {
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            throw std::runtime_error("the dialog was never exposed");
        dialog.repaint();  // painted, with the listing's first lines in sight
        windowMs.push_back(Ms(Clock::now() - released));
        windowPeakKb.push_back(static_cast<double>(bench::StatusKb("VmHWM")));
        // Scrolled to the end and back, outside the figures.
        QScrollBar* bar = dialog.Red()->verticalScrollBar();
        scrollable = bar->maximum() > 0;
        bar->setValue(bar->maximum());
        dialog.Red()->viewport()->repaint();
        bar->setValue(0);
        // The lines as shown, each followed by a line break, as the tool writes them.
        // The text as shown, checked after the last drag only: its copies would stay in the
        // figures of the next.
        if (windowMs.size() == static_cast<std::size_t>(kRuns)) {
            shown = dialog.Red()->toPlainText().toStdString() + "\n";
            lines = std::count(shown.begin(), shown.end(), '\n');
        }
        dialog.close();
    });

    const std::string cli = CORVANE_CLI_PATH;
    const std::string output = folder.path + "listing.txt";
    const std::vector<std::string> args = {
        cli,
        "list",
        folder.path,
        "--select",
        std::to_string(from.x()) + "," + std::to_string(from.y()) + "," + std::to_string(to.x()) +
            "," + std::to_string(to.y()),
        "--width",
        std::to_string(picture.width()),
        "--track",
        "big/genes.posn"};
    std::vector<double> processMs;
    std::vector<double> processPeakKb;
    std::vector<double> baseKb;
    for (int run = 0; run < kRuns; ++run) {
        QCoreApplication::processEvents();
        bench::ResetPeak();
        baseKb.push_back(static_cast<double>(bench::StatusKb("VmRSS")));
        Send(overlay, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
        Send(overlay, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, to);
        released = Clock::now();
        Send(overlay, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, to);

        const ProcessRun p = spawner.Run(args, output);
        if (p.status != 0) {
            std::fprintf(stderr, "corvane-cli list failed (status %d)\n", p.status);
            return 1;
        }
        processMs.push_back(p.ms);
        processPeakKb.push_back(static_cast<double>(p.peakKb));
    }
    if (windowMs.size() != static_cast<std::size_t>(kRuns)) {
        std::fprintf(stderr, "the dialog did not show at every drag\n");
        return 1;
    }
    std::string tool(std::filesystem::file_size(output), '\0');
    std::ifstream(output, std::ios::binary)
        .read(tool.data(), static_cast<std::streamsize>(tool.size()));
    const std::size_t listingBytes = tool.size();
    std::vector<double> addedKb;
    for (std::size_t i = 0; i < windowPeakKb.size(); ++i)
        addedKb.push_back(windowPeakKb[i] - baseKb[i]);

    const double listingMb = static_cast<double>(listingBytes) / 1048576.0;
    std::printf("listing: %ld lines, %.1f MB, %s the tool's, %s\n", lines, listingMb,
                shown == tool ? "the same as" : "NOT THE SAME AS",
                scrollable ? "scrollable" : "NOT SCROLLABLE");
    std::printf("window, release to dialog painted: fastest %.0f ms, median %.0f ms\n",
                *std::min_element(windowMs.begin(), windowMs.end()), Median(windowMs));
    std::printf("corvane-cli list, exec to exit:      fastest %.0f ms, median %.0f ms\n",
                *std::min_element(processMs.begin(), processMs.end()), Median(processMs));
    // The first drag opens the dialog empty; a later one replaces the listing it still holds.
    const double firstMb = addedKb.front() / 1024.0;
    const double worstMb = *std::max_element(addedKb.begin(), addedKb.end()) / 1024.0;
    std::printf(
        "window peak added by the drag: first %.1f MB over the %.0f MB held before "
        "(%.2fx the listing); worst of all drags %.1f MB (%.2fx)\n",
        firstMb, baseKb.front() / 1024.0, firstMb / listingMb, worstMb, worstMb / listingMb);
    std::printf("corvane-cli list peak: median %.1f MB\n", Median(processPeakKb) / 1024.0);
    const double ratio = Median(windowMs) / Median(processMs);
    std::printf("target window <= 2x tool: %.2fx (%s); target added peak <= 3x listing: %s\n",
                ratio, ratio <= 2.0 ? "met" : "NOT MET",
                worstMb <= 3 * listingMb ? "met" : "NOT MET");
    return 0;
}
