#include "map/draw.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace corvane::map {

namespace {

// The chromosomes whose blocks (with their separators) may reach the rows the canvas holds: all
// others are clipped whole, and a picture drawn in many bands need not walk them in each.
std::pair<int, int> BlocksInCanvas(const MapCanvas& canvas, const Geometry& geometry) {
    const std::int64_t block =
        std::max<std::int64_t>(std::int64_t{geometry.rowPitch} * geometry.laneCount, 1);
    const std::int64_t top = std::int64_t{canvas.Top()} - geometry.rowPitch;
    const std::int64_t bottom = top + canvas.Height();
    const std::int64_t first = std::max<std::int64_t>(top / block, 1);
    const std::int64_t last = std::min<std::int64_t>(bottom / block + 2, geometry.chromosomeCount);
    return {static_cast<int>(std::min<std::int64_t>(first, geometry.chromosomeCount + 1)),
            static_cast<int>(std::max<std::int64_t>(last, 0))};
}

}  // namespace

void DrawBackbones(MapCanvas& canvas, const Geometry& geometry,
                   const genome::ChromosomeLookup& chromosomes) {
    const std::int64_t blockHeight = std::int64_t{geometry.rowPitch} * geometry.laneCount;
    const auto [from, to] = BlocksInCanvas(canvas, geometry);
    for (int i = from; i <= to; ++i) {
        const std::int32_t length = chromosomes.Length(i);
        if (length < geometry.first)
            continue;
        const std::int64_t top = geometry.LaneTopWide(i, 0);
        canvas.SetBrush(kBackbone);
        canvas.FillRect(0, canvas.ClampY(top), canvas.ClampX(geometry.XWide(length)),
                        canvas.ClampY(top + blockHeight));
    }
}

void DrawTracks(const std::vector<TrackEntry>& displayList, TrackDrawer& drawer) {
    // The drawers may change the list (none does today); walking a copy keeps the lanes stable.
    const std::vector<TrackEntry> entries = displayList;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (entries[k].Kind() == TrackKind::Unknown)
            continue;
        drawer.DrawTrack(entries[k], static_cast<int>(k));
    }
}

void DrawSeparators(MapCanvas& canvas, const Geometry& geometry) {
    canvas.SetBrush(kWhite);
    const auto [from, to] = BlocksInCanvas(canvas, geometry);
    for (int i = from; i <= to; ++i) {
        const std::int64_t top = geometry.LaneTopWide(i, 0);
        canvas.FillRect(0, canvas.ClampY(top), canvas.Width(), canvas.ClampY(top + 2));
    }
}

}  // namespace corvane::map
