// Pictures of a large graph from its record's summaries.
//
// Writes graph files made as a bedGraph of coverage is (rows tiling every chromosome, integer
// values of a random walk) of 10,000,000 and 100,000,000 rows (CORVANE_SUMMARY_ROWS=<n>,<n>,...
// picks others) over a human-sized genome (24 chromosomes, 3.1 Gnt), makes each file's record,
// then measures on a 1920-column map:
//   - the whole genome from the record, drawn from its summaries and from its rows only;
//   - 1 Mb zooms at 20 random places, each the fastest of 3, the slowest of them printed;
// and checks that the pictures from the summaries are those from the rows. Prints the record's
// size and its summaries' share.

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "genome/genome.h"
#include "map/canvas.h"
#include "map/draw.h"
#include "map/layout.h"
#include "platform/byte_source.h"
#include "platform/file_cache.h"
#include "tracks/records/record_internal.h"
#include "tracks/records/record_store.h"
#include "tracks/tracks.h"

namespace {

using namespace corvane;

// Bench builds a 24-chromosome genome description and a scratch folder. Write turns a row count
// into one tab-separated graph file, and Draw renders a view of that file through TrackReaders
// with a chosen RecordStore, returning the pixels so that two stores can be compared exactly. main
// repeats this for each row count. The first Draw through a store with summaries times the text
// read while the store makes its record, and Drain waits for that record. A second store over the
// same cache folder, with summaries off, is the reference for every later picture. NoHost turns
// any track warning into an exception, so a warning ends the run; kWidth is the column count of
// every map.
constexpr int kWidth = 1920;

// Lengths are in nucleotides; the largest, 248956422, fits in int32_t, as the layout and row
// coordinates need.
struct Chromosome {
    const char* name;
    std::int32_t length;
};
// The array order is both the order rows are written and the order of the index numbers 1..24 that
// Bench gives the chromosomes.
constexpr Chromosome kHuman[] = {
    {"chr1", 248956422},  {"chr2", 242193529},  {"chr3", 198295559},  {"chr4", 190214555},
    {"chr5", 181538259},  {"chr6", 170805979},  {"chr7", 159345973},  {"chr8", 145138636},
    {"chr9", 138394717},  {"chr10", 133797422}, {"chr11", 135086622}, {"chr12", 133275309},
    {"chr13", 114364328}, {"chr14", 107043718}, {"chr15", 101991189}, {"chr16", 90338345},
    {"chr17", 83257441},  {"chr18", 80373285},  {"chr19", 58617616},  {"chr20", 64444167},
    {"chr21", 46709983},  {"chr22", 50818468},  {"chrX", 156040895},  {"chrY", 57227415}};

class NoHost : public tracks::TrackHost {
  public:
    // Throwing rather than recording means a draw that would warn never yields a timing or a
    // picture to compare.
    void ShowWarning(const std::string& text) override {
        throw std::runtime_error("unexpected warning: " + text);
    }
};

// The scratch folder lives exactly as long as the Bench; `lookup` is built from `genome` only
// after both tables are filled, so it must stay the last step of the constructor.
struct Bench {
    std::string folder;
    genome::Genome genome;
    std::unique_ptr<genome::ChromosomeLookup> lookup;
    // Sum of all 24 lengths, 3088269832, from which Write derives the row width.
    std::uint64_t total = 0;

    Bench() {
        // /dev/shm keeps the files in memory where it exists, otherwise the system temp directory
        // is used; the process id keeps concurrent runs from sharing a folder.
        const char* shm = "/dev/shm";
        folder =
            (std::filesystem::is_directory(shm) ? std::string(shm)
                                                : std::filesystem::temp_directory_path().string()) +
            "/corvane-summary-bench-" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(folder);
        genome.chromosomeTable.Add("#");
        int n = 0;
        std::int32_t longest = 0;
        for (const Chromosome& c : kHuman) {
            genome.chromosomeTable.Add(std::string(c.name) + "=" + std::to_string(c.length));
            // Index numbers count from 1, so chr1 is 1 and chrY is 24, matching chromosomeCount.
            genome.chromosomeIndex.Add(std::string(c.name) + "=" + std::to_string(++n));
            longest = std::max(longest, c.length);
            total += static_cast<std::uint64_t>(c.length);
        }
        genome.chromosomeCount = n;
        // Longest length rounded up past the next multiple of 1000: 248956422 / 1000 = 248956,
        // plus 1, times 1000 gives 248957000; an exact multiple would still gain 1000.
        genome.genomeSpan = (longest / 1000 + 1) * 1000;
        lookup = std::make_unique<genome::ChromosomeLookup>(genome);
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~Bench() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // A graph of about `rows` rows tiling every chromosome.
    std::string Write(std::uint64_t rows) {
        // The name is relative to the folder, which is how Draw and FindRecord refer to the file;
        // including the row count keeps each count's file apart.
        const std::string rel = "g" + std::to_string(rows) + ".graph";
        std::FILE* f = std::fopen((folder + rel).c_str(), "wb");
        if (f == nullptr)
            throw std::runtime_error("cannot write " + rel);
        // Integer division makes the row count slightly above `rows`: 3088269832 / 10000000 gives
        // width 308, and each chromosome rounds its last row up, giving about 10.03 million rows;
        // for 100000000 rows the width is 30.
        const std::int64_t width =
            std::max<std::int64_t>(1, static_cast<std::int64_t>(total / rows));
        // A fixed seed writes the same values on every run, so timings across runs see the same
        // file.
        std::mt19937 rng(42);
        std::string out = "#clBlue\n";
        int value = 20;
        char number[16];
        for (const Chromosome& c : kHuman) {
            // The last row of a chromosome ends at s + width, which can pass the chromosome's
            // length when width does not divide it.
            for (std::int64_t s = 0; s < c.length; s += width) {
                // rng() % 5 - 2 steps the value by -2..+2, and the clamp keeps it within 0..99.
                value = std::clamp(value + static_cast<int>(rng() % 5) - 2, 0, 99);
                out += c.name;
                out += '\t';
                // Sixteen bytes suffice, because coordinates stay below 2^31 (at most 10 digits)
                // and values below 100.
                out.append(number, std::to_chars(number, number + 16, s).ptr);
                out += '\t';
                out.append(number, std::to_chars(number, number + 16, s + width).ptr);
                out += '\t';
                out.append(number, std::to_chars(number, number + 16, value).ptr);
                out += '\n';
                // Flushing each time the text passes 1 MiB keeps memory bounded whatever the row
                // count; the remainder is written after the loop.
                if (out.size() > (1u << 20)) {
                    std::fwrite(out.data(), 1, out.size(), f);
                    out.clear();
                }
            }
        }
        std::fwrite(out.data(), 1, out.size(), f);
        std::fclose(f);
        return rel;
    }

    // The graph drawn on a 1920-column map of view first..last (last 0: the whole genome).
    map::PixelBuffer Draw(const std::string& rel, tracks::RecordStore* store,
                          std::int32_t first = 1, std::int32_t last = 0) {
        // With last 0 the view runs from `first` to genomeSpan, which covers every chromosome.
        if (last == 0)
            last = genome.genomeSpan;
        const map::Layout layout =
            map::ComputeLayout(genome.chromosomeCount, 1, first, last, kWidth, 10000);
        map::Geometry g;
        g.first = first;
        g.last = last;
        g.scale = layout.scale;
        g.laneCount = 1;
        g.chromosomeCount = genome.chromosomeCount;
        g.width = layout.width;
        g.height = layout.height;
        map::MapCanvas canvas;
        canvas.SetSize(g.width, g.height);
        // Every picture starts from the same white background, so two pictures differ only where
        // the track drew differently.
        canvas.SetBrush(map::kWhite);
        canvas.FillRect(0, 0, g.width, g.height);
        NoHost host;
        long double graphMin = 0;
        long double graphMax = 0;
        tracks::TrackContext ctx{canvas, g,   genome, *lookup,  folder,
                                 false,  '.', host,   graphMin, graphMax};
        // The store decides how the file is read; with a store that has no record yet, this draw
        // reads the text and the record is made alongside.
        ctx.records = store;
        tracks::TrackReaders readers(ctx);
        // The single track goes in lane 0, the only lane the layout was given.
        readers.DrawTrack(map::TrackEntry::FromText(rel), 0);
        // The canvas is local, so its pixels are returned by value for comparison after it is
        // gone.
        return canvas.Pixels();
    }
};

// Wall-clock milliseconds on the steady clock, unaffected by system clock changes.
double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
    std::vector<std::uint64_t> counts = {10000000, 100000000};
    if (const char* env = std::getenv("CORVANE_SUMMARY_ROWS")) {
        counts.clear();
        // Parsing trace for "1000000,2000000": 1000000 is pushed and p skips the comma, then
        // 2000000 is pushed and p reaches the terminator. An empty variable leaves counts empty,
        // so nothing is measured.
        for (const char* p = env; *p != '\0';) {
            char* end = nullptr;
            counts.push_back(std::strtoull(p, &end, 10));
            p = *end == ',' ? end + 1 : end;
            if (end == p && *p != '\0')
                break;
        }
    }
    // Constructed after parsing; its destructor removes the whole scratch folder when main
    // returns.
    Bench bench;
    std::vector<double> wholes;
    for (const std::uint64_t rows : counts) {
        auto t0 = std::chrono::steady_clock::now();
        const std::string rel = bench.Write(rows);
        const double writing = MsSince(t0);
        // A record is made of a file left alone for its stamps' granularity.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto textBytes = std::filesystem::file_size(bench.folder + rel);
        const std::string cache = bench.folder + "cache-" + std::to_string(rows) + "/";
        tracks::RecordStore::Options summaries;
        tracks::RecordStore store(platform::FileCache(cache, std::uint64_t{16} << 30), summaries);
        t0 = std::chrono::steady_clock::now();
        // Only this draw reads the text; `fromText` is its time, and the record the store makes
        // meanwhile is finished by Drain below.
        bench.Draw(rel, &store);
        const double fromText = MsSince(t0);
        store.Drain();
        // MsSince(t0) here still includes the draw, so the draw's time is subtracted to leave what
        // Drain waited for.
        const double making = MsSince(t0) - fromText;
        tracks::RecordStore::Options rowsOnly;
        rowsOnly.summaries = false;
        // Same cache folder and size as `store`, but with summaries off, so its pictures are the
        // rows-only reference.
        tracks::RecordStore plain(platform::FileCache(cache, std::uint64_t{16} << 30), rowsOnly);

        // The record's size and its summaries' share.
        std::uint64_t recordBytes = 0;
        std::uint64_t summaryBytes = 0;
        std::uint64_t blocks = 0;
        std::uint64_t summarised = 0;
        // The text is opened again to look up its record; if none is found, every size stays 0 and
        // the share prints as 0.
        if (const auto found = store.FindRecord(platform::ByteSource::OpenFile(bench.folder + rel),
                                                map::TrackKind::Graph, '.')) {
            recordBytes = found->blob.Size();
            for (const auto& b : found->directory.blocks) {
                summaryBytes += b.summaryBytes;
                // Counts the blocks that carry a summary at all, printed as "N of M blocks with
                // one".
                summarised += b.summaryBytes != 0 ? 1 : 0;
            }
            blocks = found->directory.blocks.size();
        }

        // 1e300 starts each minimum above any real timing.
        double whole = 1e300;
        double wholeRows = 1e300;
        bool same = true;
        // Read before the untimed draw, so `fromSummaries` and `used` include that draw.
        const std::uint64_t before = store.SummaryBlocks();
        // How one whole-genome picture draws its blocks: from the directory alone, from their
        // summaries, the rest from their rows.
        const std::uint64_t wholeBefore = store.WholeBlocks();
        // This untimed draw alone is attributed in the directory and summary counts; the timed
        // draws below run after the counts are taken.
        bench.Draw(rel, &store);
        const std::uint64_t fromDirectory = store.WholeBlocks() - wholeBefore;
        const std::uint64_t fromSummaries = store.SummaryBlocks() - before;
        // Each round times the summary store, then the rows-only store, and keeps each fastest;
        // `same` stays true only if every pair of pictures is equal.
        for (int i = 0; i < 5; ++i) {
            t0 = std::chrono::steady_clock::now();
            const map::PixelBuffer a = bench.Draw(rel, &store);
            whole = std::min(whole, MsSince(t0));
            t0 = std::chrono::steady_clock::now();
            const map::PixelBuffer b = bench.Draw(rel, &plain);
            wholeRows = std::min(wholeRows, MsSince(t0));
            same = same && a == b;
        }
        // The counter includes the counted draw and the five timed whole-genome draws, but not the
        // zooms that follow.
        const bool used = store.SummaryBlocks() > before;
        // 1 Mb zooms at random places of random chromosomes.
        std::mt19937 rng(7);
        double slowestZoom = 0;
        double slowestZoomRows = 0;
        for (int z = 0; z < 20; ++z) {
            // The chromosome only bounds where the range may start; for chr21 (46709983) `first`
            // falls in 1..45709983.
            const Chromosome& c = kHuman[rng() % std::size(kHuman)];
            const auto first = static_cast<std::int32_t>(
                1 + rng() % static_cast<std::uint32_t>(c.length - 1000000));
            // first + 999999 makes the view exactly 1,000,000 positions, and by the bound above it
            // never runs past the chosen chromosome.
            const std::int32_t last = first + 999999;
            double zoom = 1e300;
            double zoomRows = 1e300;
            for (int i = 0; i < 3; ++i) {
                t0 = std::chrono::steady_clock::now();
                const map::PixelBuffer a = bench.Draw(rel, &store, first, last);
                zoom = std::min(zoom, MsSince(t0));
                t0 = std::chrono::steady_clock::now();
                const map::PixelBuffer b = bench.Draw(rel, &plain, first, last);
                zoomRows = std::min(zoomRows, MsSince(t0));
                // Zoom pictures feed the same `same` flag, so one differing zoom marks the whole
                // count.
                same = same && a == b;
            }
            slowestZoom = std::max(slowestZoom, zoom);
            slowestZoomRows = std::max(slowestZoomRows, zoomRows);
        }
        // One fastest whole-genome time per row count, in parse order, for the final ratio.
        wholes.push_back(whole);
        std::printf(
            "graph of %llu rows (%.0f MB of text, written in %.0f ms): from the text %.0f ms, "
            "record made in %.0f ms more\n",
            static_cast<unsigned long long>(rows), static_cast<double>(textBytes) / 1048576.0,
            writing, fromText, making);
        std::printf(
            "  record %.0f MB (%.2f of the text), summaries %.1f MB (adding %.1f%% to the rest), "
            "%llu "
            "of %llu blocks with one\n",
            static_cast<double>(recordBytes) / 1048576.0,
            static_cast<double>(recordBytes) / static_cast<double>(textBytes),
            static_cast<double>(summaryBytes) / 1048576.0,
            recordBytes == 0 ? 0.0
                             : 100.0 * static_cast<double>(summaryBytes) /
                                   static_cast<double>(recordBytes - summaryBytes),
            static_cast<unsigned long long>(summarised), static_cast<unsigned long long>(blocks));
        std::printf(
            "  whole genome at %d px: %.1f ms from the summaries (target <= 30), %.1f ms from the "
            "rows\n",
            kWidth, whole, wholeRows);
        std::printf("  whole genome: %llu blocks from the directory alone, %llu from summaries\n",
                    static_cast<unsigned long long>(fromDirectory),
                    static_cast<unsigned long long>(fromSummaries));
        std::printf(
            "  slowest of 20 1 Mb zooms: %.1f ms from the summaries (target <= 20), %.1f ms from "
            "the rows%s%s\n",
            slowestZoom, slowestZoomRows, used ? "" : " SUMMARIES NOT USED",
            same ? "" : " PICTURES DIFFER");
        // The file and its cache go before the next count, so that count starts with no record and
        // only one file's data is on disk at a time.
        std::filesystem::remove(bench.folder + rel);
        std::filesystem::remove_all(cache);
    }
    // The ratio is last count against first in parse order, and is printed only when at least two
    // counts were measured.
    if (wholes.size() >= 2)
        std::printf("whole genome, %llu rows against %llu: %.2fx (target <= 1.5)\n",
                    static_cast<unsigned long long>(counts.back()),
                    static_cast<unsigned long long>(counts.front()),
                    wholes.back() / wholes.front());
    return 0;
}
