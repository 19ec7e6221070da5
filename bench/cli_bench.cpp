// corvane-cli render as a whole process against the window's redraw of the same view.
//
// The benchmarks' large tracks (graph 4,000,000 rows, posn 1,000,000, blast 200,000; see
// bench_tracks.h) are written into a temporary program folder, and the demo genome is generated
// beside them with the project's generator. Then, alternately and several times:
//   - redraw: the viewer's RedrawMap and ShowMap of the whole genome at 1920 columns with the
//     three tracks on display, in this process, as the window runs them;
//   - process: corvane-cli render of the same view, from exec to the PNG file on disk, timed
//     from outside, with its peak resident size and CPU time from wait4.
// The fastest run of each is printed (the machine is shared: the minimum is the figure least
// disturbed by other work), with the median, and the target: process <= redraw + 50 ms. Both
// draw the track files from their records (made by the window's first redraw, in a cache folder
// beside the files), as the window and the tool do for files that have not changed; the tool is
// also held to 40 ms as a whole process.
// Then the one-shot render of a pipeline: the tool's first run with an empty cache folder
// against its run with records off, alternately; target: at most 1.2 times. CPU times are printed
// beside them: on a loaded machine the process also waits for the disk (the picture, like every
// file it writes, is flushed before it is renamed).

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "bench_tracks.h"
#include "cli/headless_host.h"
#include "demo/demo_genome.h"
#include "tracks/records/record_store.h"
#include "viewer/viewer.h"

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

constexpr int kWidth = 1920;
constexpr int kRuns = 8;

class NullBuffer : public std::streambuf {
  protected:
    int overflow(int c) override { return c; }
};

double CpuMs(const struct rusage& ru) {
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(ru.ru_utime) + ms(ru.ru_stime);
}

double SelfCpuMs() {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return CpuMs(ru);
}

struct ProcessRun {
    double ms = 0;
    double cpuMs = 0;  // user + system time
    long peakKb = 0;
    int status = -1;
};

ProcessRun RunProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + args[0]);
    int status = 0;
    struct rusage ru {};
    if (wait4(pid, &status, 0, &ru) != pid)
        throw std::runtime_error("wait4 failed");
    const auto t1 = Clock::now();
    ProcessRun r;
    r.ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    r.cpuMs = CpuMs(ru);
    r.peakKb = ru.ru_maxrss;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

}  // namespace

int main() {
    const bench::TrackFiles files;
    const std::string& folder = files.folder;
    try {
        demo::WriteDemoGenome(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the demo genome generator failed: %s\n", e.what());
        return 1;
    }
    // The records of the track files (made by the untimed first runs, used by the timed ones)
    // go to a cache folder beside the files, never to the user's own.
    ::setenv("XDG_CACHE_HOME", (folder + "cache").c_str(), 1);
    const std::string png = folder + "map.png";
    std::vector<std::string> args = {CORVANE_CLI_PATH,      "render", folder, "-o", png, "--width",
                                     std::to_string(kWidth)};
    for (std::string entry : files.entries) {
        std::replace(entry.begin(), entry.end(), '\\', '/');
        args.push_back("--track");
        args.push_back(entry);
    }

    // The window's view: the same tracks, clicked in the same order, the whole genome.
    NullBuffer nothing;
    std::ostream quiet(&nothing);
    cli::HeadlessHost host(kWidth, quiet);
    viewer::Viewer viewer(host, folder, "/opt/corvane/corvane", BenchRecords());
    viewer.FormCreate();
    viewer.Timer1Timer();
    for (const std::string& entry : files.entries) {
        const auto slash = entry.find('\\');
        const auto dot = entry.rfind('.');
        viewer.TrackMenuClick({entry.substr(0, slash)}, entry.substr(slash + 1, dot - slash - 1),
                              entry.substr(dot + 1));
    }
    if (host.Warnings() + host.Errors() > 0) {
        std::fprintf(stderr, "the viewer reported problems with the benchmark files\n");
        return 1;
    }
    const long before = bench::StatusKb("VmRSS");
    const bool reset = bench::ResetPeak();
    viewer.RedrawMap();
    viewer.ShowMap();
    const long redrawPeak = bench::StatusKb("VmHWM");
    // The window's records of the files, made after its first redraw (the tool waits for the
    // records it makes only a fifth of its run, which the large files' records need more than).
    if (tracks::RecordStore* records = BenchRecords())
        records->Drain();

    // One untimed run of the tool warms the page cache as the redraws above did.
    if (RunProcess(args).status != 0) {
        std::fprintf(stderr, "corvane-cli failed\n");
        return 1;
    }
    std::vector<double> redraws;
    std::vector<double> redrawCpu;
    std::vector<double> processes;
    std::vector<double> processCpu;
    long processPeak = 0;
    for (int i = 0; i < kRuns; ++i) {
        const auto t0 = Clock::now();
        const double cpu0 = SelfCpuMs();
        viewer.RedrawMap();
        viewer.ShowMap();
        redrawCpu.push_back(SelfCpuMs() - cpu0);
        redraws.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        const ProcessRun r = RunProcess(args);
        if (r.status != 0) {
            std::fprintf(stderr, "corvane-cli failed\n");
            return 1;
        }
        processes.push_back(r.ms);
        processCpu.push_back(r.cpuMs);
        processPeak = std::max(processPeak, r.peakKb);
    }
    const double redraw = Fastest(redraws);
    const double process = Fastest(processes);
    std::printf(
        "view: demo genome (%d chromosomes), 1920 columns, tracks graph 4,000,000 + posn "
        "1,000,000 + blast 200,000 rows\n",
        viewer.Genome().chromosomeCount);
    std::printf("window redraw (RedrawMap + ShowMap): fastest %.1f ms, median %.1f ms of %d\n",
                redraw, Median(redraws), kRuns);
    std::printf("corvane-cli render, exec to PNG on disk: fastest %.1f ms, median %.1f ms of %d\n",
                process, Median(processes), kRuns);
    std::printf("process - redraw: %.1f ms (target <= 50 ms): %s\n", process - redraw,
                process - redraw <= 50 ? "met" : "NOT met");
    if (const char* off = std::getenv("CORVANE_NO_TRACK_CACHE"); off == nullptr || *off == '\0')
        std::printf("corvane-cli render with the records present: %.1f ms (target <= 40 ms): %s\n",
                    process, process <= 40 ? "met" : "NOT met");
    std::printf(
        "CPU time (user + system), fastest: redraw %.1f ms, process %.1f ms, difference "
        "%.1f ms\n",
        Fastest(redrawCpu), Fastest(processCpu), Fastest(processCpu) - Fastest(redrawCpu));
    if (reset && redrawPeak > 0)
        std::printf("redraw peak resident %.1f MB (%.1f MB above the %.1f MB before it)\n",
                    redrawPeak / 1024.0, (redrawPeak - before) / 1024.0, before / 1024.0);
    std::printf("corvane-cli peak resident (ru_maxrss): %.1f MB\n", processPeak / 1024.0);

    // A one-shot render: the first run of the tool with an empty cache folder (it sets about
    // making the records and waits for them a fifth of its run at most) against a run with
    // records off, alternately.
    if (const char* off = std::getenv("CORVANE_NO_TRACK_CACHE"); off == nullptr || *off == '\0') {
        std::vector<double> first;
        std::vector<double> text;
        std::vector<double> firstCpu;
        std::vector<double> textCpu;
        for (int i = 0; i < 6; ++i) {
            ::setenv("XDG_CACHE_HOME", (folder + "fresh" + std::to_string(i)).c_str(), 1);
            const ProcessRun r = RunProcess(args);
            ::setenv("CORVANE_NO_TRACK_CACHE", "1", 1);
            const ProcessRun t = RunProcess(args);
            ::unsetenv("CORVANE_NO_TRACK_CACHE");
            if (r.status != 0 || t.status != 0) {
                std::fprintf(stderr, "corvane-cli failed\n");
                return 1;
            }
            first.push_back(r.ms);
            text.push_back(t.ms);
            firstCpu.push_back(r.cpuMs);
            textCpu.push_back(t.cpuMs);
        }
        std::printf(
            "one-shot render: first run with an empty cache fastest %.1f ms (median %.1f), "
            "records off fastest %.1f ms (median %.1f): ratio %.2f, median ratio %.2f (target <= "
            "1.2): %s\n",
            Fastest(first), Median(first), Fastest(text), Median(text),
            Fastest(first) / Fastest(text), Median(first) / Median(text),
            Median(first) <= 1.2 * Median(text) ? "met" : "NOT met");
        std::printf(
            "  CPU time (user + system), fastest: first run %.1f ms, records off %.1f ms, "
            "ratio %.2f\n",
            Fastest(firstCpu), Fastest(textCpu), Fastest(firstCpu) / Fastest(textCpu));
    }
    return 0;
}
