/*
 * Writes three large track files into a new temporary folder and builds the genome they lie on;
 * the destructor removes the folder again. WriteTrack spreads each file's rows over kChromosomes,
 * and one Random generator, drawn from by all three row lambdas in a fixed order, fills in the
 * values, so every run writes the same files. The file also holds the helpers the benchmarks
 * share: a newline count that serves as the floor for reading, a reporter that collects each
 * benchmark's repetition times, and readers of the peak resident size in /proc/self/status.
 */
#include "bench_tracks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace corvane::bench {

namespace {

// An xorshift generator with a fixed nonzero seed: the same seed gives the same files on every
// run.
class Random {
  public:
    std::uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // Gives a value in [0, n); n must be positive, because the modulo by zero is undefined.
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
        // The last chromosome takes the remainder, so the file has exactly `rows` rows. Example:
        // 4,000,000 rows over 36,700,000 nt gives chr1 a share of 1,275,204 and a step of
        // 11,700,000 / 1,275,204 = 9.
        const std::int64_t share = k + 1 == count ? rows - written : rows * c.length / total;
        const std::int64_t step = std::max<std::int64_t>(1, c.length / share);
        for (std::int64_t i = 0; i < share; ++i) {
            line.clear();
            // Rows start at 1 and are `step` apart, so each row's interval lies within its
            // chromosome.
            row(line, c.name, 1 + i * step, step);
            out << line;
        }
        written += share;
    }
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace

TrackFiles::TrackFiles() {
    char pattern[] = "/tmp/corvane-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    folder = std::string(pattern) + "/";
    std::filesystem::create_directories(folder + "big");
    Random rnd;
    WriteTrack(folder + "big/coverage.graph", "#clBlue\n", 4000000,
               [&](std::string& l, const char* chr, std::int64_t s, std::int64_t step) {
                   const std::int64_t v = rnd.Below(100000);
                   l.append(chr).append("\t").append(std::to_string(s)).append("\t");
                   l.append(std::to_string(s + step - 1)).append("\t");
                   l.append(std::to_string(v / 1000)).append(".").append(std::to_string(v % 1000));
                   l.append("\n");
               });
    // Counts across all four chromosomes, so each gene id is unique in the file.
    int gene = 0;
    WriteTrack(folder + "big/genes.posn", "#clRed\n# chromosome\tstart\tend\tstrand\tname\n",
               1000000, [&](std::string& l, const char* chr, std::int64_t s, std::int64_t step) {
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
    // Display-list entries use '\\' as the folder separator, and the benchmarks split them on it;
    // `paths` holds the same files with '/'.
    entries = {"big\\coverage.graph", "big\\genes.posn", "big\\hits.blast"};
    for (const char* rel : {"big/coverage.graph", "big/genes.posn", "big/hits.blast"}) {
        paths.push_back(folder + rel);
        largestFile = std::max(largestFile, std::filesystem::file_size(folder + rel));
    }

    // The table starts with "#". Chromosomes are numbered from 1 in the order of kChromosomes.
    genome.chromosomeTable.Add("#");
    int n = 0;
    std::int32_t longest = 0;
    for (const auto& c : kChromosomes) {
        genome.chromosomeTable.Add(std::string(c.name) + "=" + std::to_string(c.length));
        genome.chromosomeIndex.Add(std::string(c.name) + "=" + std::to_string(++n));
        longest = std::max(longest, c.length);
    }
    genome.chromosomeCount = n;
    // Rounds the longest chromosome up past the next thousand: 11,700,000 becomes 11,701,000.
    genome.genomeSpan = (longest / 1000 + 1) * 1000;
    lookup = std::make_unique<genome::ChromosomeLookup>(genome);
}

TrackFiles::~TrackFiles() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

std::uint64_t ReadFloor(const std::vector<std::string>& paths, std::vector<char>& buffer) {
    std::uint64_t lines = 0;
    for (const auto& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw std::runtime_error("cannot open " + path);
        while (true) {
            // Both the end of the file (0) and a read error (-1) end this file's count without an
            // error.
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n <= 0)
                break;
            // memchr is the fastest line count the C library offers (what wc -l does).
            const char* p = buffer.data();
            const char* const end = p + n;
            // Counts each '\n' in the piece, so a last line with no newline is not counted.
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

void FastestReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const auto& r : runs) {
        // Skips the aggregate rows (mean, median, deviation) that repetitions add, so only the
        // measured runs are kept.
        if (r.run_type != Run::RT_Iteration)
            continue;
        const std::string full = r.benchmark_name();
        // Drops everything from the first '/', so repetitions reported under suffixed names are
        // filed under the plain benchmark name.
        const std::string name = full.substr(0, full.find('/'));
        const double t = r.GetAdjustedRealTime();
        allMs[name].push_back(t);
        if (ms.count(name) == 0 || t < ms[name])
            ms[name] = t;
        const double c = r.GetAdjustedCPUTime();
        if (cpuMs.count(name) == 0 || c < cpuMs[name])
            cpuMs[name] = c;
    }
    ConsoleReporter::ReportRuns(runs);
}

double FastestReporter::MedianMs(const std::string& name) const {
    const auto it = allMs.find(name);
    if (it == allMs.end() || it->second.empty())
        return 0;
    std::vector<double> t = it->second;
    std::sort(t.begin(), t.end());
    const std::size_t n = t.size();
    // With an even count, returns the mean of the middle two: {3, 5, 7, 9} gives 6.
    return n % 2 == 1 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
}

long StatusKb(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        // Matches the field name and its colon at the start of the line. strtol skips the spaces
        // and stops at " kB". The function returns -1 when the field is absent or the file cannot
        // be read.
        if (line.rfind(field + ":", 0) == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
}

bool ResetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    // Writing "5" resets the process's peak resident size. The flush makes any write failure show
    // in the stream state that is returned.
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace corvane::bench
