// Large-track redraw benchmark.
//
// Writes three large tracks over a four-chromosome genome (chr1..chr4 of 11.7, 8.0, 7.7 and
// 9.3 Mnt) into a temporary program folder: a graph track of 4,000,000 rows, a posn track of
// 1,000,000 rows and a blast track of 200,000 rows. Then measures
//   - Redraw: the whole genome on a 1920-column map with the three tracks on display, as a map
//     redraw does it (clear, backbones, the tracks through TrackReaders, separators);
//   - Floor: reading the same files from the page cache and counting their lines;
// and prints both, their ratio, and the memory the redraw needs at its peak.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "genome/genome.h"
#include "map/canvas.h"
#include "map/draw.h"
#include "map/layout.h"
#include "tracks/tracks.h"

namespace {

using namespace corvane;

struct Chromosome {
    const char* name;
    std::int32_t length;
};
constexpr Chromosome kChromosomes[] = {
    {"chr1", 11700000}, {"chr2", 8000000}, {"chr3", 7700000}, {"chr4", 9300000}};
constexpr int kWidth = 1920;

class Random {
  public:
    std::uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    std::int64_t Below(std::int64_t n) {
        return static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(n));
    }

  private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// Writes `rows` rows spread evenly over the genome, in chromosome order, each made by `row`.
template <typename RowFn>
void WriteTrack(const std::string& path, const std::string& headers, std::int64_t rows,
                RowFn&& row) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out << headers;
    std::int64_t total = 0;
    for (const auto& c : kChromosomes)
        total += c.length;
    std::string line;
    std::int64_t written = 0;
    const std::size_t count = std::size(kChromosomes);
    for (std::size_t k = 0; k < count; ++k) {
        const Chromosome& c = kChromosomes[k];
        const std::int64_t share = k + 1 == count ? rows - written : rows * c.length / total;
        const std::int64_t step = std::max<std::int64_t>(1, c.length / share);
        for (std::int64_t i = 0; i < share; ++i) {
            line.clear();
            row(line, c.name, 1 + i * step, step);
            out << line;
        }
        written += share;
    }
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

struct Fixture {
    std::string folder;  // the program folder, ending in '/'
    std::vector<std::string> entries;
    std::vector<std::string> paths;
    std::uintmax_t largestFile = 0;
    genome::Genome genome;
    std::unique_ptr<genome::ChromosomeLookup> lookup;

    Fixture() {
        char pattern[] = "/tmp/corvane-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        folder = std::string(pattern) + "/";
        std::filesystem::create_directories(folder + "big");
        Random rnd;
        WriteTrack(
            folder + "big/coverage.graph", "#clBlue\n", 4000000,
            [&](std::string& l, const char* chr, std::int64_t s, std::int64_t step) {
                const std::int64_t v = rnd.Below(100000);
                l.append(chr).append("\t").append(std::to_string(s)).append("\t");
                l.append(std::to_string(s + step - 1)).append("\t");
                l.append(std::to_string(v / 1000)).append(".").append(std::to_string(v % 1000));
                l.append("\n");
            });
        int gene = 0;
        WriteTrack(
            folder + "big/genes.posn", "#clRed\n# chromosome\tstart\tend\tstrand\tname\n", 1000000,
            [&](std::string& l, const char* chr, std::int64_t s, std::int64_t step) {
                char id[16];
                std::snprintf(id, sizeof id, "fg%07d", ++gene);
                l.append(chr).append("\t").append(std::to_string(s)).append("\t");
                l.append(std::to_string(s + step / 2)).append(rnd.Below(2) ? "\t+\t" : "\t-\t");
                l.append(id).append("\n");
            });
        WriteTrack(folder + "big/hits.blast", "#clGreen\n#e-5\n", 200000,
                   [&](std::string& l, const char* chr, std::int64_t s, std::int64_t step) {
                       l.append(chr).append("\t").append(std::to_string(s)).append("\t");
                       l.append(std::to_string(s + step / 3)).append("\tquery\t98.5\t120\t");
                       l.append(std::to_string(1 + rnd.Below(9)))
                           .append("e-")
                           .append(std::to_string(rnd.Below(12)));
                       l.append("\t1\t120\t0\t250\n");
                   });
        entries = {"big\\coverage.graph", "big\\genes.posn", "big\\hits.blast"};
        for (const char* rel : {"big/coverage.graph", "big/genes.posn", "big/hits.blast"}) {
            paths.push_back(folder + rel);
            largestFile = std::max(largestFile, std::filesystem::file_size(folder + rel));
        }

        genome.chromosomeTable.Add("#");
        int n = 0;
        std::int32_t longest = 0;
        for (const auto& c : kChromosomes) {
            genome.chromosomeTable.Add(std::string(c.name) + "=" + std::to_string(c.length));
            genome.chromosomeIndex.Add(std::string(c.name) + "=" + std::to_string(++n));
            longest = std::max(longest, c.length);
        }
        genome.chromosomeCount = n;
        genome.genomeSpan = (longest / 1000 + 1) * 1000;
        lookup = std::make_unique<genome::ChromosomeLookup>(genome);
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Fixture* g_fixture = nullptr;

class NoHost : public tracks::TrackHost {
  public:
    void ShowWarning(const std::string& text) override {
        throw std::runtime_error("unexpected warning: " + text);
    }
};

// One full redraw of the whole genome with the three tracks on display; with `only` >= 0, the
// same map with only that one track read (for the breakdown).
std::uint64_t Redraw(map::MapCanvas& canvas, int only = -1) {
    Fixture& f = *g_fixture;
    const int lanes = static_cast<int>(f.entries.size());
    const map::Layout layout =
        map::ComputeLayout(f.genome.chromosomeCount, lanes, 1, f.genome.genomeSpan, kWidth, 10000);
    map::Geometry g;
    g.first = 1;
    g.last = f.genome.genomeSpan;
    g.scale = layout.scale;
    g.laneCount = lanes;
    g.chromosomeCount = f.genome.chromosomeCount;
    g.width = layout.width;
    g.height = layout.height;
    canvas.SetSize(g.width, g.height);
    canvas.SetBrush(map::kWhite);
    canvas.FillRect(0, 0, g.width, g.height);
    map::DrawBackbones(canvas, g, *f.lookup);
    NoHost host;
    long double graphMin = 0;
    long double graphMax = 0;
    tracks::TrackContext ctx{canvas, g,   f.genome, *f.lookup, f.folder,
                             false,  '.', host,     graphMin,  graphMax};
    tracks::TrackReaders readers(ctx);
    if (only < 0) {
        map::DrawTracks(f.entries, readers);
    } else {
        const std::string& entry = f.entries[static_cast<std::size_t>(only)];
        readers.DrawTrack(map::TrackKindOf(entry), entry, only);
    }
    map::DrawSeparators(canvas, g);
    std::uint64_t sum = 0;
    for (map::Colour c : canvas.Pixels())
        sum += c;
    return sum;
}

// Reads every file from the page cache in 1 MB pieces and counts its lines: the least any reader
// of these files must do.
std::uint64_t Floor(std::vector<char>& buffer) {
    std::uint64_t lines = 0;
    for (const auto& path : g_fixture->paths) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw std::runtime_error("cannot open " + path);
        while (true) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n <= 0)
                break;
            // memchr is the fastest line count the C library offers (what wc -l does).
            const char* p = buffer.data();
            const char* const end = p + n;
            while ((p = static_cast<const char*>(
                        std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr) {
                ++lines;
                ++p;
            }
        }
        ::close(fd);
    }
    return lines;
}

void BM_Redraw(benchmark::State& state) {
    map::MapCanvas canvas;
    for (auto _ : state)
        benchmark::DoNotOptimize(Redraw(canvas));
}
BENCHMARK(BM_Redraw)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);

void BM_RedrawOneTrack(benchmark::State& state) {
    map::MapCanvas canvas;
    const int only = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Redraw(canvas, only));
    state.SetLabel(g_fixture->entries[static_cast<std::size_t>(only)]);
}
BENCHMARK(BM_RedrawOneTrack)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Floor(benchmark::State& state) {
    std::vector<char> buffer(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(Floor(buffer));
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);

// Keeps the fastest repetition of each benchmark (the machine is shared: the minimum is the
// figure least disturbed by other work) while printing as usual.
class Capture : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.run_type != Run::RT_Iteration)
                continue;
            const std::string full = r.benchmark_name();
            const std::string name = full.substr(0, full.find('/'));
            const double t = r.GetAdjustedRealTime();
            if (ms.count(name) == 0 || t < ms[name])
                ms[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// A field of /proc/self/status in kB ("VmHWM", "VmRSS").
long StatusKb(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
}

// Resets the peak resident size to the current one (Linux: "5" to clear_refs).
bool ResetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Fixture fixture;
    g_fixture = &fixture;

    // Memory of one redraw on its own, before the timed runs.
    map::MapCanvas canvas;
    const long before = StatusKb("VmRSS");
    const bool reset = ResetPeak();
    Redraw(canvas);
    const long peak = StatusKb("VmHWM");
    canvas = map::MapCanvas();

    Capture reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The same two figures measured alternately, so that both see the same load on a shared
    // machine; the fastest of each is kept.
    double bestRedraw = 1e300;
    double bestFloor = 1e300;
    {
        std::vector<char> buffer(1 << 20);
        map::MapCanvas c;
        for (int i = 0; i < 8; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(Floor(buffer));
            auto t1 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(Redraw(c));
            auto t2 = std::chrono::steady_clock::now();
            bestFloor =
                std::min(bestFloor, std::chrono::duration<double, std::milli>(t1 - t0).count());
            bestRedraw =
                std::min(bestRedraw, std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
    }

    struct rusage ru {};
    ::getrusage(RUSAGE_SELF, &ru);
    const double redraw = reporter.ms["BM_Redraw"];
    const double floor = reporter.ms["BM_Floor"];
    std::printf(
        "\nfiles: graph 4,000,000 rows, posn 1,000,000 rows, blast 200,000 rows; largest %.1f MB\n",
        static_cast<double>(fixture.largestFile) / 1048576.0);
    std::printf("fastest of 5: redraw %.1f ms, floor %.1f ms, ratio %.2f (target <= 3)\n", redraw,
                floor, floor > 0 ? redraw / floor : 0.0);
    std::printf("alternating, fastest of 8: redraw %.1f ms, floor %.1f ms, ratio %.2f\n",
                bestRedraw, bestFloor, bestRedraw / bestFloor);
    if (reset && peak > 0) {
        std::printf(
            "redraw peak resident %.1f MB, %.1f MB above the %.1f MB before it (target <= largest "
            "file + 64 MB = %.1f MB)\n",
            peak / 1024.0, (peak - before) / 1024.0, before / 1024.0,
            static_cast<double>(fixture.largestFile) / 1048576.0 + 64.0);
    }
    std::printf("process peak resident (ru_maxrss) %.1f MB\n", ru.ru_maxrss / 1024.0);
    return 0;
}
