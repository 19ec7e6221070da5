#pragma once
// Regions of interest: named stretches of chromosomes the user marks (a QTL interval, a gene
// cluster), kept beside the view, saved in sessions, exported as BED and FASTA, and shown as a
// translucent band over their columns on their chromosome's block. The band is drawn over the
// picture (the window's overlay, or a picture for a file that asks for it), never into the map
// bitmap, so the picture, the read-out and the saved BMPs stay as they are.
//
// Coordinates are the map's: 1-based, first and last inclusive.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "genome/genome.h"
#include "map/canvas.h"
#include "map/layout.h"

namespace corvane::viewer {

// The longest name or note a region keeps (bytes); longer texts are refused where they come in.
inline constexpr std::size_t kMaxRegionText = 4096;

struct Region {
    int chromosome = 0;      // 1..chromosomeCount
    std::int32_t first = 1;  // 1-based, inclusive
    std::int32_t last = 1;   // inclusive, >= first
    std::string name;
    std::string note;
    friend bool operator==(const Region&, const Region&) = default;
};

// The genes of the genes file by chromosome, to count those a region touches: a gene (its line
// "chromosome start end ...", start and end inclusive, in either order) counts for a region when
// they share a nucleotide. Lines whose chromosome or numbers cannot be read are left out.
class GeneIndex {
  public:
    GeneIndex(const genome::Genome& genome, const genome::ChromosomeLookup& chromosomes);
    std::size_t Overlapping(const Region& region) const;

  private:
    // Per chromosome (index = number), the genes' starts and their ends, each sorted.
    std::vector<std::vector<std::int32_t>> starts_;
    std::vector<std::vector<std::int32_t>> ends_;
};

// The answer of fitting a region to its chromosome.
enum class RegionFit { Kept, Cut, Refused };

// Fits r to chromosome r.chromosome of genome: first and last ordered, first at least 1, last at
// most the chromosome's length (Cut when either moved past the end). Refused for a chromosome
// number the genome does not have, or a region that starts beyond the chromosome's end.
RegionFit FitRegion(const genome::Genome& genome, Region& r);

// The list the Regions window shows, in the order the regions were added.
class RegionList {
  public:
    const std::vector<Region>& Items() const { return items_; }
    std::size_t Size() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    // Fits r (FitRegion) and adds it at the end unless refused; the fit is returned.
    RegionFit Add(const genome::Genome& genome, Region r);
    // Adds regions that were fitted already.
    void Append(std::vector<Region> regions);
    void Rename(std::size_t index, std::string name);
    void SetNote(std::size_t index, std::string note);
    void Remove(std::size_t index);
    void Clear();
    // Changes with every change of the list: a cache of what is drawn from it compares this.
    std::uint64_t Version() const { return version_; }

  private:
    std::vector<Region> items_;
    std::uint64_t version_ = 0;
};

// The regions of a BED file's text and what was wrong with it. Lines: "chrom start end [name
// ...]" separated by tabs (or blanks), start 0-based, end exclusive; empty lines, '#' lines and
// "track" / "browser" lines are skipped. A chromosome is found as the locus box finds it
// (Genome::FindChromosome). A line that cannot be read is left out and named in problems
// ("line N: reason"); regions past a chromosome's end are cut back and counted.
struct BedRegions {
    std::vector<Region> regions;
    std::vector<std::string> problems;
    std::size_t cut = 0;
    // One message for the user: how many regions were cut back and the first problems; empty
    // when everything was read as it stands.
    std::string Message() const;
};
BedRegions ReadBedRegions(std::string_view text, const genome::Genome& genome);

// The BED text of regions: "chrom\tstart-1\tend\tname\n" per region, the name with tabs and
// line breaks turned into blanks ("." when empty).
std::string BedText(const std::vector<Region>& regions, const genome::Genome& genome);

// Writes the sequence of every region, in list order, as FASTA: a header line ">name chrom:
// first-last" (the name left out when empty), then the sequence in lines of 80, every line ended
// by LF. The sequence of each chromosome is cut from its FASTA file in the data folder
// (selection::CutFasta). Every chromosome's FASTA file is looked for before anything is written:
// a missing one throws corvane::Error naming it.
void WriteRegionsFasta(const genome::Folders& folders, const genome::Genome& genome,
                       const std::vector<Region>& regions,
                       const std::function<void(std::string_view)>& write);

// A band of the overlay: the map's columns left..right and rows top..bottom (exclusive ends).
struct RegionBand {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const RegionBand&, const RegionBand&) = default;
};

// The bands of regions on a map of geometry g: each region over the columns of its nucleotides
// (at least one column) on its chromosome's block; regions outside the view's range have none.
// Bands of one chromosome that overlap or touch are merged, so the translucent colour is even
// and there are at most as many bands per chromosome as columns. Sorted by top, then left.
std::vector<RegionBand> RegionBands(const map::Geometry& g, const std::vector<Region>& regions);

// The colour of the bands and its opacity out of 255 (the window's overlay uses the same).
inline constexpr map::Colour kRegionColour = 0x0090FF;  // 0x00BBGGRR: orange
inline constexpr int kRegionAlpha = 72;

// Lays the bands over the rows of band (a band of the picture the bands were made for): each
// pixel becomes (colour x alpha + pixel x (255 - alpha)) / 255, rounded, per channel.
void PaintRegionBands(map::MapCanvas& band, const std::vector<RegionBand>& bands);

}  // namespace corvane::viewer
