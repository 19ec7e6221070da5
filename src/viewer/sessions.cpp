// The viewer's side of sessions and regions of interest: a session taken from the view and put
// back on it, and the operations of the Regions window, the gene list dialog and the locus box
// on the list of regions.

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "viewer/locus.h"
#include "viewer/viewer.h"

namespace corvane::viewer {

namespace {

constexpr const char* kTempCaption = "temp";
// How many missing items ApplySession's message lists one by one before summing up the rest as a
// count.
constexpr std::size_t kMissingShown = 20;

// A search result's entry: not an opened file, with a folder list of exactly the one folder
// kTempCaption, compared through platform::SameText.
bool IsSearchTrack(const map::TrackEntry& entry) {
    return !entry.IsFile() && entry.Folders().size() == 1 &&
           platform::SameText(entry.Folders().front(), kTempCaption);
}

// Every field of the geometry takes part, because ShownRegionBands uses it as a cache key and any
// difference must rebuild the bands.
bool SameGeometry(const map::Geometry& a, const map::Geometry& b) {
    return a.first == b.first && a.last == b.last && a.scale == b.scale &&
           a.rowPitch == b.rowPitch && a.laneCount == b.laneCount &&
           a.chromosomeCount == b.chromosomeCount && a.width == b.width && a.height == b.height;
}

std::string RegionText(const genome::Genome& genome, const Region& r) {
    return std::string(genome.ChromosomeName(r.chromosome)) + ":" + std::to_string(r.first) + "-" +
           std::to_string(r.last);
}

std::string CutMessage(const genome::Genome& genome, const Region& r) {
    return "The region " + RegionText(genome, r) + " reached beyond the end of chromosome " +
           std::string(genome.ChromosomeName(r.chromosome)) + " and was cut back at its end.";
}

std::string RefusedMessage(const genome::Genome& genome, const Region& r) {
    return "The region starting at " + std::to_string(r.first) +
           " lies beyond the end of chromosome " +
           std::string(genome.ChromosomeName(r.chromosome)) + " and was not added.";
}

// The file a search track's entry names in the temp folder, or nullopt when its name could not
// be a file name there.
std::optional<std::string> SearchFile(const genome::Folders& folders,
                                      const map::TrackEntry& entry) {
    const std::vector<std::string> parts = entry.PathParts();
    if (parts.size() != 2 || !platform::IsSafeFileName(parts.back()))
        return std::nullopt;
    // A path that resolves under the program folder is used as found; otherwise the name is placed
    // in the temp folder, where ApplySession writes the saved result.
    if (auto found = platform::ResolveParts(folders.program, parts))
        return found;
    return folders.temp + parts.back();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Regions

RegionFit Viewer::AddRegion(Region region) {
    // The host is told only when something was added, so a refusal changes neither the list nor
    // the Regions window.
    const RegionFit fit = regions_.Add(genome_, std::move(region));
    if (fit != RegionFit::Refused)
        host_.RegionsChanged();
    return fit;
}

std::string Viewer::AddSelectionRegions(const SelectionRegion& selection, const std::string& name) {
    if (!genomeLoaded_)
        return "No genome is loaded";
    std::vector<std::string> said;
    for (const std::string& chromosome : selection.chromosomes) {
        Region r;
        r.chromosome = genome_.ChromosomeNumber(chromosome);
        // The start is at least 1, and the end is at least the start, so a reversed or empty
        // selection still gives a region one nucleotide long.
        r.first = std::max(selection.selFirstNt, 1);
        r.last = std::max(selection.selLastNt, r.first);
        r.name = name.substr(0, kMaxRegionText);
        // asked keeps the region as requested, for a refusal message that names its start.
        const Region asked = r;
        switch (regions_.Add(genome_, r)) {
            case RegionFit::Cut:
                // The message quotes the list's last item, so it shows the range after the cut
                // rather than the one asked for.
                said.push_back(CutMessage(genome_, regions_.Items().back()));
                break;
            case RegionFit::Refused:
                // A refusal is reported only for a chromosome number of at least 1; other refusals
                // add nothing and say nothing.
                if (asked.chromosome >= 1)
                    said.push_back(RefusedMessage(genome_, asked));
                break;
            case RegionFit::Kept:
                break;
        }
    }
    // The host is told once after the loop, even when every region was refused.
    host_.RegionsChanged();
    std::string text;
    for (const std::string& line : said)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

std::string Viewer::AddViewRegion(const std::string& locusText) {
    if (!genomeLoaded_)
        return "No genome is loaded";
    // Settles a range still being typed in the controls before First and Last are read below.
    SettleTypedRange();
    int chromosome = 0;
    const LocusAnswer answer = ReadLocus(locusText, genome_);
    if (answer.locus) {
        chromosome = answer.locus->chromosome;
    } else if (mapReady_) {
        // The chromosome in the middle of the rows in view.
        const int middle = -bands_.ImageTop() + host_.PanelClientSize().height / 2;
        chromosome =
            std::clamp(Geometry().ChromosomeAtRow(middle), 1, std::max(genome_.chromosomeCount, 1));
    }
    if (chromosome < 1 || chromosome > genome_.chromosomeCount)
        return "Name a chromosome in the locus box to add the range in view as a region.";
    Region r;
    r.chromosome = chromosome;
    r.first = First().Value();
    r.last = Last().Value();
    const Region asked = r;
    switch (AddRegion(r)) {
        case RegionFit::Refused:
            return RefusedMessage(genome_, asked);
        case RegionFit::Cut:
            // The range in view reaches past a short chromosome's end as a matter of course: what
            // was added is the chromosome's part of it, which needs no warning.
        case RegionFit::Kept:
            break;
    }
    return {};
}

void Viewer::RenameRegion(std::size_t index, std::string name) {
    // Shortens only names longer than kMaxRegionText; shorter ones are left unchanged.
    name.resize(std::min(name.size(), kMaxRegionText));
    regions_.Rename(index, std::move(name));
    host_.RegionsChanged();
}

void Viewer::SetRegionNote(std::size_t index, std::string note) {
    note.resize(std::min(note.size(), kMaxRegionText));
    regions_.SetNote(index, std::move(note));
    host_.RegionsChanged();
}

void Viewer::RemoveRegion(std::size_t index) {
    regions_.Remove(index);
    host_.RegionsChanged();
}

void Viewer::GoToRegion(std::size_t index) {
    // An out-of-range index or an unloaded genome is ignored rather than reported.
    if (!genomeLoaded_ || index >= regions_.Size())
        return;
    const Region& r = regions_.Items()[index];
    Locus locus;
    locus.kind = LocusKind::Stretch;
    locus.chromosome = r.chromosome;
    locus.name = std::string(genome_.ChromosomeName(r.chromosome));
    locus.first = r.first;
    locus.last = r.last;
    // ShowLocus zooms through the zoom history, so Undo Last Zoom returns from the region.
    ShowLocus(locus);
}

std::string Viewer::ImportBedRegions(const std::string& path) {
    if (!genomeLoaded_)
        return "No genome is loaded";
    BedRegions read = ReadBedRegions(platform::ReadTextFile(path), genome_);
    std::string message = read.Message();
    // The subtraction is done on min(limit, size), so it cannot wrap around when the list already
    // holds more than the limit. With a limit of 100, 95 held and 25 read, room is 5 and 20 are
    // reported as left out.
    const std::size_t room = kMaxSessionRegions - std::min(kMaxSessionRegions, regions_.Size());
    if (read.regions.size() > room) {
        message += (message.empty() ? "" : "\n") + std::to_string(read.regions.size() - room) +
                   " regions were left out: the list holds at most " +
                   std::to_string(kMaxSessionRegions) + ".";
        read.regions.resize(room);
    }
    regions_.Append(std::move(read.regions));
    host_.RegionsChanged();
    return message;
}

void Viewer::ExportRegionsBed(const std::string& path) const {
    platform::WriteFileAtomic(path, BedText(regions_.Items(), genome_));
}

void Viewer::ExportRegionsFasta(const std::string& path) const {
    const BusyScope busy(host_);
    // Pieces go to the writer as WriteRegionsFasta produces them; Commit is reached only when it
    // returns without throwing.
    platform::AtomicFileWriter out(path);
    WriteRegionsFasta(folders_, genome_, regions_.Items(),
                      [&](std::string_view piece) { out.Write(piece); });
    out.Commit();
}

std::size_t Viewer::RegionGeneCount(std::size_t index) const {
    if (!genomeLoaded_ || !chromosomes_ || index >= regions_.Size())
        return 0;
    // The gene index is built on the first call and kept; regions may change afterwards without a
    // rebuild, because it indexes genes, not regions.
    if (!geneIndex_)
        geneIndex_.emplace(genome_, *chromosomes_);
    return geneIndex_->Overlapping(regions_.Items()[index]);
}

const std::vector<RegionBand>& Viewer::ShownRegionBands() const {
    const map::Geometry& g = ShownGeometry();
    // The bands are remade when none were cached, when the regions' version changed, or when the
    // shown geometry differs in any field.
    if (!shownBandsOf_ || shownBandsOf_->first != regions_.Version() ||
        !SameGeometry(shownBandsOf_->second, g)) {
        shownBands_ = RegionBands(g, regions_.Items());
        shownBandsOf_.emplace(regions_.Version(), g);
    }
    return shownBands_;
}

// ---------------------------------------------------------------------------------------------
// Sessions

Session Viewer::CaptureSession() const {
    Session s;
    s.genomeFolder = AbsolutePath(folders_.program);
    // The genome folder is stored with a closing '/', also when AbsolutePath gives an empty
    // string.
    if (s.genomeFolder.empty() || s.genomeFolder.back() != '/')
        s.genomeFolder += '/';
    for (const map::TrackEntry& entry : displayList_) {
        SessionTrack t{entry, std::nullopt};
        // A search track's file is embedded, so a session can recreate it where the temp file is
        // gone.
        if (IsSearchTrack(entry)) {
            const auto path = platform::ResolveParts(folders_.program, entry.PathParts());
            std::error_code ec;
            // The error_code overload of file_size does not throw; an unreadable or oversized file
            // leaves searchResult empty and the entry is still saved.
            if (path && std::filesystem::file_size(*path, ec) <= kMaxSearchResult && !ec)
                t.searchResult = platform::ReadFile(*path);
        }
        s.tracks.push_back(std::move(t));
    }
    s.first = First().Value();
    s.last = Last().Value();
    s.exaggerate = exaggerate_;
    // The scroll position is the negated image top, never negative.
    s.scroll = std::max(0, -bands_.ImageTop());
    // While nothing is shown, the shown geometry's width is 0, so the drawing width stands in.
    s.mapWidth = ShownGeometry().width > 0 ? ShownGeometry().width : bands_.DrawingWidth();
    s.regions.reserve(regions_.Size());
    // Regions are saved by chromosome name, so ApplySession finds them again by name with
    // FindChromosome.
    for (const Region& r : regions_.Items())
        s.regions.push_back(
            {std::string(genome_.ChromosomeName(r.chromosome)), r.first, r.last, r.name, r.note});
    return s;
}

std::string Viewer::ApplySession(const Session& session) {
    if (!genomeLoaded_)
        return "No genome is loaded";
    std::vector<std::string> missing;
    std::vector<std::string> toConvert;
    std::size_t cut = 0;
    {
        // Hold resets holdRedraws_ when the block ends, also through an exception, so redraws are
        // never left held. While the flag is set, RangeChanged skips its redraw.
        struct Hold {
            bool& flag;
            ~Hold() { flag = false; }
        } hold{holdRedraws_};
        holdRedraws_ = true;
        // The range controls couple through the map's width: the panel's, as it is now.
        bands_.LayOutWithoutDrawing();

        // The display list is rebuilt from the session, in the session's order.
        displayList_.clear();
        for (const SessionTrack& t : session.tracks) {
            const map::TrackEntry& entry = t.entry;
            if (entry.IsFile()) {
                // One without a conversion yet is converted by the host, and put on display
                // when done.
                if (!platform::FileExists(entry.Text()))
                    missing.push_back("Track file not found: " + entry.Text());
                else if (!AddToDisplay(entry))
                    toConvert.push_back(entry.Text());
                continue;
            }
            if (t.searchResult && IsSearchTrack(entry)) {
                // The search's own file, as it was when the session was saved.
                if (const auto file = SearchFile(folders_, entry)) {
                    // The saved result is written only when the file is absent or differs, so an
                    // unchanged file is not rewritten.
                    if (!platform::FileExists(*file) ||
                        platform::ReadFile(*file) != *t.searchResult)
                        platform::WriteFileAtomic(*file, *t.searchResult);
                    menus_.AddTempItemOnce(entry.Caption(), entry.Extension());
                }
            }
            // Checked after the write above, so a search track whose file was just recreated now
            // resolves and goes on display.
            if (platform::ResolveParts(folders_.program, entry.PathParts()))
                tracks::AddToDisplayList(displayList_, entry);
            else
                missing.push_back("Track not found: " + entry.Text());
        }
        exaggerate_ = session.exaggerate;

        regions_.Clear();
        std::vector<Region> regions;
        regions.reserve(session.regions.size());
        for (const SessionRegion& sr : session.regions) {
            // FindChromosome gives a number below 1 for a name this genome lacks; the refusal text
            // below relies on that.
            Region r{genome_.FindChromosome(sr.chromosome), sr.first, sr.last, sr.name, sr.note};
            switch (FitRegion(genome_, r)) {
                case RegionFit::Refused:
                    missing.push_back(r.chromosome < 1
                                          ? "Region \"" + sr.name + "\": no chromosome \"" +
                                                sr.chromosome + "\" in this genome"
                                          : "Region \"" + sr.name +
                                                "\": it starts beyond the end of " + sr.chromosome);
                    // A refused region is reported and not kept; cut regions are kept and only
                    // counted.
                    continue;
                case RegionFit::Cut:
                    ++cut;
                    break;
                case RegionFit::Kept:
                    break;
            }
            regions.push_back(std::move(r));
        }
        regions_.Append(std::move(regions));

        zoomHistory_.clear();
        // A whole-genome range is set without a history entry; any other range goes through
        // ZoomTo, so Undo Last Zoom can step back from it.
        if (session.first != 1 || session.last != genome_.genomeSpan)
            ZoomTo(session.first, session.last, RangeReach::Anywhere);
        else
            SetRange(session.first, session.last, RangeReach::Anywhere);
    }
    // The single layout and redraw happens here, after Hold has cleared holdRedraws_. The kept
    // scroll is dropped even when the redraw throws. Before the first picture, the scroll waits in
    // pendingScroll_ for Timer1Timer.
    if (mapReady_) {
        bands_.KeepScroll(session.scroll);
        try {
            PanScrollResize();
        } catch (...) {
            bands_.KeepScroll(std::nullopt);
            throw;
        }
        bands_.KeepScroll(std::nullopt);
    } else {
        pendingScroll_ = session.scroll;
    }
    host_.RegionsChanged();
    // Opened files the cache holds no conversion of: converted by the host, each put on display
    // (after the others) once done.
    if (!toConvert.empty())
        host_.OpenTrackFiles(toConvert);

    std::string message;
    if (!missing.empty()) {
        message = "Some parts of the session are missing and were left out:";
        // At most kMissingShown items are listed: 25 missing give 20 lines and "... and 5 more".
        for (std::size_t i = 0; i < missing.size() && i < kMissingShown; ++i)
            message += "\n" + missing[i];
        if (missing.size() > kMissingShown)
            message += "\n... and " + std::to_string(missing.size() - kMissingShown) + " more";
    }
    // The cut count follows the missing list on its own line, or stands alone when nothing was
    // missing.
    if (cut > 0)
        message += std::string(message.empty() ? "" : "\n") + std::to_string(cut) +
                   (cut == 1 ? " region reached" : " regions reached") +
                   " beyond the end of its chromosome and was cut back at the end.";
    return message;
}

}  // namespace corvane::viewer
