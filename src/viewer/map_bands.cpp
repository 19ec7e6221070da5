// The map bands on screen: the layout, the redraw into the band drawn last, showing it, and the
// rows drawn as the view scrolls (the band is described in map_bands.h).

#include "viewer/map_bands.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "map/draw.h"
#include "platform/error.h"
#include "platform/locale.h"

namespace corvane::viewer {

MapBands::MapBands(MapSources sources)
    : host_(sources.host),
      folders_(sources.folders),
      genome_(sources.genome),
      chromosomes_(sources.chromosomes),
      displayList_(sources.displayList),
      range_(sources.range),
      exaggerate_(sources.exaggerate),
      genomeLoaded_(sources.genomeLoaded),
      mapReady_(sources.mapReady),
      records_(std::move(sources.records)) {}

void MapBands::SetGenomeView(int chromosomeCount, std::int32_t first, std::int32_t last) {
    geometry_.chromosomeCount = chromosomeCount;
    geometry_.first = first;
    geometry_.last = last;
}

void MapBands::LayOutWithoutDrawing() {
    // The panel resize handler's layout pass, then the redraw's own, without the drawing.
    LayoutMap();
    SettleView();
}

int MapBands::LaneCount() const {
    return displayList_.empty() ? 1 : static_cast<int>(displayList_.size());
}

void MapBands::Refresh() {
    if (!mapReady_)
        return;
    if (redrawing_) {
        redrawAgain_ = true;
        return;
    }
    LayoutMap();
    RedrawMap();
    ShowMap();
}

void MapBands::ScrollTo(int position) {
    imageTop_ = -position;
    host_.SetImageTop(-position);
    ShowRowsInView();
}

void MapBands::SetPalette(const map::Palette& palette) {
    if (palette == mapBitmap_.PaletteInUse())
        return;
    mapBitmap_.SetPalette(palette);
    if (mapReady_) {
        RedrawMap();
        ShowMap();
    }
}

// The layout pass of every redraw and resize: how wide, how tall and at what scale the map is
// for the panel and the range, told to the host so it sizes the picture and the scroll bar.
void MapBands::LayoutMap() {
    const PanelSize panel = host_.PanelClientSize();
    geometry_.rowPitch = map::kRowPitch;
    geometry_.laneCount = LaneCount();
    geometry_.chromosomeCount = genome_.chromosomeCount;
    const map::Layout layout =
        map::ComputeLayout(geometry_.chromosomeCount, geometry_.laneCount, geometry_.first,
                           geometry_.last, panel.width, panel.height);
    geometry_.width = layout.width;
    geometry_.height = layout.height;
    geometry_.scale = layout.scale;
    // The bitmap takes this size when it is drawn (DrawMapOnce), once its memory is known to be
    // there: a layout alone allocates nothing, so a picture that goes to a file band by band
    // never needs the memory of the whole map.
    imageWidth_ = layout.width;
    imageTop_ = 0;
    map::Layout placed = layout;
    if (keptScroll_ && layout.scrollBarVisible) {
        placed.scrollPosition = std::clamp(*keptScroll_, 0, layout.scrollMax);
        imageTop_ = -placed.scrollPosition;
    }
    host_.ApplyLayout(placed);
}

// The redraw: one DrawMapOnce, repeated while a nested event (a track's message box) asks for
// another, so the band drawn last always reflects the latest range, lanes and panel size.
void MapBands::RedrawMap() {
    // Without complete genome tables there is no map to draw.
    if (!genomeLoaded_)
        return;
    // A message box shown by a track reader runs a nested event loop; a resize or range change
    // delivered there must not lay out the bitmap under the reader. It is noted and the whole
    // redraw runs again once the current one is done.
    if (redrawing_) {
        redrawAgain_ = true;
        return;
    }
    const DrawingScope drawing(redrawing_);
    do {
        redrawAgain_ = false;
        DrawMapOnce();
    } while (redrawAgain_);
}

void MapBands::SettleView() {
    geometry_.first = range_.First().Value();
    geometry_.last = range_.Last().Value();
    geometry_.scale = map::ScaleFor(geometry_.first, geometry_.last, imageWidth_);
    host_.SetScaleCaption(map::ScaleCaption(geometry_.scale));
    LayoutMap();
}

void MapBands::DrawMapOnce() {
    SettleView();
    const std::int64_t height = map::MapHeightWide(geometry_.chromosomeCount, geometry_.laneCount);
    drawnIsShown_ = false;
    bandPending_ = false;
    drawnState_ = MapState{geometry_, displayList_, exaggerate_};
    std::optional<std::string> problem;
    if (height > std::numeric_limits<std::int32_t>::max()) {
        problem = TallPictureMessage(geometry_.width, height);
    } else if (height > host_.MapRowsLimit()) {
        problem = "The map of " + std::to_string(geometry_.width) + " x " + std::to_string(height) +
                  " pixels is taller than the window can show (" +
                  std::to_string(host_.MapRowsLimit()) +
                  " rows). Put fewer tracks on display (each is a lane of every chromosome) or "
                  "use a chromosomes file with fewer chromosomes. Save Genome Map and Export Map "
                  "Image still write the whole genome.";
    } else {
        const map::RowBand band =
            map::BandAround(-std::int64_t{imageTop_}, ViewRows(), geometry_.height);
        try {
            mapBitmap_.SetBand(geometry_.width, band.top, band.rows);
        } catch (const std::bad_alloc&) {
            problem = "There is not enough memory to draw the map's " + std::to_string(band.rows) +
                      " rows in view, " + std::to_string(geometry_.width) +
                      " pixels wide. Make the window smaller or close other programs.";
        }
    }
    if (problem) {
        // Nothing of the old picture stays on screen under the new layout.
        mapBitmap_.SetSize(0, 0);
        drawnState_.geometry.width = 0;
        drawnState_.geometry.height = 0;
        shown_ = mapBitmap_;
        shownState_ = drawnState_;
        drawnIsShown_ = true;
        host_.ShowMap(shown_);
        throw Error(*problem);
    }
    DrawMapContent(mapBitmap_, drawnState_, host_, graphMin_, graphMax_);
}

void MapBands::DrawMapContent(map::MapCanvas& canvas, const MapState& state,
                              tracks::TrackHost& host, long double& graphMin,
                              long double& graphMax) const {
    map::DrawBackbones(canvas, state.geometry, *chromosomes_);
    tracks::TrackContext ctx{canvas,
                             state.geometry,
                             genome_,
                             *chromosomes_,
                             folders_.program,
                             state.exaggerate,
                             platform::DecimalSeparator(),
                             host,
                             graphMin,
                             graphMax};
    ctx.records = records_();
    tracks::TrackReaders readers(ctx);
    map::DrawTracks(state.displayList, readers);
    map::DrawSeparators(canvas, state.geometry);
}

// Showing the redraw: the band drawn last becomes the band on screen.
void MapBands::ShowMap() {
    if (!genomeLoaded_ || redrawing_)
        return;
    if (!drawnIsShown_) {
        // The picture drawn goes on screen by exchanging the two canvases' pixels, not by a
        // copy; the one shown before becomes the memory the next redraw draws into. The
        // colours the next redraw paints stay those set for drawing.
        std::swap(shown_, mapBitmap_);
        mapBitmap_.SetPalette(shown_.PaletteInUse());
        shownState_ = drawnState_;
        drawnIsShown_ = true;
    }
    host_.ShowMap(shown_);
    // A scroll delivered while the picture was drawn (a message box of a track runs nested
    // events) may have moved the view beyond the band drawn.
    ShowRowsInView();
}

int MapBands::ViewRows() const {
    return std::max(host_.PanelClientSize().height, 0);
}

void MapBands::ShowRowsInView() {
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

void MapBands::ExtendBand() {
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

void MapBands::DrawShownBand(map::MapCanvas& band) {
    // The track warnings were shown when the picture was drawn; its other bands repeat none.
    QuietHost quiet;
    long double graphMin = 0;
    long double graphMax = 0;
    const DrawingScope drawing(redrawing_);
    // A track file that went bad since stops the band where a redraw would stop: the caller
    // shows what was drawn, and the error goes on to it.
    DrawMapContent(band, shownState_, quiet, graphMin, graphMax);
}

void MapBands::ShowBand() {
    host_.ShowMapRows(shown_);
}

}  // namespace corvane::viewer
