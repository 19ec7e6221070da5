#pragma once
// A small bitmap font for the names and the ruler of map pictures written to files: fixed
// glyphs of 5 x 7 pixels, 6 pixels apart, for the printable ASCII characters; every other byte
// (control characters, the bytes of UTF-8 sequences) is drawn as '?'. It draws with the
// canvas's rectangles, so text is clipped and banded as everything else on a canvas is.

#include <cstdint>
#include <string>
#include <string_view>

#include "map/canvas.h"

namespace corvane::map {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
inline constexpr int kGlyphAdvance = 6;  // a glyph and one blank column

// c when it is printable ASCII (32 to 126), else '?'.
char PrintableOrQuestionMark(char c);
// Columns a text covers: 6 per byte, less the blank column after the last; 0 when empty.
int TextWidth(std::string_view text);
// The text as drawn in at most width columns: whole when it fits, else its start followed by
// "..." (only dots when even that does not fit); unprintable bytes become '?'.
std::string FitText(std::string_view text, int width);
// Paints text with its top-left corner at (x, y) in colour, one byte a glyph (see above).
void DrawText(MapCanvas& canvas, int x, int y, std::string_view text, Colour colour);

}  // namespace corvane::map
