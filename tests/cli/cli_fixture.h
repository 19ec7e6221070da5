#pragma once
// What the tool's tests share: a small genome folder, the tool run in the test process, and PNG
// files decoded by libpng into the map's colour layout.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "common/testing.h"

namespace corvane::cli {

using corvane::testing::ReadBytes;
using corvane::testing::TempDir;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

struct Png {
    bool ok = false;
    png_uint_32 format = 0;
    int width = 0;
    int height = 0;
    std::vector<png_byte> rgb;

    // The pixel as 0x00BBGGRR, the map's colour layout.
    std::uint32_t At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)) *
                              3;
        return std::uint32_t{rgb[i]} | std::uint32_t{rgb[i + 1]} << 8 |
               std::uint32_t{rgb[i + 2]} << 16;
    }
};

inline Png DecodePng(const std::string& path) {
    Png png;
    const std::string bytes = ReadBytes(path);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return png;
    png.format = image.format;  // as stored in the file
    image.format = PNG_FORMAT_RGB;
    png.width = static_cast<int>(image.width);
    png.height = static_cast<int>(image.height);
    png.rgb.resize(PNG_IMAGE_SIZE(image));
    png.ok = png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr) != 0;
    return png;
}

inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kBackbone = 0xDCF5F5;
inline constexpr std::uint32_t kRed = 0x0000FF;
inline constexpr std::uint32_t kBlue = 0xFF0000;

class CliTest : public ::testing::Test {
  protected:
    CliTest() {
        dir.Write("_data/colors", "gene=clNavy\n");
        // Span 3000: the longest chromosome is 2000 nt.
        dir.Write("_data/chromosomes", "chr1=1000\nchr2=500\nchr3=2000\n");
        dir.Write("_data/genes", "chr1\t100\t400\t+\tfg00001\nchr3\t1500\t1600\t-\tfg00002\n");
        dir.Write("tracks/genes.posn", "#clRed\nchr3\t1500\t1600\n");
        dir.Write("tracks/other.posn", "#clBlue\nchr3\t1\t2000\n");
        out = dir.Path() + "map.png";
    }

    Result Cli(const std::vector<std::string>& args) {
        std::ostringstream o;
        std::ostringstream e;
        Result r;
        r.status = cli::Run(args, o, e);
        r.out = o.str();
        r.err = e.str();
        return r;
    }

    TempDir dir;
    std::string out;
};

// Columns of row y of a picture, as runs "colour:first-last" from left to right.
inline std::string Runs(const Png& png, int y) {
    std::ostringstream s;
    int start = 0;
    for (int x = 1; x <= png.width; ++x) {
        if (x == png.width || png.At(x, y) != png.At(start, y)) {
            s << std::hex << png.At(start, y) << std::dec << ':' << start << '-' << x - 1 << ' ';
            start = x;
        }
    }
    return s.str();
}

// The size of a PNG file's picture from its header (IHDR comes first, after the signature).
inline std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string& bytes) {
    const auto at = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(i)));
    };
    const auto u32 = [&](std::size_t i) {
        return at(i) << 24 | at(i + 1) << 16 | at(i + 2) << 8 | at(i + 3);
    };
    return {u32(16), u32(20)};
}

// The decoded PNG's pixels, 0x00BBGGRR, top row first: what the BMP reader gives.
inline std::vector<std::uint32_t> Pixels(const Png& png) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x)
            out.push_back(png.At(x, y));
    }
    return out;
}

}  // namespace corvane::cli
