/*
 * Tests of the BMP writer: the padded row stride, the header fields and pixels read back through a
 * separate reader, the order of rows and colour channels in the file, how a failed write leaves
 * the folder, and the refusal of pictures too large for the format. A test canvas is painted so
 * that any swapped channel, row or column shows in the comparison.
 */
#include "map/bmp.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/bmp_reader.h"
#include "common/testing.h"
#include "platform/error.h"

namespace corvane::map {
namespace {

using testing::ReadBmp;
using testing::TempDir;

// A canvas whose every pixel differs from its neighbours and uses all three channels.
MapCanvas Pattern(int width, int height) {
    // Each channel is a different function of x or y, reduced to one byte, so a swapped channel,
    // row or column changes the pixels compared on read-back.
    MapCanvas c(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            c.SetBrush(static_cast<Colour>((x * 37 + y * 101) & 0xFF) |
                       static_cast<Colour>((x * 11 + 7) & 0xFF) << 8 |
                       static_cast<Colour>((y * 53 + 3) & 0xFF) << 16);
            c.FillRect(x, y, x + 1, y + 1);
        }
    }
    return c;
}

// Three bytes a pixel, rounded up to a multiple of four: width 5 gives 15, which becomes 16, and
// 10001 gives 30003, which becomes 30004.
TEST(Bmp, RowStrideIsThreeBytesAPixelPaddedToFour) {
    struct Row {
        int width;
        std::uint64_t stride;
    };
    for (const Row& row : {Row{0, 0}, Row{1, 4}, Row{2, 8}, Row{3, 12}, Row{4, 12}, Row{5, 16},
                           Row{10000, 30000}, Row{10001, 30004}}) {
        EXPECT_EQ(BmpRowStride(row.width), row.stride) << row.width;
    }
}

TEST(Bmp, ReadsBackPixelForPixelWithTheStandardHeaders) {
    TempDir dir;
    for (int width : {1, 2, 3, 4, 5, 7}) {
        const int height = 3;
        const MapCanvas canvas = Pattern(width, height);
        const std::string path = dir.Path() + "p" + std::to_string(width) + ".bmp";
        WriteBmpFile(path, canvas);
        const auto img = ReadBmp(path);
        const std::uint32_t stride = static_cast<std::uint32_t>((3 * width + 3) / 4 * 4);
        // The 54 header bytes are the 14-byte file header plus the 40-byte info header; the pixel
        // data is stride times height, 12 * 3 = 36 bytes for width 4.
        EXPECT_EQ(img.bytes, 54u + stride * height) << width;
        EXPECT_EQ(img.fileSize, img.bytes);
        EXPECT_EQ(img.dataOffset, 54u);
        EXPECT_EQ(img.infoSize, 40u);
        EXPECT_EQ(img.width, width);
        EXPECT_EQ(img.height, height);
        EXPECT_EQ(img.planes, 1);
        EXPECT_EQ(img.bitsPerPixel, 24);
        EXPECT_EQ(img.compression, 0u);
        EXPECT_EQ(img.imageSize, stride * height);
        EXPECT_TRUE(img.paddingIsZero) << width;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(img.Pixel(x, y), canvas.Pixel(x, y)) << width << " " << x << "," << y;
    }
}

TEST(Bmp, BottomRowComesFirstAndChannelsAreBlueGreenRed) {
    MapCanvas canvas(1, 2);
    canvas.SetBrush(0x0000FF);  // red, top row
    canvas.FillRect(0, 0, 1, 1);
    canvas.SetBrush(0x00FF00);  // green, bottom row
    canvas.FillRect(0, 1, 1, 2);
    TempDir dir;
    WriteBmpFile(dir.Path() + "a.bmp", canvas);
    const std::string bytes = testing::ReadBytes(dir.Path() + "a.bmp");
    // The bottom row comes first: green as 00 FF 00 plus one padding byte, then red as 00 00 FF
    // plus one padding byte.
    EXPECT_EQ(bytes.substr(54), std::string("\x00\xFF\x00\x00\x00\x00\xFF\x00", 8));
}

TEST(Bmp, ReplacesTheFileWholeOrLeavesTheOldOne) {
    TempDir dir;
    const std::string path = dir.Write("map.bmp", "old picture");
    WriteBmpFile(path, Pattern(4, 4));
    EXPECT_EQ(ReadBmp(path).width, 4);
    // A folder in the way of the rename: the write fails and nothing is left behind.
    const std::string blocked = dir.MakeDir("blocked.bmp");
    EXPECT_THROW(WriteBmpFile(dir.Path() + "blocked.bmp", Pattern(4, 4)), Error);
    EXPECT_THROW(WriteBmpFile(dir.Path() + "none/map.bmp", Pattern(4, 4)), Error);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1) << "no temporary file is left";
}

TEST(Bmp, RefusesPicturesBeyondTheFormatsSizes) {
    EXPECT_NO_THROW(BmpHeader(10000, 12040));
    // Width 40000 gives a stride of 120000 bytes, and 40000 such rows exceed what BMP's 32-bit
    // size field can hold. The accepted picture above needs 30000 * 12040 = 361200000 bytes.
    EXPECT_THROW(BmpHeader(40000, 40000), Error);  // 4.8 GB of pixel rows
}

}  // namespace
}  // namespace corvane::map
