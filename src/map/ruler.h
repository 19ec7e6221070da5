#pragma once
// The ruler over the map: round coordinates of the shown range and the columns they fall on.
//
// Ticks stand at the multiples of a step of 1, 2 or 5 x 10^k nucleotides, each at the column
// the map draws that nucleotide in (Geometry::XWide), so a tick and a feature that starts at
// its nucleotide share a column. The step is the smallest one whose ticks stay far enough apart
// for their labels; how wide a label is depends on the font, which the caller measures.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "map/layout.h"

namespace corvane::map {

struct RulerTick {
    std::int32_t nucleotide = 0;  // a multiple of the step, >= 1
    int x = 0;                    // its column: (nucleotide - first) div scale, 0 <= x < width
    std::string label;            // "250 bp", "12.5 kb", "1.2 Mb"
    friend bool operator==(const RulerTick&, const RulerTick&) = default;
};

// The label of nucleotide p on a ruler of the given step: Mb for steps of 100,000 and more, kb
// for steps of 100 and more, bp below; one decimal where the step is a tenth of the unit, so
// every label is exact. Thousands are grouped with ",": "1,250 kb", "12.5 Mb", "3,000,017 bp".
std::string RulerLabel(std::int64_t p, std::int64_t step);

// The width in pixels a label takes in the caller's font.
using LabelWidth = std::function<int(std::string_view label)>;

// The ticks of the columns 0 to geometry.width - 1: nucleotides from max(first, 1) to
// first + width x scale - 1 (the last one a column shows), at the smallest step whose ticks are
// at least the widest label plus gap pixels apart. Empty for a map without columns.
std::vector<RulerTick> RulerTicks(const Geometry& geometry, const LabelWidth& labelWidth, int gap);

// Where each tick's label starts: centred over its tick and moved inside [0, width - label's
// width]; a label that would then come closer than gap to the one before it is left out (-1).
std::vector<int> RulerLabelLefts(const std::vector<RulerTick>& ticks, const LabelWidth& labelWidth,
                                 int width, int gap);

}  // namespace corvane::map
