#pragma once
// Map pictures as vector figures: SVG (plain or gzip-compressed) and PDF.
//
// The map's pixels go in as rectangles of one colour: each band's rows are cut into runs of one
// colour, a run equal to one on the row above (same columns, same colour) lengthens that run's
// rectangle, and rectangles stay open across band boundaries, so the figure follows what is
// drawn, never the number of rows, and needs the memory of one band. Every rectangle has integer
// corners at one unit per pixel and is drawn without anti-aliasing, so a renderer at one unit
// per pixel gives the picture's pixels exactly. Text (names, ruler labels, a legend) is written
// as text in a generic sans-serif face.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "map/canvas.h"

namespace corvane::map {

// A rectangle of one colour: columns x to x + w - 1, rows y to y + h - 1.
struct ColourRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    Colour colour = kWhite;
    bool operator==(const ColourRect&) const = default;
};

// Turns the rows of a picture, band after band, into rectangles of one colour that cover every
// pixel not of the background colour exactly once. A rectangle is handed to emit once it is
// closed: when the row under it differs, or at Finish.
class RectangleMerger {
  public:
    using Emit = std::function<void(const ColourRect&)>;
    RectangleMerger(Colour background, Emit emit);
    // The rows of band, in order: its first row follows the last row given before.
    void Rows(const MapCanvas& band);
    // Closes every rectangle still open.
    void Finish();

  private:
    struct Open {
        int x;
        int w;
        Colour colour;
        int top;
    };
    void Row(const Colour* row, int width, int y);
    Colour background_;
    Emit emit_;
    std::vector<Open> open_;
    std::vector<Open> next_;
    int nextRow_ = 0;
};

// What a picture file is asked for besides its format. A figure's print size: 0 keeps one point
// (SVG: one user unit) per pixel; otherwise the figure is scaled to this width in millimetres, its
// height in proportion. chromosomes: the chromosomes a picture of any format is restricted to
// (numbers 1 to C, ascending, see map/subset.h); empty: all.
struct PictureOptions {
    double pageWidthMm = 0;
    std::vector<int> chromosomes;
    bool legend = false;  // a legend under the map (map/legend.h)
};

// One line of text of a figure: its left edge at x, the top of its capitals at y, of the height
// of the bitmap font's glyphs (so it stands where the bitmap text of a PNG stands).
struct FigureText {
    int x = 0;
    int y = 0;
    std::string text;
    Colour colour = kBlack;
};

// The least and the most millimetres --page-width takes.
inline constexpr double kMinPageWidthMm = 1;
inline constexpr double kMaxPageWidthMm = 10000;
// The font size of a figure's text, in pixels, and how far below the text's top its base line
// lies: the capitals of a sans-serif face at this size are about as tall as the bitmap font's.
inline constexpr int kFigureFontSize = 9;
inline constexpr int kFigureBaseline = 7;

// Escapes text for XML character data and attribute values: & < > " ' as entities, control
// characters (which XML 1.0 cannot hold) as '?', bytes that are not UTF-8 as '?'.
std::string XmlEscaped(std::string_view text);

// Writes a figure to a sink of bytes as it is drawn.
class FigureEncoder {
  public:
    virtual ~FigureEncoder() = default;
    virtual void Begin(int width, int height) = 0;
    // The rectangles closed since the last call, in any order.
    virtual void Rectangles(std::vector<ColourRect>& rects) = 0;
    virtual void Text(const FigureText& text) = 0;
    virtual void End() = 0;
};

// The bytes of a figure go to write (which may throw).
using FigureOutput = std::function<void(std::string_view bytes)>;
std::unique_ptr<FigureEncoder> MakeSvgEncoder(FigureOutput out, const PictureOptions& options,
                                              bool compressed);
std::unique_ptr<FigureEncoder> MakePdfEncoder(FigureOutput out, const PictureOptions& options);

}  // namespace corvane::map
