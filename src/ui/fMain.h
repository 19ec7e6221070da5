#pragma once
// TForm1: the main window. It owns the widgets and a viewer::Viewer that holds every piece of
// state; each event handler reads its widget, runs one viewer operation inside Guarded, and the
// viewer reports back through the ViewerHost functions below.

#include <QMainWindow>
#include <QMimeData>
#include <QPoint>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "import/import.h"
#include "ui/errorguard.h"
#include "ui/genomefolders.h"
#include "ui/menus.h"
#include "viewer/viewer.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMouseEvent;
class QShowEvent;
class QPushButton;

namespace corvane::ui {

class ColourPicker;
class MapOverlay;
class MapPanel;
class MapPicture;
class NamesStrip;
class RulerStrip;
class RangeSpinBox;
class MapMouseWidget;
class TAboutBox;
class TGeneListDlg;
class TFIDs;
class ImportTrackDialog;
struct TrackOpening;
class TrackSettingsDialog;
class ImportGenomeDialog;
class LocusBox;
class RegionsWindow;
class MapNavigation;
class ToolPanel;
struct ExportChoice;

class TForm1 : public QMainWindow, public viewer::ViewerHost {
    Q_OBJECT
  public:
    // Builds the window and runs the viewer's start-up (FormCreate). A start-up error is shown
    // once; the window is still complete, with its menus, and the viewer refuses what needs the
    // genome. programFolder: native, ending in '/'. records: where the viewer keeps the records
    // of the track files it draws (nullptr: none), owned by the caller and outliving the window.
    TForm1(std::string programFolder, std::string executablePath, tracks::RecordStore* records,
           QWidget* parent = nullptr);
    ~TForm1() override;

    // The About box that "Help > About ..." shows; created after the main window.
    void SetAboutBox(TAboutBox* box) { aboutBox_ = box; }
    // The gene list dialog that a selection shows; created at start-up after the other windows.
    // Without one the window makes its own when it is first needed.
    void SetGeneListDialog(TGeneListDlg* dialog) { geneListDlg_ = dialog; }
    TGeneListDlg& GeneListDialog();
    // How the gene list dialog is run once its inputs are set: exec() unless replaced (tests
    // replace it so that no modal loop can block them).
    using DialogRunner = std::function<void(TGeneListDlg&)>;
    void SetGeneListRunner(DialogRunner runner) { geneListRunner_ = std::move(runner); }

    viewer::Viewer& Model() { return *viewer_; }
    const viewer::Viewer& Model() const { return *viewer_; }

    // Adds "File > Open Genome Folder..." and "Open Recent Genome", which ask these; without
    // them (the default) the File menu has only the design's items.
    void SetGenomeFolderHooks(GenomeFolderHooks hooks);

    // Adds the session items to the File menu ("Save Session...", "Open Session...", "Open
    // Recent Session", "Reopen Last Session"), which ask these.
    void SetSessionHooks(SessionHooks hooks);
    // The view, the regions and the window's size as a session.
    viewer::Session CurrentSession() const;
    // Writes the session to path (atomically) and tells the hooks; a failure is shown in an
    // error box. True when written.
    bool SaveSession(const std::string& path);
    // "Save Session...": asks for the file (beside the last session saved, or in the genome
    // folder) and saves.
    void SaveSession1Click();
    // Puts a session on this window (started on its genome folder): the window's size, then the
    // view and the regions (Viewer::ApplySession). What is missing is shown in one warning.
    void ApplySession(const viewer::Session& session);
    // The session file this window was opened from or saved to last (empty: none).
    const std::string& SessionFile() const { return sessionFile_; }
    void SetSessionFile(std::string path) { sessionFile_ = std::move(path); }
    // "Search > Regions...": the Regions window, made when first shown.
    RegionsWindow& Regions();

    // The ID-list dialog, created with the window and kept for its lifetime.
    TFIDs* IdListDialog() const { return FIDs_; }

    // "Export Map Image...": asks which picture (shown, or the whole genome at a width), then
    // for the file in the standard save dialog, then exports it.
    void ExportMapImage1Click();
    // Writes the shown picture, or the whole genome at choice.width, to path as PNG or BMP by
    // the file's extension, with the names and the ruler when choice.annotate. A failure is
    // shown in an error box; true when the file was written.
    bool ExportMapImage(const QString& path, const ExportChoice& choice);

    // True once every folder menu holds its items (they are filled in the background after the
    // first picture, or when a menu is opened first).
    bool FolderMenusFilled() const { return menuFill_ == nullptr || menuFill_->Idle(); }

    // "Import Track...": converts a file of another tool into a track file of a menu folder,
    // rebuilds that menu and puts the new track on display.
    void ImportTrack1Click();
    // How the import dialog is run: exec() unless replaced (tests drive it without a modal
    // loop). Returns whether the dialog was accepted.
    using ImportRunner = std::function<bool(ImportTrackDialog&)>;
    void SetImportRunner(ImportRunner runner) { importRunner_ = std::move(runner); }

    // "Open Track File...": files chosen (several at once) are opened as they are (see
    // OpenTrackFiles).
    void OpenTrackFile1Click();
    // Opens files as they are, one after the other: each is converted for the genome into the
    // user's cache (or found there) on a thread of its own, with a progress window that leaves
    // the map usable and offers Cancel, and put on display when done; a file that cannot be
    // opened is said with its name and the reason. Also the viewer's request for an opened file
    // of a reopened session.
    void OpenTrackFiles(const std::vector<std::string>& paths) override;
    // What a drop onto the window carries: local files are opened as they are (true); anything
    // else is not taken (false).
    bool DropFiles(const QMimeData* dropped);
    // Whether files are being opened or wait to be.
    bool OpeningTrackFiles() const;
    // "Add to Menu..." on an opened file's lane: the file imported into a menu folder through
    // the Import Track dialog (run as SetImportRunner says), and the new track put on display.
    void AddToMenuClick(const std::string& path);

    // "Import Genome...": a FASTA file and an annotation become a genome folder, which is then
    // opened (through the genome folder hooks; without them the window stays as it is).
    void ImportGenome1Click();
    using GenomeImportRunner = std::function<bool(ImportGenomeDialog&)>;
    void SetGenomeImportRunner(GenomeImportRunner runner) {
        genomeImportRunner_ = std::move(runner);
    }

    // "Track Settings...": the colour (and a graph's range) of a track on display, written into
    // its file; the map is drawn again. entry: the track shown first (empty: the last added).
    void TrackSettingsClick(const std::string& entry = {});
    // How the settings dialog is run: exec() unless replaced (tests). Returns whether the
    // dialog was accepted.
    using SettingsRunner = std::function<bool(TrackSettingsDialog&)>;
    void SetSettingsRunner(SettingsRunner runner) { settingsRunner_ = std::move(runner); }
    // The display-list entry of the lane under map row y, if a track on display has it.
    std::optional<std::string> TrackAtRow(int y) const;

    // The status bar's one text panel.
    std::string StatusText() const;

    // --- ViewerHost ------------------------------------------------------------------------
    void ShowWarning(const std::string& text) override;
    void ShowError(const std::string& text) override;
    void BeginBusy() override;
    void EndBusy() override;
    void ShowMap(const map::MapCanvas& picture) override;
    void ShowMapRows(const map::MapCanvas& band) override;
    void ApplyLayout(const map::Layout& layout) override;
    void SetScaleCaption(const std::string& caption) override;
    void RangeControlsChanged() override;
    void SetSampleGeneId(const std::string& id) override;
    void EnableSearch() override;
    viewer::PanelSize PanelClientSize() const override;
    void ArmStartupTimer(int milliseconds) override;
    void SetImageTop(int top) override;
    void RequestIdleWork() override;
    std::int64_t MapRowsLimit() const override;
    void SetStatusText(const std::string& text) override;
    void ShowSelectionOutline(viewer::Point from, viewer::Point to) override;
    void ClearSelectionOutline() override;
    bool ShowGeneListDialog(const std::string& listing,
                            const viewer::SelectionRegion& region) override;
    std::optional<viewer::IdListRequest> ShowIdListDialog() override;
    void FolderMenuChanged(std::size_t index, bool created) override;
    void RevealMapArea(int left, int top, int right, int bottom) override;
    void RegionsChanged() override;

  protected:
    // Files dropped onto the window are opened as they are.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Follows a change of the interface colours (ApplyPalette).
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // Hands the window's interface colours to the viewer (for the map) and to the colour picker
    // (for its swatches), so that a system colour looks the same in both.
    void ApplyPalette();
    // The viewer's warnings and errors: held from construction until start-up is complete and
    // the window shown (ReleaseHeldMessages), then shown in order; afterwards shown at once.
    void Say(MessageKind kind, const std::string& text);
    void ReleaseHeldMessages();
    void CreateToolBar();
    void CreateMapArea();
    // Hands the pointer events of one map widget to the viewer.
    void WireMapMouse(MapMouseWidget& widget);
    // Typing, stepping and leaving the field go to these viewer operations.
    void WireRangeControl(RangeSpinBox& spin, void (viewer::Viewer::*setText)(const std::string&),
                          void (viewer::Viewer::*step)(int), void (viewer::Viewer::*leave)());
    void CreateDesignMenus();
    void CreateGeneratedMenus();
    // Lays out the tool bar for its width: the one-row design where it fits, else more rows.
    void PlaceScaleLabel();
    // The room the locus box (at its narrowest) and the widest scale caption take on a row.
    int TailWidth() const;
    // The names and the ruler follow the picture on screen and the panel's scroll position.
    void UpdateStrips(const map::MapCanvas* shown);
    void UpdateHistoryMenu();
    // Defined in genomefolders.cpp.
    void CreateGenomeFolderItems(QMenu* file);
    void FillRecentGenomes();
    // Defined in fMain_sessions.cpp.
    void CreateSessionItems(QMenu* file);
    void FillRecentSessions();
    // Opening files as they are (fMain_open.cpp): the next file of the queue, and the poll of
    // the one converting.
    void StartNextOpening();
    void PollOpening();
    // The stretch the view shows when it is narrower than the genome (the range on the
    // chromosome at the top of the panel), for an alignment file's region first.
    std::optional<import::TrackOptions::Region> RegionInView() const;

    std::unique_ptr<viewer::Viewer> viewer_;
    TAboutBox* aboutBox_ = nullptr;
    TGeneListDlg* geneListDlg_ = nullptr;
    DialogRunner geneListRunner_;
    ImportRunner importRunner_;
    SettingsRunner settingsRunner_;
    GenomeImportRunner genomeImportRunner_;
    TFIDs* FIDs_ = nullptr;
    TrackClick trackClick_;
    MenuSource menuSource_;
    BackgroundMenuFill* menuFill_ = nullptr;
    std::vector<QMenu*> folderMenus_;  // the generated top-level entries, as in FolderMenus()

    ToolPanel* Panel1_ = nullptr;
    QLineEdit* edfgid_ = nullptr;
    ColourPicker* ColorBox1_ = nullptr;
    QPushButton* btnQuickSearch_ = nullptr;
    RangeSpinBox* seFirstnt_ = nullptr;
    RangeSpinBox* seLastnt_ = nullptr;
    QLabel* lbScale_ = nullptr;
    int scaleRightMargin_ = 0;  // from the caption's right edge to the tool bar's
    int widestCaption_ = 0;     // the width of the widest scale caption there can be
    int toolBarWidth_ = -1;     // the width the tool bar was last laid out for
    bool tailOwnRow_ = false;   // the locus box and the caption have a row of their own
    // A run of tool bar controls that stays on one row: its members at their one-row places,
    // its first and last shown columns there.
    struct ToolGroup {
        std::vector<std::pair<QWidget*, QPoint>> members;
        int left = 0;
        int right = 0;
    };
    std::vector<ToolGroup> toolGroups_;
    QPushButton* Button1_ = nullptr;
    LocusBox* locusBox_ = nullptr;
    MapNavigation* navigation_ = nullptr;
    MapPanel* panScroll_ = nullptr;
    MapPicture* Image_ = nullptr;
    MapOverlay* labImage_ = nullptr;
    NamesStrip* namesStrip_ = nullptr;  // the chromosome names at the panel's left
    RulerStrip* rulerStrip_ = nullptr;  // the ruler above the panel
    QLabel* statusText_ = nullptr;
    QTimer* Timer1_ = nullptr;
    QTimer* idleWork_ = nullptr;  // zero-time: the viewer's idle work once the events are handled

    bool holdMessages_ = true;
    std::vector<std::pair<MessageKind, std::string>> heldMessages_;

    SessionHooks sessionHooks_;
    QAction* saveSession_ = nullptr;
    QMenu* recentSessions_ = nullptr;
    QAction* reopenLast_ = nullptr;
    std::string sessionFile_;
    RegionsWindow* regionsWindow_ = nullptr;

    GenomeFolderHooks genomeFolderHooks_;
    QAction* openGenomeFolder_ = nullptr;
    QMenu* recentGenomes_ = nullptr;

    QMenu* Search1_ = nullptr;
    QAction* exagerate1_ = nullptr;
    QMenu* historyMenu_ = nullptr;
    QAction* undoGeneDisplay_ = nullptr;
    QAction* undoZoom_ = nullptr;
    QAction* zoomFullyOut_ = nullptr;
    QAction* reset_ = nullptr;

    // The files being opened (fMain_open.cpp); made at the first. Last, so it goes first: its
    // conversion is cancelled and waited for before anything else of the window goes.
    std::unique_ptr<TrackOpening> opening_;
};

}  // namespace corvane::ui
