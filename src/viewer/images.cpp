// Map images: the whole genome at a fixed width and the shown picture, as BMP files; pictures
// for files drawn band by band; the bands of the shown picture drawn as the view scrolls.

#include <algorithm>
#include <limits>
#include <optional>

#include "map/bmp.h"
#include "map/draw.h"
#include "map/subset.h"
#include "platform/error.h"
#include "viewer/viewer.h"

namespace corvane::viewer {

namespace {

// A track host that shows nothing: the bands after the first read the same files again, and a
// warning (a missing file) is shown once.
class QuietHost : public tracks::TrackHost {
  public:
    void ShowWarning(const std::string&) override {}
};

std::string PictureSize(int width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// A picture's height as a row count a picture can have.
int CheckedHeight(int width, std::int64_t height) {
    if (height > std::numeric_limits<std::int32_t>::max())
        throw Error(Viewer::TallPictureMessage(width, height));
    return static_cast<int>(height);
}

}  // namespace

std::string Viewer::TallPictureMessage(int width, std::int64_t height) {
    return "The picture of " + PictureSize(width, height) +
           " is taller than a picture can be (2147483647 rows). Put fewer tracks on display "
           "(each is a lane of every chromosome) or use a chromosomes file with fewer "
           "chromosomes.";
}

int Viewer::ViewRows() const {
    return std::max(host_.PanelClientSize().height, 0);
}

void Viewer::ShowRowsInView() {
    if (!genomeLoaded_ || redrawing_)
        return;
    const map::Geometry& g = shownState_.geometry;
    if (g.width <= 0 || g.height <= 0)
        return;
    const std::int64_t viewTop = -std::int64_t{imageTop_};
    const int viewRows = ViewRows();
    if (map::BandHoldsView({shown_.Top(), shown_.Height()}, viewTop, viewRows, g.height))
        return;
    // A step beyond a whole band shows the rows in view first and leaves the margins for when
    // the window is idle. A step beyond those rows before then (the user scrolls on faster than
    // the idle work comes) draws the whole band at once, so that the steps that follow are
    // within it.
    const bool viewFirst = !bandPending_;
    bandPending_ = false;
    const map::RowBand rows = viewFirst ? map::RowsInView(viewTop, viewRows, g.height)
                                        : map::BandAround(viewTop, viewRows, g.height);
    // Drawn in place: the band's memory is reused from step to step, also while it holds only
    // the rows in view (the margins follow into the other canvas, exchanged with this one).
    shown_.SetBand(g.width, rows.top, rows.rows, true);
    try {
        DrawShownBand(shown_);
    } catch (...) {
        ShowBand();
        throw;
    }
    ShowBand();
    if (viewFirst) {
        bandPending_ = true;
        host_.RequestIdleWork();
    }
}

void Viewer::ExtendBand() {
    if (!bandPending_ || !genomeLoaded_ || redrawing_ || !drawnIsShown_)
        return;
    bandPending_ = false;
    const map::Geometry& g = shownState_.geometry;
    const std::int64_t viewTop = -std::int64_t{imageTop_};
    const int viewRows = ViewRows();
    const map::RowBand shown{shown_.Top(), shown_.Height()};
    // The view left the rows shown: the scroll that moved it drew what it needs.
    if (g.width <= 0 || !map::BandHoldsView(shown, viewTop, viewRows, g.height))
        return;
    const map::RowBand rows = map::BandAround(viewTop, viewRows, g.height);
    if (rows == shown)
        return;
    // Drawn into the spare canvas while shown_ stays on screen, then exchanged with it just
    // before it is shown: the window never refers to a canvas being resized or drawn. The
    // spare canvas keeps the colours set for the next redraw.
    const map::Palette drawing = mapBitmap_.PaletteInUse();
    mapBitmap_.SetBand(g.width, rows.top, rows.rows);
    mapBitmap_.SetPalette(shown_.PaletteInUse());
    const auto showExtended = [&] {
        std::swap(shown_, mapBitmap_);
        mapBitmap_.SetPalette(drawing);
        ShowBand();
    };
    try {
        DrawShownBand(mapBitmap_);
    } catch (...) {
        showExtended();
        throw;
    }
    showExtended();
}

void Viewer::DrawShownBand(map::MapCanvas& band) {
    // The track warnings were shown when the picture was drawn; its other bands repeat none.
    QuietHost quiet;
    long double graphMin = 0;
    long double graphMax = 0;
    const DrawingScope drawing(redrawing_);
    // A track file that went bad since stops the band where a redraw would stop: the caller
    // shows what was drawn, and the error goes on to it.
    DrawMapContent(band, shownState_, quiet, graphMin, graphMax);
}

void Viewer::ShowBand() {
    host_.ShowMapRows(shown_);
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
    map::PictureFileWriter out(path, map::PictureFormat::Bmp);
    RenderShown(out);
}

void Viewer::DrawPicture(const MapState& state, const map::Palette& palette, map::BandSink& sink,
                         std::uint64_t bandBytes, bool warn, map::Annotation annotation) {
    // The map's bands, restricted to the chromosomes sink asks for, then named and ruled.
    const std::vector<int> only = sink.Chromosomes();
    map::Geometry kept = state.geometry;
    kept.chromosomeCount = only.empty() ? kept.chromosomeCount : static_cast<int>(only.size());
    std::optional<map::AnnotatedPictureSink> annotated;
    if (annotation == map::Annotation::NamesAndRuler)
        annotated.emplace(sink, kept, [this, only](int i) {
            return genome_.ChromosomeName(only.empty() ? i : only[static_cast<std::size_t>(i - 1)]);
        });
    map::BandSink& named = annotated ? static_cast<map::BandSink&>(*annotated) : sink;
    std::optional<map::ChromosomeSubsetSink> subset;
    if (!only.empty())
        subset.emplace(named, state.geometry, only);
    map::BandSink& out = subset ? static_cast<map::BandSink&>(*subset) : named;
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
    else
        ShowRowsInView();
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
    DrawPicture(MapState{g, displayList_, exaggerate_}, mapBitmap_.PaletteInUse(), sink, bandBytes,
                true, annotation);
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
    DrawPicture(MapState{g, displayList_, exaggerate_}, mapBitmap_.PaletteInUse(), sink, bandBytes,
                true, annotation);
    return true;
}

bool Viewer::RenderShown(map::BandSink& sink, std::uint64_t bandBytes, map::Annotation annotation) {
    if (!genomeLoaded_ || redrawing_ || shownState_.geometry.width <= 0 ||
        shownState_.geometry.height <= 0)
        return false;
    const BusyScope busy(host_);
    DrawPicture(shownState_, shown_.PaletteInUse(), sink, bandBytes, false, annotation);
    return true;
}

}  // namespace corvane::viewer
