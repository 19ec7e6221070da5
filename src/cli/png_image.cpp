#include "cli/png_image.h"

#include <png.h>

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

// libpng reports failures by longjmp: this function holds no object with a destructor between
// setjmp and the calls that may jump, so nothing is skipped. The rows and the output are owned
// by the caller. Returns false when libpng failed.
bool Encode(png_structp png, png_infop info, int width, int height, png_bytep* rows,
            std::string* out) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

std::string EncodePng(const map::MapCanvas& picture) {
    const int width = picture.Width();
    const int height = picture.Height();
    if (width < 1 || height < 1)
        throw Error("Cannot write an empty picture as PNG");
    const std::size_t w = static_cast<std::size_t>(width);
    std::vector<png_byte> rgb(w * static_cast<std::size_t>(height) * 3);
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        png_bytep row = rgb.data() + static_cast<std::size_t>(y) * w * 3;
        rows[static_cast<std::size_t>(y)] = row;
        const map::Colour* src = picture.Row(y);
        for (std::size_t x = 0; x < w; ++x) {
            row[3 * x] = static_cast<png_byte>(src[x] & 0xFF);
            row[3 * x + 1] = static_cast<png_byte>((src[x] >> 8) & 0xFF);
            row[3 * x + 2] = static_cast<png_byte>((src[x] >> 16) & 0xFF);
        }
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        throw Error("Cannot encode PNG: out of memory");
    }
    std::string out;
    const bool ok = Encode(png, info, width, height, rows.data(), &out);
    png_destroy_write_struct(&png, &info);
    if (!ok)
        throw Error("Cannot encode PNG");
    return out;
}

void SavePng(const std::string& path, const map::MapCanvas& picture) {
    platform::WriteFileAtomic(path, EncodePng(picture));
}

}  // namespace corvane::cli
