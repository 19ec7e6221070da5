#pragma once
// The record of a track file: what drawing needs of each of its rows, kept in the cache so that
// a redraw of an unchanged file reads only the rows that can reach the view. Private to the
// record cache: how a record is made and laid out. What other layers read of a record is in
// record.h, the cache itself in record_store.h.
//
// A record is made by reading the file's text once with the rules of its kind and keeps, in file
// order, every row that the reader of that kind would draw somewhere for some view: its
// chromosome name (an index into the record's names, looked up in the genome when drawn), start
// and end by the integer rule, its colour (an index into the record's colour texts, resolved
// with the genome's colour table when drawn: black, white, or a text) or for a graph its value
// as the reader parses it, and the row's place in the text (offset and length). Rows that no
// view draws (headers, rows of fewer than three fields, blast rows that fail the threshold in
// force where they stand) are left out. A graph record also keeps the range and colour the
// reader settled for the file.
//
// The rows are kept in blocks of kBlockRows, each with its bounds (smallest start, largest end,
// smallest and largest name index). A block is two parts, each with its own checksum: the
// drawing part (names, colours or values, starts, ends), which is all that drawing reads, and
// the places part (the rows' offsets and lengths in the text), which listings read as well.
// The drawing part's columns are fixed-width (starts as differences from the row before, ends
// as differences from their start) or runs (names, colours), so that decoding is a few
// instructions a row. A graph block keeps its values in one of three forms, the first of these
// that is not much larger than another:
// - plain: every value of the quick shape, brought to the block's largest fraction, as one
//   fixed-width number a row (mantissa and sign);
// - table: the block's distinct values once, and a one- or two-byte index a row, so that
//   drawing works out a level once a distinct value;
// - rows: every row's value in turn (read with NextValue).
//
// Each block is followed by its summary (record_summary_internal.h, with its own checksum): what
// drawing needs to paint the block at coarse scales without decoding its rows, at most a quarter
// of the block's size (none when even its coarsest levels would take more).
//
// Layout of the blob: the blocks one after the other (drawing part, places part, summary), then
// the directory (kind, decimal separator, the file's identity, when the record was made and the
// content sample taken then, names, colour texts, the graph's range and colour, the row pitch
// the graph's summaries were made for, and per block its place, the sizes and checksums of its
// three parts, its rows and bounds), then the directory's size, its checksum and a closing magic
// that carries the format version (a record of another version is foreign: made again).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map/draw.h"
#include "platform/byte_source.h"
#include "platform/file_cache.h"
#include "tracks/records/record.h"

namespace corvane::tracks::record {

// A graph row's value as the reader parses it: parts of the quick shape, or a number.
struct Value {
    std::uint64_t mantissa = 0;
    std::uint8_t fraction = 0;
    bool negative = false;
    bool exact = false;
    long double number = 0;  // when exact
};

// How a graph block keeps its values (see above).
enum class ValueForm : std::uint8_t { Plain = 1, Table = 2, Rows = 3 };

// Reads the next value of values (a value as the table and rows forms keep it) and moves past
// it; false when they are damaged.
bool NextValue(std::string_view& values, Value& out);

// Where a record is written: a sink of bytes that can fail (then the record is dropped).
class Sink {
  public:
    virtual ~Sink() = default;
    virtual void Write(std::string_view bytes) = 0;
};

// A fingerprint of what a file holds that its stamps cannot see: a file written through a shared
// mapping can change without a new size, time or inode. A file of up to kWholeSample bytes is
// hashed whole (every change is seen); a larger one by kSamplePages pages of kSamplePage bytes
// spread evenly from its first to its last (a change is seen when it touches one of them: a
// change of many rows is, a change of a few bytes elsewhere is not). Costs at most about 256 KiB
// of reads, a few tens of microseconds when the file is in the page cache. nullopt when it
// cannot be read.
inline constexpr std::uint64_t kWholeSample = std::uint64_t{256} << 10;
inline constexpr std::uint64_t kSamplePage = 4096;
inline constexpr std::uint64_t kSamplePages = 64;
std::optional<std::uint64_t> SampleContent(const platform::ByteSource& source);

// Reads source (whose identity was `identity` and whose SampleContent was contentSample at
// `madeNs`) with the rules of kind and writes its record to sink; graphMin and graphMax are the
// range that drawing the same text settled. False when the file gets no record: it grew while
// read, holds too many distinct names or colour texts, or its record would take more than
// sizeLimit bytes; or *stop was set. Each block gets a summary (record_summary_internal.h)
// whose finest bins hold about summaryRows rows where rows lie evenly.
bool Build(const platform::ByteSource& source, map::TrackKind kind, char separator,
           const platform::FileIdentity& identity, std::int64_t madeNs, std::uint64_t contentSample,
           long double graphMin, long double graphMax, std::uint64_t sizeLimit, Sink& sink,
           const std::atomic<bool>* stop = nullptr, std::size_t summaryRows = kSummaryRows);

// The directory of a record blob; nullopt when it is damaged or of another format.
std::optional<Directory> ReadDirectory(const platform::FileCache::Entry& blob);

// Reads a block's summary from blob into bytes; false when it has none, or it cannot be read or
// its checksum does not match.
bool ReadSummary(const platform::FileCache::Entry& blob, const BlockInfo& info, std::string& bytes);

// The parts of a block's drawing part; false when its layout is damaged.
struct DrawingPart {
    int startWidth = 0;
    int endWidth = 0;
    std::string_view names;   // runs
    std::string_view values;  // colour runs (markers), or the values in their form (graph)
    const char* starts = nullptr;
    const char* ends = nullptr;
};
bool SplitDrawingPart(std::string_view drawing, std::size_t rows, DrawingPart& out);
// The starts and ends of a drawing part's rows.
void DecodeStarts(const char* starts, int width, std::size_t rows, std::int32_t* out);
void DecodeEnds(const char* ends, int width, std::size_t rows, const std::int32_t* starts,
                std::int32_t* out);

}  // namespace corvane::tracks::record
