#pragma once
// The main window's state and behaviour without any toolkit.
//
// Viewer owns the genome tables, the map bitmap, the view range and its two range controls, the
// display list, the zoom history and the start-up state. The user interface forwards every
// event to one operation here and reflects the results through ViewerHost. Operations that fail
// for the user throw corvane::Error with the message to show; the user interface shows it in a
// message box at its event boundary and the program goes on.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "genome/genome.h"
#include "map/annotate.h"
#include "map/canvas.h"
#include "map/layout.h"
#include "map/picture.h"
#include "tracks/tracks.h"
#include "viewer/pointer_rows.h"

namespace corvane::viewer {

struct PanelSize {
    int width = 0;
    int height = 0;
};

// A pointer position in map pixels (the picture and the overlay lie at the bitmap's origin).
struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

enum class MouseButton { Left, Right, Middle };

// The keys and buttons held during a pointer event, and the double-click mark.
struct ShiftState {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
    bool left = false;
    bool right = false;
    bool middle = false;
    bool doubleClick = false;
    // Exactly {Shift}: Shift held, Ctrl and Alt up, no button held, no double-click mark.
    bool OnlyShift() const {
        return shift && !alt && !ctrl && !left && !right && !middle && !doubleClick;
    }
};

// A map selection turned into chromosomes and a nucleotide range: the gene list dialog's inputs.
struct SelectionRegion {
    // A blank, then each selected chromosome's name followed by a blank (the dialog's label).
    std::string selectedChromosomes = " ";
    // The same chromosomes' whole names in chromosome order (a name may hold a blank).
    std::vector<std::string> chromosomes;
    std::int32_t selFirstNt = 0;  // >= 1
    std::int32_t selLastNt = 0;   // not limited; below selFirstNt when all lies left of 1
};

// The answers of the ID-list dialog when it was closed with its "Search" button.
struct IdListRequest {
    std::string ids;            // the pasted text, one ID per line
    genome::Colour colour = 0;  // the chosen colour, 0x00BBGGRR
    std::string name;           // the list name as typed
};

// What the viewer asks of the window.
class ViewerHost : public tracks::TrackHost {
  public:
    // An error box with one OK button ("Could not create missing Data Folder!").
    virtual void ShowError(const std::string& text) = 0;
    // Busy (hourglass) pointer on / off. Always paired; use BusyScope.
    virtual void BeginBusy() = 0;
    virtual void EndBusy() = 0;
    // Puts the picture on screen. The picture is the viewer's own shown picture, kept alive
    // until the viewer ends: it changes only just before the next ShowMap or ShowMapRows, with
    // no event handled in between, so a host may show its pixels without a copy. The picture
    // is a band of the map (rows picture.Top() to picture.Top() + picture.Height() - 1,
    // see map::BandAround): the host shows it at those rows of the map laid out by ApplyLayout,
    // and nothing (the panel's white) on the rows outside it.
    virtual void ShowMap(const map::MapCanvas& picture) = 0;
    // Another band of the picture on screen, drawn because the view was scrolled beyond the
    // band shown: it takes the place of the band shown. Unlike ShowMap it is the same picture,
    // so the selection outline stays.
    virtual void ShowMapRows(const map::MapCanvas& band) { ShowMap(band); }
    // A layout pass ran: size the picture and overlay to W x H at (0, 0), show or hide the
    // scroll bar with these bounds and position 0, and show the scale caption.
    virtual void ApplyLayout(const map::Layout& layout) = 0;
    // The scale label's caption changed ("Scale: %d nt/pixel").
    virtual void SetScaleCaption(const std::string& caption) = 0;
    // The range controls' bounds or texts changed from the program: refresh the widgets.
    virtual void RangeControlsChanged() = 0;
    // Genes were loaded: put the sample identifier (if any) into the gene ID box and enable the
    // gene ID box, the colour picker, the quick search button and the Search menu.
    virtual void SetSampleGeneId(const std::string& id) = 0;
    virtual void EnableSearch() = 0;
    // The client size of the map panel, in pixels.
    virtual PanelSize PanelClientSize() const = 0;
    // Arms the one-shot start-up timer; on expiry the window calls Viewer::Timer1Timer.
    virtual void ArmStartupTimer(int milliseconds) = 0;
    // Moves the picture and the overlay to the given top (minus the scroll position). When the
    // rows now in view lie outside the band shown, ShowMapRows follows with the rows in view
    // (the band around them after RequestIdleWork).
    virtual void SetImageTop(int top) = 0;
    // Work that can wait is pending: once the events queued now are handled, call
    // Viewer::ExtendBand. Asking again before then asks once. A host without an event loop
    // ignores it (the viewer stays correct without the work).
    virtual void RequestIdleWork() {}

    // The most rows of a map the window can place (the height its widgets can have); a taller
    // map is refused with a message that says so. A host without a screen places any map a
    // picture can hold.
    virtual std::int64_t MapRowsLimit() const { return std::numeric_limits<std::int32_t>::max(); }
    // The status bar's one text panel. A host without one ignores it.
    virtual void SetStatusText(const std::string& /*text*/) {}
    // The dotted black selection outline on the overlay, with from and to as opposite corners,
    // in place of any outline shown. It is drawn over the picture, never into it, and stays
    // until ClearSelectionOutline or the next ShowMap. A host without a screen ignores both.
    virtual void ShowSelectionOutline(Point /*from*/, Point /*to*/) {}
    virtual void ClearSelectionOutline() {}
    // Shows the gene list dialog modally with the listing (every line followed by '\n') and the
    // region; its "Save Chromosome Sequence(s)" button runs Viewer::BtnSaveSeqsClick. Returns
    // true when "Zoom In" closed it, false when it was closed any other way. A host without
    // dialogs answers false.
    virtual bool ShowGeneListDialog(const std::string& /*listing*/,
                                    const SelectionRegion& /*region*/) {
        return false;
    }
    // Shows the ID-list dialog modally; it keeps its contents between showings. Returns its
    // answers when it was closed with "Search" (after letting the window repaint where the
    // dialog was), nullopt when it was closed any other way. A host without dialogs answers
    // nullopt.
    virtual std::optional<IdListRequest> ShowIdListDialog() { return std::nullopt; }
    // The top-level folder entry Viewer::FolderMenus()[index] changed: rebuild its menu from the
    // node. created: the entry is new and now stands at index (the entries from index on moved
    // one place right), so the menu is inserted there. A host without menus ignores it.
    virtual void FolderMenuChanged(std::size_t /*index*/, bool /*created*/) {}
    // A place on the map was gone to: the map's columns left..right and rows top..bottom (both
    // exclusive at the end). Scroll the map through its scroll bar so those rows are in view and
    // mark the place briefly over the picture, never in it. A host without a screen ignores it.
    virtual void RevealMapArea(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) {}
};

// Busy pointer for the lifetime of the scope, restored also when an exception leaves it.
class BusyScope {
  public:
    explicit BusyScope(ViewerHost& host) : host_(host) { host_.BeginBusy(); }
    ~BusyScope() { host_.EndBusy(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    ViewerHost& host_;
};

// How a range set from code is clamped by the range controls (Viewer::SetRange).
enum class RangeReach { ByControls, Anywhere };

// An integer spin edit's model: bounds, text and the value rules of the range controls.
// Setting a value clamps it into [MinValue, MaxValue] unless the bounds are equal; where the
// bounds cross (MaxValue below MinValue) the lower bound wins, so the first nucleotide never
// goes below 1 and the last never below the first plus the drawing width. Reading the value
// parses the text by the integer rule and gives MinValue for a text that is not an integer;
// leaving the field replaces an out-of-range text by the clamped value (a text that is not an
// integer reads as MinValue, which is in range, so it stays as typed). A typed text stays
// pending until the field is left or a value is set.
class SpinModel {
  public:
    std::int32_t MinValue() const { return min_; }
    std::int32_t MaxValue() const { return max_; }
    void SetBounds(std::int32_t min, std::int32_t max) {
        min_ = min;
        max_ = max;
    }
    void SetMinValue(std::int32_t v) { min_ = v; }
    void SetMaxValue(std::int32_t v) { max_ = v; }
    const std::string& Text() const { return text_; }
    std::int32_t Value() const;
    std::int32_t Clamp(std::int32_t v) const;
    // Each returns true when the text changed (which raises the control's change event).
    // SetValue is the program's setting; SetText is the user's typing, which stays pending.
    bool SetValue(std::int32_t v);
    bool SetText(std::string text);
    // On leaving the field: an out-of-range value is replaced by the clamped value. Returns true
    // when the text changed.
    bool Leave();
    // Typed and not yet confirmed by leaving the field (or replaced by a set value).
    bool Pending() const { return pending_; }

  private:
    bool Assign(std::string&& text);

    std::int32_t min_ = 0;
    std::int32_t max_ = 0;
    std::string text_ = "0";
    bool pending_ = false;
};

// One item of the generated folder menus.
struct MenuNode {
    std::string caption;
    std::string hint;  // the track kind in lower case; empty for folders and other files
    bool visible = true;
    bool isTrack = false;
    std::vector<MenuNode> children;
};

// One top-level entry per qualifying folder of programFolder, sorted ignoring case, each filled
// by BuildTrackMenu. Folders that cannot be listed give nothing.
std::vector<MenuNode> BuildMainMenu(const std::string& programFolder);
// Fills parent from folder (native, ending in '/'), recursively. A folder reached again through a
// link inside its own chain is not entered a second time.
void BuildTrackMenu(const std::string& folder, MenuNode& parent);

struct HistoryMenuState {
    bool undoLastGeneDisplay = false;
    bool undoLastZoom = false;
    bool zoomFullyOut = false;
    bool reset = true;
};

class Viewer {
  public:
    // programFolder: native, ending in '/'; executablePath: the native path of the executable.
    Viewer(ViewerHost& host, std::string programFolder, std::string executablePath);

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
    const std::vector<MenuNode>& FolderMenus() const { return folderMenus_; }
    // The items of the folder entry named by captions (the top-level entry's caption, then the
    // captions of the folders inside it); nullptr when there is no such folder entry.
    const std::vector<MenuNode>* MenuItems(const std::vector<std::string>& captions) const;
    // A folder below the program folder gained a track file (an import): its top-level entry is
    // built again from the disk, or made in its sorted place, and the host told.
    void FolderMenuRefresh(const std::string& topFolder);
    const genome::Folders& Folders() const { return folders_; }

    // --- the map panel -------------------------------------------------------------------------
    void PanScrollResize();
    void VScrollBarChange(int position);
    void Exagerate1Click();  // toggles the check mark, then redraws
    bool Exaggerate() const { return exaggerate_; }
    // Whether redraws may use the records of unchanged track files (tracks::RecordStore): on
    // unless the process has no record store (switched off by the environment). For the session.
    void SetTrackRecords(bool on) { trackRecords_ = on; }
    bool TrackRecords() const;
    // The record store listings use: the one redraws use, or none when records are off.
    tracks::RecordStore* ListingRecords() const;

    // --- range controls ------------------------------------------------------------------------
    const SpinModel& First() const { return seFirstnt_; }
    const SpinModel& Last() const { return seLastnt_; }
    // Text typed into a control (raises its change event when the text changed).
    void SetFirstText(const std::string& text);
    void SetLastText(const std::string& text);
    // Up/down buttons and arrow keys: value +/- steps x 1000, clamped.
    void StepFirst(int steps);
    void StepLast(int steps);
    // Leaving a control: an out-of-range text is replaced by the clamped value.
    void LeaveFirst();
    void LeaveLast();
    // Setting from code, as the history commands and zooms do: first, then last.
    void SetFirstValue(std::int32_t v);
    void SetLastValue(std::int32_t v);
    // A value typed into a range control and not yet confirmed is taken as leaving the field
    // would take it. Every range change the program makes (the history commands, the zooms)
    // runs this first, so a half-typed value never sets the bounds the new range is clamped by.
    // Opening a menu does not: the typed text stays as it is until something uses it.
    void SettleTypedRange();

    // --- tracks and history --------------------------------------------------------------------
    // A track item was clicked: parentCaptions from the top-level folder entry down.
    void TrackMenuClick(const std::vector<std::string>& parentCaptions, const std::string& caption,
                        const std::string& hint);
    const tracks::DisplayList& DisplayList() const { return displayList_; }
    const std::vector<std::string>& ZoomHistory() const { return zoomHistory_; }
    HistoryMenuState UpdateHistoryMenu() const;
    void UndoLastGeneDisplay();
    void UndoLastZoom();
    void ZoomFullyOut();
    void Reset();
    void ZoomTo(std::int32_t first, std::int32_t last, RangeReach reach = RangeReach::ByControls);

    // --- drawing -------------------------------------------------------------------------------
    // The interface colours that system colour values (clBtnFace, ...) paint: the window hands
    // in its own at start-up and whenever they change; without a window the fixed ones of
    // map::Palette hold. A change redraws the map once it is ready.
    void SetPalette(const map::Palette& palette);
    const map::Palette& ColourPalette() const { return mapBitmap_.PaletteInUse(); }
    void LayoutMap();
    void RedrawMap();
    void ShowMap();
    // The window draws and keeps only a band of the map: the rows in view and a margin above and
    // below (map::BandAround), drawn as the whole map would have them. MapBitmap is the band
    // drawn last, ShownPicture the band on screen; Top() is the map row each holds first, and
    // Pixel(x, y) takes rows of the whole map. Scrolling beyond the band draws the rows of the
    // new view and then the band around it, of the same picture (what the shown picture was
    // drawn from is kept).
    // A scroll step beyond the band draws only the rows in view and shows them at once; the
    // margins around them follow as idle work (ViewerHost::RequestIdleWork): ExtendBand draws
    // the band around the view and shows it, the rows in view unchanged. It does nothing when
    // no such band is pending, the picture was redrawn since, or the view left those rows.
    void ExtendBand();
    const map::MapCanvas& MapBitmap() const { return drawnIsShown_ ? shown_ : mapBitmap_; }
    const map::MapCanvas& ShownPicture() const { return shown_; }
    // The geometry of the whole shown picture (its width and height are the picture's; both 0
    // while nothing is shown).
    const map::Geometry& ShownGeometry() const { return shownState_.geometry; }
    const map::Geometry& Geometry() const { return geometry_; }
    std::int32_t Scale() const { return geometry_.scale; }
    const genome::Genome& Genome() const { return genome_; }

    // --- pointer, selection, listing and export (selection.cpp) ------------------------------
    // The picture's and overlay's pointer events. Moves write the read-out into the status bar;
    // a left press starts a selection, moves draw its outline, and the release zooms to the
    // dragged range (Shift alone) or lists what the selection covers (ListSelection).
    void ImageMouseDown(MouseButton button, ShiftState shift, int x, int y);
    void ImageMouseMove(ShiftState shift, int x, int y);
    void ImageMouseUp(MouseButton button, ShiftState shift, int x, int y);
    // The read-out of a pointer at (x, y) over the shown picture: empty over white pixels and
    // outside the chromosome blocks, else "X=%4d: Y=%4d | chromosome num=%4d: id=%s: nt=%d-%d",
    // with " |" and the track path of the lane under the pointer when tracks are on display.
    std::string PointerText(int x, int y) const;
    bool SelectionActive() const { return selectionActive_; }
    Point SelectionStart() const { return selectionStart_; }
    Point SelectionEnd() const { return selectionEnd_; }
    // Lists the selection from SelectionStart to SelectionEnd, shows the gene list dialog and
    // zooms when it asks to. Nothing happens for a selection that crosses no chromosome block.
    // A track that cannot be read throws corvane::Error before the dialog is shown.
    void ListSelection();
    // The chromosomes whose blocks the rectangle from start to end crosses (strictly) and the
    // range x * Scale + first of the two x, ordered, the lower one raised to 1; nullopt when no
    // chromosome is crossed (or only chromosomes whose names are blank).
    std::optional<SelectionRegion> SelectedRegion(Point start, Point end) const;
    // The listing of every track on display for a region (see selection::ListTrackRegion).
    std::string ListRegion(const SelectionRegion& region) const;
    // The same listing handed to write as it is made (see selection::WriteListing).
    void WriteRegionListing(const SelectionRegion& region,
                            const std::function<void(std::string_view)>& write) const;
    // The inputs of the last gene list dialog shown.
    const SelectionRegion& GeneListRegion() const { return geneList_; }
    // The dialog's "Save Chromosome Sequence(s)": SaveSequences for its inputs. Returns what the
    // dialog's status line says: where the files were written, or that none was.
    std::string BtnSaveSeqsClick();
    // Writes the fragment file of every chromosome in order under the busy pointer and returns
    // the files written. A missing FASTA file shows "Fasta file not found: <name>.fasta", writes
    // nothing for it and goes on; any other failure throws and ends the export (files already
    // written stay).
    std::vector<std::string> SaveSequences(const std::vector<std::string>& chromosomes,
                                           std::int32_t first, std::int32_t last);
    // The tool bar's "Zoom in": ZoomTo the middle half of the current range.
    void Button1Click();

    // --- going to a place, the wheel, the rows under the pointer (navigation.cpp) -------------
    // The locus box's Enter: the text read by ReadLocus (locus.h); a text that names no place
    // changes nothing and its problem is returned. Otherwise ZoomTo the LocusView for the map's
    // width (so Undo Last Zoom steps back, as after a drag), then the chromosome's block, over
    // the locus's columns, is revealed (ViewerHost::RevealMapArea); the result is empty.
    std::string GoToLocus(const std::string& text);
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
    // The quick search (btnQuickSearchClick) for id, exactly as typed, with the result colour.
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
    void ListSearch(const std::string& pastedIds, genome::Colour colour,
                    const std::string& listName);

    // --- map images ----------------------------------------------------------------------------
    static constexpr int kGenomeMapWidth = 10000;
    static constexpr const char* kGenomeMapFile = "genome_map.bmp";
    static constexpr const char* kScreenMapFile = "screen_map.bmp";
    // SaveGenomeMap1Click: the whole genome, kGenomeMapWidth wide, into the program folder's
    // "genome_map.bmp".
    void SaveGenomeMap1Click();
    // SaveMap1Click: the shown picture into the program folder's "screen_map.bmp".
    void SaveMap1Click();
    // The whole genome, width pixels wide, as a 24-bit BMP file at path (atomically, band by
    // band).
    void SaveGenomeMap(const std::string& path, int width = kGenomeMapWidth);
    // The shown picture (the whole map from its top row) as a 24-bit BMP file at path,
    // atomically, drawn band by band (RenderShown). Nothing is written while no picture has been
    // shown.
    void SaveScreenMap(const std::string& path);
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
    bool RenderGenomeMap(int width, map::BandSink& sink, std::uint64_t bandBytes = map::kBandBytes,
                         map::Annotation annotation = map::Annotation::None);
    // The picture that the next redraw would show (the range controls' range, the panel's
    // width, the tracks on display), drawn band by band into sink as RenderGenomeMap does,
    // without the memory of the whole map; nothing on screen changes. False before the genome
    // is loaded or while a redraw is running.
    bool RenderView(map::BandSink& sink, std::uint64_t bandBytes = map::kBandBytes,
                    map::Annotation annotation = map::Annotation::None);
    // The shown picture whole, from its top row, drawn band by band into sink from what it was
    // drawn from (range, width, tracks on display, exaggeration, colours): the rows the screen
    // shows of it, and the rows it would show when scrolled. Warnings of the tracks were shown
    // when the picture was first drawn and are not repeated. False while nothing is shown,
    // before the genome is loaded or while a redraw is running.
    bool RenderShown(map::BandSink& sink, std::uint64_t bandBytes = map::kBandBytes,
                     map::Annotation annotation = map::Annotation::None);
    // Why a picture (a file's, or the map for the screen) of width x height pixels cannot be
    // drawn: taller than a row count can be (2^31 - 1 rows).
    static std::string TallPictureMessage(int width, std::int64_t height);

  private:
    void SeFirstntChange();
    void SeLastntChange();
    // Sets both range controls from code, first then last, after settling typed values.
    // RangeReach::ByControls: each is clamped by the bounds it has (the first at most the current
    // last less the drawing width, then the last at least the new first plus that width), as the
    // zooms of a drag, of the gene list dialog and of the tool bar, and the history commands,
    // set the range. RangeReach::Anywhere: the first may go as far right as the last can reach
    // (its upper bound less the drawing width), so the locus box and the wheel show the range
    // they computed even from a narrower one.
    void SetRange(std::int32_t first, std::int32_t last, RangeReach reach);
    void CreateWorkingFolder(const std::string& folder, const char* message);
    void LoadGenome();
    void DrawMapOnce();
    // The range and scale of the next picture from the range controls, and its layout.
    void SettleView();
    // What a picture of the map is drawn from, besides the genome and the colours.
    struct MapState {
        map::Geometry geometry;
        tracks::DisplayList displayList;
        bool exaggerate = false;
    };
    // Backbones, displayed tracks and separators over a cleared canvas (a band of the map for the
    // screen, or of a picture for a file), warnings of the tracks shown through host.
    void DrawMapContent(map::MapCanvas& canvas, const MapState& state, tracks::TrackHost& host,
                        long double& graphMin, long double& graphMax) const;
    // Draws the picture state describes band by band into sink (see RenderGenomeMap); warn:
    // a warning of a track is shown (once), else none; annotation: names and
    // ruler around the map (map::AnnotatedPictureSink).
    void DrawPicture(const MapState& state, const map::Palette& palette, map::BandSink& sink,
                     std::uint64_t bandBytes, bool warn, map::Annotation annotation);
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
    int LaneCount() const;
    // Index of the top-level entry of the temp folder in folderMenus_; when there is none, an
    // empty one is inserted at its sorted place and created is set.
    std::size_t TempMenuIndex(bool& created);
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

    ViewerHost& host_;
    std::string executablePath_;
    genome::Folders folders_;
    std::vector<MenuNode> folderMenus_;

    genome::Genome genome_;
    std::optional<genome::ChromosomeLookup> chromosomes_;  // set once the chromosomes are loaded
    // A redraw draws into mapBitmap_ while shown_ stays on screen (a track's message box runs
    // nested events); ShowMap then exchanges the two. While the picture drawn last is the one
    // shown (drawnIsShown_), shown_ holds it, scrolling draws its bands there, and mapBitmap_'s
    // pixels are only memory kept for the next redraw.
    map::MapCanvas mapBitmap_;   // the band drawn last, unless drawnIsShown_
    map::MapCanvas shown_;       // the band on screen; the host shows it without a copy
    MapState drawnState_;        // what the picture drawn last was drawn from
    MapState shownState_;        // what shown_ was drawn from
    bool drawnIsShown_ = false;  // the picture drawn last is shown_'s
    bool bandPending_ = false;   // shown_ holds only the rows in view; ExtendBand adds the margins
    map::Geometry geometry_;
    int imageWidth_ = 105;  // the picture's and overlay's width; the design size until laid out
    tracks::DisplayList displayList_;
    std::vector<std::string> zoomHistory_;
    SpinModel seFirstnt_;
    SpinModel seLastnt_;
    long double graphMin_ = 0;
    long double graphMax_ = 0;
    bool mapReady_ = false;
    bool genomeLoaded_ = false;
    bool exaggerate_ = false;
    bool trackRecords_ = true;
    bool timerArmed_ = false;
    bool redrawing_ = false;    // a redraw is under way (a message box may run nested events)
    bool redrawAgain_ = false;  // a nested event asked for another redraw

    int imageTop_ = 0;  // the picture's top: 0 after a layout, minus the scroll position
    // While set, a layout pass puts the scroll position here (within its bounds) instead of at
    // the top: a zoom that keeps the rows under the pointer where they are.
    std::optional<int> keptScroll_;
    bool selectionActive_ = false;
    bool selectionBandShown_ = false;
    Point selectionStart_;
    Point selectionEnd_;
    SelectionRegion geneList_;
};

}  // namespace corvane::viewer
