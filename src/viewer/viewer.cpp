#include "viewer/viewer.h"

#include "viewer/opened_tracks.h"

#include <utility>

#include "platform/fs.h"
#include "platform/locale.h"
#include "text/fields.h"
#include "text/numbers.h"

namespace corvane::viewer {

namespace {

constexpr int kStartupTimerMs = 100;

}  // namespace

Viewer::Viewer(ViewerHost& host, std::string programFolder, std::string executablePath,
               tracks::RecordStore* records)
    : host_(host),
      executablePath_(std::move(executablePath)),
      folders_(genome::Folders::For(programFolder)),
      records_(records),
      menus_(host, folders_.program),
      range_(
          host, [this] { return bands_.DrawingWidth(); }, [this] { RangeChanged(); }),
      bands_(MapSources{host, folders_, genome_, chromosomes_, displayList_, range_, exaggerate_,
                        genomeLoaded_, mapReady_, [this] { return ListingRecords(); }}),
      pointer_(
          PointerSources{host, folders_, genome_, displayList_, genomeLoaded_, bands_,
                         [this] { return ListingRecords(); },
                         [this](std::int32_t first, std::int32_t last) { ZoomTo(first, last); }}) {}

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
    menus_.Build();
    // Working folders are made only in a genome folder. Any other folder (a wrong one, given by
    // mistake) is left as it was: start-up stops at its missing chromosomes file, with that
    // file's error, before anything is created.
    genome::RequireGenomeFolder(folders_);
    CreateWorkingFolder(folders_.data, "Could not create missing Data Folder!");
    CreateWorkingFolder(folders_.temp, "Could not create missing Temp Folder!");
    CreateWorkingFolder(folders_.stats, "Could not create missing Stats Folder!");
    CreateWorkingFolder(folders_.seqs, "Could not create missing Seqs Folder!");
    genome::LoadColours(genome_, folders_);
    bands_.SetScale(12000);
    LoadGenome();
    genomeLoaded_ = true;
    timerArmed_ = true;
    host_.ArmStartupTimer(kStartupTimerMs);
}

void Viewer::LoadGenome() {
    BusyScope busy(host_);
    // The names index is built again over the new tables at its first use; a build still
    // reading the old ones ends first.
    if (pendingGenes_.valid())
        pendingGenes_.wait();
    pendingGenes_ = {};
    genes_.reset();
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

    range_.SetGenomeSpan(span);
    bands_.SetGenomeView(genome_.chromosomeCount, range_.First().Value(), range_.Last().Value());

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
    // A session put in place before the first picture keeps its scroll position.
    bands_.KeepScroll(pendingScroll_);
    pendingScroll_.reset();
    try {
        PanScrollResize();
    } catch (...) {
        bands_.KeepScroll(std::nullopt);
        throw;
    }
    bands_.KeepScroll(std::nullopt);
}

void Viewer::Exagerate1Click() {
    exaggerate_ = !exaggerate_;
    RedrawMap();
    ShowMap();
}

void Viewer::StartWithoutPicture() {
    if (!timerArmed_ || mapReady_)
        return;
    timerArmed_ = false;
    mapReady_ = true;
    bands_.LayOutWithoutDrawing();
}

bool Viewer::TrackRecords() const {
    return trackRecords_ && records_ != nullptr;
}

tracks::RecordStore* Viewer::ListingRecords() const {
    return trackRecords_ ? records_ : nullptr;
}

void Viewer::RangeChanged() {
    if (mapReady_ && !holdRedraws_) {
        RedrawMap();
        ShowMap();
    }
}

void Viewer::SaveGenomeMap1Click() {
    SaveGenomeMap(folders_.program + kGenomeMapFile, kGenomeMapWidth);
}

void Viewer::SaveMap1Click() {
    SaveScreenMap(folders_.program + kScreenMapFile);
}

// ---------------------------------------------------------------------------------------------
// Tracks and history

void Viewer::TrackMenuClick(const std::vector<std::string>& parentCaptions,
                            const std::string& caption, const std::string& hint) {
    ShowTrack(map::TrackEntry::FromMenu(parentCaptions, caption, hint));
}

bool Viewer::AddToDisplay(const map::TrackEntry& track) {
    if (track.IsFile() && track.TrackFile().empty()) {
        const auto cached = CachedTrackFile(folders_.program, track);
        if (!cached)
            return false;
        tracks::AddToDisplayList(displayList_, *cached);
        return true;
    }
    tracks::AddToDisplayList(displayList_, track);
    return true;
}

void Viewer::ShowTrack(const map::TrackEntry& track) {
    // An opened file not yet converted: the host converts it and shows it when done.
    if (!AddToDisplay(track)) {
        host_.OpenTrackFiles({track.Text()});
        return;
    }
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
