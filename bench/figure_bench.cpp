// Pictures as SVG, SVGZ and PDF figures against PNG: time, bytes and peak memory.
//
// 1. The demo genome (made by the project's generator) with the three large benchmark tracks on
//    display (graph 4,000,000 rows, posn 1,000,000, blast 200,000): the whole genome 10000
//    pixels wide written as PNG, SVG, SVGZ and PDF (fastest of 3 each), and, to choose how SVG
//    is written, the same rectangles drawn through cairo's SVG surface.
// 2. A fragmented assembly of 50,000 contigs (or --contigs N): the whole genome 10000 pixels
//    wide in each format, with the peak resident memory of each. --demo runs case 1 alone.

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_tracks.h"
#include "demo/demo_genome.h"
#include "map/picture.h"
#include "map/vector.h"
#include "picture_bench_common.h"
#include "viewer/viewer.h"

namespace {

using namespace corvane;
using bench::Ms;
using bench::PeakMb;
using BenchHost = bench::PrintingHost;

// The same rectangles drawn through cairo's SVG surface, the other way SVG could be written.
class CairoSvgSink : public map::BandSink {
  public:
    // The merger starts from white and hands each rectangle it closes to closed_, so drawing
    // happens only in Flush. closed_ is declared before merger_, so it already exists when the
    // merger is built.
    explicit CairoSvgSink(std::string path)
        : path_(std::move(path)),
          merger_(map::kWhite, [this](const map::ColourRect& r) { closed_.push_back(r); }) {}
    // The whole page is painted white before any band. With antialiasing off, rectangle edges fall
    // on whole pixels, as in the bitmap.
    void Begin(int width, int height) override {
        surface_ = cairo_svg_surface_create(path_.c_str(), width, height);
        cr_ = cairo_create(surface_);
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
    }
    // Each band's rows go through the merger and whatever it closes is drawn at once. closed_
    // therefore never holds more than one band has finished.
    void Band(const map::MapCanvas& band) override {
        merger_.Rows(band);
        Flush();
    }
    // Finish closes the rectangles still open after the last band. They must be flushed before
    // cairo_destroy and cairo_surface_finish, because finishing the surface writes the file.
    void End() override {
        merger_.Finish();
        Flush();
        cairo_destroy(cr_);
        cairo_surface_finish(surface_);
        cairo_surface_destroy(surface_);
    }

  private:
    // Sorting by colour puts each colour's rectangles together, so each colour gets one set_source
    // and one fill. For example, red, blue, red becomes blue, red, red: two fills instead of
    // three.
    void Flush() {
        std::sort(closed_.begin(), closed_.end(),
                  [](const auto& a, const auto& b) { return a.colour < b.colour; });
        for (std::size_t i = 0; i < closed_.size();) {
            const map::Colour c = closed_[i].colour;
            // The low byte is red, the next green, the third blue, so 0x0000FF gives pure red (1,
            // 0, 0).
            cairo_set_source_rgb(cr_, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                 ((c >> 16) & 0xFF) / 255.0);
            for (; i < closed_.size() && closed_[i].colour == c; ++i)
                cairo_rectangle(cr_, closed_[i].x, closed_[i].y, closed_[i].w, closed_[i].h);
            cairo_fill(cr_);
        }
        closed_.clear();
    }
    std::string path_;
    std::vector<map::ColourRect> closed_;
    map::RectangleMerger merger_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

struct Format {
    const char* name;
    const char* ext;
    map::PictureFormat format;
};
// PNG must stay first. WholeGenomeFigures sets pngMs and pngMb on the PNG row and divides every
// later row by them.
constexpr Format kFormats[] = {{"PNG", "png", map::PictureFormat::Png},
                               {"SVG", "svg", map::PictureFormat::Svg},
                               {"SVGZ", "svgz", map::PictureFormat::Svgz},
                               {"PDF", "pdf", map::PictureFormat::Pdf}};

double FileMb(const std::string& path) {
    return static_cast<double>(std::filesystem::file_size(path)) / 1048576.0;
}

// For each format it keeps the fastest time and the highest peak over all runs. The file size is
// that of the last write, which overwrites the same path each run.
void WholeGenomeFigures(viewer::Viewer& v, const std::string& folder, int runs) {
    double pngMs = 0;
    double pngMb = 0;
    for (const Format& f : kFormats) {
        const std::string path = folder + "figure." + f.ext;
        // Starts huge so the first run's time always replaces it.
        double ms = 1e300;
        double peak = 0;
        for (int i = 0; i < runs; ++i) {
            // PeakMb wraps the timed call, so the peak covers the writer's construction, the
            // drawing and the file's closing.
            const double p = PeakMb([&] {
                ms = std::min(ms, Ms([&] {
                                  map::PictureFileWriter out(path, f.format);
                                  v.RenderGenomeMap(viewer::Viewer::kGenomeMapWidth, out);
                              }));
            });
            peak = std::max(peak, p);
        }
        const double mb = FileMb(path);
        if (f.format == map::PictureFormat::Png) {
            pngMs = ms;
            pngMb = mb;
        }
        std::printf(
            "  %-5s fastest of %d %7.0f ms (%.2fx PNG), %8.2f MB (%.2fx PNG), peak %.1f MB\n",
            f.name, runs, ms, ms / pngMs, mb, mb / pngMb, peak);
    }
}

void DemoGenomeWithBigTracks() {
    // TrackFiles supplies the folder holding the big tracks, and the demo genome is written beside
    // them.
    const bench::TrackFiles big;
    const std::string& folder = big.folder;
    demo::WriteDemoGenome(folder);
    BenchHost host;
    viewer::Viewer v(host, folder, folder + "corvane");
    v.FormCreate();
    v.Timer1Timer();
    v.TrackMenuClick({"big"}, "coverage", "graph");
    v.TrackMenuClick({"big"}, "genes", "posn");
    v.TrackMenuClick({"big"}, "hits", "blast");
    // Once unmeasured: the track files read from the disk into the page cache.
    {
        map::PictureCollector warm;
        v.RenderGenomeMap(viewer::Viewer::kGenomeMapWidth, warm);
    }
    std::printf("demo genome + graph 4M, posn 1M, blast 200k rows: whole genome 10000 px wide\n");
    WholeGenomeFigures(v, folder, 3);
    const std::string path = folder + "cairo.svg";
    double ms = 1e300;
    // The cairo runs reuse the same viewer, so its tracks are already read and only the sink
    // differs from the SVG row.
    for (int i = 0; i < 3; ++i)
        ms = std::min(ms, Ms([&] {
                          CairoSvgSink out(path);
                          v.RenderGenomeMap(viewer::Viewer::kGenomeMapWidth, out);
                      }));
    std::printf("  SVG through cairo's SVG surface instead: %.0f ms, %.2f MB\n", ms, FileMb(path));
}

// Contig i is 20000 + (i * 7919) % 100000 long, so lengths run from 20000 to 119999. For example,
// contig 1 is 27919. Every fifth contig has one feature from a quarter to half its length.
void FragmentedAssembly(int contigs) {
    const auto dir = std::filesystem::temp_directory_path() / "corvane-figure-bench-contigs";
    // Anything left by an earlier run is removed first, so the genome holds only these contigs.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "_data");
    std::filesystem::create_directories(dir / "t");
    const std::string folder = dir.string() + "/";
    {
        // These streams close at the end of this block, which flushes the files before the viewer
        // reads them.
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
    }
    BenchHost host;
    viewer::Viewer v(host, folder, folder + "corvane");
    v.FormCreate();
    v.TrackMenuClick({"t"}, "features", "posn");
    std::printf("%d contigs, 1 track: whole genome 10000 x %d px\n", contigs,
                map::MapHeight(contigs, 1));
    // Only one run per format here, since each whole-genome picture of this many contigs is large.
    WholeGenomeFigures(v, folder, 1);
    std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    // `--demo` runs the first case alone. `--contigs N` runs the second alone with N contigs,
    // where a non-numeric N gives 0 through atoi. Any other arguments run both, the second with
    // 50000 contigs.
    if (argc == 2 && std::strcmp(argv[1], "--demo") == 0) {
        DemoGenomeWithBigTracks();
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--contigs") == 0) {
        FragmentedAssembly(std::atoi(argv[2]));
        return 0;
    }
    DemoGenomeWithBigTracks();
    FragmentedAssembly(50000);
    return 0;
}
