/*
 * Parses a BMP by reading the header fields at their fixed little-endian offsets, keeping them raw
 * so tests can check each one. Accepts only uncompressed 24- and 32-bit images. Unpacks the padded
 * rows into one top-row-first pixel vector in the 0x00BBGGRR layout and notes whether every
 * padding byte is zero. Throws std::runtime_error on any other kind of file or one too short for
 * its rows.
 */
#pragma once
// Reads back the 24- and 32-bit uncompressed BMP files the program writes, independently of
// the writer, so tests can compare them pixel for pixel.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/testing.h"

namespace corvane::testing {

struct BmpImage {
    std::uint32_t fileSize = 0;
    std::uint32_t dataOffset = 0;
    std::uint32_t infoSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;  // as stored: positive for bottom-up rows
    int planes = 0;
    int bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::size_t bytes = 0;              // the file's real size
    std::vector<std::uint32_t> pixels;  // top row first, 0x00BBGGRR
    bool paddingIsZero = true;

    // Indexes with the stored width and no bounds check; y counts from the top row.
    std::uint32_t Pixel(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

inline BmpImage ReadBmp(const std::string& path) {
    const std::string b = ReadBytes(path);
    // at() makes a header read past the end throw std::out_of_range, not read garbage.
    auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(b.at(at))) |
               static_cast<unsigned>(static_cast<unsigned char>(b.at(at + 1))) << 8;
    };
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(u16(at)) | static_cast<std::uint32_t>(u16(at + 2)) << 16;
    };
    // 54 bytes are the 14-byte file header plus the 40-byte info header read below.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
        throw std::runtime_error("not a BMP file: " + path);
    BmpImage img;
    img.bytes = b.size();
    img.fileSize = u32(2);
    img.dataOffset = u32(10);
    img.infoSize = u32(14);
    img.width = static_cast<std::int32_t>(u32(18));
    img.height = static_cast<std::int32_t>(u32(22));
    img.planes = static_cast<int>(u16(26));
    img.bitsPerPixel = static_cast<int>(u16(28));
    img.compression = u32(30);
    img.imageSize = u32(34);
    // 24 bits gives 3 bytes per pixel and 32 gives 4; any other depth is rejected.
    const int bpp = img.bitsPerPixel / 8;
    if ((bpp != 3 && bpp != 4) || img.compression != 0 || img.width < 0)
        throw std::runtime_error("unexpected BMP kind: " + path);
    const bool bottomUp = img.height > 0;
    const int rows = bottomUp ? img.height : -img.height;
    // Rows are padded to a multiple of 4 bytes: width 333 at 3 bytes is 999, stored as 1000.
    const std::size_t stride = (static_cast<std::size_t>(img.width) * bpp + 3) / 4 * 4;
    // After this check the unchecked b[p] reads below stay inside the file.
    if (b.size() < img.dataOffset + stride * static_cast<std::size_t>(rows))
        throw std::runtime_error("BMP file too short: " + path);
    img.pixels.resize(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        const std::size_t at = img.dataOffset + stride * static_cast<std::size_t>(r);
        // In a bottom-up file the first stored row is the image's bottom row.
        const int y = bottomUp ? rows - 1 - r : r;
        for (int x = 0; x < img.width; ++x) {
            const std::size_t p = at + static_cast<std::size_t>(x) * bpp;
            const std::uint32_t blue = static_cast<unsigned char>(b[p]);
            const std::uint32_t green = static_cast<unsigned char>(b[p + 1]);
            // In 32-bit files the fourth byte of each pixel is skipped.
            const std::uint32_t red = static_cast<unsigned char>(b[p + 2]);
            img.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) +
                       static_cast<std::size_t>(x)] = red | green << 8 | blue << 16;
        }
        for (std::size_t p = at + static_cast<std::size_t>(img.width) * bpp; p < at + stride; ++p)
            img.paddingIsZero = img.paddingIsZero && b[p] == 0;
    }
    // The sign of a top-down height is dropped here, so callers always see a positive row count.
    img.height = rows;
    return img;
}

}  // namespace corvane::testing
