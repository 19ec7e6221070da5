#pragma once
// One marker row, drawn the same way by the posn, blast, expr and freq readers.

#include "map/draw.h"
#include "tracks/placement_internal.h"
#include "tracks/rows_internal.h"

namespace corvane::tracks::detail {

// The last marker a reader drew. Drawing paints over in one colour, so a marker identical to
// the one just drawn (same shape, place and colour, nothing drawn in between) changes no pixel
// and leaves pen and brush as they are: it is skipped. Rows of large tracks often fall into the
// column of the row before.
struct LastMarker {
    bool valid = false;
    bool line = false;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    map::Colour colour = 0;

    // True when this marker was the last one drawn; else remembers it and returns false.
    bool Repeats(bool isLine, int l, int t, int r, int b, map::Colour c) {
        if (valid && line == isLine && left == l && top == t && right == r && bottom == b &&
            colour == c)
            return true;
        valid = true;
        line = isLine;
        left = l;
        top = t;
        right = r;
        bottom = b;
        colour = c;
        return false;
    }
};

template <typename Surface>
void DrawMarkerAt(Surface& surface, Placement p, LastMarker& last, map::Colour colour, bool widen);

// A marker over the full lane height from column x1 to x2 - 1, or a one-column line when they
// are equal. widen adds the "exagerate" 10 columns on the right.
template <typename Surface>
void DrawMarkerRow(Surface& surface, Placer& placer, LastMarker& last, const TabRow& row, int lane,
                   map::Colour colour, bool widen) {
    Placement p;
    if (placer.Place(row, lane, p))
        DrawMarkerAt(surface, p, last, colour, widen);
}

// A marker at a placement, as DrawMarkerRow draws it.
template <typename Surface>
void DrawMarkerAt(Surface& surface, Placement p, LastMarker& last, map::Colour colour, bool widen) {
    if (widen)
        p.x2 += 10;
    const int top = surface.ClampY(p.y1);
    const int bottom = surface.ClampY(p.y2);
    if (p.x1 == p.x2) {
        const int x = surface.ClampX(p.x1);
        if (last.Repeats(true, x, top, x, bottom, colour))
            return;
        surface.VLine(x, top, bottom, colour);
        return;
    }
    const int left = surface.ClampX(p.x1);
    const int right = surface.ClampX(p.x2);
    if (last.Repeats(false, left, top, right, bottom, colour))
        return;
    surface.Rect(left, top, right, bottom, colour);
}

}  // namespace corvane::tracks::detail
