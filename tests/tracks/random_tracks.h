#pragma once
// Track files made of pieces that sit on the edges of the rules (names, numbers at and past the
// 32-bit limits, separators, header marks, colour words, stray bytes), mostly as TAB-separated
// rows so that many of them reach the drawing code.

#include <cstddef>
#include <random>
#include <string>

namespace corvane::tracks {

// A file of `pieces` random pieces.
std::string RandomTrackFile(std::mt19937& rng, std::size_t pieces);

// The round-th of a series of random files, behind header lines of every kind's form in turn
// (colour and threshold, frequency classes, graph range).
std::string RandomTrackFileWithHeaders(std::mt19937& rng, int round);

}  // namespace corvane::tracks
