#pragma once
// A map picture restricted to some of its chromosomes: the blocks of the others are left out,
// the rest keep their rows, in genome order, with the empty bands above and below the blocks,
// so the picture is the one the map would draw of those chromosomes alone.

#include <string_view>
#include <vector>

#include "genome/genome.h"
#include "map/layout.h"
#include "map/picture.h"

namespace corvane::map {

// The chromosomes a list of names separated by ',' names (each found as Genome::FindChromosome
// finds it, spaces around it ignored), ascending, each once; empty names are skipped.
// corvane::Error "Chromosome not found: "<name>"" for a name of no chromosome.
std::vector<int> ChromosomeNumbers(const genome::Genome& g, std::string_view names);

class ChromosomeSubsetSink : public BandSink {
  public:
    // chromosomes: the chromosomes kept (1 to geometry.chromosomeCount), ascending, none twice.
    ChromosomeSubsetSink(BandSink& out, const Geometry& geometry, std::vector<int> chromosomes);

    bool BottomUp() const override { return out_.BottomUp(); }
    void Begin(int width, int height) override;
    void Band(const MapCanvas& band) override;
    void End() override { out_.End(); }
    bool TakesText() const override { return out_.TakesText(); }
    void Text(const FigureText& text) override { out_.Text(text); }

    // The geometry of the picture handed on: as the map's, with only the chromosomes kept.
    Geometry Kept() const;

  private:
    // The row of the picture handed on for row y of the map's, or -1 when it is left out.
    std::int64_t Target(std::int64_t y) const;

    BandSink& out_;
    Geometry geometry_;
    std::vector<int> chromosomes_;
    std::vector<int> rank_;  // of each chromosome among those kept (1-based), 0 when left out
    std::int64_t height_ = 0;
    MapCanvas band_;
};

}  // namespace corvane::map
