// Opening a file as it is: a bigWig of 10,000,000 intervals, written here with libBigWig's own
// writer, against libBigWig alone reading every interval. The first picture of the opened file
// (corvane-cli render --track-file: conversion into the cache and the drawing, as a whole
// process) and the picture drawn again from the cache are timed, with their peak resident size.
// Then the reading of a bgzip-compressed text (as a GFF3.gz or VCF.gz is) by the import's own
// gzip reader against htslib's. CORVANE_OPENED_BENCH_SCALE divides the sizes on a busy machine.

#include <bigWig.h>
#include <htslib/hts.h>
#include <htslib/kseq.h>
#include <htslib/kstring.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "import/import.h"
#include "import/input.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Drops every line problem the import's reader reports, so the timing below measures reading
// alone.
class Quiet : public corvane::import::Observer {
  public:
    void Problem(const corvane::import::LineProblem&) override {}
};

// Result of one child run; status stays -1 unless the child exited normally, and a failed execv
// shows up as 127.
struct Run {
    double seconds = 0;
    long maxRssKb = 0;
    int status = -1;
};

// The tool as a process of its own: its time and peak resident size.
Run RunTool(const std::vector<std::string>& args, const std::string& cache) {
    Run run;
    const auto start = Clock::now();
    // The child points XDG_CACHE_HOME at the bench's own folder, so both render runs share one
    // cache and leave nothing behind.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        std::vector<char*> argv;
        std::string tool = CORVANE_CLI_PATH;
        argv.push_back(tool.data());
        // execv takes non-const char*, so the arguments are copied into strings the child may hand
        // out as writable pointers.
        std::vector<std::string> copy = args;
        for (std::string& a : copy)
            argv.push_back(a.data());
        // execv needs the argument list ended by a null pointer.
        argv.push_back(nullptr);
        ::execv(tool.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    // Measured in the parent from before the fork to the reaped child, so process start-up and
    // exit are included.
    run.seconds = Seconds(start);
    // ru_maxrss of the child reaped by wait4 (kilobytes on Linux).
    run.maxRssKb = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

int main() {
    const char* scaleText = std::getenv("CORVANE_OPENED_BENCH_SCALE");
    // A missing, non-numeric or non-positive value keeps the full size; for example "4" gives
    // 2,500,000 intervals.
    const long scale = scaleText != nullptr && std::atol(scaleText) > 0 ? std::atol(scaleText) : 1;
    const std::uint32_t intervals = static_cast<std::uint32_t>(10000000 / scale);
    char pattern[] = "/tmp/corvane-opened-bench-XXXXXX";
    // Every file of the bench lives under this folder, which is removed at the end.
    const std::string dir = std::string(::mkdtemp(pattern)) + "/";
    // The program folder given to render; its _data holds the chromosome lengths and an empty
    // colours file.
    const std::string program = dir + "G/";
    std::filesystem::create_directories(program + "_data");
    // Three chromosomes; the intervals (20 nt each, steps of 25) fill them in order.
    const std::uint32_t perChromosome = intervals / 3 + 1;
    // The last interval of a chromosome ends before n × 25, so with 100 spare nucleotides each
    // length is 3,333,334 × 25 + 100 = 83,333,450.
    const std::uint32_t length = perChromosome * 25 + 100;
    std::ofstream(program + "_data/chromosomes")
        << "chr1=" << length << "\nchr2=" << length << "\nchr3=" << length << "\n";
    std::ofstream(program + "_data/colors") << "";

    const std::string bw = dir + "coverage.bw";
    bwInit(1 << 17);
    {
        const auto start = Clock::now();
        bigWigFile_t* fp = bwOpen(bw.c_str(), nullptr, "w");
        // Header with at most 10 zoom levels.
        bwCreateHdr(fp, 10);
        const char* names[] = {"chr1", "chr2", "chr3"};
        const std::uint32_t lengths[] = {length, length, length};
        fp->cl = bwCreateChromList(names, lengths, 3);
        bwWriteHdr(fp);
        std::uint32_t left = intervals;
        std::vector<std::uint32_t> starts;
        std::vector<std::uint32_t> ends;
        std::vector<float> values;
        for (int c = 0; c < 3 && left > 0; ++c) {
            const std::uint32_t n = std::min(left, perChromosome);
            bool first = true;
            for (std::uint32_t at = 0; at < n;) {
                // Intervals go in pieces of at most 100,000, so the three buffers stay small
                // however large the count.
                const std::uint32_t piece = std::min<std::uint32_t>(100000, n - at);
                starts.resize(piece);
                ends.resize(piece);
                values.resize(piece);
                for (std::uint32_t i = 0; i < piece; ++i) {
                    // Half-open intervals 20 nt long every 25 nt, so neighbours never overlap.
                    starts[i] = (at + i) * 25;
                    ends[i] = starts[i] + 20;
                    // Values spread over 0 to 124.875 in steps of 1/8; for example index 1 gives
                    // 7919 % 1000 = 919, and 919 / 8 = 114.875.
                    values[i] = static_cast<float>((at + i) * 7919 % 1000) / 8.0f;
                }
                // The first piece of a chromosome is added with its name, one name per interval;
                // later pieces are appended and continue the same chromosome in order.
                if (first) {
                    const char* chromosome = names[c];
                    std::vector<const char*> chroms(piece, chromosome);
                    bwAddIntervals(fp, chroms.data(), starts.data(), ends.data(), values.data(),
                                   piece);
                    first = false;
                } else {
                    bwAppendIntervals(fp, starts.data(), ends.data(), values.data(), piece);
                }
                at += piece;
            }
            // Only the count just written is taken from what is left, so the loop stops once every
            // interval is placed.
            left -= n;
        }
        bwClose(fp);
        std::printf("bigWig of %u intervals written (%.1f MB) in %.2f s\n", intervals,
                    static_cast<double>(std::filesystem::file_size(bw)) / 1e6, Seconds(start));
    }

    // libBigWig alone: every interval of every chromosome, as the conversion reads them.
    double alone = 0;
    {
        const auto start = Clock::now();
        bigWigFile_t* fp = bwOpen(bw.c_str(), nullptr, "r");
        double sum = 0;
        std::uint64_t n = 0;
        for (std::int64_t c = 0; c < fp->cl->nKeys; ++c) {
            bwOverlapIterator_t* it =
                bwOverlappingIntervalsIterator(fp, fp->cl->chrom[c], 0, fp->cl->len[c], 32);
            // An iterator whose data is null has no more intervals.
            while (it != nullptr && it->data != nullptr) {
                for (std::uint32_t i = 0; i < it->intervals->l; ++i)
                    sum += it->intervals->value[i];
                n += it->intervals->l;
                it = bwIteratorNext(it);
            }
            if (it != nullptr)
                bwIteratorDestroy(it);
        }
        bwClose(fp);
        alone = Seconds(start);
        std::printf("libBigWig alone: %llu intervals read in %.2f s (sum %.0f)\n",
                    static_cast<unsigned long long>(n), alone, sum);
    }

    const std::string cache = dir + "cache";
    const std::vector<std::string> render = {"render",  program, "-o",           dir + "map.png",
                                             "--width", "1600",  "--track-file", bw};
    // The first run finds an empty cache and converts the file; the second, with the same
    // arguments and cache, draws from what the first left.
    const Run first = RunTool(render, cache);
    std::printf(
        "first picture (conversion + draw, whole process): %.2f s, %.2fx libBigWig "
        "alone, peak %ld MB, status %d\n",
        first.seconds, first.seconds / alone, first.maxRssKb / 1024, first.status);
    const Run again = RunTool(render, cache);
    std::printf("picture again (from the cache, whole process): %.2f s, peak %ld MB, status %d\n",
                again.seconds, again.maxRssKb / 1024, again.status);

    // A bgzip-compressed text of GFF3-like rows: the import's reader against htslib's.
    const std::string text = dir + "genes.gff3";
    {
        std::FILE* f = std::fopen(text.c_str(), "w");
        std::fputs("##gff-version 3\n", f);
        // Half as many rows as intervals, with 1-based starts as in GFF3.
        for (std::uint32_t i = 0; i < intervals / 2; ++i) {
            std::fprintf(f, "chr1\tsrc\tgene\t%u\t%u\t.\t+\t.\tID=gene%u;Name=g%u\n", i * 25 + 1,
                         i * 25 + 20, i, i);
        }
        std::fclose(f);
        // bgzip replaces the text with text.gz (-f overwrites an old one, -@2 compresses on two
        // threads).
        const std::string command = "bgzip -f -@2 " + text;
        if (std::system(command.c_str()) != 0)
            std::printf("bgzip failed\n");
    }
    const std::string gz = text + ".gz";
    {
        Quiet quiet;
        const auto start = Clock::now();
        std::uint64_t lines = 0;
        corvane::import::detail::LineReader reader(gz, quiet);
        reader.ForEach(
            [&](std::string_view, std::uint64_t) {
                ++lines;
                return true;
            },
            [](std::uint64_t) {});
        std::printf("bgzipped text, the import's gzip reader: %llu lines in %.2f s\n",
                    static_cast<unsigned long long>(lines), Seconds(start));
    }
    {
        const auto start = Clock::now();
        htsFile* fp = hts_open(gz.c_str(), "r");
        // htslib gets one extra thread for decompression, as its printed label says.
        hts_set_threads(fp, 1);
        kstring_t line = KS_INITIALIZE;
        std::uint64_t lines = 0;
        // Both readers count the version header line as well, so the two counts can be compared
        // directly.
        while (hts_getline(fp, KS_SEP_LINE, &line) >= 0)
            ++lines;
        ks_free(&line);
        hts_close(fp);
        std::printf("bgzipped text, htslib (one extra thread): %llu lines in %.2f s\n",
                    static_cast<unsigned long long>(lines), Seconds(start));
    }
    // The error_code form makes a failed removal silent instead of throwing at the end.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
