#pragma once
// What the viewer asks of the window (ViewerHost), and the small values that pass between them:
// the panel's size, a pointer position and its keys, a selected region, the ID-list answers.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "genome/genome.h"
#include "map/canvas.h"
#include "map/layout.h"
#include "tracks/tracks.h"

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
    // is a band of the map (map_bands.h says what a band is): the host shows it at rows
    // picture.Top() to picture.Top() + picture.Height() - 1 of the map laid out by
    // ApplyLayout, and nothing (the panel's white) on the rows outside it.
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
    // The regions of interest changed (added, renamed, removed): repaint the overlay's bands
    // (Viewer::ShownRegionBands) and refresh any list of them. A host without a screen ignores it.
    virtual void RegionsChanged() {}
    // Files to open as they are whose conversion the cache does not hold (an opened file's
    // entry as a reopened session names it): convert them as File > Open Track File... does,
    // off the interface thread, and show each with Viewer::ShowTrack once converted. A host
    // that cannot convert says so.
    virtual void OpenTrackFiles(const std::vector<std::string>& paths) {
        for (const std::string& path : paths)
            ShowWarning("File not opened: \"" + path + "\"");
    }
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

}  // namespace corvane::viewer
