#include "cli/png_image.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <new>
#include <vector>

#include "platform/error.h"
#include "platform/fs.h"

namespace corvane::cli {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    try {
        out->append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

void NoFlush(png_structp) {}

// One row of the picture as red, green, blue bytes.
void RgbRow(const map::Colour* src, std::size_t width, png_bytep row) {
    for (std::size_t x = 0; x < width; ++x) {
        row[3 * x] = static_cast<png_byte>(src[x] & 0xFF);
        row[3 * x + 1] = static_cast<png_byte>((src[x] >> 8) & 0xFF);
        row[3 * x + 2] = static_cast<png_byte>((src[x] >> 16) & 0xFF);
    }
}

// libpng reports failures by longjmp: this function holds no object with a destructor between
// setjmp and the calls that may jump, so nothing is skipped. The row buffer (3 bytes a pixel of
// one row) and the output are owned by the caller. Returns false when libpng failed.
bool Encode(png_structp png, png_infop info, const map::MapCanvas* picture, png_bytep row,
            std::string* out) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture->Width()),
                 static_cast<png_uint_32>(picture->Height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Map pictures repeat most rows of a lane from the row above: the difference to that row is
    // mostly zero bytes, which a fast compression level packs well. Trying every filter on every
    // row at the default level took four times as long for a file some 2.5 times smaller (tens
    // of kilobytes either way).
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    const auto width = static_cast<std::size_t>(picture->Width());
    for (int y = 0; y < picture->Height(); ++y) {
        RgbRow(picture->Row(y), width, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

std::string EncodePng(const map::MapCanvas& picture) {
    if (picture.Width() < 1 || picture.Height() < 1)
        throw Error("Cannot write an empty picture as PNG");
    std::vector<png_byte> row(static_cast<std::size_t>(picture.Width()) * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        throw Error("Cannot encode PNG: out of memory");
    }
    std::string out;
    const bool ok = Encode(png, info, &picture, row.data(), &out);
    png_destroy_write_struct(&png, &info);
    if (!ok)
        throw Error("Cannot encode PNG");
    return out;
}

void SavePng(const std::string& path, const map::MapCanvas& picture) {
    platform::WriteFileAtomic(path, EncodePng(picture));
}

}  // namespace corvane::cli
