#include "viewer/viewer.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "map/draw.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "text/fields.h"
#include "text/numbers.h"
#include "tracks/records/record_store.h"

namespace corvane::viewer {

namespace {

constexpr int kRangeIncrement = 1000;
constexpr int kStartupTimerMs = 100;

bool IsTrackKind(std::string_view kind) {
    return kind == "posn" || kind == "blast" || kind == "freq" || kind == "expr" || kind == "graph";
}

bool SkippedName(const std::string& name) {
    return name.empty() || name[0] == '.' || name[0] == '_';
}

// The order of menu entries: ignoring letter case, then by bytes.
bool MenuOrder(const std::string& a, const std::string& b) {
    const int c = platform::CompareText(a, b);
    return c != 0 ? c < 0 : a < b;
}

// Sorted ignoring letter case; of names that are equal ignoring case only the first in byte
// order is kept, so the result does not depend on the order of the folder listing.
void SortUnique(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), MenuOrder);
    names.erase(std::unique(names.begin(), names.end(),
                            [](const std::string& a, const std::string& b) {
                                return platform::SameText(a, b);
                            }),
                names.end());
}

// A folder entry's name is one name, not a path: ':' and '\' are ordinary characters in it,
// so the path functions (which split at them) do not apply. Its extension is the text after its
// last '.', its base name the text before that dot.
struct NameParts {
    std::string_view base;
    std::string_view extension;
};

NameParts SplitName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

using FolderId = std::pair<unsigned long long, unsigned long long>;

void FillTrackMenu(const std::string& folder, MenuNode& parent, std::vector<FolderId>& chain) {
    const auto id = platform::FolderIdentity(folder);
    if (!id)
        return;  // not a folder (a plain file): no children
    if (std::find(chain.begin(), chain.end(), *id) != chain.end())
        return;  // a link loop
    chain.push_back(*id);
    // Only the names are needed here: whether a name is a folder is asked only of names that
    // are no track files.
    std::vector<std::string> names = platform::ListFolderNames(folder);
    std::erase_if(names, [](const std::string& name) { return SkippedName(name); });
    SortUnique(names);
    parent.children.reserve(names.size());
    for (const auto& name : names) {
        MenuNode item;
        const NameParts parts = SplitName(name);
        const std::string kind = platform::LowerCase(parts.extension);
        if (IsTrackKind(kind)) {
            item.caption = std::string(parts.base);
            item.hint = kind;
            item.isTrack = true;
        } else {
            item.caption = name;
            FillTrackMenu(folder + name + "/", item, chain);
            item.visible = !item.children.empty();
        }
        parent.children.push_back(std::move(item));
    }
    chain.pop_back();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// SpinModel

std::int32_t SpinModel::Value() const {
    return text::IntegerOr(text_, min_);
}

std::int32_t SpinModel::Clamp(std::int32_t v) const {
    if (min_ == max_)
        return v;
    // The upper bound first, so that crossed bounds give the lower one.
    if (v > max_)
        v = max_;
    if (v < min_)
        v = min_;
    return v;
}

bool SpinModel::SetValue(std::int32_t v) {
    pending_ = false;
    return Assign(std::to_string(Clamp(v)));
}

bool SpinModel::SetText(std::string text) {
    pending_ = true;
    return Assign(std::move(text));
}

bool SpinModel::Assign(std::string&& text) {
    if (text == text_)
        return false;
    text_ = std::move(text);
    return true;
}

bool SpinModel::Leave() {
    pending_ = false;
    const std::int32_t v = Value();
    if (Clamp(v) == v)
        return false;
    return Assign(std::to_string(Clamp(v)));
}

// ---------------------------------------------------------------------------------------------
// Menus

std::vector<MenuNode> BuildMainMenu(const std::string& programFolder) {
    std::vector<std::string> names;
    for (auto& e : platform::ListFolder(programFolder)) {
        if (e.plainDirectory && !SkippedName(e.name))
            names.push_back(std::move(e.name));
    }
    SortUnique(names);
    // The program folder heads every chain, so a folder linking back to it is not entered.
    std::vector<FolderId> chain;
    if (const auto id = platform::FolderIdentity(programFolder))
        chain.push_back(*id);
    std::vector<MenuNode> menus;
    for (const auto& name : names) {
        MenuNode entry;
        entry.caption = name;
        FillTrackMenu(programFolder + name + "/", entry, chain);
        menus.push_back(std::move(entry));
    }
    return menus;
}

void BuildTrackMenu(const std::string& folder, MenuNode& parent) {
    std::vector<FolderId> chain;
    FillTrackMenu(folder, parent, chain);
}

const std::vector<MenuNode>* Viewer::MenuItems(const std::vector<std::string>& captions) const {
    const std::vector<MenuNode>* level = &folderMenus_;
    for (const std::string& caption : captions) {
        const auto it = std::find_if(level->begin(), level->end(), [&](const MenuNode& n) {
            return !n.isTrack && n.caption == caption;
        });
        if (it == level->end())
            return nullptr;
        level = &it->children;
    }
    return captions.empty() ? nullptr : level;
}

std::size_t Viewer::TempMenuIndex(bool& created) {
    // The entry must name the folder the searches write to: on this file system "Temp" is
    // another folder, so only the exact caption counts.
    const std::string temp = "temp";
    created = false;
    for (std::size_t i = 0; i < folderMenus_.size(); ++i) {
        if (folderMenus_[i].caption == temp)
            return i;
    }
    // The temp folder was created after the menus were built: its entry goes where the menu
    // builder would have put it.
    const auto at = std::find_if(folderMenus_.begin(), folderMenus_.end(),
                                 [&](const MenuNode& n) { return MenuOrder(temp, n.caption); });
    MenuNode entry;
    entry.caption = temp;
    const auto index = static_cast<std::size_t>(at - folderMenus_.begin());
    folderMenus_.insert(at, std::move(entry));
    created = true;
    return index;
}

void Viewer::FolderMenuRefresh(const std::string& topFolder) {
    MenuNode entry;
    entry.caption = topFolder;
    BuildTrackMenu(folders_.program + topFolder + "/", entry);
    const auto same = std::find_if(folderMenus_.begin(), folderMenus_.end(),
                                   [&](const MenuNode& n) { return n.caption == topFolder; });
    if (same != folderMenus_.end()) {
        *same = std::move(entry);
        host_.FolderMenuChanged(static_cast<std::size_t>(same - folderMenus_.begin()), false);
        return;
    }
    const auto at = std::find_if(folderMenus_.begin(), folderMenus_.end(), [&](const MenuNode& n) {
        return MenuOrder(topFolder, n.caption);
    });
    const auto index = static_cast<std::size_t>(at - folderMenus_.begin());
    folderMenus_.insert(at, std::move(entry));
    host_.FolderMenuChanged(index, true);
}

// ---------------------------------------------------------------------------------------------
// Viewer

Viewer::Viewer(ViewerHost& host, std::string programFolder, std::string executablePath)
    : host_(host),
      executablePath_(std::move(executablePath)),
      folders_(genome::Folders::For(programFolder)) {}

std::string Viewer::Caption() const {
    return text::PathBaseName(platform::BackslashPath(executablePath_));
}

std::string Viewer::HelpAboutCaption() const {
    return "About " + Caption();
}

std::string Viewer::AboutName() const {
    return text::FieldAt(1, text::PathFileName(platform::BackslashPath(executablePath_)),
                         text::kDot);
}

void Viewer::CreateWorkingFolder(const std::string& folder, const char* message) {
    if (!platform::FolderExists(folder) && !platform::CreateFolder(folder))
        host_.ShowError(message);
}

void Viewer::FormCreate() {
    mapReady_ = false;
    folderMenus_ = BuildMainMenu(folders_.program);
    // Working folders are made only in a genome folder. Any other folder (a wrong one, given by
    // mistake) is left as it was: start-up stops at its missing chromosomes file, with that
    // file's error, before anything is created.
    genome::RequireGenomeFolder(folders_);
    CreateWorkingFolder(folders_.data, "Could not create missing Data Folder!");
    CreateWorkingFolder(folders_.temp, "Could not create missing Temp Folder!");
    CreateWorkingFolder(folders_.stats, "Could not create missing Stats Folder!");
    CreateWorkingFolder(folders_.seqs, "Could not create missing Seqs Folder!");
    genome::LoadColours(genome_, folders_);
    geometry_.scale = 12000;
    LoadGenome();
    genomeLoaded_ = true;
    timerArmed_ = true;
    host_.ArmStartupTimer(kStartupTimerMs);
}

void Viewer::LoadGenome() {
    BusyScope busy(host_);
    const std::int32_t span = genome::LoadChromosomes(genome_, folders_);
    // Said once, at start-up: the map alone shows such a chromosome as an empty block.
    if (const auto unusable = genome::UnusableLengthsMessage(genome_))
        host_.ShowWarning(*unusable);
    // The aliases by which the locus box and the searches find chromosomes; a damaged file is
    // told once, and its usable lines serve.
    if (const auto aliases = genome::LoadAliases(genome_, folders_))
        host_.ShowWarning(*aliases);
    // The tables do not change after loading: one lookup serves every redraw.
    chromosomes_.emplace(genome_);
    geometry_.chromosomeCount = genome_.chromosomeCount;

    seFirstnt_.SetBounds(1, span);
    if (seFirstnt_.SetValue(1))
        SeFirstntChange();
    geometry_.first = seFirstnt_.Value();
    seLastnt_.SetBounds(1, span);
    if (seLastnt_.SetValue(span))
        SeLastntChange();
    geometry_.last = seLastnt_.Value();
    host_.RangeControlsChanged();

    if (genome::LoadGeneTable(genome_, folders_)) {
        if (auto id = genome::DistributeGenes(genome_))
            host_.SetSampleGeneId(*id);
        genome::WriteGeneListFiles(genome_, folders_);
        genome::WriteGenomeStats(genome_, folders_);
        host_.EnableSearch();
    }
}

void Viewer::Timer1Timer() {
    if (!timerArmed_ || mapReady_)
        return;
    timerArmed_ = false;
    mapReady_ = true;
    PanScrollResize();
}

int Viewer::LaneCount() const {
    return displayList_.empty() ? 1 : static_cast<int>(displayList_.size());
}

void Viewer::PanScrollResize() {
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

void Viewer::VScrollBarChange(int position) {
    imageTop_ = -position;
    host_.SetImageTop(-position);
    ShowRowsInView();
}

void Viewer::Exagerate1Click() {
    exaggerate_ = !exaggerate_;
    RedrawMap();
    ShowMap();
}

void Viewer::SetPalette(const map::Palette& palette) {
    if (palette == mapBitmap_.PaletteInUse())
        return;
    mapBitmap_.SetPalette(palette);
    if (mapReady_) {
        RedrawMap();
        ShowMap();
    }
}

void Viewer::LayoutMap() {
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

void Viewer::RedrawMap() {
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

void Viewer::SettleView() {
    geometry_.first = seFirstnt_.Value();
    geometry_.last = seLastnt_.Value();
    geometry_.scale = map::ScaleFor(geometry_.first, geometry_.last, imageWidth_);
    host_.SetScaleCaption(map::ScaleCaption(geometry_.scale));
    LayoutMap();
}

void Viewer::StartWithoutPicture() {
    if (!timerArmed_ || mapReady_)
        return;
    timerArmed_ = false;
    mapReady_ = true;
    // The panel resize handler's layout pass, then the redraw's own, without the drawing.
    LayoutMap();
    SettleView();
}

void Viewer::DrawMapOnce() {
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

void Viewer::DrawMapContent(map::MapCanvas& canvas, const MapState& state, tracks::TrackHost& host,
                            long double& graphMin, long double& graphMax) const {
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
    if (TrackRecords())
        ctx.records = tracks::RecordStore::Shared();
    tracks::TrackReaders readers(ctx);
    map::DrawTracks(state.displayList, readers);
    map::DrawSeparators(canvas, state.geometry);
}

bool Viewer::TrackRecords() const {
    return trackRecords_ && tracks::RecordStore::Shared() != nullptr;
}

tracks::RecordStore* Viewer::ListingRecords() const {
    return trackRecords_ ? tracks::RecordStore::Shared() : nullptr;
}

void Viewer::ShowMap() {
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

// ---------------------------------------------------------------------------------------------
// Range controls

void Viewer::SeFirstntChange() {
    seLastnt_.SetMinValue(
        text::Wrap32(static_cast<std::int64_t>(seFirstnt_.Value()) + imageWidth_));
    host_.RangeControlsChanged();
    if (mapReady_) {
        RedrawMap();
        ShowMap();
    }
}

void Viewer::SeLastntChange() {
    seFirstnt_.SetMaxValue(
        text::Wrap32(static_cast<std::int64_t>(seLastnt_.Value()) - imageWidth_));
    host_.RangeControlsChanged();
    if (mapReady_) {
        RedrawMap();
        ShowMap();
    }
}

namespace {

std::int32_t Stepped(const SpinModel& model, int steps) {
    const std::int64_t v = static_cast<std::int64_t>(model.Value()) +
                           static_cast<std::int64_t>(steps) * kRangeIncrement;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

void Viewer::SetFirstText(const std::string& text) {
    if (seFirstnt_.SetText(text))
        SeFirstntChange();
}

void Viewer::SetLastText(const std::string& text) {
    if (seLastnt_.SetText(text))
        SeLastntChange();
}

void Viewer::StepFirst(int steps) {
    SetFirstValue(Stepped(seFirstnt_, steps));
}

void Viewer::StepLast(int steps) {
    SetLastValue(Stepped(seLastnt_, steps));
}

void Viewer::LeaveFirst() {
    if (seFirstnt_.Leave())
        SeFirstntChange();
}

void Viewer::LeaveLast() {
    if (seLastnt_.Leave())
        SeLastntChange();
}

void Viewer::SetFirstValue(std::int32_t v) {
    if (seFirstnt_.SetValue(v))
        SeFirstntChange();
}

void Viewer::SetLastValue(std::int32_t v) {
    if (seLastnt_.SetValue(v))
        SeLastntChange();
}

void Viewer::SettleTypedRange() {
    if (seFirstnt_.Pending())
        LeaveFirst();
    if (seLastnt_.Pending())
        LeaveLast();
}

void Viewer::SetRange(std::int32_t first, std::int32_t last, RangeReach reach) {
    SettleTypedRange();
    // Equal bounds mean no clamping at all (before the genome is loaded): left as they are.
    if (seFirstnt_.MinValue() != seFirstnt_.MaxValue()) {
        if (reach == RangeReach::Anywhere) {
            const std::int64_t farthest = std::int64_t{seLastnt_.MaxValue()} - imageWidth_;
            if (farthest > seFirstnt_.MaxValue())
                seFirstnt_.SetMaxValue(text::Clamp32(farthest));
        } else {
            // The current last less the drawing width as it is now, also when the last's text
            // has not changed since the map was last laid out.
            seFirstnt_.SetMaxValue(text::Clamp32(std::int64_t{seLastnt_.Value()} - imageWidth_));
        }
    }
    SetFirstValue(first);
    // The last at least the first plus the drawing width, also when the first's text did not
    // change (after loading the last's lower bound is 1): a range narrower than the map is
    // widened from its first, which keeps the scale at 1 or more.
    if (seLastnt_.MinValue() != seLastnt_.MaxValue())
        seLastnt_.SetMinValue(text::Clamp32(std::int64_t{seFirstnt_.Value()} + imageWidth_));
    SetLastValue(last);
    // The coupling of the last to the first's upper bound holds again also when the last's
    // text did not change.
    seFirstnt_.SetMaxValue(
        text::Wrap32(static_cast<std::int64_t>(seLastnt_.Value()) - imageWidth_));
}

// ---------------------------------------------------------------------------------------------
// Tracks and history

void Viewer::TrackMenuClick(const std::vector<std::string>& parentCaptions,
                            const std::string& caption, const std::string& hint) {
    tracks::AddToDisplayList(displayList_, tracks::TrackEntryFor(parentCaptions, caption, hint));
    PanScrollResize();
}

HistoryMenuState Viewer::UpdateHistoryMenu() const {
    HistoryMenuState s;
    s.undoLastGeneDisplay = !displayList_.empty();
    s.undoLastZoom = !zoomHistory_.empty();
    s.zoomFullyOut = !zoomHistory_.empty();
    s.reset = true;
    return s;
}

void Viewer::UndoLastGeneDisplay() {
    if (!displayList_.empty())
        displayList_.pop_back();
    RedrawMap();
    ShowMap();
}

void Viewer::UndoLastZoom() {
    SettleTypedRange();
    if (!zoomHistory_.empty())
        zoomHistory_.pop_back();
    if (zoomHistory_.empty()) {
        ZoomFullyOut();
    } else {
        const std::string& top = zoomHistory_.back();
        if (text::FieldCount(top, text::kTab) == 2) {
            SetRange(text::IntegerOr(text::FieldView(1, top, text::kTab), 0),
                     text::IntegerOr(text::FieldView(2, top, text::kTab), 0),
                     RangeReach::ByControls);
        }
    }
    RedrawMap();
    ShowMap();
}

void Viewer::ZoomFullyOut() {
    zoomHistory_.clear();
    SetRange(1, genome_.genomeSpan, RangeReach::ByControls);
    RedrawMap();
    ShowMap();
}

void Viewer::Reset() {
    displayList_.clear();
    SetRange(1, genome_.genomeSpan, RangeReach::ByControls);
    RedrawMap();
    ShowMap();
}

void Viewer::ZoomTo(std::int32_t first, std::int32_t last, RangeReach reach) {
    SetRange(first, last, reach);
    zoomHistory_.push_back(std::to_string(first) + "\t" + std::to_string(last));
}

}  // namespace corvane::viewer
