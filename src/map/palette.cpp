#include "map/palette.h"

namespace corvane::map {

namespace {

// 0x00BBGGRR of r, g, b.
constexpr Colour Rgb(Colour r, Colour g, Colour b) {
    return r | (g << 8) | (b << 16);
}

constexpr Colour kFace = Rgb(239, 239, 239);
constexpr Colour kText = Rgb(0, 0, 0);
constexpr Colour kPaper = Rgb(255, 255, 255);
constexpr Colour kSelection = Rgb(48, 140, 198);
constexpr Colour kDark = Rgb(159, 159, 159);

}  // namespace

Palette::Palette()
    : system_{{
          kFace,               // 0 scroll bar
          kDark,               // 1 desktop background
          kSelection,          // 2 active caption
          kSelection,          // 3 inactive caption
          kPaper,              // 4 menu
          kPaper,              // 5 window
          kText,               // 6 window frame
          kText,               // 7 menu text
          kText,               // 8 window text
          kPaper,              // 9 caption text
          kFace,               // 10 active border
          kFace,               // 11 inactive border
          kDark,               // 12 application work space
          kSelection,          // 13 highlight
          kPaper,              // 14 highlight text
          kFace,               // 15 button face
          Rgb(184, 184, 184),  // 16 button shadow
          Rgb(190, 190, 190),  // 17 grey (disabled) text
          kText,               // 18 button text
          kPaper,              // 19 inactive caption text
          kPaper,              // 20 button highlight
          Rgb(118, 118, 118),  // 21 3D dark shadow
          kFace,               // 22 3D light
          kText,               // 23 tooltip text
          Rgb(255, 255, 220),  // 24 tooltip background
          kText,               // 25 (no identifier)
          kSelection,          // 26 hot light
          kSelection,          // 27 gradient of the active caption
          kSelection,          // 28 gradient of the inactive caption
          kSelection,          // 29 menu highlight
          kFace,               // 30 menu bar
      }} {}

}  // namespace corvane::map
