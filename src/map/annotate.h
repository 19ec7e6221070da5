#pragma once
// Map pictures with the chromosome names in a column at their left and a ruler above them.
//
// The map itself stays exactly as drawn: the annotated picture holds it pixel for pixel at
// (NamesWidth, kPictureRulerHeight), with the names column and the ruler in white margins of
// their own. The margins are drawn with the bitmap font (map/bitmapfont.h), or handed on as
// text to a sink that keeps text as text (a vector figure), by a sink that sits
// between the map's band-by-band drawing and the picture file, so an annotated picture needs
// the memory of one band more, however tall it is.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "map/layout.h"
#include "map/picture.h"

namespace corvane::map {

enum class Annotation { None, NamesAndRuler };

inline constexpr int kPictureRulerHeight = 20;
inline constexpr int kPictureMargin = 4;      // blank columns on each side of a name
inline constexpr int kPictureNameChars = 24;  // longer names end in "..."
inline constexpr int kPictureLabelGap = 8;    // the least room between two ruler labels
inline constexpr Colour kAnnotationInk = 0x000000;

// Chromosome i's name (1 <= i <= C).
using ChromosomeNames = std::function<std::string_view(int i)>;

// The names column's width for these chromosomes: room for the longest name (at most
// kPictureNameChars characters) and a margin on either side.
int NamesWidth(int chromosomeCount, const ChromosomeNames& names);

// Receives the bands of a map drawn with geometry and hands out bands of the annotated picture,
// NamesWidth columns wider and kPictureRulerHeight rows taller, to out: the ruler's rows first
// (or last, for a sink that takes the bottom band first), then each map band moved right and
// down with the names of the blocks it holds. Exceptions of out go on to the caller; Begin
// throws corvane::Error when the annotated picture would be taller than a picture can be.
class AnnotatedPictureSink : public BandSink {
  public:
    AnnotatedPictureSink(BandSink& out, const Geometry& geometry, ChromosomeNames names);

    bool BottomUp() const override { return out_.BottomUp(); }
    void Begin(int width, int height) override;
    void Band(const MapCanvas& band) override;
    void End() override;
    bool TakesText() const override { return out_.TakesText(); }
    void Text(const FigureText& text) override { out_.Text(text); }

    int NamesColumnWidth() const { return namesWidth_; }

  private:
    void RulerBand();
    // Text at (x, y) of the annotated picture: drawn into the band, or handed to out as text.
    void Label(int x, int y, const std::string& text);

    BandSink& out_;
    Geometry geometry_;
    ChromosomeNames names_;
    int namesWidth_;
    int width_ = 0;  // of the annotated picture
    Palette palette_;
    MapCanvas band_;
};

}  // namespace corvane::map
