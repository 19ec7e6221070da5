// PNG files of map pictures: read back by libpng, any height, written band by band.

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "common/testing.h"
#include "map/picture.h"
#include "map/png.h"
#include "platform/error.h"
#include "platform/fs.h"

namespace corvane::map {
namespace {

struct Decoded {
    bool ok = false;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colourType = -1;
    int bitDepth = 0;
    std::vector<png_byte> rgb;  // rows of width x 3 bytes
};

// Reads a PNG file with libpng, without its default limit of a million rows (a reader that
// keeps it would refuse the file, not because the file is wrong).
bool ReadInto(png_structp png, png_infop info, FILE* file, Decoded* out) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_init_io(png, file);
    png_read_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    out->colourType = png_get_color_type(png, info);
    out->bitDepth = png_get_bit_depth(png, info);
    if (out->colourType != PNG_COLOR_TYPE_RGB || out->bitDepth != 8)
        return false;
    out->rgb.resize(std::size_t{out->width} * 3 * out->height);
    for (png_uint_32 y = 0; y < out->height; ++y)
        png_read_row(png, out->rgb.data() + std::size_t{y} * out->width * 3, nullptr);
    png_read_end(png, nullptr);
    return true;
}

Decoded Decode(const std::string& path) {
    Decoded d;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return d;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    d.ok = ReadInto(png, info, file, &d);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return d;
}

// A colour that differs from row to row and column to column.
Colour PatternAt(int x, int y) {
    return static_cast<Colour>((y * 7 + x * 131) & 0xFFFFFF);
}

void Paint(MapCanvas& band) {
    for (int y = band.Top(); y < band.Top() + band.Height(); ++y) {
        Colour* row = band.Row(y);
        for (int x = 0; x < band.Width(); ++x)
            row[x] = PatternAt(x, y);
    }
}

// Taller than libpng's default limit of a million rows, drawn and written in bands: every
// pixel comes back.
TEST(PngFile, APictureOfMoreThanAMillionRowsIsWrittenAndReadsBack) {
    testing::TempDir dir;
    const std::string path = dir.Path() + "tall.png";
    const int width = 3;
    const int height = 1000040;
    PictureFileWriter out(path, PictureFormat::Png);
    DrawInBands(
        width, height, std::uint64_t{4} * width * 65536, Palette(),
        [](MapCanvas& band, bool) { Paint(band); }, out);
    const Decoded d = Decode(path);
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.width, 3u);
    ASSERT_EQ(d.height, 1000040u);
    std::size_t wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const png_byte* p = d.rgb.data() + (std::size_t(y) * width + x) * 3;
            const Colour c = PatternAt(x, y);
            if (p[0] != (c & 0xFF) || p[1] != ((c >> 8) & 0xFF) || p[2] != ((c >> 16) & 0xFF))
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(PngFile, FailuresNameTheFileAndKeepTheOldOne) {
    testing::TempDir dir;
    MapCanvas picture(4, 3);
    EXPECT_THROW(WritePngFile(dir.Path() + "empty.png", MapCanvas(0, 5)), Error);
    EXPECT_FALSE(platform::FileExists(dir.Path() + "empty.png"));
    try {
        WritePngFile(dir.Path() + "none/map.png", picture);
        ADD_FAILURE() << "written into a folder that does not exist";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + dir.Path() +
                                             "none/map.png\". No such file or directory");
    }
    // A writer given fewer rows than its picture has makes no file.
    const std::string old = dir.Write("map.png", "old");
    {
        PngFileWriter out(old, 4, 3);
        MapCanvas band;
        band.SetBand(4, 0, 2);
        out.WriteRows(band);
        EXPECT_THROW(out.Commit(), Error);
    }
    EXPECT_EQ(testing::ReadBytes(old), "old");
    WritePngFile(old, picture);
    const Decoded d = Decode(old);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.height, 3u);
    EXPECT_EQ(d.rgb, std::vector<png_byte>(4 * 3 * 3, 0xFF));
}

}  // namespace
}  // namespace corvane::map
