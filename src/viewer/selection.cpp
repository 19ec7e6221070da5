// Pointer tracking, region selection, the listing behind the gene list dialog, and the FASTA
// export: the viewer's side of what the mouse does on the map.

#include <cstdio>
#include <utility>

#include "platform/locale.h"
#include "selection/fragment.h"
#include "selection/listing.h"
#include "text/numbers.h"
#include "text/textlist.h"
#include "viewer/pointer_selection.h"

namespace corvane::viewer {

PointerSelection::PointerSelection(PointerSources sources)
    : host_(sources.host),
      folders_(sources.folders),
      genome_(sources.genome),
      displayList_(sources.displayList),
      genomeLoaded_(sources.genomeLoaded),
      bands_(sources.bands),
      geometry_(sources.bands.Geometry()),
      shown_(sources.bands.ShownPicture()),
      records_(std::move(sources.records)),
      zoomTo_(std::move(sources.zoomTo)) {}

namespace {

// "nt=%d-%d" of an ordered pair.
std::string RangeText(std::int32_t a, std::int32_t b) {
    if (a > b)
        std::swap(a, b);
    return "nt=" + std::to_string(a) + "-" + std::to_string(b);
}

std::string Padded4(std::int32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%4d", v);
    return buf;
}

// Whether the rows from y1 to y2 cross the block from top to bottom: one of the four strict
// comparisons holds.
bool Crosses(std::int64_t y1, std::int64_t y2, std::int64_t top, std::int64_t bottom) {
    return (y1 < top && top < y2) || (y1 < bottom && bottom < y2) || (top < y1 && y1 < bottom) ||
           (top < y2 && y2 < bottom);
}

bool AllBlank(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

// The nucleotide of a pixel column, x * Scale + first, held within 32 bits: a drag far outside
// the map must not wrap round to the other end of the range.
std::int32_t NucleotideOfColumn(const map::Geometry& g, std::int64_t x) {
    return text::Clamp32(x * g.scale + g.first);
}

// Over the picture (the band of it held: rows from its Top()) and white there.
bool IsWhite(const map::MapCanvas& picture, int x, int y) {
    return x >= 0 && y >= picture.Top() && x < picture.Width() &&
           std::int64_t{y} - picture.Top() < picture.Height() && picture.Row(y)[x] == map::kWhite;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pointer tracking

std::string PointerSelection::PointerText(int x, int y) const {
    if (IsWhite(shown_, x, y))
        return {};
    const map::Geometry& g = geometry_;
    const int c = g.ChromosomeAtRow(y);
    if (c < 1 || c > genome_.chromosomeCount || c > genome_.chromosomeIndex.Count())
        return {};
    const int k = g.LaneAtRow(y);
    if (!displayList_.empty() && (k < 0 || k >= static_cast<int>(displayList_.size())))
        return {};
    const std::int32_t nt = NucleotideOfColumn(g, x);
    std::string out = "X=" + Padded4(x) +
                      ": Y=" + Padded4(text::Clamp32(std::int64_t{y} - bands_.ImageTop())) +
                      " | chromosome num=" + Padded4(c) + ": id=";
    out.append(text::NamePart(genome_.chromosomeIndex[c - 1]));
    out += ": nt=" + std::to_string(nt) + "-" +
           std::to_string(text::Clamp32(std::int64_t{nt} + g.scale));
    if (!displayList_.empty())
        out += " |" + displayList_[static_cast<std::size_t>(k)].Text();
    return out;
}

void PointerSelection::ImageMouseDown(MouseButton button, ShiftState /*shift*/, int x, int y) {
    if (IsWhite(shown_, x, y))
        host_.SetStatusText({});
    if (button != MouseButton::Left)
        return;
    selectionActive_ = true;
    if (selectionBandShown_)
        host_.ClearSelectionOutline();
    selectionStart_ = {x, y};
    selectionEnd_ = {x, y};
}

void PointerSelection::ImageMouseMove(ShiftState /*shift*/, int x, int y) {
    // The laid-out height: the bitmap's own, also where a job lays the map out without drawing it.
    if (y > geometry_.height)
        y = geometry_.height;
    host_.SetStatusText(PointerText(x, y));
    if (!selectionActive_)
        return;
    host_.ShowSelectionOutline(selectionStart_, {x, y});
    selectionEnd_ = {x, y};
    host_.SetStatusText(RangeText(NucleotideOfColumn(geometry_, selectionStart_.x),
                                  NucleotideOfColumn(geometry_, x)));
}

void PointerSelection::ImageMouseUp(MouseButton /*button*/, ShiftState shift, int x, int /*y*/) {
    if (!selectionActive_)
        return;
    selectionActive_ = false;
    selectionBandShown_ = true;
    std::int32_t a = NucleotideOfColumn(geometry_, selectionStart_.x);
    std::int32_t b = NucleotideOfColumn(geometry_, x);
    if (a > b)
        std::swap(a, b);
    host_.SetStatusText(RangeText(a, b));
    // Without the genome tables there is no map to zoom or list.
    if (!genomeLoaded_)
        return;
    if (shift.OnlyShift())
        ZoomTo(a, b);
    else
        ListSelection();
}

// ---------------------------------------------------------------------------------------------
// Region selection and listing

std::optional<SelectionRegion> PointerSelection::SelectedRegion(Point start, Point end) const {
    if (!genomeLoaded_)
        return std::nullopt;
    const map::Geometry& g = geometry_;
    std::int64_t y1 = start.y;
    std::int64_t y2 = end.y;
    if (y1 > y2)
        std::swap(y1, y2);
    SelectionRegion region;
    const std::int64_t pitch = g.rowPitch;
    const std::int64_t lanes = LaneCount();
    for (int i = 1; i <= genome_.chromosomeCount; ++i) {
        const std::int64_t top = pitch * ((i - 1) * lanes + 1);
        const std::int64_t bottom = top + lanes * pitch;
        if (!Crosses(y1, y2, top, bottom))
            continue;
        std::string name(text::NamePart(genome_.chromosomeIndex[i - 1]));
        region.selectedChromosomes.append(name).push_back(' ');
        region.chromosomes.push_back(std::move(name));
    }
    if (AllBlank(region.selectedChromosomes))
        return std::nullopt;
    std::int32_t a = NucleotideOfColumn(g, start.x);
    std::int32_t b = NucleotideOfColumn(g, end.x);
    if (a > b)
        std::swap(a, b);
    if (a < 1)
        a = 1;
    region.selFirstNt = a;
    region.selLastNt = b;
    return region;
}

std::string PointerSelection::ListRegion(const SelectionRegion& region) const {
    return selection::ListTracks(folders_.program, displayList_, region.selectedChromosomes,
                                 region.selFirstNt, region.selLastNt, platform::DecimalSeparator(),
                                 ListingRecords());
}

void PointerSelection::WriteRegionListing(
    const SelectionRegion& region, const std::function<void(std::string_view)>& write) const {
    selection::WriteListing(folders_.program, displayList_, region.selectedChromosomes,
                            region.selFirstNt, region.selLastNt, platform::DecimalSeparator(),
                            write, ListingRecords());
}

void PointerSelection::ListSelection() {
    auto region = SelectedRegion(selectionStart_, selectionEnd_);
    if (!region)
        return;
    bool zoom = false;
    {
        // The listing lives only while the dialog shows it.
        const std::string listing = ListRegion(*region);
        geneList_ = std::move(*region);
        zoom = host_.ShowGeneListDialog(listing, geneList_);
    }
    if (zoom)
        ZoomTo(geneList_.selFirstNt, geneList_.selLastNt);
}

// ---------------------------------------------------------------------------------------------
// Export

std::string PointerSelection::BtnSaveSeqsClick() {
    const std::vector<std::string> written =
        SaveSequences(geneList_.chromosomes, geneList_.selFirstNt, geneList_.selLastNt);
    if (written.empty())
        return "No sequence saved: no FASTA file of the selected chromosomes in " + folders_.data;
    if (written.size() == 1)
        return "Sequence saved to " + written.front();
    // The folder once, then the file names: as many as a status line shows at a glance.
    constexpr std::size_t kNamesShown = 3;
    std::string out =
        std::to_string(written.size()) + " sequences saved to " + folders_.seqs + ": ";
    for (std::size_t i = 0; i < written.size() && i < kNamesShown; ++i) {
        if (i > 0)
            out += ", ";
        out += written[i].substr(folders_.seqs.size());
    }
    if (written.size() > kNamesShown)
        out += " and " + std::to_string(written.size() - kNamesShown) + " more";
    return out;
}

std::vector<std::string> PointerSelection::SaveSequences(
    const std::vector<std::string>& chromosomes, std::int32_t first, std::int32_t last) {
    std::vector<std::string> written;
    if (chromosomes.empty())
        return written;
    BusyScope busy(host_);
    for (const auto& name : chromosomes) {
        // The label splits its text at blanks: a blank name names no chromosome.
        if (AllBlank(name))
            continue;
        if (selection::SaveFragment(folders_, name, first, last) ==
            selection::FragmentResult::FastaMissing)
            host_.ShowWarning(selection::FastaNotFoundMessage(name));
        else
            written.push_back(selection::FragmentPath(folders_, name));
    }
    return written;
}

}  // namespace corvane::viewer
