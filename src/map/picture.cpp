/*
 * Works out a picture format from a file name, feeds a sink bands of a bounded size, and writes
 * pictures of every format. PictureFileWriter picks its encoder in Begin by format. PNG and BMP
 * writers take each band's rows as they come. SVG, SVGZ and PDF go through Figure, which merges
 * the rows into rectangles, hands the closed ones to a figure encoder after each band, and commits
 * the file in End. Before Begin, Band and Text do nothing and End throws. PictureCollector instead
 * copies every band into one canvas.
 */
#include "map/picture.h"

#include <algorithm>
#include <variant>

#include "map/bmp.h"
#include "map/png.h"
#include "platform/error.h"
#include "platform/locale.h"

namespace corvane::map {

// Only the last path component counts, so a dot in a directory name ("a.b/map") gives no format,
// and a name ending in "." gives an empty extension.
std::optional<PictureFormat> PictureFormatOf(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    const std::string ext = platform::LowerCase(name.substr(dot + 1));
    if (ext == "png")
        return PictureFormat::Png;
    if (ext == "bmp")
        return PictureFormat::Bmp;
    if (ext == "svg")
        return PictureFormat::Svg;
    if (ext == "svgz")
        return PictureFormat::Svgz;
    if (ext == "pdf")
        return PictureFormat::Pdf;
    return std::nullopt;
}

void DrawInBands(int width, int height, std::uint64_t bandBytes, const Palette& palette,
                 const std::function<void(MapCanvas& band, bool first)>& draw, BandSink& sink) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    sink.Begin(width, height);
    // Four bytes per pixel; a width of 0 still counts as 4 bytes, so the division below never
    // divides by zero.
    const std::uint64_t rowBytes = std::max<std::uint64_t>(std::uint64_t{4} * width, 4);
    // Rows per band are bandBytes / rowBytes, kept between 1 and the height: width 1000 with 128
    // MiB gives 134217728 / 4000 = 33554 rows.
    const int rows = static_cast<int>(
        std::clamp<std::uint64_t>(bandBytes / rowBytes, 1, std::max<std::uint64_t>(height, 1)));
    MapCanvas band;
    band.SetPalette(palette);
    bool first = true;
    const bool up = sink.BottomUp();
    // A height of 0 draws no band, but Begin and End still reach the sink.
    for (int done = 0; done < height;) {
        const int count = std::min(rows, height - done);
        // Bottom-up bands are placed from the bottom: height 10 in bands of 4 rows gives tops 6, 2
        // and 0, with 4, 4 and 2 rows.
        const int top = up ? height - done - count : done;
        band.SetBand(width, top, count);
        draw(band, first);
        sink.Band(band);
        first = false;
        done += count;
    }
    sink.End();
}

// A vector figure: the bands' rectangles, closed as the bands come, handed to the encoder after
// each band, and the encoder's bytes written to the file atomically.
class PictureFileWriter::Figure {
  public:
    Figure(const std::string& path, PictureFormat format, const PictureOptions& options)
        : file_(path), merger_(kWhite, [this](const ColourRect& r) { closed_.push_back(r); }) {
        auto out = [this](std::string_view bytes) { file_.Write(bytes); };
        // Every format other than Pdf gets the SVG encoder, compressed only for Svgz.
        encoder_ = format == PictureFormat::Pdf
                       ? MakePdfEncoder(out, options)
                       : MakeSvgEncoder(out, options, format == PictureFormat::Svgz);
    }
    void Begin(int width, int height) { encoder_->Begin(width, height); }
    void Band(const MapCanvas& band) {
        merger_.Rows(band);
        Flush();
    }
    void Text(const FigureText& text) { encoder_->Text(text); }
    void Commit() {
        // Finish closes the rectangles still open after the last band, and they must reach the
        // encoder before End closes the figure.
        merger_.Finish();
        Flush();
        encoder_->End();
        file_.Commit();
    }

  private:
    void Flush() {
        // The encoder may reorder the vector (the PDF encoder sorts it by colour), so it is
        // cleared only after the call.
        if (!closed_.empty())
            encoder_->Rectangles(closed_);
        closed_.clear();
    }
    platform::AtomicFileWriter file_;
    std::vector<ColourRect> closed_;
    RectangleMerger merger_;
    std::unique_ptr<FigureEncoder> encoder_;
};

class PictureFileWriter::Encoder {
  public:
    std::variant<std::monostate, PngFileWriter, BmpFileWriter, std::unique_ptr<Figure>> file;
};

PictureFileWriter::PictureFileWriter(std::string path, PictureFormat format, PictureOptions options)
    : path_(std::move(path)),
      format_(format),
      options_(options),
      encoder_(std::make_unique<Encoder>()) {}

PictureFileWriter::~PictureFileWriter() = default;

void PictureFileWriter::Begin(int width, int height) {
    if (format_ == PictureFormat::Png) {
        encoder_->file.emplace<PngFileWriter>(path_, width, height);
    } else if (format_ == PictureFormat::Bmp) {
        encoder_->file.emplace<BmpFileWriter>(path_, width, height);
    } else {
        // The figure is stored only once Begin succeeds, so a throw here leaves no encoder, and
        // End then reports that there is no picture.
        auto figure = std::make_unique<Figure>(path_, format_, options_);
        figure->Begin(width, height);
        encoder_->file = std::move(figure);
    }
}

void PictureFileWriter::Band(const MapCanvas& band) {
    if (auto* png = std::get_if<PngFileWriter>(&encoder_->file))
        png->WriteRows(band);
    else if (auto* bmp = std::get_if<BmpFileWriter>(&encoder_->file))
        bmp->WriteRows(band);
    else if (auto* figure = std::get_if<std::unique_ptr<Figure>>(&encoder_->file))
        (*figure)->Band(band);
}

void PictureFileWriter::Text(const FigureText& text) {
    if (auto* figure = std::get_if<std::unique_ptr<Figure>>(&encoder_->file))
        (*figure)->Text(text);
}

void PictureFileWriter::End() {
    if (auto* png = std::get_if<PngFileWriter>(&encoder_->file))
        png->Commit();
    else if (auto* bmp = std::get_if<BmpFileWriter>(&encoder_->file))
        bmp->Commit();
    else if (auto* figure = std::get_if<std::unique_ptr<Figure>>(&encoder_->file))
        (*figure)->Commit();
    else
        throw CannotCreateFile(path_, "There is no picture to write.");
}

void WritePictureFile(const std::string& path, PictureFormat format, const MapCanvas& picture) {
    if (format == PictureFormat::Png) {
        WritePngFile(path, picture);
    } else if (format == PictureFormat::Bmp) {
        WriteBmpFile(path, picture);
    } else {
        // SVG, SVGZ and PDF are written as one band with default options.
        PictureFileWriter out(path, format);
        out.Begin(picture.Width(), picture.Height());
        out.Band(picture);
        out.End();
    }
}

void PictureCollector::Begin(int width, int height) {
    picture_.SetSize(width, height);
}

void PictureCollector::Band(const MapCanvas& band) {
    // Each row is copied to its own row index, so bands may arrive bottom band first.
    picture_.SetPalette(band.PaletteInUse());
    for (int y = band.Top(); y < band.Top() + band.Height(); ++y)
        std::copy(band.Row(y), band.Row(y) + band.Width(), picture_.Row(y));
}

}  // namespace corvane::map
