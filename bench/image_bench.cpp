// Save Genome Map: time and peak memory.
//
// 1. The demo genome (made by the project's generator) with the three large benchmark tracks on
//    display (graph 4,000,000 rows, posn 1,000,000, blast 200,000): the whole genome drawn
//    10000 pixels wide and written as genome_map.bmp, the view put back and redrawn; against
//    the screen redraw of the same tracks.
// 2. 200 chromosomes and 3 small tracks: a picture of 10000 x 12040 pixels (482 MB at 4 bytes a
//    pixel), to show the memory the whole-genome picture needs at its peak.
// 3. A fragmented assembly: 10,000 contigs and one track, a map of 200,040 rows. The view at
//    1920 pixels (what `corvane-cli render` writes) and the whole genome 10000 pixels wide, each
//    drawn band by band into a PNG file: the peak memory stays that of one band (see
//    map::kBandBytes), where the picture drawn whole would take 1.5 GB and 8 GB. The window
//    shows such a map a band of rows at a time (see band_bench). With `--contigs N` as the only
//    argument, only this case runs, with N contigs (its folder is left in the temporary folder
//    for `corvane-cli render` / `genome-map` under /usr/bin/time -v).
// Prints the fastest of several runs and the peak resident size above the level before.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench_tracks.h"
#include "demo/demo_genome.h"
#include "map/picture.h"
#include "picture_bench_common.h"
#include "tracks/records/record_store.h"
#include "viewer/viewer.h"

namespace {

using namespace corvane;
using bench::Ms;
using bench::PeakMb;
using BenchHost = bench::PrintingHost;

// The track records of this benchmark's viewers, made from the environment as the programs make
// them.
tracks::RecordStore* BenchRecords() {
    static const std::unique_ptr<tracks::RecordStore> records =
        tracks::RecordStore::FromEnvironment({});
    return records.get();
}

std::string TempFolder(const char* name) {
    const auto dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

void DemoGenomeWithBigTracks() {
    // The three large tracks in their own program folder, with the demo genome added beside.
    const bench::TrackFiles big;
    const std::string& folder = big.folder;
    try {
        demo::WriteDemoGenome(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the demo generator failed: %s\n", e.what());
        std::exit(1);
    }
    BenchHost host;
    viewer::Viewer v(host, folder, folder + "corvane", BenchRecords());
    v.FormCreate();
    v.Timer1Timer();
    v.TrackMenuClick({"big"}, "coverage", "graph");
    v.TrackMenuClick({"big"}, "genes", "posn");
    v.TrackMenuClick({"big"}, "hits", "blast");

    const double peak = PeakMb([&] { v.SaveGenomeMap1Click(); });
    double save = 1e300;
    double redraw = 1e300;
    for (int i = 0; i < 5; ++i) {
        save = std::min(save, Ms([&] { v.SaveGenomeMap1Click(); }));
        redraw = std::min(redraw, Ms([&] {
                              v.RedrawMap();
                              v.ShowMap();
                          }));
    }
    const double mb =
        static_cast<double>(std::filesystem::file_size(folder + "genome_map.bmp")) / 1048576.0;
    std::printf("demo genome + graph 4M, posn 1M, blast 200k rows (largest file %.1f MB)\n",
                static_cast<double>(big.largestFile) / 1048576.0);
    std::printf(
        "  Save Genome Map (draw 10000 px wide, write %.1f MB BMP, restore + redraw): "
        "fastest of 5 %.0f ms\n",
        mb, save);
    std::printf("  screen redraw + show of the same tracks at 1920 px: fastest of 5 %.0f ms\n",
                redraw);
    std::printf("  peak resident during Save Genome Map: %.1f MB above the level before\n", peak);
}

void TwoHundredChromosomes() {
    const std::string folder = TempFolder("corvane-image-bench-200");
    std::filesystem::create_directories(folder + "_data");
    std::filesystem::create_directories(folder + "t");
    {
        std::ofstream colors(folder + "_data/colors");
        std::ofstream chromosomes(folder + "_data/chromosomes");
        std::ofstream a(folder + "t/a.posn");
        a << "#clRed\n";
        for (int i = 1; i <= 200; ++i) {
            chromosomes << "c" << i << "=" << 1000000 + 20000 * i << "\n";
            a << "c" << i << "\t" << 1000 * i << "\t" << 1000 * i + 500000 << "\n";
        }
    }
    std::filesystem::copy_file(folder + "t/a.posn", folder + "t/b.posn");
    std::filesystem::copy_file(folder + "t/a.posn", folder + "t/c.posn");
    BenchHost host;
    viewer::Viewer v(host, folder, folder + "corvane", BenchRecords());
    v.FormCreate();
    v.Timer1Timer();
    for (const char* t : {"a", "b", "c"})
        v.TrackMenuClick({"t"}, t, "posn");
    double ms = 0;
    const double before = static_cast<double>(bench::StatusKb("VmRSS")) / 1024.0;
    const double peak = PeakMb([&] { ms = Ms([&] { v.SaveGenomeMap1Click(); }); });
    const double picture = 10000.0 * map::MapHeight(200, 3) * 4 / 1048576.0;
    std::printf("200 chromosomes x 3 tracks: picture 10000 x %d pixels (%.1f MB at 4 bytes)\n",
                map::MapHeight(200, 3), picture);
    std::printf(
        "  Save Genome Map %.0f ms, BMP %.1f MB; peak resident %.1f MB above the level "
        "before\n",
        ms, static_cast<double>(std::filesystem::file_size(folder + "genome_map.bmp")) / 1048576.0,
        peak);
    std::printf(
        "  resident before the save %.1f MB, after it %.1f MB (the picture's memory is "
        "given back)\n",
        before, static_cast<double>(bench::StatusKb("VmRSS")) / 1024.0);
    std::filesystem::remove_all(folder);
}

// A program folder of contigs of 20,000 to 120,000 nt, with one position track of a feature
// on every fifth contig.
std::string ContigFolder(int contigs) {
    const std::string folder = TempFolder("corvane-image-bench-contigs");
    std::filesystem::create_directories(folder + "_data");
    std::filesystem::create_directories(folder + "t");
    std::ofstream colors(folder + "_data/colors");
    std::ofstream chromosomes(folder + "_data/chromosomes");
    std::ofstream track(folder + "t/features.posn");
    track << "#clRed\n";
    for (int i = 1; i <= contigs; ++i) {
        const int length = 20000 + (i * 7919) % 100000;
        chromosomes << "contig" << i << "=" << length << "\n";
        if (i % 5 == 0)
            track << "contig" << i << "\t" << length / 4 << "\t" << length / 2 << "\n";
    }
    return folder;
}

void FragmentedAssembly(int contigs, bool keep) {
    const std::string folder = ContigFolder(contigs);
    BenchHost host;
    viewer::Viewer v(host, folder, folder + "corvane", BenchRecords());
    v.FormCreate();
    v.TrackMenuClick({"t"}, "features", "posn");
    const int height = map::MapHeight(contigs, 1);
    std::printf("%d contigs, 1 track: maps of %d rows\n", contigs, height);
    for (const int width : {1920, 10000}) {
        const std::string path = folder + "map.png";
        double ms = 0;
        const double peak = PeakMb([&] {
            ms = Ms([&] {
                map::PictureFileWriter out(path, map::PictureFormat::Png);
                if (width == 1920)
                    v.RenderView(out);
                else
                    v.RenderGenomeMap(width, out);
            });
        });
        std::printf(
            "  %s %d x %d (%.0f MB drawn whole) to PNG in bands of %.0f MB: %.0f ms, file %.1f MB, "
            "peak resident %.1f MB above the level before\n",
            width == 1920 ? "view on a panel" : "whole genome", width, height,
            4.0 * width * height / 1048576.0, static_cast<double>(map::kBandBytes) / 1048576.0, ms,
            static_cast<double>(std::filesystem::file_size(path)) / 1048576.0, peak);
    }
    if (keep)
        std::printf("  folder kept: %s\n", folder.c_str());
    else
        std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--contigs") {
        FragmentedAssembly(std::atoi(argv[2]), true);
        return 0;
    }
    DemoGenomeWithBigTracks();
    TwoHundredChromosomes();
    FragmentedAssembly(10000, false);
    struct rusage ru {};
    ::getrusage(RUSAGE_SELF, &ru);
    std::printf("process peak resident (ru_maxrss) %.1f MB\n", ru.ru_maxrss / 1024.0);
    return 0;
}
