#pragma once
// MapCanvas: a plain 32-bit pixel buffer, row-major, one std::uint32_t per pixel holding the
// colour 0x00BBGGRR (red in the low byte). Drawing paints over what is there; everything outside
// the bitmap is clipped.
//
// A canvas may hold one band of a taller picture: rows Top() to Top() + Height() - 1 of it.
// Every coordinate (drawing, clamping, Pixel, Row) is then a row of the whole picture, and what
// lies outside the band is clipped as what lies outside a bitmap is, so drawing a picture band
// by band gives, in each band, exactly the rows of the picture drawn whole.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "map/palette.h"
#include "platform/memory.h"

namespace corvane::map {

inline constexpr Colour kWhite = 0xFFFFFF;
inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kBackbone = 0xDCF5F5;  // red 245, green 245, blue 220

// The clipping rules of the map's bitmap, shared by everything drawn with its pixel rules (the
// canvas, and the layers laid over it), so that a shape covers the same pixels on either.
//
// A far-away coordinate brought into [-1, size + 1]. Clamping both ends of a rectangle or of a
// horizontal or vertical line never changes which pixels inside the bitmap it covers.
inline int ClampCoordinate(std::int64_t v, int size) {
    return v < -1 ? -1 : v > std::int64_t{size} + 1 ? size + 1 : static_cast<int>(v);
}
// The columns [x0, x1) and rows [y0, y1) of a filled rectangle (right and bottom excluded, an
// inverted one normalised) inside a width x height bitmap; false when none.
inline bool ClipRect(int left, int top, int right, int bottom, int width, int height, int& x0,
                     int& y0, int& x1, int& y1) {
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    x0 = std::max(left, 0);
    x1 = std::min(right, width);
    y0 = std::max(top, 0);
    y1 = std::min(bottom, height);
    return x0 < x1 && y0 < y1;
}
// The cells [lo, hi] inside [0, size) of a line along one axis from a to b, b excluded; false
// when none.
inline bool ClipLineWithoutEnd(int a, int b, int size, int& lo, int& hi) {
    if (a == b)
        return false;
    lo = a < b ? a : b + 1;
    hi = a < b ? b - 1 : a;
    lo = std::max(lo, 0);
    hi = std::min(hi, size - 1);
    return lo <= hi;
}

// The pixels of a canvas, in memory that huge pages can back whole: a map is megabytes written
// at once, often in fresh memory.
using PixelBuffer = std::vector<Colour, platform::LargeAllocator<Colour>>;

class MapCanvas {
  public:
    MapCanvas() = default;
    MapCanvas(int width, int height) { SetSize(width, height); }

    int Width() const { return width_; }
    int Height() const { return height_; }  // rows held
    int Top() const { return top_; }        // the picture row held first; 0 unless a band
    // New size; the content after a resize is all white (callers paint the whole bitmap anyway).
    // A negative size counts as 0. Shrinking far below the size held so far releases the memory.
    void SetSize(int width, int height) { SetBand(width, 0, height); }
    // Holds rows top to top + height - 1 of a picture width pixels wide, all white, as SetSize.
    // keepMemory: the memory held stays, however far the canvas shrinks (a band that grows back
    // soon, such as the rows in view before the margins around them).
    void SetBand(int width, int top, int height, bool keepMemory = false);

    // Brush and pen take a colour value and paint its pixel under the canvas's palette: a
    // system colour value paints the interface colour it denotes (see Palette).
    void SetBrush(Colour c) { brush_ = palette_.Pixel(c); }
    void SetPen(Colour c) { pen_ = palette_.Pixel(c); }
    // The interface colours for system colour values; the fixed light ones until set.
    void SetPalette(const Palette& palette) { palette_ = palette; }
    const Palette& PaletteInUse() const { return palette_; }
    Colour Brush() const { return brush_; }
    Colour Pen() const { return pen_; }

    // Paints left <= x < right, top <= y < bottom in the brush colour; pixels outside the bitmap
    // are clipped. An empty rectangle (right == left or bottom == top) paints nothing. An
    // inverted rectangle (right < left or bottom < top) is normalised first: it covers the same
    // pixels as the rectangle with the exchanged edges, e.g. FillRect(5, 0, 2, 1) paints columns
    // 2 to 4 of row 0.
    void FillRect(int left, int top, int right, int bottom);
    void MoveTo(int x, int y) {
        penX_ = x;
        penY_ = y;
    }
    // A 1-pixel line in the pen colour from the pen position to (x, y), end point excluded, so a
    // vertical line from a lane's top to its bottom covers exactly the lane's rows; (x, y) becomes
    // the pen position. Horizontal and vertical lines are exact spans; any other line follows
    // Bresenham's algorithm and is plotted point by point (the map draws none).
    void LineTo(int x, int y) {
        // The one-pixel horizontal line of a graph row, inline: pixel (penX_, y).
        if (y == penY_ && std::int64_t{x} == std::int64_t{penX_} + 1 && penX_ >= 0 &&
            penX_ < width_ && y >= top_ && std::int64_t{y} - top_ < height_) {
            pixels_[static_cast<std::size_t>(y - top_) * static_cast<std::size_t>(width_) +
                    static_cast<std::size_t>(penX_)] = pen_;
            penX_ = x;
            return;
        }
        AnyLineTo(x, y);
    }

    // A far-away coordinate brought into [-1, Width() + 1] or [Top() - 1, Top() + Height() + 1]
    // (see ClampCoordinate): callers may compute in 64 bits and clamp before drawing.
    int ClampX(std::int64_t x) const { return ClampCoordinate(x, width_); }
    int ClampY(std::int64_t y) const { return top_ + ClampCoordinate(y - top_, height_); }

    Colour Pixel(int x, int y) const;  // kWhite outside the bitmap (or band)
    const PixelBuffer& Pixels() const { return pixels_; }
    // Row y (Top() <= y < Top() + Height()) as Width() pixels.
    const Colour* Row(int y) const {
        return pixels_.data() +
               static_cast<std::size_t>(y - top_) * static_cast<std::size_t>(width_);
    }
    Colour* Row(int y) {
        return pixels_.data() +
               static_cast<std::size_t>(y - top_) * static_cast<std::size_t>(width_);
    }

  private:
    void Plot(std::int64_t x, std::int64_t y);  // clipped
    void AnyLineTo(int x, int y);
    int width_ = 0;
    int height_ = 0;
    int top_ = 0;
    PixelBuffer pixels_;
    Palette palette_;
    Colour brush_ = kWhite;
    Colour pen_ = kBlack;
    int penX_ = 0;
    int penY_ = 0;
};

}  // namespace corvane::map
