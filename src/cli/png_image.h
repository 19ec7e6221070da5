#pragma once
// PNG files of a map picture: 8-bit RGB without an alpha channel, through libpng.

#include <string>

#include "map/canvas.h"

namespace corvane::cli {

// The PNG bytes of a picture (colours 0x00BBGGRR become red, green, blue). Throws
// corvane::Error when the encoder fails.
std::string EncodePng(const map::MapCanvas& picture);
// Writes the picture to path atomically (a temporary file in the same folder, renamed over the
// target). Throws corvane::Error "Cannot create file ..." on failure; an old file stays intact.
void SavePng(const std::string& path, const map::MapCanvas& picture);

}  // namespace corvane::cli
