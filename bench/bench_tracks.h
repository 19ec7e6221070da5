#pragma once
// Large track files for the benchmarks: a graph track of 4,000,000 rows, a posn track of
// 1,000,000 rows and a blast track of 200,000 rows over a four-chromosome genome (chr1..chr4 of
// 11.7, 8.0, 7.7 and 9.3 Mnt), written into a temporary program folder that is removed again;
// the floor of reading files; and the helpers that print the figures.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "genome/genome.h"

namespace corvane::bench {

struct Chromosome {
    const char* name;
    std::int32_t length;
};
inline constexpr Chromosome kChromosomes[] = {
    {"chr1", 11700000}, {"chr2", 8000000}, {"chr3", 7700000}, {"chr4", 9300000}};

// The three tracks (in the folder "big") and the genome they lie on.
struct TrackFiles {
    std::string folder;                // the program folder, ending in '/'
    std::vector<std::string> entries;  // display-list entries of the three tracks
    std::vector<std::string> paths;    // their files
    std::uintmax_t largestFile = 0;
    genome::Genome genome;
    std::unique_ptr<genome::ChromosomeLookup> lookup;

    TrackFiles();
    ~TrackFiles();
    TrackFiles(const TrackFiles&) = delete;
    TrackFiles& operator=(const TrackFiles&) = delete;
};

// Reads every file from the page cache in pieces of the buffer's size and counts its lines: the
// least any reader of these files must do.
std::uint64_t ReadFloor(const std::vector<std::string>& paths, std::vector<char>& buffer);

// Keeps the fastest repetition of each benchmark (the machine is shared: the minimum is the
// figure least disturbed by other work) while printing as usual.
class FastestReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> ms;
    std::map<std::string, double> cpuMs;  // the fastest CPU time (no waiting for the disk)
    std::map<std::string, std::vector<double>> allMs;  // every repetition's time
    // The median of the repetitions' times (0 when the benchmark did not run).
    double MedianMs(const std::string& name) const;
    void ReportRuns(const std::vector<Run>& runs) override;
};

// A field of /proc/self/status in kB ("VmHWM", "VmRSS").
long StatusKb(const std::string& field);
// Resets the peak resident size to the current one (Linux: "5" to clear_refs).
bool ResetPeak();

}  // namespace corvane::bench
