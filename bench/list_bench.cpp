// corvane-cli list of a large selection as a whole process: its time and its peak resident size
// against the size of the listing it writes.
//
// A program folder with a four-chromosome genome and one posn track of N rows (10,000,000 unless
// the first argument says otherwise) is written into a temporary folder, which is removed again.
// Then corvane-cli (the one built beside this program, or the path given as the second argument)
// lists every row: all four chromosomes over their whole length, standard output into a file.
// Each run is timed from outside, with its peak resident size from wait4; the fastest and the
// median of several runs are printed, with the listing's size. Writing the listing as it is made
// keeps the peak independent of that size.
//
// Usage: corvane_list_bench [ROWS [CORVANE_CLI]]

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;

struct ProcessRun {
    double ms = 0;
    long peakKb = 0;
    int status = -1;
};

// Runs args with standard output into outPath.
ProcessRun RunProcess(const std::vector<std::string>& args, const std::string& outPath) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto t0 = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + args[0]);
    int status = 0;
    struct rusage ru {};
    if (wait4(pid, &status, 0, &ru) != pid)
        throw std::runtime_error("wait4 failed");
    ProcessRun r;
    r.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    r.peakKb = ru.ru_maxrss;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

void WriteText(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size() ||
        std::fclose(f) != 0)
        throw std::runtime_error("cannot write " + path);
}

// N rows spread over the four chromosomes in order, each row "chrK<TAB>start<TAB>end<TAB>id".
void WriteTrack(const std::string& path, long rows) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        throw std::runtime_error("cannot write " + path);
    std::fputs("#clRed\n#chromosome\tstart\tend\tname\n", f);
    const long perChromosome = (rows + 3) / 4;
    for (long i = 0; i < rows; ++i) {
        const long c = i / perChromosome + 1;
        const long start = (i % perChromosome) * 7 + 1;
        std::fprintf(f, "chr%ld\t%ld\t%ld\tfg%08ld\n", c, start, start + 120, i);
    }
    if (std::fclose(f) != 0)
        throw std::runtime_error("cannot write " + path);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 10000000;
    const std::string cli = argc > 2 ? argv[2] : CORVANE_CLI_PATH;
    if (rows < 1) {
        std::fprintf(stderr, "usage: corvane_list_bench [ROWS [CORVANE_CLI]]\n");
        return 1;
    }
    char pattern[] = "/tmp/corvane-list-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = std::string(pattern) + "/";
    int result = 0;
    try {
        ::mkdir((folder + "_data").c_str(), 0755);
        ::mkdir((folder + "big").c_str(), 0755);
        WriteText(folder + "_data/colors", "");
        WriteText(folder + "_data/chromosomes",
                  "chr1=90000000\nchr2=90000000\nchr3=90000000\nchr4=90000000\n");
        const std::string track = folder + "big/rows.posn";
        WriteTrack(track, rows);
        const std::string listing = folder + "listing.txt";
        const std::vector<std::string> args = {
            cli, "list", folder,       "--chromosomes", "chr1,chr2,chr3,chr4", "--from",
            "1", "--to", "2000000000", "--track",       "big/rows.posn"};
        // One untimed run warms the page cache.
        if (RunProcess(args, listing).status != 0)
            throw std::runtime_error("corvane-cli list failed");
        std::vector<double> times;
        std::vector<double> peaks;
        for (int i = 0; i < kRuns; ++i) {
            const ProcessRun r = RunProcess(args, listing);
            if (r.status != 0)
                throw std::runtime_error("corvane-cli list failed");
            times.push_back(r.ms);
            peaks.push_back(static_cast<double>(r.peakKb));
        }
        const double trackMb = static_cast<double>(std::filesystem::file_size(track)) / 1048576;
        const double listingMb = static_cast<double>(std::filesystem::file_size(listing)) / 1048576;
        std::printf("corvane-cli list of %ld rows (track %.1f MB, listing %.1f MB), %d runs\n",
                    rows, trackMb, listingMb, kRuns);
        std::printf("time: fastest %.0f ms, median %.0f ms\n",
                    *std::min_element(times.begin(), times.end()), Median(times));
        std::printf("peak resident (ru_maxrss): fastest %.1f MB, median %.1f MB\n",
                    *std::min_element(peaks.begin(), peaks.end()) / 1024, Median(peaks) / 1024);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        result = 1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}
