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
#include "platform/fs.h"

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

// A 24-bit BMP file written band by band, bottom band first, atomically (see
// platform::AtomicFileWriter). The constructor throws corvane::Error when the picture does not
// fit the format (before any file is made) or the file cannot be made; WriteRows and Commit
// throw "Cannot create file ..." when writing fails.
class BmpFileWriter {
  public:
    BmpFileWriter(std::string path, int width, int height);
    // The rows of band, bottom row first; bands come from the picture's bottom up.
    void WriteRows(const MapCanvas& band);
    // After every row was written: puts the file in place.
    void Commit();

  private:
    int width_;
    int rowsLeft_;
    std::string header_;
    platform::AtomicFileWriter out_;
    std::string row_;
};

// Writes canvas to path as a 24-bit BMP file, atomically (a temporary file renamed over path;
// a failed write leaves an existing file as it was). Throws corvane::Error
// "Cannot create file ..." on failure.
void WriteBmpFile(const std::string& path, const MapCanvas& canvas);

}  // namespace corvane::map
