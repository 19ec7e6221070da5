/*
 * Builds the little-endian BMP header and padded 24-bit rows. BmpFileWriter writes the header on
 * construction, then takes bands from the picture's bottom up, writing each band's rows from its
 * last to its first and counting down rowsLeft_. Commit places the file only when exactly height
 * rows arrived.
 */
#include "map/bmp.h"

#include <limits>
#include <utility>

#include "platform/error.h"
#include "platform/fs.h"

namespace corvane::map {

namespace {

// Low byte first, as BMP stores every number.
void PutU16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFFu));
    out.push_back(static_cast<char>((v >> 8) & 0xFFu));
}

void PutU32(std::string& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFFu);
    PutU16(out, v >> 16);
}

}  // namespace

std::uint64_t BmpRowStride(int width) {
    // A negative width counts as 0 here; BmpHeader rejects it itself.
    const std::uint64_t w = width < 0 ? 0 : static_cast<std::uint64_t>(width);
    // Rounds 3 bytes per pixel up to a multiple of 4. For example, width 5 gives 15 bytes, padded
    // to 16.
    return (3 * w + 3) / 4 * 4;
}

std::string BmpHeader(int width, int height) {
    // Heights below zero are clamped so the product is well defined before the 64-bit size check.
    const std::uint64_t image =
        BmpRowStride(width) * static_cast<std::uint64_t>(height < 0 ? 0 : height);
    const std::uint64_t file = image + kBmpHeaderSize;
    if (width < 0 || height < 0 || file > std::numeric_limits<std::uint32_t>::max())
        throw Error("The picture of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels is too large for a BMP file.");
    std::string h;
    h.reserve(kBmpHeaderSize);
    h.append("BM");
    PutU32(h, static_cast<std::uint32_t>(file));
    PutU32(h, 0);  // two reserved words
    PutU32(h, kBmpHeaderSize);
    PutU32(h, 40);  // information header size
    PutU32(h, static_cast<std::uint32_t>(width));
    PutU32(h, static_cast<std::uint32_t>(height));  // positive: bottom row first
    PutU16(h, 1);                                   // planes
    PutU16(h, 24);                                  // bits per pixel
    PutU32(h, 0);                                   // no compression
    PutU32(h, static_cast<std::uint32_t>(image));
    PutU32(h, 0);  // horizontal resolution
    PutU32(h, 0);  // vertical resolution
    PutU32(h, 0);  // palette colours
    PutU32(h, 0);  // important colours
    return h;
}

void AppendBmpRow(std::string& out, const Colour* row, int width) {
    const std::size_t start = out.size();
    const std::size_t stride = static_cast<std::size_t>(BmpRowStride(width));
    // The row is grown once, then filled through a raw pointer.
    out.resize(start + stride);
    char* p = out.data() + start;
    for (int x = 0; x < width; ++x) {
        const Colour c = row[x];
        *p++ = static_cast<char>((c >> 16) & 0xFFu);  // blue
        *p++ = static_cast<char>((c >> 8) & 0xFFu);   // green
        *p++ = static_cast<char>(c & 0xFFu);          // red
    }
    const std::size_t used = static_cast<std::size_t>(p - (out.data() + start));
    for (std::size_t i = used; i < stride; ++i)
        *p++ = 0;
}

// The header comes first, so a picture too large for the format makes no file.
BmpFileWriter::BmpFileWriter(std::string path, int width, int height)
    : width_(width), rowsLeft_(height), header_(BmpHeader(width, height)), out_(std::move(path)) {
    out_.Write(header_);
    // row_ is cleared and reused for every row, so this reserve saves reallocating.
    row_.reserve(static_cast<std::size_t>(BmpRowStride(width)));
}

void BmpFileWriter::WriteRows(const MapCanvas& band) {
    // Walks the band upwards because the file holds the bottom row first. Rows beyond the
    // picture's height are dropped once rowsLeft_ reaches 0.
    for (int y = band.Top() + band.Height() - 1; y >= band.Top() && rowsLeft_ > 0; --y) {
        row_.clear();
        AppendBmpRow(row_, band.Row(y), width_);
        out_.Write(row_);
        --rowsLeft_;
    }
}

void BmpFileWriter::Commit() {
    // Too few rows means the picture is refused, and the file is not put in place.
    if (rowsLeft_ != 0)
        throw Error("The picture is incomplete: " + std::to_string(rowsLeft_) +
                    " rows were not drawn.");
    out_.Commit();
}

void WriteBmpFile(const std::string& path, const MapCanvas& canvas) {
    // The whole canvas is written as a single band.
    BmpFileWriter out(path, canvas.Width(), canvas.Height());
    out.WriteRows(canvas);
    out.Commit();
}

}  // namespace corvane::map
