#pragma once
// The drawing steps of a map redraw that do not depend on track contents: backbones, the
// dispatch of display-list entries to track drawers, and the block separators.

#include <string>
#include <string_view>
#include <vector>

#include "genome/genome.h"
#include "map/canvas.h"
#include "map/layout.h"
#include "map/track_entry.h"

namespace corvane::map {

// Draws one display-list entry of a known kind into lane `lane` (its 0-based position in the
// display list). May throw corvane::Error, which ends the redraw.
class TrackDrawer {
  public:
    virtual ~TrackDrawer() = default;
    virtual void DrawTrack(const TrackEntry& entry, int lane) = 0;
};

// Paints the backbone of chromosomes 1..C (geometry.chromosomeCount), after the caller has cleared
// the bitmap: for a chromosome of length L >= first, the brush 0xDCF5F5 fills columns 0 to
// x(L) - 1 over the block's full height (all lanes). A chromosome with L < first, or whose
// length is not an integer (0), gets none. Lengths come from the lookup (the first line of a
// name wins, as in the genome tables).
void DrawBackbones(MapCanvas& canvas, const Geometry& geometry,
                   const genome::ChromosomeLookup& chromosomes);
// Dispatches every entry of a copy of displayList, in order, with its 0-based position.
// Entries of an unknown kind are skipped; their lanes keep the backbone. An exception from the
// drawer ends the walk.
void DrawTracks(const std::vector<TrackEntry>& displayList, TrackDrawer& drawer);
// White 2-row separator at the top of every block, across the full bitmap width.
void DrawSeparators(MapCanvas& canvas, const Geometry& geometry);

}  // namespace corvane::map
