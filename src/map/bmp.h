#pragma once
// Writing map pictures as uncompressed BMP files.
//
// The file is the 14-byte file header, the 40-byte information header and the pixel rows,
// bottom row first, 24 bits per pixel (blue, green, red), each row padded with zero bytes to a
// multiple of 4. Nothing else is written: no palette, no resolution (0 pixels per metre).
// Rows are handed to the writer one at a time, so a picture is never copied whole.

#include <cstdint>
#include <string>
#include <string_view>

#include "map/canvas.h"

namespace corvane::map {

inline constexpr int kBmpHeaderSize = 54;

// Bytes of one 24-bit row of this width, padding included: (3 x width + 3) rounded down to a
// multiple of 4.
std::uint64_t BmpRowStride(int width);
// The 54 header bytes of a 24-bit picture of this size. Throws corvane::Error when the file
// would not fit the format's 32-bit sizes.
std::string BmpHeader(int width, int height);
// Appends row (width pixels 0x00BBGGRR) to out as one padded 24-bit BMP row.
void AppendBmpRow(std::string& out, const Colour* row, int width);

// Writes canvas to path as a 24-bit BMP file, atomically (a temporary file renamed over path;
// a failed write leaves an existing file as it was). Throws corvane::Error
// "Cannot create file ..." on failure.
void WriteBmpFile(const std::string& path, const MapCanvas& canvas);

}  // namespace corvane::map
