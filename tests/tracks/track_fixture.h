#pragma once
// A tiny genome and a map laid out over it, with a program folder in a temporary directory, for
// drawing track files and reading the pixels back.
//
// Chromosomes chr1 (1000 nt), chr2 (500 nt), chr3 (2000 nt). The default view is 1..1000 on a
// 100-column map (10 nt per column) with one lane, so a row of chromosome c in lane 0 covers
// rows 20c to 20c + 19 and nucleotide p lands in column (p - 1) div 10.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/testing.h"
#include "genome/genome.h"
#include "map/canvas.h"
#include "map/layout.h"
#include "tracks/tracks.h"

namespace corvane::tracks {

class RecordingHost : public TrackHost {
  public:
    std::vector<std::string> warnings;
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }
};

class TrackTest : public ::testing::Test {
  protected:
    TrackTest();

    // Lays the map out for a view and a lane count and paints it `background`.
    void Layout(std::int32_t first, std::int32_t last, int width, int lanes,
                map::Colour background = map::kWhite);
    // Writes a track file below the program folder ('/' between parts) and draws it.
    void Draw(void (*reader)(TrackContext&, const std::string&, int), const std::string& rel,
              const std::string& content, int lane = 0);
    TrackContext Context();

    // The colour of column x in the rows of lane `lane` of chromosome c, when all 20 rows agree;
    // kMixed otherwise.
    static constexpr map::Colour kMixed = 0xDEADBEEF;
    map::Colour LaneColour(int c, int lane, int x) const;
    // The columns of row y that hold colour, as a sorted list.
    std::vector<int> ColumnsOf(int y, map::Colour colour) const;
    // The rows of column x that are not the background.
    std::vector<int> PaintedRows(int x) const;

    corvane::testing::TempDir dir;
    genome::Genome genome;
    std::unique_ptr<genome::ChromosomeLookup> lookup;
    map::Geometry geometry;
    map::MapCanvas canvas;
    map::Colour background = map::kWhite;
    RecordingHost host;
    std::string folder;
    bool exaggerate = false;
    long double graphMin = 0;
    long double graphMax = 0;
};

// "Columns a..b" as a list.
std::vector<int> Span(int a, int b);

}  // namespace corvane::tracks
