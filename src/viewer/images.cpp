// Pictures of the map for files: the whole genome at a given width, the view, and the shown
// picture, each drawn band by band (map::DrawInBands) into a sink or a BMP file.

#include <algorithm>
#include <limits>
#include <optional>

#include "map/bmp.h"
#include "map/draw.h"
#include "map/legend.h"
#include "map/subset.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "tracks/track_look.h"
#include "viewer/map_bands.h"

namespace corvane::viewer {

namespace {

std::string PictureSize(int width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// A picture's height as a row count a picture can have.
int CheckedHeight(int width, std::int64_t height) {
    if (height > std::numeric_limits<std::int32_t>::max())
        throw Error(MapBands::TallPictureMessage(width, height));
    return static_cast<int>(height);
}

}  // namespace

std::string MapBands::TallPictureMessage(int width, std::int64_t height) {
    return "The picture of " + PictureSize(width, height) +
           " is taller than a picture can be (2147483647 rows). Put fewer tracks on display "
           "(each is a lane of every chromosome) or use a chromosomes file with fewer "
           "chromosomes.";
}

void MapBands::SaveGenomeMap(const std::string& path, int width) {
    map::PictureFileWriter out(path, map::PictureFormat::Bmp);
    RenderGenomeMap(width, out, map::kBandBytes, map::Annotation::None);
}

void MapBands::SaveScreenMap(const std::string& path) {
    map::PictureFileWriter out(path, map::PictureFormat::Bmp);
    RenderShown(out, map::kBandBytes, map::Annotation::None);
}

map::Legend MapBands::LegendOf(const MapState& state, const map::Palette& palette) const {
    map::Legend legend;
    legend.scale = state.geometry.scale;
    legend.palette = palette;
    const char separator = platform::DecimalSeparator();
    for (const map::TrackEntry& entry : state.displayList) {
        map::LegendEntry line;
        line.caption = entry.Caption();
        // The colour of header 1; a track without one, whose colour cannot be read or whose
        // rows carry their own colours (expr) has no swatch.
        try {
            if (const auto path = map::ResolveTrackFile(folders_.program, entry)) {
                const tracks::TrackLook look = tracks::ReadTrackLook(*path, separator);
                if (tracks::KindHasColour(look.kind) && !look.colour.empty())
                    line.colour = genome::ResolveColour(genome_.colourTable, look.colour);
            }
        } catch (const std::exception&) {
        }
        legend.entries.push_back(std::move(line));
    }
    return legend;
}

void MapBands::DrawPicture(const MapState& state, const map::Palette& palette, map::BandSink& sink,
                           std::uint64_t bandBytes, bool warn, map::Annotation annotation,
                           const std::vector<Region>* regions) {
    // The legend under everything, when sink asks for one.
    std::optional<map::LegendPictureSink> legend;
    if (sink.WantsLegend())
        legend.emplace(sink, LegendOf(state, palette));
    map::BandSink& withLegend = legend ? static_cast<map::BandSink&>(*legend) : sink;
    // The map's bands, restricted to the chromosomes sink asks for, then named and ruled.
    const std::vector<int> only = sink.Chromosomes();
    map::Geometry kept = state.geometry;
    kept.chromosomeCount = only.empty() ? kept.chromosomeCount : static_cast<int>(only.size());
    std::optional<map::AnnotatedPictureSink> annotated;
    if (annotation == map::Annotation::NamesAndRuler)
        annotated.emplace(withLegend, kept, [this, only](int i) {
            return genome_.ChromosomeName(only.empty() ? i : only[static_cast<std::size_t>(i - 1)]);
        });
    map::BandSink& named = annotated ? static_cast<map::BandSink&>(*annotated) : withLegend;
    std::optional<map::ChromosomeSubsetSink> subset;
    if (!only.empty())
        subset.emplace(named, state.geometry, only);
    map::BandSink& out = subset ? static_cast<map::BandSink&>(*subset) : named;
    // The regions over the map's own pixels, drawn after them: without regions the picture is
    // the map's, byte for byte.
    const std::vector<RegionBand> regionBands =
        regions != nullptr ? RegionBands(state.geometry, *regions) : std::vector<RegionBand>();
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
                state.geometry.width, state.geometry.height, bandBytes, palette,
                [&](map::MapCanvas& band, bool first) {
                    DrawMapContent(band, state,
                                   first && warn ? static_cast<tracks::TrackHost&>(host_) : quiet,
                                   graphMin, graphMax);
                    if (!regionBands.empty())
                        PaintRegionBands(band, regionBands);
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
        Refresh();
    else
        ShowRowsInView();
}

bool MapBands::RenderGenomeMap(int width, map::BandSink& sink, std::uint64_t bandBytes,
                               map::Annotation annotation, const std::vector<Region>* regions) {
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
    DrawPicture(MapState{g, displayList_, exaggerate_}, mapBitmap_.PaletteInUse(), sink, bandBytes,
                true, annotation, regions);
    return true;
}

bool MapBands::RenderView(map::BandSink& sink, std::uint64_t bandBytes, map::Annotation annotation,
                          const std::vector<Region>* regions) {
    if (!genomeLoaded_ || redrawing_)
        return false;
    const BusyScope busy(host_);
    // What DrawMapOnce lays out and draws, in a geometry of its own.
    map::Geometry g = geometry_;
    g.rowPitch = map::kRowPitch;
    g.first = range_.First().Value();
    g.last = range_.Last().Value();
    g.laneCount = LaneCount();
    g.chromosomeCount = genome_.chromosomeCount;
    const PanelSize panel = host_.PanelClientSize();
    const map::Layout layout = map::ComputeLayout(g.chromosomeCount, g.laneCount, g.first, g.last,
                                                  panel.width, panel.height);
    g.width = layout.width;
    g.scale = layout.scale;
    g.height = CheckedHeight(g.width, map::MapHeightWide(g.chromosomeCount, g.laneCount));
    DrawPicture(MapState{g, displayList_, exaggerate_}, mapBitmap_.PaletteInUse(), sink, bandBytes,
                true, annotation, regions);
    return true;
}

bool MapBands::RenderShown(map::BandSink& sink, std::uint64_t bandBytes, map::Annotation annotation,
                           const std::vector<Region>* regions) {
    if (!genomeLoaded_ || redrawing_ || shownState_.geometry.width <= 0 ||
        shownState_.geometry.height <= 0)
        return false;
    const BusyScope busy(host_);
    DrawPicture(shownState_, shown_.PaletteInUse(), sink, bandBytes, false, annotation, regions);
    return true;
}

}  // namespace corvane::viewer
