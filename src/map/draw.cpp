#include "map/draw.h"

#include "text/fields.h"

namespace corvane::map {

TrackKind TrackKindOf(std::string_view entry) {
    const std::string ext = text::PathExtension(entry);
    if (ext == "posn")
        return TrackKind::Posn;
    if (ext == "blast")
        return TrackKind::Blast;
    if (ext == "freq")
        return TrackKind::Freq;
    if (ext == "expr")
        return TrackKind::Expr;
    if (ext == "graph")
        return TrackKind::Graph;
    return TrackKind::Unknown;
}

void DrawBackbones(MapCanvas& canvas, const Geometry& geometry,
                   const genome::ChromosomeLookup& chromosomes) {
    const std::int64_t blockHeight = std::int64_t{geometry.rowPitch} * geometry.laneCount;
    for (int i = 1; i <= geometry.chromosomeCount; ++i) {
        const std::int32_t length = chromosomes.Length(i);
        if (length < geometry.first)
            continue;
        const std::int64_t top = geometry.LaneTopWide(i, 0);
        canvas.SetBrush(kBackbone);
        canvas.FillRect(0, canvas.ClampY(top), canvas.ClampX(geometry.XWide(length)),
                        canvas.ClampY(top + blockHeight));
    }
}

void DrawTracks(const std::vector<std::string>& displayList, TrackDrawer& drawer) {
    // The drawers may change the list (none does today); walking a copy keeps the lanes stable.
    const std::vector<std::string> entries = displayList;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const TrackKind kind = TrackKindOf(entries[k]);
        if (kind == TrackKind::Unknown)
            continue;
        drawer.DrawTrack(kind, entries[k], static_cast<int>(k));
    }
}

void DrawSeparators(MapCanvas& canvas, const Geometry& geometry) {
    canvas.SetBrush(kWhite);
    for (int i = 1; i <= geometry.chromosomeCount; ++i) {
        const std::int64_t top = geometry.LaneTopWide(i, 0);
        canvas.FillRect(0, canvas.ClampY(top), canvas.Width(), canvas.ClampY(top + 2));
    }
}

}  // namespace corvane::map
