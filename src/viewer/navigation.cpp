// Going to a place named in the locus box, zooming with the mouse wheel, and the rows under the
// pointer: the viewer's side of finding one's way on the map.

#include <algorithm>

#include "platform/locale.h"
#include "text/numbers.h"
#include "viewer/locus.h"
#include "viewer/viewer.h"

namespace corvane::viewer {

std::string Viewer::GoToLocus(const std::string& text) {
    if (!genomeLoaded_)
        return "No genome is loaded";
    const LocusAnswer answer = ReadLocus(text, genome_);
    if (!answer.locus)
        return answer.problem;
    ShowLocus(*answer.locus);
    return {};
}

void Viewer::ShowLocus(const Locus& locus) {
    // The width of the map as it stands once a half-typed range is taken.
    SettleTypedRange();
    const ViewSpan view = LocusView(locus, bands_.DrawingWidth(), genome_.genomeSpan);
    // The locus is shown wherever it lies, not only as far right as the current last allows.
    ZoomTo(view.first, view.last, RangeReach::Anywhere);
    if (!mapReady_)
        return;
    const map::Geometry& g = Geometry();
    const auto column = [&](std::int64_t p) {
        return static_cast<int>(std::clamp<std::int64_t>(g.XWide(p), 0, g.width));
    };
    const int left = column(locus.first);
    const int right = std::max(column(std::int64_t{locus.last} + 1), left + 1);
    host_.RevealMapArea(std::min(left, std::max(g.width - 1, 0)), g.BlockTop(locus.chromosome),
                        std::min(right, std::max(g.width, 1)), g.BlockBottom(locus.chromosome));
}

void Viewer::WheelZoom(int x, int notches) {
    if (!genomeLoaded_ || !mapReady_)
        return;
    // The zoom starts from the range as it stands once a half-typed value is taken.
    SettleTypedRange();
    const auto view = WheelZoomView(Geometry(), x, notches, genome_.genomeSpan);
    if (!view)
        return;
    // A zoom changes no row of the map: every layout pass of this zoom keeps the scroll position,
    // so the chromosome under the pointer stays under it.
    struct KeepScroll {
        MapBands& bands;
        ~KeepScroll() { bands.KeepScroll(std::nullopt); }
    } keep{bands_};
    bands_.KeepScroll(-bands_.ImageTop());
    ZoomTo(view->first, view->last, RangeReach::Anywhere);
}

void Viewer::Button1Click() {
    if (!genomeLoaded_)
        return;
    // The middle half of the range as it stands once a half-typed value is taken.
    SettleTypedRange();
    const std::int64_t first = First().Value();
    const std::int64_t last = Last().Value();
    const std::int64_t quarter = (last - first + 1) / 4;
    ZoomTo(text::Clamp32(first + quarter), text::Clamp32(last - quarter));
}

std::optional<PointerRows> Viewer::RowsAtPointer(int x, int y) const {
    // The read-out's own tests: a coloured pixel in a lane of a track on display.
    if (displayList_.empty() || PointerText(x, y).empty())
        return std::nullopt;
    const int lane = Geometry().LaneAtRow(y);
    const auto region = SelectedRegion({x, y}, {x + 1, y});
    if (!region)
        return std::nullopt;
    PointerRows rows = ListPointerRows(
        folders_.program, displayList_[static_cast<std::size_t>(lane)], region->selectedChromosomes,
        region->selFirstNt, region->selLastNt, platform::DecimalSeparator(), ListingRecords());
    if (rows.rows.empty() && rows.problem.empty())
        return std::nullopt;
    return rows;
}

}  // namespace corvane::viewer
