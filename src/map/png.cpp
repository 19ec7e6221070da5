#include "map/png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <utility>

#include "platform/error.h"

namespace corvane::map {

namespace {

PngFileWriter* Writer(png_structp png) {
    return static_cast<PngFileWriter*>(png_get_error_ptr(png));
}

void OutputBytes(png_structp png, png_bytep data, png_size_t length) {
    Writer(png)->Output(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    Writer(png)->Failed(message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// One row of the picture as red, green, blue bytes.
void RgbRow(const Colour* src, std::size_t width, png_bytep row) {
    for (std::size_t x = 0; x < width; ++x) {
        row[3 * x] = static_cast<png_byte>(src[x] & 0xFF);
        row[3 * x + 1] = static_cast<png_byte>((src[x] >> 8) & 0xFF);
        row[3 * x + 2] = static_cast<png_byte>((src[x] >> 16) & 0xFF);
    }
}

// libpng reports failures by longjmp. Each function below holds no object with a destructor
// between its setjmp and the calls that may jump, so nothing is skipped; each returns false when
// libpng failed.
bool StartStream(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    // A picture of more than a million rows (libpng's default limit) is as valid a PNG file as
    // any: the format allows 2^31 - 1 rows.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_write_fn(png, nullptr, OutputBytes, NoFlush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Map pictures repeat most rows of a lane from the row above: the difference to that row is
    // mostly zero bytes, which a fast compression level packs well. Trying every filter on every
    // row at the default level took four times as long for a file some 2.5 times smaller (tens
    // of kilobytes either way).
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    return true;
}

bool StreamRows(png_structp png, const MapCanvas* band, int from, int to, png_bytep row) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    const auto width = static_cast<std::size_t>(band->Width());
    for (int y = from; y < to; ++y) {
        RgbRow(band->Row(y), width, row);
        png_write_row(png, row);
    }
    return true;
}

bool EndStream(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_end(png, info);
    return true;
}

}  // namespace

namespace {

// The file is made only for a picture PNG can hold.
std::string NonEmpty(std::string path, int width, int height) {
    if (width < 1 || height < 1)
        throw Error("Cannot write an empty picture as PNG");
    return path;
}

}  // namespace

PngFileWriter::PngFileWriter(std::string path, int width, int height)
    : width_(width), rowsLeft_(height), out_(NonEmpty(std::move(path), width, height)) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    png_ = png;
    info_ = info;
    failed_ = info == nullptr;
    if (failed_)
        message_ = "out of memory";
    else
        row_.resize(static_cast<std::size_t>(width) * 3);
    if (!failed_ &&
        !StartStream(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height)))
        failed_ = true;
    if (failed_) {
        Destroy();
        Throw();
    }
}

PngFileWriter::~PngFileWriter() {
    Destroy();
}

void PngFileWriter::Destroy() {
    auto png = static_cast<png_structp>(png_);
    auto info = static_cast<png_infop>(info_);
    png_destroy_write_struct(&png, &info);
    png_ = nullptr;
    info_ = nullptr;
}

void PngFileWriter::Output(const char* data, std::size_t size) {
    if (writeError_)
        return;
    try {
        out_.Write(std::string_view(data, size));
    } catch (...) {
        writeError_ = std::current_exception();
    }
    // The jump leaves this frame after the handler is done.
    if (writeError_)
        png_error(static_cast<png_structp>(png_), "the file cannot be written");
}

void PngFileWriter::Failed(const char* message) {
    message_ = message != nullptr ? message : "";
}

void PngFileWriter::Throw() {
    if (writeError_)
        std::rethrow_exception(writeError_);
    throw Error("Cannot encode PNG: " + message_);
}

void PngFileWriter::WriteRows(const MapCanvas& band) {
    if (failed_)
        Throw();
    const int from = band.Top();
    const int to = band.Top() + std::min(band.Height(), rowsLeft_);
    if (band.Width() != width_ || to <= from)
        return;
    if (!StreamRows(static_cast<png_structp>(png_), &band, from, to, row_.data())) {
        failed_ = true;
        Throw();
    }
    rowsLeft_ -= to - from;
}

void PngFileWriter::Commit() {
    if (failed_)
        Throw();
    if (rowsLeft_ != 0)
        throw Error("The picture is incomplete: " + std::to_string(rowsLeft_) +
                    " rows were not drawn.");
    if (!EndStream(static_cast<png_structp>(png_), static_cast<png_infop>(info_))) {
        failed_ = true;
        Throw();
    }
    out_.Commit();
}

void WritePngFile(const std::string& path, const MapCanvas& picture) {
    PngFileWriter out(path, picture.Width(), picture.Height());
    out.WriteRows(picture);
    out.Commit();
}

}  // namespace corvane::map
