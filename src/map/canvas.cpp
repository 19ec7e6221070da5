#include "map/canvas.h"

#include <algorithm>
#include <cstdlib>

#include "platform/memory.h"

namespace corvane::map {

void MapCanvas::SetBand(int width, int top, int height, bool keepMemory) {
    const int newWidth = std::max(width, 0);
    const int newHeight = std::max(height, 0);
    // A fresh white bitmap: callers repaint everything, but a defined content keeps reads of a
    // just-resized bitmap deterministic.
    const std::size_t count =
        static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight);
    // The pixels first, the size after: a size that cannot be had throws with the canvas as it
    // was, never with a size its pixels do not cover.
    if (!keepMemory && pixels_.capacity() > 2 * count &&
        pixels_.capacity() - count > (std::size_t{1} << 20)) {
        // A bitmap shrinking back from a whole-genome picture gives the large buffer back
        // instead of keeping it for the rest of the run.
        PixelBuffer(count, kWhite).swap(pixels_);
    } else {
        pixels_.assign(count, kWhite);  // allocates, when it must, before the old is let go
    }
    width_ = newWidth;
    height_ = newHeight;
    top_ = top;
}

void MapCanvas::FillRect(int left, int top, int right, int bottom) {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    // Rows counted from the band's top, far-away ones clamped (which keeps the rows covered).
    if (!ClipRect(left, ClampCoordinate(std::int64_t{top} - top_, height_), right,
                  ClampCoordinate(std::int64_t{bottom} - top_, height_), width_, height_, x0, y0,
                  x1, y1))
        return;
    const auto w = static_cast<std::size_t>(width_);
    for (int y = y0; y < y1; ++y) {
        Colour* row = pixels_.data() + static_cast<std::size_t>(y) * w;
        std::fill(row + x0, row + x1, brush_);
    }
}

void MapCanvas::Plot(std::int64_t x, std::int64_t y) {
    y -= top_;
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
            static_cast<std::size_t>(x)] = pen_;
}

void MapCanvas::AnyLineTo(int x, int y) {
    const int fromX = penX_;
    const int fromY = penY_;
    penX_ = x;
    penY_ = y;
    if (fromX == x && fromY == y)
        return;
    int lo = 0;
    int hi = 0;
    if (fromY == y) {
        if (y < top_ || std::int64_t{y} - top_ >= height_ ||
            !ClipLineWithoutEnd(fromX, x, width_, lo, hi))
            return;
        Colour* row =
            pixels_.data() + static_cast<std::size_t>(y - top_) * static_cast<std::size_t>(width_);
        std::fill(row + lo, row + hi + 1, pen_);
        return;
    }
    if (fromX == x) {
        if (x < 0 || x >= width_ ||
            !ClipLineWithoutEnd(ClampCoordinate(std::int64_t{fromY} - top_, height_),
                                ClampCoordinate(std::int64_t{y} - top_, height_), height_, lo, hi))
            return;
        const auto w = static_cast<std::size_t>(width_);
        Colour* p = pixels_.data() + static_cast<std::size_t>(lo) * w + static_cast<std::size_t>(x);
        for (int r = lo; r <= hi; ++r, p += w)
            *p = pen_;
        return;
    }
    // Any other line: Bresenham from the pen position, plotting every point but the last.
    // Computed in 64 bits so that far-away end points cannot overflow.
    std::int64_t cx = fromX;
    std::int64_t cy = fromY;
    const std::int64_t dx = std::llabs(static_cast<std::int64_t>(x) - cx);
    const std::int64_t dy = -std::llabs(static_cast<std::int64_t>(y) - cy);
    const int sx = cx < x ? 1 : -1;
    const int sy = cy < y ? 1 : -1;
    std::int64_t err = dx + dy;
    while (cx != x || cy != y) {
        Plot(cx, cy);
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            cx += sx;
        }
        if (e2 <= dx) {
            err += dx;
            cy += sy;
        }
    }
}

Colour MapCanvas::Pixel(int x, int y) const {
    if (x < 0 || y < top_ || x >= width_ || std::int64_t{y} - top_ >= height_)
        return kWhite;
    return pixels_[static_cast<std::size_t>(y - top_) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
}

}  // namespace corvane::map
