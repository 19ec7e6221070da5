// Map images: the whole genome at a fixed width and the shown picture, as BMP files; pictures
// for files drawn band by band; the size of the map drawn for the screen.

#include <cinttypes>
#include <cstdio>
#include <limits>
#include <optional>

#include "map/bmp.h"
#include "map/draw.h"
#include "platform/error.h"
#include "platform/memory.h"
#include "viewer/viewer.h"

namespace corvane::viewer {

namespace {

// A track host that shows nothing: the bands after the first read the same files again, and a
// warning (a missing file) is shown once.
class QuietHost : public tracks::TrackHost {
  public:
    void ShowWarning(const std::string&) override {}
};

// "1.5 GB", "640 MB": a size in bytes for a message.
std::string Size(std::uint64_t bytes) {
    char text[32];
    if (bytes >= (std::uint64_t{1} << 30))
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / (1 << 30));
    else
        std::snprintf(text, sizeof text, "%" PRIu64 " MB", (bytes + (1 << 20) - 1) >> 20);
    return text;
}

std::string PictureSize(int width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// A picture's height as a row count a picture can have.
int CheckedHeight(int width, std::int64_t height) {
    if (height > std::numeric_limits<std::int32_t>::max())
        throw Error("The picture of " + PictureSize(width, height) +
                    " is taller than a picture can be (2147483647 rows). Put fewer tracks on "
                    "display (each is a lane of every chromosome) or use a chromosomes file "
                    "with fewer chromosomes.");
    return static_cast<int>(height);
}

}  // namespace

std::uint64_t Viewer::ShownPictureLimit() {
    return std::min(kMaxShownPictureBytes, platform::AvailableMemory() / 4);
}

std::optional<std::string> Viewer::ShownPictureProblem(int width, std::int64_t height) {
    const std::uint64_t bytes = std::uint64_t{4} * static_cast<std::uint64_t>(std::max(width, 0)) *
                                static_cast<std::uint64_t>(std::max<std::int64_t>(height, 0));
    const std::uint64_t limit = ShownPictureLimit();
    if (bytes <= limit && height <= std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return ShownPictureMessage(width, height, limit);
}

std::string Viewer::ShownPictureMessage(int width, std::int64_t height, std::uint64_t limit) {
    const std::uint64_t bytes = std::uint64_t{4} * static_cast<std::uint64_t>(std::max(width, 0)) *
                                static_cast<std::uint64_t>(std::max<std::int64_t>(height, 0));
    return "The map of " + PictureSize(width, height) + " needs " + Size(bytes) +
           " of memory; the window draws maps of up to " + Size(limit) +
           " on this computer. Put fewer tracks on display (each is a lane of every "
           "chromosome), make the window narrower, or use a chromosomes file with fewer "
           "chromosomes. Save Genome Map and Export Map Image still write the whole genome.";
}

void Viewer::SaveGenomeMap1Click() {
    SaveGenomeMap(folders_.program + kGenomeMapFile, kGenomeMapWidth);
}

void Viewer::SaveMap1Click() {
    SaveScreenMap(folders_.program + kScreenMapFile);
}

void Viewer::SaveGenomeMap(const std::string& path, int width) {
    map::PictureFileWriter out(path, map::PictureFormat::Bmp);
    RenderGenomeMap(width, out);
}

void Viewer::SaveScreenMap(const std::string& path) {
    if (shown_.Width() == 0 || shown_.Height() == 0)
        return;
    const BusyScope busy(host_);
    map::WriteBmpFile(path, shown_);
}

void Viewer::DrawPicture(const map::Geometry& geometry, map::BandSink& sink,
                         std::uint64_t bandBytes, map::Annotation annotation) {
    std::optional<map::AnnotatedPictureSink> annotated;
    if (annotation == map::Annotation::NamesAndRuler)
        annotated.emplace(sink, geometry, [this](int i) { return genome_.ChromosomeName(i); });
    map::BandSink& out = annotated ? static_cast<map::BandSink&>(*annotated) : sink;
    QuietHost quiet;
    // The graph range of the last graph drawn is the screen's; a picture for a file keeps its
    // own.
    long double graphMin = 0;
    long double graphMax = 0;
    bool redrawAgain = false;
    {
        const DrawingScope drawing(redrawing_);
        try {
            map::DrawInBands(
                geometry.width, geometry.height, bandBytes, mapBitmap_.PaletteInUse(),
                [&](map::MapCanvas& band, bool first) {
                    DrawMapContent(band, geometry,
                                   first ? static_cast<tracks::TrackHost&>(host_) : quiet, graphMin,
                                   graphMax);
                },
                out);
        } catch (...) {
            redrawAgain_ = false;
            throw;
        }
        redrawAgain = redrawAgain_;
        redrawAgain_ = false;
    }
    // A resize or range change delivered while a message box was open was held back: the map
    // on screen catches up now.
    if (redrawAgain)
        PanScrollResize();
}

bool Viewer::RenderGenomeMap(int width, map::BandSink& sink, std::uint64_t bandBytes,
                             map::Annotation annotation) {
    if (!genomeLoaded_ || redrawing_)
        return false;
    if (width < 1)
        throw Error("The width of the genome picture must be at least 1 pixel.");
    const BusyScope busy(host_);
    map::Geometry g = geometry_;
    g.rowPitch = map::kRowPitch;
    g.first = 1;
    g.last = genome_.genomeSpan;
    // GenomeSpan div width, but at least 1 (a genome narrower than the picture).
    g.scale = map::ScaleFor(1, genome_.genomeSpan, width);
    g.laneCount = LaneCount();
    g.chromosomeCount = genome_.chromosomeCount;
    g.width = width;
    g.height = CheckedHeight(width, map::MapHeightWide(g.chromosomeCount, g.laneCount));
    DrawPicture(g, sink, bandBytes, annotation);
    return true;
}

bool Viewer::RenderView(map::BandSink& sink, std::uint64_t bandBytes, map::Annotation annotation) {
    if (!genomeLoaded_ || redrawing_)
        return false;
    const BusyScope busy(host_);
    // What DrawMapOnce lays out and draws, in a geometry of its own.
    map::Geometry g = geometry_;
    g.rowPitch = map::kRowPitch;
    g.first = seFirstnt_.Value();
    g.last = seLastnt_.Value();
    g.laneCount = LaneCount();
    g.chromosomeCount = genome_.chromosomeCount;
    const PanelSize panel = host_.PanelClientSize();
    const map::Layout layout = map::ComputeLayout(g.chromosomeCount, g.laneCount, g.first, g.last,
                                                  panel.width, panel.height);
    g.width = layout.width;
    g.scale = layout.scale;
    g.height = CheckedHeight(g.width, map::MapHeightWide(g.chromosomeCount, g.laneCount));
    DrawPicture(g, sink, bandBytes, annotation);
    return true;
}

}  // namespace corvane::viewer
