#pragma once
// Geometry of the map: the view range, the scale, the lanes and blocks, and the mapping between
// nucleotides and pixels. All rules are 1-based and inclusive, divisions truncate toward zero.

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::map {

inline constexpr int kRowPitch = 20;
inline constexpr int kScrollBarWidth = 17;

// Everything a drawing step needs to place a feature.
struct Geometry {
    std::int32_t first = 1;  // first nucleotide shown (column 0)
    std::int32_t last = 1;   // last nucleotide shown
    std::int32_t scale = 1;  // nucleotides per pixel column, always >= 1
    int rowPitch = kRowPitch;
    int laneCount = 1;        // lanes per chromosome block (DisplayList count, 1 when empty)
    int chromosomeCount = 0;  // C
    int width = 0;            // bitmap width W
    int height = 0;           // bitmap height H

    // Column of nucleotide p: (p - first) div scale, computed in 64 bits. XWide is the exact
    // value (what drawing uses, clamped by the canvas); X wraps it to 32 bits.
    std::int64_t XWide(std::int64_t p) const {
        return (p - first) / (scale < 1 ? 1 : scale);  // truncates toward zero
    }
    std::int32_t X(std::int32_t p) const;
    // Top row of chromosome block i (1-based): 20 x (n x (i - 1) + 1).
    std::int32_t BlockTop(int i) const;
    std::int32_t BlockBottom(int i) const;  // exclusive
    // Top row of lane k (0-based) of chromosome c's block: 20 x (k + n x (c - 1) + 1).
    std::int64_t LaneTopWide(int c, int k) const {
        return std::int64_t{rowPitch} *
               (std::int64_t{k} + std::int64_t{laneCount} * (std::int64_t{c} - 1) + 1);
    }
    std::int32_t LaneTop(int c, int k) const;
    // Chromosome of row y: (y - 20) div (20 n) + 1, truncating toward zero, so rows of the empty
    // top band may give 1 too (meaningful only in 1..C; callers test the pixel first).
    int ChromosomeAtRow(std::int32_t y) const;
    // Lane of row y within its block: (y - 20) div 20 - (c - 1) x n.
    int LaneAtRow(std::int32_t y) const;
    // First nucleotide of column x: first + x x scale.
    std::int32_t NucleotideAt(std::int32_t x) const;
};

// Bitmap height for C chromosomes and n lanes: (C x n + 2) x 20.
std::int32_t MapHeight(int chromosomeCount, int laneCount);
// The same in 64 bits, never wrapped: what a picture's size is checked against.
std::int64_t MapHeightWide(int chromosomeCount, int laneCount);

// Scale for a range and a drawing width: (last - first + 1) div width, but never below 1, so that
// no coordinate computation can divide by zero (a range narrower than the width is shown at
// 1 nucleotide per column from first on). A width below 1 counts as 1.
std::int32_t ScaleFor(std::int32_t first, std::int32_t last, int width);

// The result of a layout pass for a panel of the given client size. The scroll bar is shown when
// the map is taller than the panel; the map then leaves it kScrollBarWidth columns.
struct Layout {
    int width = 0;   // W: client width, less the scroll bar when it is shown; at least 1
    int height = 0;  // H
    std::int32_t scale = 1;
    bool scrollBarVisible = false;
    int scrollMax = 0;   // H - panel height (0 when hidden)
    int scrollPage = 0;  // H div 10
    int scrollStep = 0;  // H div 100
    // Where the layout puts the scroll bar: 0 (the map's top) unless the viewer keeps the rows
    // in view across a zoom.
    int scrollPosition = 0;
};
Layout ComputeLayout(int chromosomeCount, int laneCount, std::int32_t first, std::int32_t last,
                     int panelWidth, int panelHeight);

// The rows of the map the window draws and keeps: the rows in view and a margin above and below
// of one view height (at least kMinBandMargin rows), within the map. Drawing only these keeps
// the window's memory and drawing time to what the view shows, whatever the map's height.
inline constexpr int kMinBandMargin = 256;
struct RowBand {
    int top = 0;   // the first row held
    int rows = 0;  // rows held (0 for an empty map)
    friend bool operator==(const RowBand&, const RowBand&) = default;
};
// The band for a view of viewRows rows from row viewTop of a map mapHeight rows tall.
RowBand BandAround(std::int64_t viewTop, int viewRows, int mapHeight);
// Only the rows a view of viewRows rows from viewTop shows, within the map: what a scroll step
// draws first, before the margins of BandAround.
RowBand RowsInView(std::int64_t viewTop, int viewRows, int mapHeight);
// Whether band holds every row of the map that a view of viewRows rows from viewTop shows.
bool BandHoldsView(const RowBand& band, std::int64_t viewTop, int viewRows, int mapHeight);

// "Scale: %d nt/pixel"
std::string ScaleCaption(std::int32_t scale);

}  // namespace corvane::map
