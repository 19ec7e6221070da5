/*
 * Turns a list of chromosome names into sorted, distinct numbers, and passes a map picture on to
 * another sink with the blocks of the chromosomes not kept cut out. The constructor ranks the kept
 * chromosomes once, and Begin hands on a height shortened by one block per chromosome dropped.
 * Each Band maps its rows through Target and forwards the rows kept as one band in a reused
 * canvas. Kept gives the geometry of that shortened picture.
 */
#include "map/subset.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/error.h"

namespace corvane::map {

std::vector<int> ChromosomeNumbers(const genome::Genome& g, std::string_view names) {
    std::vector<int> numbers;
    // The loop runs one step past the last comma so that the last name is read. For example, "b,
    // a,,b" reads "b", "a", an empty name that is skipped, and "b" again, which the sort and
    // unique below leave only once.
    for (std::size_t from = 0; from <= names.size();) {
        std::size_t comma = names.find(',', from);
        if (comma == std::string_view::npos)
            comma = names.size();
        std::string_view name = names.substr(from, comma - from);
        from = comma + 1;
        // Only spaces are trimmed; a tab stays part of the name.
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        if (name.empty())
            continue;
        const int n = g.FindChromosome(name);
        if (n < 1 || n > g.chromosomeIndex.Count())
            throw Error("Chromosome not found: \"" + MessageText(name) + "\"");
        numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

ChromosomeSubsetSink::ChromosomeSubsetSink(BandSink& out, const Geometry& geometry,
                                           std::vector<int> chromosomes)
    : out_(out),
      geometry_(geometry),
      chromosomes_(std::move(chromosomes)),
      rank_(static_cast<std::size_t>(std::max(geometry.chromosomeCount, 0)) + 1, 0) {
    // Slot 0 of rank_ is unused, and the k-th kept chromosome (counting from 0) gets rank k + 1. A
    // number outside 1 to chromosomeCount gets no slot, yet it still counts in
    // chromosomes_.size().
    for (std::size_t k = 0; k < chromosomes_.size(); ++k)
        if (chromosomes_[k] >= 1 && chromosomes_[k] <= geometry_.chromosomeCount)
            rank_[static_cast<std::size_t>(chromosomes_[k])] = static_cast<int>(k) + 1;
}

Geometry ChromosomeSubsetSink::Kept() const {
    Geometry g = geometry_;
    g.chromosomeCount = static_cast<int>(chromosomes_.size());
    return g;
}

std::int64_t ChromosomeSubsetSink::Target(std::int64_t y) const {
    // Example: top 20, rowPitch 4 and laneCount 3 give blocks of 12 rows. With 5 chromosomes of
    // which 2 and 4 are kept, row 61 is 5 rows into block 4 ((61 - 20) / 12 + 1), and rank 2 puts
    // it at 20 + 12 + 5 = 37. Rows of chromosomes 1, 3 and 5 give -1, and rows from end on move up
    // 3 blocks.
    const std::int64_t top = geometry_.LaneTopWide(1, 0);
    const std::int64_t block =
        std::max<std::int64_t>(std::int64_t{geometry_.rowPitch} * geometry_.laneCount, 1);
    const std::int64_t end = geometry_.LaneTopWide(geometry_.chromosomeCount + 1, 0);
    const std::int64_t left =
        std::int64_t{geometry_.chromosomeCount} - static_cast<std::int64_t>(chromosomes_.size());
    if (y < top)
        return y;
    if (y >= end)
        return y - left * block;
    const std::int64_t c = (y - top) / block + 1;
    const int rank = rank_[static_cast<std::size_t>(c)];
    if (rank == 0)
        return -1;
    return top + (rank - 1) * block + (y - top) % block;
}

void ChromosomeSubsetSink::Begin(int width, int height) {
    const std::int64_t left =
        std::int64_t{geometry_.chromosomeCount} - static_cast<std::int64_t>(chromosomes_.size());
    height_ = std::max<std::int64_t>(
        height - left * std::int64_t{geometry_.rowPitch} * geometry_.laneCount, 0);
    out_.Begin(width, static_cast<int>(height_));
}

// The rows kept of a band are consecutive rows of the picture handed on (the mapping keeps
// their order and leaves out whole blocks), so they go on as one band.
void ChromosomeSubsetSink::Band(const MapCanvas& band) {
    // A first pass finds the first and last rows handed on. Because Target keeps the order of
    // rows, these two bound every row kept and so size the band.
    std::int64_t first = -1;
    std::int64_t last = -1;
    for (int y = band.Top(); y < band.Top() + band.Height(); ++y) {
        const std::int64_t t = Target(y);
        if (t < 0)
            continue;
        if (first < 0)
            first = t;
        last = t;
    }
    // A band lying wholly in left-out blocks is dropped.
    if (first < 0)
        return;
    band_.SetPalette(band.PaletteInUse());
    band_.SetBand(band.Width(), static_cast<int>(first), static_cast<int>(last - first + 1), true);
    for (int y = band.Top(); y < band.Top() + band.Height(); ++y) {
        const std::int64_t t = Target(y);
        if (t >= 0)
            std::copy(band.Row(y), band.Row(y) + band.Width(), band_.Row(static_cast<int>(t)));
    }
    out_.Band(band_);
}

}  // namespace corvane::map
