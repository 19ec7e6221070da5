#pragma once
// Where a reader draws: straight onto the map (CanvasSurface), or onto a Layer that is later laid
// over the map. Both offer the three shapes the readers draw, with the map canvas's pixel rules:
// a marker's rectangle (right and bottom excluded, an inverted one normalised), a vertical line
// and a horizontal line (end point excluded), everything outside the bitmap clipped.
//
// A Layer lets the second half of a file be drawn while the first half is drawn onto the map:
// laid over the map afterwards, each pixel it painted replaces the map's, so the picture is the
// one that drawing the whole file in order gives (a pixel of a later row wins). Its rows are
// made when first painted, so it holds only the rows a track reaches.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "map/canvas.h"

namespace corvane::tracks {

class CanvasSurface {
  public:
    explicit CanvasSurface(map::MapCanvas& canvas) : canvas_(canvas) {}
    int ClampX(std::int64_t x) const { return canvas_.ClampX(x); }
    int ClampY(std::int64_t y) const { return canvas_.ClampY(y); }
    void Rect(int left, int top, int right, int bottom, map::Colour c) {
        canvas_.SetBrush(c);
        canvas_.FillRect(left, top, right, bottom);
    }
    // Column x from row y1 towards y2, y2 excluded.
    void VLine(int x, int y1, int y2, map::Colour c) {
        canvas_.SetPen(c);
        canvas_.MoveTo(x, y1);
        canvas_.LineTo(x, y2);
    }
    // Row y from column x1 towards x2, x2 excluded.
    void HLine(int x1, int x2, int y, map::Colour c) {
        canvas_.SetPen(c);
        canvas_.MoveTo(x1, y);
        canvas_.LineTo(x2, y);
    }
    // The pixels of column x, r rows above row bottom for each bit r of rises: what
    // HLine(ClampX(x), ClampX(x + 1), ClampY(bottom - r), c) paints for each.
    void Pixels(std::int64_t x, std::int64_t bottom, std::uint64_t rises, map::Colour c) {
        const int width = canvas_.Width();
        if (x < 0 || x >= width)
            return;
        const map::Colour pixel = canvas_.PaletteInUse().Pixel(c);
        for (; rises != 0; rises &= rises - 1) {
            const std::int64_t y = bottom - std::countr_zero(rises);
            if (y >= canvas_.Top() && y - canvas_.Top() < canvas_.Height())
                canvas_.Row(static_cast<int>(y))[x] = pixel;
        }
    }

  private:
    map::MapCanvas& canvas_;
};

class Layer {
  public:
    // Laid over a canvas: its size and band, and the palette through which colour values
    // become pixels as on the map.
    explicit Layer(const map::MapCanvas& canvas)
        : palette_(canvas.PaletteInUse()),
          width_(canvas.Width()),
          height_(canvas.Height()),
          top_(canvas.Top()),
          words_((static_cast<std::size_t>(width_) + 63) / 64),
          rows_(static_cast<std::size_t>(height_)) {}

    int ClampX(std::int64_t x) const { return map::ClampCoordinate(x, width_); }
    int ClampY(std::int64_t y) const { return top_ + map::ClampCoordinate(y - top_, height_); }

    void Rect(int left, int top, int right, int bottom, map::Colour c) {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        if (!map::ClipRect(left, Band(top), right, Band(bottom), width_, height_, x0, y0, x1, y1))
            return;
        for (int y = y0; y < y1; ++y)
            Paint(y, x0, x1, c);
    }
    void VLine(int x, int y1, int y2, map::Colour c) {
        int lo = 0;
        int hi = 0;
        if (x < 0 || x >= width_ || !map::ClipLineWithoutEnd(Band(y1), Band(y2), height_, lo, hi))
            return;
        for (int y = lo; y <= hi; ++y)
            Paint(y, x, x + 1, c);
    }
    void HLine(int x1, int x2, int y, map::Colour c) {
        const int row = Band(y);
        int lo = 0;
        int hi = 0;
        if (row < 0 || row >= height_ || !map::ClipLineWithoutEnd(x1, x2, width_, lo, hi))
            return;
        Paint(row, lo, hi + 1, c);
    }

    // The pixels of column x, r rows above row bottom for each bit r of rises: what
    // HLine(ClampX(x), ClampX(x + 1), ClampY(bottom - r), c) paints for each.
    void Pixels(std::int64_t x, std::int64_t bottom, std::uint64_t rises, map::Colour value) {
        if (x < 0 || x >= width_)
            return;
        const map::Colour c = palette_.Pixel(value);
        for (; rises != 0; rises &= rises - 1) {
            const std::int64_t y = bottom - std::countr_zero(rises) - top_;
            if (y < 0 || y >= height_)
                continue;
            Row& row = Of(static_cast<int>(y));
            row.pixels[static_cast<std::size_t>(x)] = c;
            row.painted[static_cast<std::size_t>(x) / 64] |= std::uint64_t{1} << (x % 64);
        }
    }

    // Lays every painted pixel over canvas, the one this layer was made for.
    void ComposeOnto(map::MapCanvas& canvas) const {
        for (int y = 0; y < height_ && y < canvas.Height(); ++y) {
            const Row& row = rows_[static_cast<std::size_t>(y)];
            if (!row.pixels)
                continue;
            map::Colour* out = canvas.Row(top_ + y);
            for (std::size_t w = 0; w < words_; ++w) {
                std::uint64_t bits = row.painted[w];
                while (bits != 0) {
                    const std::size_t x = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                    out[x] = row.pixels[x];
                    bits &= bits - 1;
                }
            }
        }
    }

  private:
    // A picture row as a row of this layer, far-away ones clamped.
    int Band(int y) const { return map::ClampCoordinate(std::int64_t{y} - top_, height_); }
    struct Row {
        std::unique_ptr<map::Colour[]> pixels;
        std::unique_ptr<std::uint64_t[]> painted;  // bit x: pixel x was painted
    };
    // Layer row y, made when first painted.
    Row& Of(int y) {
        Row& row = rows_[static_cast<std::size_t>(y)];
        if (!row.pixels) {
            row.pixels =
                std::make_unique_for_overwrite<map::Colour[]>(static_cast<std::size_t>(width_));
            row.painted = std::make_unique<std::uint64_t[]>(words_);
        }
        return row;
    }
    // Pixels x0 .. x1 - 1 of layer row y in colour value c.
    void Paint(int y, int x0, int x1, map::Colour value) {
        const map::Colour c = palette_.Pixel(value);
        Row& row = Of(y);
        std::fill(row.pixels.get() + x0, row.pixels.get() + x1, c);
        for (int x = x0; x < x1; ++x)
            row.painted[static_cast<std::size_t>(x) / 64] |= std::uint64_t{1} << (x % 64);
    }

    map::Palette palette_;
    int width_;
    int height_;
    int top_;
    std::size_t words_;
    std::vector<Row> rows_;
};

}  // namespace corvane::tracks
