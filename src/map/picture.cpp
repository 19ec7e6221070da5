#include "map/picture.h"

#include <algorithm>
#include <variant>

#include "map/bmp.h"
#include "map/png.h"
#include "platform/error.h"
#include "platform/locale.h"

namespace corvane::map {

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
    return std::nullopt;
}

void DrawInBands(int width, int height, std::uint64_t bandBytes, const Palette& palette,
                 const std::function<void(MapCanvas& band, bool first)>& draw, BandSink& sink) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    sink.Begin(width, height);
    const std::uint64_t rowBytes = std::max<std::uint64_t>(std::uint64_t{4} * width, 4);
    const int rows = static_cast<int>(
        std::clamp<std::uint64_t>(bandBytes / rowBytes, 1, std::max<std::uint64_t>(height, 1)));
    MapCanvas band;
    band.SetPalette(palette);
    bool first = true;
    const bool up = sink.BottomUp();
    for (int done = 0; done < height;) {
        const int count = std::min(rows, height - done);
        const int top = up ? height - done - count : done;
        band.SetBand(width, top, count);
        draw(band, first);
        sink.Band(band);
        first = false;
        done += count;
    }
    sink.End();
}

class PictureFileWriter::Encoder {
  public:
    std::variant<std::monostate, PngFileWriter, BmpFileWriter> file;
};

PictureFileWriter::PictureFileWriter(std::string path, PictureFormat format)
    : path_(std::move(path)), format_(format), encoder_(std::make_unique<Encoder>()) {}

PictureFileWriter::~PictureFileWriter() = default;

void PictureFileWriter::Begin(int width, int height) {
    if (format_ == PictureFormat::Png)
        encoder_->file.emplace<PngFileWriter>(path_, width, height);
    else
        encoder_->file.emplace<BmpFileWriter>(path_, width, height);
}

void PictureFileWriter::Band(const MapCanvas& band) {
    if (auto* png = std::get_if<PngFileWriter>(&encoder_->file))
        png->WriteRows(band);
    else if (auto* bmp = std::get_if<BmpFileWriter>(&encoder_->file))
        bmp->WriteRows(band);
}

void PictureFileWriter::End() {
    if (auto* png = std::get_if<PngFileWriter>(&encoder_->file))
        png->Commit();
    else if (auto* bmp = std::get_if<BmpFileWriter>(&encoder_->file))
        bmp->Commit();
    else
        throw CannotCreateFile(path_, "There is no picture to write.");
}

void WritePictureFile(const std::string& path, PictureFormat format, const MapCanvas& picture) {
    if (format == PictureFormat::Png)
        WritePngFile(path, picture);
    else
        WriteBmpFile(path, picture);
}

void PictureCollector::Begin(int width, int height) {
    picture_.SetSize(width, height);
}

void PictureCollector::Band(const MapCanvas& band) {
    picture_.SetPalette(band.PaletteInUse());
    for (int y = band.Top(); y < band.Top() + band.Height(); ++y)
        std::copy(band.Row(y), band.Row(y) + band.Width(), picture_.Row(y));
}

}  // namespace corvane::map
