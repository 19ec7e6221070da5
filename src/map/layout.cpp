/*
 * Turns chromosome, lane and nucleotide counts into pixel geometry: block and lane rows, the
 * column of a nucleotide and back, the bitmap height, a panel's scale and scroll bar, and the band
 * of rows a scrolled view keeps. The row and column formulas are computed in 64 bits, and
 * text::Wrap32 narrows them only where a 32-bit result is returned; the Wide forms stay exact.
 * BandAround, RowsInView and BandHoldsView all go through ViewRows, so they agree on which rows a
 * view shows.
 */
#include "map/layout.h"

#include <algorithm>
#include <limits>

#include "text/numbers.h"

namespace corvane::map {

namespace {

// Divisor guard: a zero or negative pitch, band or width divides as 1, so no row or scale
// computation divides by zero.
std::int64_t PositiveOr1(std::int64_t v) {
    return v < 1 ? 1 : v;
}

}  // namespace

std::int32_t Geometry::X(std::int32_t p) const {
    return text::Wrap32(XWide(p));
}

std::int32_t Geometry::BlockTop(int i) const {
    return text::Wrap32(std::int64_t{rowPitch} *
                        (std::int64_t{laneCount} * (std::int64_t{i} - 1) + 1));
}

std::int32_t Geometry::BlockBottom(int i) const {
    return text::Wrap32(std::int64_t{BlockTop(i)} + std::int64_t{rowPitch} * laneCount);
}

std::int32_t Geometry::LaneTop(int c, int k) const {
    return text::Wrap32(LaneTopWide(c, k));
}

int Geometry::ChromosomeAtRow(std::int32_t y) const {
    // With pitch 20 and 3 lanes the band is 60: row 85 gives (85 - 20) / 60 + 1 = 2, and rows 0 to
    // 19 give 1 too, because the small negative quotient truncates to 0.
    const std::int64_t band = PositiveOr1(std::int64_t{rowPitch} * laneCount);
    return text::Wrap32((std::int64_t{y} - rowPitch) / band + 1);
}

int Geometry::LaneAtRow(std::int32_t y) const {
    // Row 85 with 3 lanes: chromosome 2, then (85 - 20) / 20 - (2 - 1) x 3 = 3 - 3 = lane 0.
    const int c = ChromosomeAtRow(y);
    return text::Wrap32((std::int64_t{y} - rowPitch) / PositiveOr1(rowPitch) -
                        (std::int64_t{c} - 1) * laneCount);
}

std::int32_t Geometry::NucleotideAt(std::int32_t x) const {
    return text::Wrap32(std::int64_t{first} + std::int64_t{x} * scale);
}

std::int32_t MapHeight(int chromosomeCount, int laneCount) {
    return text::Wrap32(MapHeightWide(chromosomeCount, laneCount));
}

std::int64_t MapHeightWide(int chromosomeCount, int laneCount) {
    return (std::int64_t{chromosomeCount} * laneCount + 2) * kRowPitch;
}

std::int32_t ScaleFor(std::int32_t first, std::int32_t last, int width) {
    const std::int64_t span = std::int64_t{last} - first + 1;
    // Range 1 to 1000 at width 300: span 1000, scale 3 (truncated). The clamp raises a span
    // narrower than the width, or an inverted range, to 1 and keeps a huge one within int32.
    const std::int64_t scale = span / PositiveOr1(width);
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(scale, 1, std::numeric_limits<std::int32_t>::max()));
}

Layout ComputeLayout(int chromosomeCount, int laneCount, std::int32_t first, std::int32_t last,
                     int panelWidth, int panelHeight) {
    Layout l;
    l.height = MapHeight(chromosomeCount, laneCount);
    // The bar is decided before the width because a shown bar takes kScrollBarWidth columns from
    // the map; the scale then follows from the narrowed width.
    l.scrollBarVisible = l.height > panelHeight;
    l.width = std::max(l.scrollBarVisible ? panelWidth - kScrollBarWidth : panelWidth, 1);
    l.scale = ScaleFor(first, last, l.width);
    if (l.scrollBarVisible) {
        // Set only when the bar shows; a hidden bar keeps the zero defaults.
        l.scrollMax = l.height - panelHeight;
        l.scrollPage = l.height / 10;
        l.scrollStep = l.height / 100;
    }
    return l;
}

namespace {

// The rows [from, to) of the map a view of viewRows rows from viewTop shows.
void ViewRows(std::int64_t viewTop, int viewRows, int mapHeight, std::int64_t& from,
              std::int64_t& to) {
    // A negative map height counts as empty; from stays in [0, height] and to in [from, height],
    // so to - from is never negative.
    const std::int64_t height = std::max(mapHeight, 0);
    from = std::clamp<std::int64_t>(viewTop, 0, height);
    to = std::clamp<std::int64_t>(viewTop + std::max(viewRows, 0), from, height);
}

}  // namespace

RowBand BandAround(std::int64_t viewTop, int viewRows, int mapHeight) {
    std::int64_t from = 0;
    std::int64_t to = 0;
    ViewRows(viewTop, viewRows, mapHeight, from, to);
    // A 300-row view at rows 1000 to 1300 of a 5000-row map gets a margin of 300 only if that is
    // at least kMinBandMargin, which it is, giving rows 700 to 1600, 900 rows held.
    const std::int64_t margin = std::max(viewRows, kMinBandMargin);
    const std::int64_t top = std::max<std::int64_t>(from - margin, 0);
    const std::int64_t bottom = std::min<std::int64_t>(to + margin, std::max(mapHeight, 0));
    return {static_cast<int>(top), static_cast<int>(bottom - top)};
}

RowBand RowsInView(std::int64_t viewTop, int viewRows, int mapHeight) {
    std::int64_t from = 0;
    std::int64_t to = 0;
    ViewRows(viewTop, viewRows, mapHeight, from, to);
    return {static_cast<int>(from), static_cast<int>(to - from)};
}

bool BandHoldsView(const RowBand& band, std::int64_t viewTop, int viewRows, int mapHeight) {
    std::int64_t from = 0;
    std::int64_t to = 0;
    ViewRows(viewTop, viewRows, mapHeight, from, to);
    // A view that shows no row of the map is held by any band.
    return from == to ||
           (band.top <= from && to <= std::int64_t{band.top} + std::max(band.rows, 0));
}

std::string ScaleCaption(std::int32_t scale) {
    return "Scale: " + std::to_string(scale) + " nt/pixel";
}

}  // namespace corvane::map
