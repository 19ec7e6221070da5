#pragma once
// A record of a track file as a reader of its rows sees it; the cache that keeps records and
// says when one may be used is record_store.h. A record keeps, in file order, every row of the
// file that drawing would draw somewhere for some view, in blocks of kBlockRows rows, and its
// Directory gives each block's bounds, so that a reader passes over the blocks that cannot reach
// what it wants and decodes only the others (ReadBlock, then DecodeBlock).
//
// Contract:
// - Coordinates: a row's start and end are the numbers of its second and third fields by the
//   integer rule, as the file writes them (no base is changed); a block's minStart and maxEnd are
//   the smallest and largest of its rows' starts and ends. A row's offset is the byte offset of
//   its line in the file, counted from 0, and its length that of the line without its line end.
//   Names are indices into Directory::names; colours are codes, below kFirstText the fixed
//   colours, kFirstText + i the colour text Directory::colourTexts[i].
// - Ownership: a Directory and Columns are the caller's values; DecodeBlock overwrites the
//   Columns it is given, so one may serve block after block. The blob is a cache entry
//   (RecordStore::Found) that stays readable while the caller holds it.
// - Errors: a block that cannot be read or is damaged is no exception: ReadBlock and DecodeBlock
//   return false, and the caller reads the file's text instead and has the store forget the
//   record (RecordStore::Forget), which is made again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "map/draw.h"
#include "platform/file_cache.h"

namespace corvane::tracks::record {

inline constexpr std::size_t kBlockRows = 4096;
// The rows a block summary's finest bin holds where the block's rows lie evenly.
inline constexpr std::size_t kSummaryRows = 16;
// Colour codes below kFirstText are fixed colours; code kFirstText + i is colour text i.
inline constexpr std::uint32_t kBlack = 0;
inline constexpr std::uint32_t kWhite = 1;
inline constexpr std::uint32_t kFirstText = 2;

struct BlockInfo {
    std::uint64_t offset = 0;      // in the blob: the drawing part, then the places part
    std::uint32_t drawBytes = 0;   // of the drawing part
    std::uint32_t placeBytes = 0;  // of the places part
    std::uint32_t rows = 0;
    std::uint64_t drawChecksum = 0;
    std::uint64_t placeChecksum = 0;
    std::int32_t minStart = 0;  // the smallest start or end of the block's rows
    std::int32_t maxEnd = 0;    // the largest start or end
    std::uint32_t minName = 0;
    std::uint32_t maxName = 0;
    // The block's summary (record_summary_internal.h), after its places part; 0 bytes: none.
    std::uint32_t summaryBytes = 0;
    std::uint64_t summaryChecksum = 0;
    // The bin size of its finest level (2^summaryShift nucleotides): a view of narrower columns
    // does not read it.
    std::uint8_t summaryShift = 0;
    // What the block paints at a view where all its rows lie in one column and inside the view,
    // kept when its rows are of one name and none ends before it starts (wholeKept): every row
    // then paints that one column, so this is what its last rows leave there, in file order. A
    // graph's levels reached (bit b: rise summary::kMaskLow + b, none outside those) and those
    // last drawn black; markers the last row's colour. Drawing paints such a block from the
    // directory without reading it.
    bool wholeKept = false;
    std::uint64_t wholeMask = 0;
    std::uint64_t wholeBlack = 0;
    std::uint32_t wholeColour = 0;
};

struct Directory {
    map::TrackKind kind = map::TrackKind::Unknown;
    char separator = '.';
    platform::FileIdentity identity;
    std::int64_t madeNs = 0;
    std::uint64_t contentSample = 0;  // SampleContent of the file when the record was made
    std::uint64_t rows = 0;
    std::vector<std::string> names;
    std::vector<std::string> colourTexts;
    std::uint32_t graphColour = kBlack;
    long double graphMin = 0;
    long double graphMax = 0;
    // The row pitch a graph's summaries hold their levels for; 0: they hold none.
    std::int32_t summaryPitch = 0;
    std::vector<BlockInfo> blocks;
};

// The decoded rows of one block, column by column.
struct Columns {
    std::size_t rows = 0;
    std::vector<std::uint32_t> name;
    std::vector<std::int32_t> start;
    std::vector<std::int32_t> end;
    std::vector<std::uint32_t> colour;  // markers
    std::vector<std::uint64_t> offset;  // of each row's text in the file (with places)
    std::vector<std::uint32_t> length;  // of each row's text, without its line end
};

// Reads a block from blob into bytes: its drawing part, and withPlaces its places part after
// it. False when they cannot be read or their checksums do not match.
bool ReadBlock(const platform::FileCache::Entry& blob, const BlockInfo& info, bool withPlaces,
               std::string& bytes);

// Decodes a block's rows from what ReadBlock read (withPlaces: also their offsets and lengths;
// a graph's values are left to drawing); colour codes must lie below colourCodes. False when
// the block is damaged.
bool DecodeBlock(std::string_view bytes, const BlockInfo& info, map::TrackKind kind,
                 std::uint64_t colourCodes, bool withPlaces, Columns& out);

}  // namespace corvane::tracks::record
