#pragma once
// The rows of one track that lie under a pixel of the map: what the tooltip over a marker shows.
// They are the rows a selection one pixel column wide at that place lists, found by the listing
// itself (selection::ListTrackSource), so the tooltip and the gene list dialog never disagree.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "genome/gene_names.h"
#include "map/track_entry.h"

namespace corvane::tracks {
class RecordStore;
}

namespace corvane::viewer {

// At most this many rows are kept; the rest are counted.
inline constexpr std::size_t kMostPointerRows = 10;

// A gene's first name shown beside its ID in a row: inserted at byte `at` (the end of the ID).
struct RowName {
    std::size_t at = 0;
    std::string name;  // empty: none
};

struct PointerRows {
    std::string track;              // the display-list entry of the lane under the pointer
    std::vector<std::string> rows;  // listed lines (length column inserted), bytes as in the file
    std::vector<RowName> names;     // empty, or one per row (NameGenes)
    std::uint64_t more = 0;         // listed lines beyond those kept
    std::string problem;            // the file could not be read: the message, and no rows
};

// The rows of the track file entry (below programFolder) that the listing gives for the
// chromosome names text (" name ") and the range a..b, the first kMostPointerRows of them kept.
// With records, an unchanged file is listed from its record (selection::ListTrackSource).
// A track that cannot be read gives its error message in problem instead of throwing: a pointer
// resting on the map must not open a message box.
PointerRows ListPointerRows(const std::string& programFolder, const map::TrackEntry& entry,
                            std::string_view names, std::int32_t a, std::int32_t b,
                            char decimalSeparator, tracks::RecordStore* records = nullptr);

// Finds the gene of each row: its first field after the chromosome (TAB-separated) that is a
// gene ID with a name; the gene's first name (genome::GeneIndex::FirstName) goes into names.
void NameGenes(PointerRows& rows, const genome::GeneIndex& genes);

// What the tooltip says, lines joined by '\n': the track, then every kept row (with its gene's
// first name in parentheses after the ID, where NameGenes found one), then "and N more" when
// rows were left out; or the track and the problem.
std::string PointerRowsText(const PointerRows& rows);

}  // namespace corvane::viewer
