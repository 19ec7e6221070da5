#pragma once
// A legend under a map picture: one line for each track on display (a swatch of its colour and
// its menu caption), then the scale ("N nt/pixel").
//
// The map stays exactly as drawn, pixel for pixel, at the top of the picture; the legend takes
// rows of its own below it. Its text is drawn with the bitmap font (map/bitmapfont.h), or handed
// on as text to a sink that keeps text as text (a vector figure), so in an SVG or PDF figure it
// can be edited and searched.

#include <optional>
#include <string>
#include <vector>

#include "map/picture.h"

namespace corvane::map {

struct LegendEntry {
    std::string caption;           // the track's menu caption
    std::optional<Colour> colour;  // its colour; none for tracks whose rows carry their own
};

struct Legend {
    std::vector<LegendEntry> entries;
    int scale = 1;    // nucleotides per pixel
    Palette palette;  // what system colours paint, as in the map above
};

inline constexpr int kLegendLineHeight = 12;
inline constexpr int kLegendSwatch = 8;  // the swatch's width and height

// The rows a legend of that many entries takes under the map (the scale line included).
int LegendHeight(std::size_t entries);

// Receives the bands of a picture and hands them on to out unchanged, followed by a band that
// holds the legend (or preceded by it, for a sink that takes the bottom band first). The picture
// out receives is LegendHeight rows taller. Exceptions of out go on to the caller; Begin throws
// corvane::Error when the picture with its legend would be taller than a picture can be.
class LegendPictureSink : public BandSink {
  public:
    LegendPictureSink(BandSink& out, Legend legend);

    bool BottomUp() const override { return out_.BottomUp(); }
    void Begin(int width, int height) override;
    void Band(const MapCanvas& band) override { out_.Band(band); }
    void End() override;
    bool TakesText() const override { return out_.TakesText(); }
    void Text(const FigureText& text) override { out_.Text(text); }
    std::vector<int> Chromosomes() const override { return out_.Chromosomes(); }

  private:
    void LegendBand();

    BandSink& out_;
    Legend legend_;
    int width_ = 0;
    int mapHeight_ = 0;
    Palette palette_;
    MapCanvas band_;
};

}  // namespace corvane::map
