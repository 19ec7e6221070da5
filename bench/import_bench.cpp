// Import speed and memory: a bedGraph of 10,000,000 rows (plain and gzip) converted into a graph
// track against reading the file once (as cat does) and decompressing it (as zcat does), and a
// genome of 100 Mb FASTA with 30,000 GFF3 genes against reading both files. The number of rows
// and bases can be scaled with CORVANE_IMPORT_BENCH_SCALE (a divisor, default 1) on a busy
// machine. The peak resident size of each import is printed: it must not grow with the input.
// Beside each ratio stands the floor of the import's output: the time to write a file of its
// size, and to write and sync it (the import syncs its output before it puts it in place); and
// the honest floor: the same input copied to an output of the import's size with the same sync
// (read, write, fsync, rename), zcat's reading for the gzip file.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_tracks.h"
#include "import/import.h"

namespace corvane {
namespace {

class Quiet : public import::Observer {
  public:
    void Problem(const import::LineProblem&) override {}
};

struct Fixture {
    std::string dir;
    std::string program;
    std::string bedGraph;
    std::string bedGraphGz;
    std::string fasta;
    std::string gff3;
    long rows = 0;
    long bases = 0;
    int genes = 30000;

    Fixture() {
        const char* scaleText = std::getenv("CORVANE_IMPORT_BENCH_SCALE");
        const long scale =
            scaleText != nullptr && std::atol(scaleText) > 0 ? std::atol(scaleText) : 1;
        rows = 10000000 / scale;
        bases = 100000000 / scale;
        char pattern[] = "/tmp/corvane-import-bench-XXXXXX";
        dir = std::string(::mkdtemp(pattern)) + "/";
        program = dir + "G/";
        std::filesystem::create_directories(program + "_data");
        std::ofstream(program + "_data/chromosomes")
            << "chr1=200000000\nchr2=150000000\nchr3=100000000\n";
        std::ofstream(program + "_data/colors") << "";

        // bedGraph: steps of 5 to 30 nucleotides over three chromosomes, a handful of values.
        bedGraph = dir + "cov.bedgraph";
        bedGraphGz = dir + "cov.bedgraph.gz";
        {
            std::FILE* plain = std::fopen(bedGraph.c_str(), "w");
            gzFile gz = gzopen(bedGraphGz.c_str(), "wb1");
            static const char* const kValues[] = {"0", "1", "2.5", "13", "7.75", "100", "0.125"};
            std::string piece = "track type=bedGraph name=coverage\n";
            unsigned seed = 1;
            long pos = 0;
            for (long i = 0; i < rows; ++i) {
                const char* chr = i < rows * 4 / 10     ? "chr1"
                                  : i < rows * 75 / 100 ? "chr2"
                                                        : "chr3";
                if (i == rows * 4 / 10 || i == rows * 75 / 100)
                    pos = 0;
                seed = seed * 1103515245 + 12345;
                const long step = 5 + (seed >> 16) % 26;
                char line[96];
                const int n = std::snprintf(line, sizeof line, "%s\t%ld\t%ld\t%s\n", chr, pos,
                                            pos + step, kValues[(seed >> 8) % 7]);
                piece.append(line, static_cast<std::size_t>(n));
                pos += step;
                if (piece.size() > (1 << 20)) {
                    std::fwrite(piece.data(), 1, piece.size(), plain);
                    gzwrite(gz, piece.data(), static_cast<unsigned>(piece.size()));
                    piece.clear();
                }
            }
            std::fwrite(piece.data(), 1, piece.size(), plain);
            gzwrite(gz, piece.data(), static_cast<unsigned>(piece.size()));
            std::fclose(plain);
            gzclose(gz);
        }
        // FASTA: 8 chromosomes, 80 bases a line; GFF3: genes spread over them, with mRNA and
        // exon lines as real annotations have.
        fasta = dir + "genome.fa";
        gff3 = dir + "genes.gff3";
        {
            std::FILE* fa = std::fopen(fasta.c_str(), "w");
            std::FILE* gff = std::fopen(gff3.c_str(), "w");
            std::fputs("##gff-version 3\n", gff);
            const long perChromosome = bases / 8;
            const int genesPerChromosome = genes / 8;
            std::string line(80, 'A');
            static const char kBases[] = "ACGTacgtNACGTTGCA";
            unsigned seed = 7;
            for (int c = 1; c <= 8; ++c) {
                std::fprintf(fa, ">chr%d assembled chromosome %d\n", c, c);
                for (long at = 0; at < perChromosome; at += 80) {
                    const long n = std::min<long>(80, perChromosome - at);
                    for (long k = 0; k < n; ++k) {
                        seed = seed * 1103515245 + 12345;
                        line[static_cast<std::size_t>(k)] = kBases[(seed >> 16) % 17];
                    }
                    std::fwrite(line.data(), 1, static_cast<std::size_t>(n), fa);
                    std::fputc('\n', fa);
                }
                const long spacing = perChromosome / genesPerChromosome;
                for (int g = 0; g < genesPerChromosome; ++g) {
                    const long start = 1 + g * spacing;
                    const long end = start + spacing / 2;
                    std::fprintf(
                        gff,
                        "chr%d\tbench\tgene\t%ld\t%ld\t.\t+\t.\tID=gene:G%d_%d;Name=n%d\n"
                        "chr%d\tbench\tmRNA\t%ld\t%ld\t.\t+\t.\tID=t%d_%d;Parent=gene:G%d_%d\n"
                        "chr%d\tbench\texon\t%ld\t%ld\t.\t+\t.\tParent=t%d_%d\n",
                        c, start, end, c, g, g, c, start, end, c, g, c, g, c, start, end, c, g);
                }
            }
            std::fclose(fa);
            std::fclose(gff);
        }
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Fixture* g_fixture = nullptr;
long g_peakKb[4] = {0, 0, 0, 0};

// cat FILE > /dev/null: the file read once in 128 KiB pieces (cat's buffer).
void ReadOnce(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<char> buffer(128 * 1024);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
}

void BM_Cat(benchmark::State& state) {
    for (auto _ : state)
        ReadOnce(g_fixture->bedGraph);
}
BENCHMARK(BM_Cat)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

void BM_Zcat(benchmark::State& state) {
    std::vector<char> buffer(128 * 1024);
    for (auto _ : state) {
        gzFile gz = gzopen(g_fixture->bedGraphGz.c_str(), "rb");
        while (gzread(gz, buffer.data(), static_cast<unsigned>(buffer.size())) > 0) {
        }
        gzclose(gz);
    }
}
BENCHMARK(BM_Zcat)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

std::uint64_t g_graphBytes = 0;   // the size of the converted bedGraph
std::uint64_t g_genomeBytes = 0;  // the size of the _data files of the imported genome

// Every repetition makes its output afresh: the file of the one before is removed first,
// untimed, so that all measure the same import and none also the removal of a large file.
void ImportTrack(benchmark::State& state, const std::string& source, int slot) {
    import::TrackOptions options;
    Quiet quiet;
    const std::string destination = g_fixture->program + "Cov/c.graph";
    std::filesystem::remove(destination);
    bench::ResetPeak();
    for (auto _ : state) {
        const auto result = import::ImportTrack(destination, source, options, quiet);
        benchmark::DoNotOptimize(result.rows);
    }
    g_peakKb[slot] = std::max(g_peakKb[slot], bench::StatusKb("VmHWM"));
    g_graphBytes = std::filesystem::file_size(destination);
    std::filesystem::remove(destination);
}

void BM_ImportBedGraph(benchmark::State& state) {
    ImportTrack(state, g_fixture->bedGraph, 0);
}
BENCHMARK(BM_ImportBedGraph)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

void BM_ImportBedGraphGz(benchmark::State& state) {
    ImportTrack(state, g_fixture->bedGraphGz, 1);
}
BENCHMARK(BM_ImportBedGraphGz)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

void BM_CatFastaAndGff3(benchmark::State& state) {
    for (auto _ : state) {
        ReadOnce(g_fixture->fasta);
        ReadOnce(g_fixture->gff3);
    }
}
BENCHMARK(BM_CatFastaAndGff3)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

void BM_ImportGenome(benchmark::State& state) {
    import::GenomeOptions options;
    options.fasta = g_fixture->fasta;
    options.annotation = g_fixture->gff3;
    Quiet quiet;
    const std::string folder = g_fixture->dir + "Genome/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    bench::ResetPeak();
    for (auto _ : state) {
        const auto result = import::ImportGenome(folder, options, quiet);
        benchmark::DoNotOptimize(result.genes);
    }
    g_peakKb[2] = std::max(g_peakKb[2], bench::StatusKb("VmHWM"));
    g_genomeBytes = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder + "_data"))
        g_genomeBytes += e.file_size();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ImportGenome)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

// The floors of the imports' output: a file of the same size written in 1 MiB pieces, with and
// without the sync that makes it durable (each repetition's file is removed untimed).
void WriteFloor(benchmark::State& state, std::uint64_t bytes, bool sync) {
    const std::string path = g_fixture->dir + "floor";
    const std::string piece(std::size_t{1} << 20, 'A');
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        for (std::uint64_t done = 0; done < bytes;) {
            const auto n =
                static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), bytes - done));
            if (::write(fd, piece.data(), n) != static_cast<ssize_t>(n))
                state.SkipWithError("write failed");
            done += n;
        }
        if (sync)
            ::fsync(fd);
        ::close(fd);
        state.PauseTiming();
        ::unlink(path.c_str());
        state.ResumeTiming();
    }
}

void BM_WriteSyncGraph(benchmark::State& state) {
    WriteFloor(state, g_graphBytes, true);
}
BENCHMARK(BM_WriteSyncGraph)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

void BM_WriteGraph(benchmark::State& state) {
    WriteFloor(state, g_graphBytes, false);
}
BENCHMARK(BM_WriteGraph)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

void BM_WriteSyncGenome(benchmark::State& state) {
    WriteFloor(state, g_genomeBytes, true);
}
BENCHMARK(BM_WriteSyncGenome)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

void BM_WriteGenome(benchmark::State& state) {
    WriteFloor(state, g_genomeBytes, false);
}
BENCHMARK(BM_WriteGenome)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

// The honest floor of an import: its input read (decompressed for the gzip file) and copied to
// an output of the import's output size, synced and renamed into place, as the import does. The
// copy writes what it reads, then fills up to the size (the output is a little larger than the
// input).
template <typename Reader>
void CopyFloor(benchmark::State& state, Reader&& readInto, std::uint64_t bytes) {
    const std::string temp = g_fixture->dir + "floor.tmp";
    const std::string path = g_fixture->dir + "floor";
    std::vector<char> buffer(128 * 1024, 'A');
    for (auto _ : state) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::uint64_t done = 0;
        auto write = [&](std::size_t n) {
            n = static_cast<std::size_t>(std::min<std::uint64_t>(n, bytes - done));
            if (n > 0 && ::write(fd, buffer.data(), n) != static_cast<ssize_t>(n))
                state.SkipWithError("write failed");
            done += n;
        };
        readInto(buffer, write);
        while (done < bytes)
            write(buffer.size());
        ::fsync(fd);
        ::close(fd);
        ::rename(temp.c_str(), path.c_str());
        state.PauseTiming();
        ::unlink(path.c_str());
        state.ResumeTiming();
    }
}

template <typename Write>
void CopyPlain(const std::string& source, std::vector<char>& buffer, Write& write) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    for (ssize_t got; (got = ::read(in, buffer.data(), buffer.size())) > 0;)
        write(static_cast<std::size_t>(got));
    ::close(in);
}

void BM_CopyFloorBedGraph(benchmark::State& state) {
    CopyFloor(
        state,
        [](std::vector<char>& buffer, auto& write) {
            CopyPlain(g_fixture->bedGraph, buffer, write);
        },
        g_graphBytes);
}
BENCHMARK(BM_CopyFloorBedGraph)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

void BM_CopyFloorBedGraphGz(benchmark::State& state) {
    CopyFloor(
        state,
        [](std::vector<char>& buffer, auto& write) {
            gzFile gz = gzopen(g_fixture->bedGraphGz.c_str(), "rb");
            for (int got;
                 (got = gzread(gz, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0;)
                write(static_cast<std::size_t>(got));
            gzclose(gz);
        },
        g_graphBytes);
}
BENCHMARK(BM_CopyFloorBedGraphGz)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

void BM_CopyFloorGenome(benchmark::State& state) {
    CopyFloor(
        state,
        [](std::vector<char>& buffer, auto& write) {
            CopyPlain(g_fixture->fasta, buffer, write);
            CopyPlain(g_fixture->gff3, buffer, write);
        },
        g_genomeBytes);
}
BENCHMARK(BM_CopyFloorGenome)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    using corvane::g_fixture;
    benchmark::Initialize(&argc, argv);
    corvane::Fixture fixture;
    g_fixture = &fixture;
    const long baseKb = corvane::bench::StatusKb("VmRSS");
    corvane::bench::FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto mb = [](const std::string& p) {
        return static_cast<double>(std::filesystem::file_size(p)) / 1048576.0;
    };
    std::printf(
        "\nbedGraph %ld rows, %.1f MB (gzip %.1f MB); FASTA %ld bases, %.1f MB; GFF3 "
        "%d genes, %.1f MB\n",
        fixture.rows, mb(fixture.bedGraph), mb(fixture.bedGraphGz), fixture.bases,
        mb(fixture.fasta), fixture.genes, mb(fixture.gff3));
    // Medians of the repetitions; the floors are those of writing the import's output.
    struct Pair {
        const char* name;
        const char* floor;
        double target;
        const char* writeSync;
        const char* write;
        std::uint64_t bytes;
    };
    for (const Pair& p : {Pair{"BM_ImportBedGraph", "BM_Cat", 2.0, "BM_WriteSyncGraph",
                               "BM_WriteGraph", corvane::g_graphBytes},
                          Pair{"BM_ImportBedGraphGz", "BM_Zcat", 1.5, "BM_WriteSyncGraph",
                               "BM_WriteGraph", corvane::g_graphBytes},
                          Pair{"BM_ImportGenome", "BM_CatFastaAndGff3", 2.0, "BM_WriteSyncGenome",
                               "BM_WriteGenome", corvane::g_genomeBytes}}) {
        const double ms = reporter.MedianMs(p.name);
        const double floor = reporter.MedianMs(p.floor);
        const double cpu = reporter.cpuMs[p.name];
        const double writeSync = reporter.MedianMs(p.writeSync);
        std::printf(
            "%s: real %.0f ms (fastest CPU %.0f ms) against %s %.0f ms: ratio %.2f (target <= "
            "%.1f)\n  output %.1f MB: writing it %.0f ms, writing and syncing it %.0f ms "
            "(%.2f times %s), the import %.2f times that\n",
            p.name, ms, cpu, p.floor, floor, floor > 0 ? ms / floor : 0.0, p.target,
            static_cast<double>(p.bytes) / 1048576.0, reporter.MedianMs(p.write), writeSync,
            floor > 0 ? writeSync / floor : 0.0, p.floor, writeSync > 0 ? ms / writeSync : 0.0);
    }
    // Against the honest floor: the same input copied to an output of the same size, synced
    // and renamed.
    for (const auto& [name, floor] : {std::pair{"BM_ImportBedGraph", "BM_CopyFloorBedGraph"},
                                      std::pair{"BM_ImportBedGraphGz", "BM_CopyFloorBedGraphGz"},
                                      std::pair{"BM_ImportGenome", "BM_CopyFloorGenome"}}) {
        const double ms = reporter.MedianMs(name);
        const double f = reporter.MedianMs(floor);
        std::printf("%s: %.0f ms beside its copy floor %s %.0f ms: %.2f times (target <= 1.5)\n",
                    name, ms, floor, f, f > 0 ? ms / f : 0.0);
    }
    std::printf(
        "peak resident size above the start (%ld kB): bedGraph %ld kB, gzip %ld kB, "
        "genome %ld kB\n",
        baseKb, corvane::g_peakKb[0] - baseKb, corvane::g_peakKb[1] - baseKb,
        corvane::g_peakKb[2] - baseKb);
    return 0;
}
