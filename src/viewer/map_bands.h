#pragma once
// The map bands: the pictures of the map the window shows, laid out, drawn and shown.
//
// The band. The window draws and keeps only a band of the map: the rows in view and a margin
// above and below (map::BandAround), drawn as the whole map would have them. A canvas holding a
// band knows its first row (Top()) and takes rows of the whole map (Pixel(x, y), Row(y)). There
// are two canvases: the band drawn last and the band on screen. A redraw draws into the first
// while the second stays on screen (a track's message box runs nested events); ShowMap then
// exchanges the two, so the window never refers to a canvas being resized or drawn. Scrolling
// beyond the band shown draws the rows of the new view, of the same picture (what the shown
// picture was drawn from is kept): a scroll step beyond the band draws only the rows in view
// and shows them at once (ViewerHost::ShowMapRows); the margins around them follow as idle work
// (ViewerHost::RequestIdleWork, then ExtendBand). A picture for a file is drawn band by band too
// (map::DrawInBands), so its memory does not grow with its height.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "genome/genome.h"
#include "map/annotate.h"
#include "map/canvas.h"
#include "map/layout.h"
#include "map/legend.h"
#include "map/picture.h"
#include "tracks/tracks.h"
#include "viewer/host.h"
#include "viewer/range_controls.h"
#include "viewer/regions.h"

namespace corvane::viewer {

// What the bands draw from and read afresh at every redraw: the genome and the view the Viewer
// keeps. Every member refers to the Viewer's own state, which outlives the bands.
struct MapSources {
    ViewerHost& host;
    const genome::Folders& folders;
    const genome::Genome& genome;
    const std::optional<genome::ChromosomeLookup>& chromosomes;
    const tracks::DisplayList& displayList;
    const RangeControls& range;
    const bool& exaggerate;
    const bool& genomeLoaded;
    const bool& mapReady;
    // The record store redraws use, or none (records switched off or none handed in).
    std::function<tracks::RecordStore*()> records;
};

class MapBands {
  public:
    explicit MapBands(MapSources sources);

    // --- the picture on screen (map_bands.cpp) -------------------------------------------------
    // A resize of the panel, a new track or a new range: lays out, redraws and shows the map once
    // it is ready; during a redraw, the redraw runs again when it is done.
    void Refresh();
    // The scroll bar moved to position: the picture's top follows, then the rows in view.
    void ScrollTo(int position);
    // The interface colours that system colour values (clBtnFace, ...) paint: the window hands
    // in its own at start-up and whenever they change; without a window the fixed ones of
    // map::Palette hold. A change redraws the map once it is ready.
    void SetPalette(const map::Palette& palette);
    const map::Palette& ColourPalette() const { return mapBitmap_.PaletteInUse(); }
    // The layout pass: the map's width, height and scale for the panel's size and the range, the
    // picture's top at 0, and ViewerHost::ApplyLayout. Nothing is allocated or drawn.
    void LayoutMap();
    // Draws the band around the view from the range controls, the display list and the
    // exaggeration into the band drawn last (not the one on screen), after settling the view's
    // range and scale. Nothing before the genome is loaded. Called again while it runs (a nested
    // event), it notes the call and draws once more when done. A map too tall for the window or
    // for memory shows an empty picture and throws corvane::Error with the reason.
    void RedrawMap();
    // Puts the band drawn last on screen (ViewerHost::ShowMap), exchanging it with the band
    // shown, then draws the rows in view if a scroll during the redraw moved them out of it.
    // Nothing while a redraw runs (its own ShowMap follows).
    void ShowMap();
    // The view's range and scale from the range controls, laid out, without drawing (the start
    // of a caller that needs the layout but no picture).
    void LayOutWithoutDrawing();
    // A scroll step beyond the band drew only the rows in view; ExtendBand, run as idle work
    // (ViewerHost::RequestIdleWork), draws the band around the view and shows it, the rows in
    // view unchanged. It does nothing when no such band is pending, the picture was redrawn
    // since, or the view left those rows.
    void ExtendBand();
    const map::MapCanvas& MapBitmap() const { return drawnIsShown_ ? shown_ : mapBitmap_; }
    const map::MapCanvas& ShownPicture() const { return shown_; }
    const map::Geometry& ShownGeometry() const { return shownState_.geometry; }
    const map::Geometry& Geometry() const { return geometry_; }
    // The genome was loaded: its chromosome count and the range of the first picture.
    void SetGenomeView(int chromosomeCount, std::int32_t first, std::int32_t last);
    // The scale before anything is laid out.
    void SetScale(std::int32_t scale) { geometry_.scale = scale; }
    // The picture's and overlay's width.
    int DrawingWidth() const { return imageWidth_; }
    // The picture's top: 0 after a layout, minus the scroll position.
    int ImageTop() const { return imageTop_; }
    // While set, a layout pass puts the scroll position here (within its bounds) instead of at
    // the top: a zoom that keeps the rows under the pointer where they are. Cleared with nullopt.
    void KeepScroll(std::optional<int> position) { keptScroll_ = position; }
    // The lanes of each chromosome block: one per track on display, at least one.
    int LaneCount() const;

    // --- pictures for files (images.cpp) -------------------------------------------------------
    // Draws the whole genome width pixels wide (width >= 1; corvane::Error otherwise), with the
    // current lanes: range 1 to GenomeSpan at scale GenomeSpan div width (1 when that is 0),
    // backbones, every displayed track, separators. The picture goes to sink band by band
    // (bands of at most bandBytes of pixels, see map::DrawInBands), so its memory does not grow
    // with its height; the map on screen, the view and its geometry stay as they are. A warning
    // of a track (a missing file) is shown once, however many bands there are. The busy
    // pointer is on throughout. False, and nothing drawn, before the genome is loaded or while
    // a redraw is running; exceptions of the drawing and of sink go on to the caller. With
    // NamesAndRuler the picture holds the chromosome names at its left and a ruler above the
    // map, which stays pixel for pixel as without them (map::AnnotatedPictureSink).
    bool RenderGenomeMap(int width, map::BandSink& sink, std::uint64_t bandBytes,
                         map::Annotation annotation, const std::vector<Region>* regions = nullptr);
    // The picture that the next redraw would show (the range controls' range, the panel's
    // width, the tracks on display), drawn band by band into sink as RenderGenomeMap does,
    // without the memory of the whole map; nothing on screen changes. False before the genome
    // is loaded or while a redraw is running.
    // With regions, their bands are laid over the map's pixels of each band (PaintRegionBands)
    // before the names, ruler and legend go around it; without them the picture is the map's.
    bool RenderView(map::BandSink& sink, std::uint64_t bandBytes, map::Annotation annotation,
                    const std::vector<Region>* regions = nullptr);
    // The shown picture whole, from its top row, drawn band by band into sink from what it was
    // drawn from (range, width, tracks on display, exaggeration, colours): the rows the screen
    // shows of it, and the rows it would show when scrolled. Warnings of the tracks were shown
    // when the picture was first drawn and are not repeated. False while nothing is shown,
    // before the genome is loaded or while a redraw is running.
    bool RenderShown(map::BandSink& sink, std::uint64_t bandBytes, map::Annotation annotation,
                     const std::vector<Region>* regions = nullptr);
    // The whole genome, width pixels wide, as a 24-bit BMP file at path (atomically, band by
    // band).
    void SaveGenomeMap(const std::string& path, int width);
    // The shown picture (the whole map from its top row) as a 24-bit BMP file at path,
    // atomically, drawn band by band (RenderShown). Nothing is written while no picture has been
    // shown.
    void SaveScreenMap(const std::string& path);
    // Why a picture (a file's, or the map for the screen) of width x height pixels cannot be
    // drawn: taller than a row count can be (2^31 - 1 rows).
    static std::string TallPictureMessage(int width, std::int64_t height);

  private:
    // What a picture of the map is drawn from, besides the genome and the colours.
    struct MapState {
        map::Geometry geometry;
        tracks::DisplayList displayList;
        bool exaggerate = false;
    };
    // A track host that shows nothing: the bands after the first read the same files again, and
    // a warning (a missing file) is shown once.
    class QuietHost : public tracks::TrackHost {
      public:
        void ShowWarning(const std::string&) override {}
    };
    // A drawing of the bitmap is under way for the scope's lifetime.
    class DrawingScope {
      public:
        explicit DrawingScope(bool& flag) : flag_(flag) { flag_ = true; }
        ~DrawingScope() { flag_ = false; }
        DrawingScope(const DrawingScope&) = delete;
        DrawingScope& operator=(const DrawingScope&) = delete;

      private:
        bool& flag_;
    };

    void DrawMapOnce();
    // The range and scale of the next picture from the range controls, and its layout.
    void SettleView();
    // Backbones, displayed tracks and separators over a cleared canvas (a band of the map for the
    // screen, or of a picture for a file), warnings of the tracks shown through host.
    void DrawMapContent(map::MapCanvas& canvas, const MapState& state, tracks::TrackHost& host,
                        long double& graphMin, long double& graphMax) const;
    // The legend of a picture of state: each track on display with its menu caption and the
    // colour of its header 1, then the scale.
    map::Legend LegendOf(const MapState& state, const map::Palette& palette) const;
    // Draws the picture state describes band by band into sink (see RenderGenomeMap); warn:
    // a warning of a track is shown (once), else none; annotation: names and
    // ruler around the map (map::AnnotatedPictureSink); a legend under it all when sink asks
    // for one (map::LegendPictureSink).
    void DrawPicture(const MapState& state, const map::Palette& palette, map::BandSink& sink,
                     std::uint64_t bandBytes, bool warn, map::Annotation annotation,
                     const std::vector<Region>* regions = nullptr);
    // When the rows in view are not all in the band shown, draws them from what the shown
    // picture was drawn from and shows them (ShowMapRows), and asks for ExtendBand as idle work;
    // while that is still pending, draws the whole band around them instead. Not while a
    // redraw runs: its ShowMap catches up.
    void ShowRowsInView();
    // Draws band (its rows of the shown picture) from what the shown picture was drawn from,
    // quietly: warnings of its tracks were shown when the picture was drawn.
    void DrawShownBand(map::MapCanvas& band);
    // Puts the band just drawn into shown_ on screen.
    void ShowBand();
    // The rows in view: from the scroll position, the panel's height.
    int ViewRows() const;

    ViewerHost& host_;
    const genome::Folders& folders_;
    const genome::Genome& genome_;
    const std::optional<genome::ChromosomeLookup>& chromosomes_;
    const tracks::DisplayList& displayList_;
    const RangeControls& range_;
    const bool& exaggerate_;
    const bool& genomeLoaded_;
    const bool& mapReady_;
    std::function<tracks::RecordStore*()> records_;

    // While the picture drawn last is the one shown (drawnIsShown_), shown_ holds it, scrolling
    // draws its bands there, and mapBitmap_'s pixels are only memory kept for the next redraw.
    map::MapCanvas mapBitmap_;   // the band drawn last, unless drawnIsShown_
    map::MapCanvas shown_;       // the band on screen; the host shows it without a copy
    MapState drawnState_;        // what the picture drawn last was drawn from
    MapState shownState_;        // what shown_ was drawn from
    bool drawnIsShown_ = false;  // the picture drawn last is shown_'s
    bool bandPending_ = false;   // shown_ holds only the rows in view; ExtendBand adds the margins
    map::Geometry geometry_;
    int imageWidth_ = 105;  // the picture's and overlay's width; the design size until laid out
    long double graphMin_ = 0;
    long double graphMax_ = 0;
    bool redrawing_ = false;    // a redraw is under way (a message box may run nested events)
    bool redrawAgain_ = false;  // a nested event asked for another redraw
    int imageTop_ = 0;          // the picture's top: 0 after a layout, minus the scroll position
    std::optional<int> keptScroll_;  // see KeepScroll
};

}  // namespace corvane::viewer
