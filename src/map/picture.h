#pragma once
// Map pictures written to files, and pictures drawn band by band.
//
// A picture for a file is drawn in bands of a bounded number of bytes, each band encoded as it
// comes, so the memory a picture file needs does not grow with its height: a whole-genome
// picture of a fragmented assembly with a hundred thousand contigs takes the memory of one band.
// Each band is drawn by the same drawing code as a whole picture, on a canvas that holds just
// the band's rows (MapCanvas::SetBand), so the file has the bytes of the picture drawn whole.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map/canvas.h"
#include "map/palette.h"
#include "map/vector.h"

namespace corvane::map {

// The most bytes of pixels a band of a picture for a file holds: pictures up to this size are
// drawn in one piece, as before; taller ones in bands of this size, each of which reads the
// track files on display again.
inline constexpr std::uint64_t kBandBytes = std::uint64_t{128} << 20;

enum class PictureFormat { Png, Bmp, Svg, Svgz, Pdf };
// The format an image file name's extension names, ignoring letter case: .png, .bmp, .svg,
// .svgz (SVG compressed with gzip) or .pdf.
std::optional<PictureFormat> PictureFormatOf(std::string_view path);

// Receives a picture band by band.
class BandSink {
  public:
    virtual ~BandSink() = default;
    // True when the bands must come bottom band first (rows stored bottom row first).
    virtual bool BottomUp() const { return false; }
    // Before the first band: the size of the whole picture.
    virtual void Begin(int width, int height) = 0;
    // The next band: rows band.Top() to band.Top() + band.Height() - 1 of the picture.
    virtual void Band(const MapCanvas& band) = 0;
    // After the last band.
    virtual void End() {}
    // True when the sink keeps text as text (a vector figure): text laid over the picture then
    // comes through Text instead of being drawn into the bands.
    virtual bool TakesText() const { return false; }
    // A line of text at a place in the picture, at any time between Begin and End.
    virtual void Text(const FigureText& /*text*/) {}
    // The chromosomes the picture is to show (ascending numbers); empty: all. The drawing
    // leaves the others out (map::ChromosomeSubsetSink).
    virtual std::vector<int> Chromosomes() const { return {}; }
    // True when the picture is to carry a legend of the tracks on display under the map
    // (map::LegendPictureSink).
    virtual bool WantsLegend() const { return false; }
};

// True for the formats whose pictures are vector figures (map/vector.h).
inline bool IsVectorFormat(PictureFormat f) {
    return f == PictureFormat::Svg || f == PictureFormat::Svgz || f == PictureFormat::Pdf;
}

// Draws a width x height picture band by band into sink: bands of at most bandBytes of pixels
// (one row at least), each a white canvas with the palette, painted by draw and handed to sink,
// in the order sink asks for. draw learns whether it draws the first band (to report a
// warning once). Exceptions of draw and sink end the drawing.
void DrawInBands(int width, int height, std::uint64_t bandBytes, const Palette& palette,
                 const std::function<void(MapCanvas& band, bool first)>& draw, BandSink& sink);

// A picture file of any format written band by band through platform::AtomicFileWriter:
// path keeps its old file until End has written the new one whole. PNG: 8-bit RGB without
// alpha, any height up to 2^31 - 1 rows; BMP: see map/bmp.h; SVG, SVGZ and PDF: vector figures
// (map/vector.h) scaled as options say, with text kept as text. Begin, Band and End throw
// corvane::Error ("Cannot create file "<path>". <reason>" when the file cannot be written);
// a writer destroyed without End leaves path as it was.
class PictureFileWriter : public BandSink {
  public:
    PictureFileWriter(std::string path, PictureFormat format, PictureOptions options = {});
    ~PictureFileWriter() override;
    PictureFileWriter(const PictureFileWriter&) = delete;
    PictureFileWriter& operator=(const PictureFileWriter&) = delete;

    bool BottomUp() const override { return format_ == PictureFormat::Bmp; }
    void Begin(int width, int height) override;
    void Band(const MapCanvas& band) override;
    void End() override;
    bool TakesText() const override { return IsVectorFormat(format_); }
    void Text(const FigureText& text) override;
    std::vector<int> Chromosomes() const override { return options_.chromosomes; }
    bool WantsLegend() const override { return options_.legend; }

  private:
    class Encoder;
    class Figure;
    std::string path_;
    PictureFormat format_;
    PictureOptions options_;
    std::unique_ptr<Encoder> encoder_;
};

// Writes a picture held whole to path in the format given.
void WritePictureFile(const std::string& path, PictureFormat format, const MapCanvas& picture);

// Assembles the bands into one canvas: a picture drawn band by band, held whole (for pictures
// known to be small, and to compare with a picture drawn whole).
class PictureCollector : public BandSink {
  public:
    void Begin(int width, int height) override;
    void Band(const MapCanvas& band) override;
    const MapCanvas& Picture() const { return picture_; }

  private:
    MapCanvas picture_;
};

}  // namespace corvane::map
