#pragma once
// The main window's state and behaviour without any toolkit.
//
// Viewer is the layer the window and the command-line tool talk to. It owns the genome tables,
// the display list, the zoom history and the start-up state, and four parts, each with its own
// state: the range controls (range_controls.h), the map bands (map_bands.h: the pictures laid
// out, drawn and shown, and pictures for files), the folder menus (folder_menus.h) and the
// pointer and selection (pointer_selection.h). The user interface forwards every event to one
// operation here, which runs it on the part it concerns, and reflects the results through
// ViewerHost (host.h). Operations that fail for the user throw corvane::Error with the message
// to show; the user interface shows it in a message box at its event boundary and the program
// goes on.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "genome/gene_names.h"
#include "genome/genome.h"
#include "map/annotate.h"
#include "map/canvas.h"
#include "map/layout.h"
#include "map/picture.h"
#include "selection/search.h"
#include "tracks/tracks.h"
#include "viewer/folder_menus.h"
#include "viewer/host.h"
#include "viewer/locus.h"
#include "viewer/map_bands.h"
#include "viewer/pointer_rows.h"
#include "viewer/pointer_selection.h"
#include "viewer/range_controls.h"
#include "viewer/regions.h"
#include "viewer/session.h"

namespace corvane::viewer {

struct HistoryMenuState {
    bool undoLastGeneDisplay = false;
    bool undoLastZoom = false;
    bool zoomFullyOut = false;
    bool reset = true;
};

class Viewer {
  public:
    // programFolder: native, ending in '/'; executablePath: the native path of the executable;
    // records: where redraws and listings keep records of unchanged track files (none: every
    // redraw and listing reads the text). The store outlives the viewer.
    Viewer(ViewerHost& host, std::string programFolder, std::string executablePath,
           tracks::RecordStore* records = nullptr);
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // --- start-up and shut-down ---------------------------------------------------------------
    // The window's creation handler. A folder without the file _data/chromosomes is no genome
    // folder: its file error is thrown once the menus are built, and nothing is created in it.
    // Folder creation failures are shown through the host and start-up goes on; a file error
    // (missing colours or chromosomes file, a derived file that cannot be written) is thrown
    // after the steps done so far, and the timer stays unarmed. Chromosomes whose length is too
    // large for the map are named in one warning (genome::UnusableLengthsMessage).
    void FormCreate();
    // The start-up timer's expiry: sets MapReady and shows the first picture.
    void Timer1Timer();
    // The start-up timer's expiry for a caller that needs the map's layout but no picture (the
    // tool's listing of a drag): sets MapReady and lays the map out as the first redraw does,
    // without reading a track file or drawing. A track that cannot be drawn (a colour that
    // cannot be converted) does not stop what needs no picture.
    void StartWithoutPicture();
    bool MapReady() const { return mapReady_; }
    // True once the genome tables are complete (FormCreate ran to its end).
    bool GenomeLoaded() const { return genomeLoaded_; }

    // --- names ---------------------------------------------------------------------------------
    std::string Caption() const;           // executable base name
    std::string HelpAboutCaption() const;  // "About " + executable base name
    std::string AboutName() const;         // executable file name up to its first '.'
    const std::vector<MenuNode>& FolderMenus() const { return menus_.Entries(); }
    // See FolderMenuTree::MenuItems and FolderMenuTree::Refresh.
    const std::vector<MenuNode>* MenuItems(const std::vector<std::string>& captions) const {
        return menus_.MenuItems(captions);
    }
    void FolderMenuRefresh(const std::string& topFolder) { menus_.Refresh(topFolder); }
    const genome::Folders& Folders() const { return folders_; }

    // --- the map panel -------------------------------------------------------------------------
    // A resize of the panel (and any change that lays the map out anew): MapBands::Refresh.
    void PanScrollResize() { bands_.Refresh(); }
    void VScrollBarChange(int position) { bands_.ScrollTo(position); }
    void Exagerate1Click();  // toggles the check mark, then redraws
    bool Exaggerate() const { return exaggerate_; }
    // Whether redraws may use the records of unchanged track files (tracks::RecordStore): on
    // unless the viewer was given no record store. For the session.
    void SetTrackRecords(bool on) { trackRecords_ = on; }
    bool TrackRecords() const;
    // The record store listings use: the one redraws use, or none when records are off.
    tracks::RecordStore* ListingRecords() const;

    // --- range controls (RangeControls) --------------------------------------------------------
    const SpinModel& First() const { return range_.First(); }
    const SpinModel& Last() const { return range_.Last(); }
    void SetFirstText(const std::string& text) { range_.SetFirstText(text); }
    void SetLastText(const std::string& text) { range_.SetLastText(text); }
    void StepFirst(int steps) { range_.StepFirst(steps); }
    void StepLast(int steps) { range_.StepLast(steps); }
    void LeaveFirst() { range_.LeaveFirst(); }
    void LeaveLast() { range_.LeaveLast(); }
    void SetFirstValue(std::int32_t v) { range_.SetFirstValue(v); }
    void SetLastValue(std::int32_t v) { range_.SetLastValue(v); }
    void SettleTypedRange() { range_.SettleTypedRange(); }

    // --- tracks and history --------------------------------------------------------------------
    // A track item was clicked: parentCaptions from the top-level folder entry down. ShowTrack
    // of its entry (map::TrackEntry::FromMenu).
    void TrackMenuClick(const std::vector<std::string>& parentCaptions, const std::string& caption,
                        const std::string& hint);
    // The track goes last on display (tracks::AddToDisplayList of its text form) and the map is
    // laid out, redrawn and shown.
    void ShowTrack(const map::TrackEntry& track);
    const tracks::DisplayList& DisplayList() const { return displayList_; }
    const std::vector<std::string>& ZoomHistory() const { return zoomHistory_; }
    HistoryMenuState UpdateHistoryMenu() const;
    void UndoLastGeneDisplay();
    void UndoLastZoom();
    void ZoomFullyOut();
    void Reset();
    void ZoomTo(std::int32_t first, std::int32_t last, RangeReach reach = RangeReach::ByControls);

    // --- drawing (MapBands; the band is described in map_bands.h) ----------------------------
    // The window's interface colours (MapBands::SetPalette).
    void SetPalette(const map::Palette& palette) { bands_.SetPalette(palette); }
    const map::Palette& ColourPalette() const { return bands_.ColourPalette(); }
    void LayoutMap() { bands_.LayoutMap(); }
    void RedrawMap() { bands_.RedrawMap(); }
    void ShowMap() { bands_.ShowMap(); }
    // The idle work after a scroll step beyond the band (MapBands::ExtendBand).
    void ExtendBand() { bands_.ExtendBand(); }
    // The band drawn last and the band on screen.
    const map::MapCanvas& MapBitmap() const { return bands_.MapBitmap(); }
    const map::MapCanvas& ShownPicture() const { return bands_.ShownPicture(); }
    // The geometry of the whole shown picture (its width and height are the picture's; both 0
    // while nothing is shown).
    const map::Geometry& ShownGeometry() const { return bands_.ShownGeometry(); }
    const map::Geometry& Geometry() const { return bands_.Geometry(); }
    std::int32_t Scale() const { return bands_.Geometry().scale; }
    const genome::Genome& Genome() const { return genome_; }

    // --- pointer, selection, listing and export (PointerSelection) ----------------------------
    void ImageMouseDown(MouseButton button, ShiftState shift, int x, int y) {
        pointer_.ImageMouseDown(button, shift, x, y);
    }
    void ImageMouseMove(ShiftState shift, int x, int y) { pointer_.ImageMouseMove(shift, x, y); }
    void ImageMouseUp(MouseButton button, ShiftState shift, int x, int y) {
        pointer_.ImageMouseUp(button, shift, x, y);
    }
    std::string PointerText(int x, int y) const { return pointer_.PointerText(x, y); }
    bool SelectionActive() const { return pointer_.SelectionActive(); }
    Point SelectionStart() const { return pointer_.SelectionStart(); }
    Point SelectionEnd() const { return pointer_.SelectionEnd(); }
    void ListSelection() { pointer_.ListSelection(); }
    std::optional<SelectionRegion> SelectedRegion(Point start, Point end) const {
        return pointer_.SelectedRegion(start, end);
    }
    std::string ListRegion(const SelectionRegion& region) const {
        return pointer_.ListRegion(region);
    }
    void WriteRegionListing(const SelectionRegion& region,
                            const std::function<void(std::string_view)>& write) const {
        pointer_.WriteRegionListing(region, write);
    }
    const SelectionRegion& GeneListRegion() const { return pointer_.GeneListRegion(); }
    std::string BtnSaveSeqsClick() { return pointer_.BtnSaveSeqsClick(); }
    std::vector<std::string> SaveSequences(const std::vector<std::string>& chromosomes,
                                           std::int32_t first, std::int32_t last) {
        return pointer_.SaveSequences(chromosomes, first, last);
    }

    // --- zooms and going to a place (navigation.cpp) -------------------------------------------
    // The tool bar's "Zoom in": ZoomTo the middle half of the current range.
    void Button1Click();

    // The locus box's Enter: the text read by ReadLocus (locus.h); a text that names no place
    // changes nothing and its problem is returned. Otherwise ZoomTo the LocusView for the map's
    // width (so Undo Last Zoom steps back, as after a drag), then the chromosome's block, over
    // the locus's columns, is revealed (ViewerHost::RevealMapArea); the result is empty.
    // A name that several genes carry names no single place: nothing changes, the problem says
    // so and choices (when given) receives their loci to choose from.
    std::string GoToLocus(const std::string& text, std::vector<Locus>* choices = nullptr);
    // Goes to the gene whose ID is id (exactly, else ignoring letter case) as GoToLocus goes to
    // a gene: a completion or a choice picked in the locus box.
    std::string GoToGene(const std::string& id);
    // The locus box's completions of prefix (trimmed): IDs and names that start with it
    // (genome::GeneIndex::Complete); none before genes are loaded.
    std::vector<genome::GeneMatch> CompleteLocus(const std::string& prefix) const;
    // The index of the gene table and of _data/gene_names, built at its first use, so that
    // start-up never waits for the names. A names file that cannot be read, or lines of it that
    // cannot be used, are told once in a warning; the rest is used.
    const genome::GeneIndex& Genes() const;
    // Starts building that index on a thread of its own, so that it is ready when the user first
    // types a name (the window calls it once the first picture is shown; a job that may never
    // need the names does not). Genes() then takes it, waiting for the rest when it is not done.
    void PrepareGenes();
    // Ctrl + mouse wheel over column x of the map: notches steps (positive zooms in), through
    // ZoomTo, around the nucleotide of that column (WheelZoomView). Nothing happens where the
    // range cannot change. The scroll position stays (the zoom changes no row of the map), so
    // the chromosome under the pointer stays under it.
    void WheelZoom(int x, int notches);
    // The rows of the track in the lane under (x, y) at that pixel, as the listing of a
    // selection from column x to column x + 1 on that row gives them: nullopt over white pixels,
    // outside the lanes of the tracks on display, and where the track lists no row there.
    std::optional<PointerRows> RowsAtPointer(int x, int y) const;

    // --- gene ID searches ----------------------------------------------------------------------
    // The quick search (btnQuickSearchClick) for id, exactly as typed, with the result colour;
    // when no gene line carries the ID, the genes that carry it as a name (letter case ignored).
    // Without a match: the warning "Could not find this fusarium ID!", nothing else changes, and
    // false. With matches: temp/temp.posn is replaced, the "temp" menu holds one item "temp",
    // the track is the last on display, the map is laid out, redrawn and shown, then redrawn and
    // shown once more; true. A file that cannot be written throws corvane::Error and changes
    // nothing else.
    bool QuickSearch(const std::string& id, genome::Colour colour);
    // Search2Click: shows the ID-list dialog through the host and runs ListSearch with its
    // answers. False when the dialog was closed without "Search" (nothing searched or written).
    bool Search2Click();
    // The list search: the IDs of pastedIds (selection::ParseIdList), the result written to
    // temp/<listName>.posn, a new item listName in the "temp" menu (at every search), the track
    // put last on display with a layout, redraw and show. A list name that cannot name a file
    // (selection::ListNameProblem) throws corvane::Error before anything is written, as does a
    // file that cannot be written.
    // A line that matches no ID but a gene's name finds that name's genes
    // (selection::ListSearchResult); returns how the lines were found.
    selection::ListSearchCounts ListSearch(const std::string& pastedIds, genome::Colour colour,
                                           const std::string& listName);
    // How the lines of pastedIds would be found, for the ID-list dialog's status; nothing is
    // written.
    selection::ListSearchCounts CountListSearch(const std::string& pastedIds) const;

    // --- map images ----------------------------------------------------------------------------
    static constexpr int kGenomeMapWidth = 10000;
    static constexpr const char* kGenomeMapFile = "genome_map.bmp";
    static constexpr const char* kScreenMapFile = "screen_map.bmp";
    // SaveGenomeMap1Click: the whole genome, kGenomeMapWidth wide, into the program folder's
    // "genome_map.bmp".
    void SaveGenomeMap1Click();
    // SaveMap1Click: the shown picture into the program folder's "screen_map.bmp".
    void SaveMap1Click();
    // MapBands::SaveGenomeMap.
    void SaveGenomeMap(const std::string& path, int width = kGenomeMapWidth) {
        bands_.SaveGenomeMap(path, width);
    }
    // MapBands::SaveScreenMap.
    void SaveScreenMap(const std::string& path) { bands_.SaveScreenMap(path); }
    // MapBands::RenderGenomeMap: the whole genome, band by band, into sink.
    bool RenderGenomeMap(int width, map::BandSink& sink, std::uint64_t bandBytes = map::kBandBytes,
                         map::Annotation annotation = map::Annotation::None, bool regions = false) {
        return bands_.RenderGenomeMap(width, sink, bandBytes, annotation,
                                      regions ? &regions_.Items() : nullptr);
    }
    // MapBands::RenderView: the picture the next redraw would show, into sink; with regions,
    // the regions of interest laid over it (PaintRegionBands).
    bool RenderView(map::BandSink& sink, std::uint64_t bandBytes = map::kBandBytes,
                    map::Annotation annotation = map::Annotation::None, bool regions = false) {
        return bands_.RenderView(sink, bandBytes, annotation,
                                 regions ? &regions_.Items() : nullptr);
    }
    // MapBands::RenderShown: the shown picture whole, into sink (regions as for RenderView).
    bool RenderShown(map::BandSink& sink, std::uint64_t bandBytes = map::kBandBytes,
                     map::Annotation annotation = map::Annotation::None, bool regions = false) {
        return bands_.RenderShown(sink, bandBytes, annotation,
                                  regions ? &regions_.Items() : nullptr);
    }
    // MapBands::TallPictureMessage.
    static std::string TallPictureMessage(int width, std::int64_t height) {
        return MapBands::TallPictureMessage(width, height);
    }

    // --- regions of interest (sessions.cpp) ------------------------------------------------------
    const RegionList& Regions() const { return regions_; }
    // Adds a region (fitted to its chromosome, see FitRegion) and tells the host
    // (ViewerHost::RegionsChanged). Refused (nothing added) for a region that starts beyond its
    // chromosome's end.
    RegionFit AddRegion(Region region);
    // The gene list dialog's "Add to Regions": each chromosome of the region the dialog shows,
    // over its nucleotides, named name. Returns what to tell the user (empty: nothing).
    std::string AddSelectionRegions(const SelectionRegion& region, const std::string& name);
    // Ctrl+D in the locus box: the range in view on the chromosome the locus box's text names,
    // else on the chromosome in the middle of the rows in view, named after the locus text.
    // Returns what to tell the user (empty: added, nothing cut).
    std::string AddViewRegion(const std::string& locusText);
    void RenameRegion(std::size_t index, std::string name);
    void SetRegionNote(std::size_t index, std::string note);
    void RemoveRegion(std::size_t index);
    // Zooms to the region through the zoom history (as the locus box goes to a stretch) and
    // reveals its place.
    void GoToRegion(std::size_t index);
    // Reads the regions of a BED file and adds them; returns what to tell the user about lines
    // left out or regions cut (empty: all read as they are). The file's error is thrown.
    std::string ImportBedRegions(const std::string& path);
    // Writes every region as BED, or the sequence of every region as FASTA, to path
    // (atomically). corvane::Error when a FASTA file is missing or the file cannot be written.
    void ExportRegionsBed(const std::string& path) const;
    void ExportRegionsFasta(const std::string& path) const;
    // The bands of the regions over the shown picture, for the overlay; kept until the regions
    // or the shown picture's geometry change.
    const std::vector<RegionBand>& ShownRegionBands() const;
    // The genes of the genes file that share a nucleotide with region index (GeneIndex, made
    // when first asked); 0 without a genes file.
    std::size_t RegionGeneCount(std::size_t index) const;
    // A chromosome's name, for the Regions window.
    std::string ChromosomeName(int n) const { return std::string(genome_.ChromosomeName(n)); }

    // --- sessions (sessions.cpp) -----------------------------------------------------------------
    // The view and the regions as a session (the window's size is the window's to fill in).
    Session CaptureSession() const;
    // Puts a session on this viewer, which must be started on the session's genome folder: the
    // tracks whose files exist go on display in order (a search track's file written from the
    // session where it is gone or differs), then the range, exaggerate, the scroll position and
    // the regions (fitted to their chromosomes); the map is laid out and drawn once. What is
    // missing (a track file, a region's chromosome) or was cut is named in the message returned
    // (empty when everything was there).
    std::string ApplySession(const Session& session);

  private:
    void SetRange(std::int32_t first, std::int32_t last, RangeReach reach) {
        range_.SetRange(first, last, reach);
    }
    void CreateWorkingFolder(const std::string& folder, const char* message);
    // Adds an entry to the display list, an opened file through its conversion (its own, else
    // the cache's); false, with nothing added, for an opened file still to be converted.
    bool AddToDisplay(const map::TrackEntry& track);
    void LoadGenome();
    // Redraws and shows the map once it is ready: a range control's change event.
    void RangeChanged();
    // Zooms to show locus (through the zoom history) and reveals its place (GoToLocus).
    void ShowLocus(const Locus& locus);

    ViewerHost& host_;
    std::string executablePath_;
    genome::Folders folders_;

    genome::Genome genome_;
    std::optional<genome::ChromosomeLookup> chromosomes_;     // set once the chromosomes are loaded
    mutable std::shared_ptr<const genome::GeneIndex> genes_;  // built by Genes()
    // PrepareGenes' build: it reads genome_'s gene table, which no one changes meanwhile; the
    // viewer waits for it before the tables go (it is declared after them).
    mutable std::future<genome::LoadedGeneIndex> pendingGenes_;
    tracks::DisplayList displayList_;
    std::vector<std::string> zoomHistory_;
    tracks::RecordStore* records_;  // handed in; none: no records
    bool mapReady_ = false;
    bool genomeLoaded_ = false;
    bool exaggerate_ = false;
    bool trackRecords_ = true;
    bool timerArmed_ = false;
    bool holdRedraws_ = false;          // a session is being put in place: one redraw at its end
    std::optional<int> pendingScroll_;  // the scroll position for the first layout (a session)
    RegionList regions_;
    mutable std::optional<GeneIndex> geneIndex_;  // see RegionGeneCount
    // The cache of ShownRegionBands: the regions' version and the geometry it was made for.
    mutable std::vector<RegionBand> shownBands_;
    mutable std::optional<std::pair<std::uint64_t, map::Geometry>> shownBandsOf_;

    // The parts, each over the state above (which outlives them), in the order they refer to one
    // another: the bands read the range controls, the pointer reads the bands.
    FolderMenuTree menus_;
    RangeControls range_;
    MapBands bands_;
    PointerSelection pointer_;
};

}  // namespace corvane::viewer
