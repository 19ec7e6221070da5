// Read depth from alignments: a sorted, indexed BAM of 10,000,000 reads of 100 bases (made in
// the setup with samtools from a SAM generated here, over three chromosomes of 120 Mb in all)
// converted into a graph track, against samtools depth -a of the same file written to
// /dev/null; and the first 1 Mb of chr1 alone through the index, as the window shows the region
// in view first. The number of reads can be scaled down with CORVANE_ALIGNMENT_BENCH_SCALE (a
// divisor, default 1) on a busy machine. The peak resident size of each import is printed: it
// must not grow with the file.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench_tracks.h"
#include "import/import.h"

namespace corvane {
namespace {

class Quiet : public import::Observer {
  public:
    void Problem(const import::LineProblem&) override {}
};

struct Chromosome {
    const char* name;
    long length;
};
constexpr Chromosome kChromosomes[] = {{"chr1", 60000000}, {"chr2", 40000000}, {"chr3", 20000000}};
constexpr long kGenome = 120000000;

struct Fixture {
    std::string dir;
    std::string program;
    std::string bam;
    long reads = 0;

    Fixture() {
        const char* scaleText = std::getenv("CORVANE_ALIGNMENT_BENCH_SCALE");
        const long scale =
            scaleText != nullptr && std::atol(scaleText) > 0 ? std::atol(scaleText) : 1;
        reads = 10000000 / scale;
        char pattern[] = "/tmp/corvane-alignment-bench-XXXXXX";
        dir = std::string(::mkdtemp(pattern)) + "/";
        program = dir + "G/";
        std::filesystem::create_directories(program + "_data");
        std::ofstream(program + "_data/chromosomes")
            << "chr1=60000000\nchr2=40000000\nchr3=20000000\n";
        bam = dir + "reads.bam";
        // The SAM goes straight into samtools, which writes the BAM (on a second thread).
        const std::string command = "samtools view -b -@ 1 -o " + bam + " -";
        std::FILE* out = ::popen(command.c_str(), "w");
        if (out == nullptr)
            throw std::runtime_error("cannot run samtools");
        std::string piece = "@HD\tVN:1.6\tSO:coordinate\n";
        for (const Chromosome& c : kChromosomes)
            piece += "@SQ\tSN:" + std::string(c.name) + "\tLN:" + std::to_string(c.length) + "\n";
        // Every read's query is 100 bases. Mostly plain matches; now and then a deletion, an
        // insertion, clipping, a spliced read; a few duplicates and reads of low mapping quality.
        static const char* const kCigars[] = {"100M",       "100M",     "100M",   "100M",
                                              "100M",       "48M2D52M", "10S90M", "60M3I37M",
                                              "50M500N50M", "100M",     "95M5S",  "100M"};
        static const char kBases[] = "ACGT";
        static const char kQualities[] = "#+5?FIJ";
        unsigned seed = 1;
        std::string seq(100, 'A');
        std::string qual(100, 'I');
        long done = 0;
        for (const Chromosome& c : kChromosomes) {
            const long count = reads * c.length / kGenome;
            const double step = static_cast<double>(c.length - 1000) / static_cast<double>(count);
            for (long i = 0; i < count; ++i, ++done) {
                seed = seed * 1103515245 + 12345;
                const long pos = 1 + static_cast<long>(static_cast<double>(i) * step);
                const char* cigar = kCigars[(seed >> 16) % 12];
                const int flag = (seed >> 8) % 50 == 0 ? 1024 : ((seed >> 4) & 1) * 16;
                const int mapq = (seed >> 12) % 20 == 0 ? 0 : 60;
                for (std::size_t k = 0; k < 100; ++k) {
                    seed = seed * 1103515245 + 12345;
                    seq[k] = kBases[(seed >> 16) & 3];
                    qual[k] = kQualities[(seed >> 20) % 7];
                }
                char line[160];
                const int n =
                    std::snprintf(line, sizeof line, "r%ld\t%d\t%s\t%ld\t%d\t%s\t*\t0\t0\t", done,
                                  flag, c.name, pos, mapq, cigar);
                piece.append(line, static_cast<std::size_t>(n));
                piece.append(seq);
                piece.push_back('\t');
                piece.append(qual);
                piece.push_back('\n');
                if (piece.size() > (1 << 20)) {
                    std::fwrite(piece.data(), 1, piece.size(), out);
                    piece.clear();
                }
            }
        }
        std::fwrite(piece.data(), 1, piece.size(), out);
        if (::pclose(out) != 0 || std::system(("samtools index " + bam).c_str()) != 0)
            throw std::runtime_error("samtools failed");
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Fixture* g_fixture = nullptr;
long g_peakKb[2] = {0, 0};

void BM_SamtoolsDepth(benchmark::State& state) {
    const std::string command = "samtools depth -a " + g_fixture->bam + " > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("samtools depth failed");
    }
}
BENCHMARK(BM_SamtoolsDepth)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

// Every repetition makes its output afresh: the file of the one before is removed untimed.
void Import(benchmark::State& state, const import::TrackOptions& options, int slot) {
    Quiet quiet;
    const std::string destination = g_fixture->program + "Cov/depth.graph";
    std::filesystem::remove(destination);
    bench::ResetPeak();
    for (auto _ : state) {
        const auto result = import::ImportTrack(destination, g_fixture->bam, options, quiet);
        benchmark::DoNotOptimize(result.rows);
        state.PauseTiming();
        std::filesystem::remove(destination);
        state.ResumeTiming();
    }
    g_peakKb[slot] = std::max(g_peakKb[slot], bench::StatusKb("VmHWM"));
}

void BM_ImportBam(benchmark::State& state) {
    Import(state, {}, 0);
}
BENCHMARK(BM_ImportBam)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

void BM_ImportBamFirstMegabase(benchmark::State& state) {
    import::TrackOptions options;
    import::ParseRegionOption("chr1:1-1000000", options);
    Import(state, options, 1);
}
BENCHMARK(BM_ImportBamFirstMegabase)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    using corvane::g_fixture;
    benchmark::Initialize(&argc, argv);
    if (std::system("samtools --version > /dev/null 2>&1") != 0) {
        std::fprintf(stderr, "samtools is not installed\n");
        return 1;
    }
    corvane::Fixture fixture;
    g_fixture = &fixture;
    const long baseKb = corvane::bench::StatusKb("VmRSS");
    corvane::bench::FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double mb = static_cast<double>(std::filesystem::file_size(fixture.bam)) / 1048576.0;
    std::printf("\nBAM of %ld reads, %.1f MB\n", fixture.reads, mb);
    const double whole = reporter.MedianMs("BM_ImportBam");
    const double samtools = reporter.MedianMs("BM_SamtoolsDepth");
    std::printf(
        "BM_ImportBam: %.0f ms against samtools depth -a %.0f ms: ratio %.2f (target <= "
        "1.5)\n",
        whole, samtools, samtools > 0 ? whole / samtools : 0.0);
    std::printf("BM_ImportBamFirstMegabase: %.0f ms (target <= 1000)\n",
                reporter.MedianMs("BM_ImportBamFirstMegabase"));
    std::printf("peak resident size above the start's %ld kB: whole file %ld kB, first Mb %ld kB\n",
                baseKb, corvane::g_peakKb[0] - baseKb, corvane::g_peakKb[1] - baseKb);
    return 0;
}
