#pragma once
// Track files: the display list and the readers that draw a track file of each of the five kinds
// (posn, blast, expr, freq, graph) into its lane.
//
// A track entry (map/track_entry.h) names a track file by its path relative to the program folder
// with '\' between its parts, e.g. "expression\leaf\day3.expr"; the display list keeps the
// entries, parsed once where they enter. Every call of a reader reads its file again, or, with
// ctx.records, the record of its file while that provably describes the file as it is.
//
// Rules shared by every kind:
// - Lines end at CR LF, LF or CR. Empty lines are skipped. A line starting with '#' is a header
//   line; header lines are counted from the top (header 1, header 2, ...) wherever they stand,
//   and a header's text is the line with every '#' removed, trimmed of codes 0 to 32 at both
//   ends. Other lines are data rows.
// - Data rows are split at TABs; a run of TABs separates like one, so no field is empty. Field 1
//   names the chromosome (looked up ignoring case; an unknown name draws nothing), fields 2 and
//   3 are start and end by the integer rule (0 when not an integer); a row of fewer than three
//   fields draws nothing. Decimal values use ctx.decimalSeparator.
// - A row of chromosome c is drawn only if end >= first and start <= last; its columns are
//   x1 = (start - first) div scale and x2 = (end - first) div scale, computed in 64 bits; lane k
//   of block c spans rows 20 x (k + n x (c - 1) + 1) to that + 20 (exclusive). Whatever falls
//   outside the bitmap is clipped.
// - Colour texts are resolved with ColourResolver (alias, identifier, integer); a text that is
//   none of them throws corvane::Error "'<text>' is not a valid integer value", which ends the
//   redraw.
//
// Markers (posn, blast, expr, freq): columns x1 to x2 - 1 over the lane's 20 rows, or a
// one-column line when x1 == x2. With ctx.exaggerate, posn, blast and expr markers reach 10
// columns further right; freq markers never do. A row whose end lies before its start is
// handed to the canvas as it is, which normalises the inverted rectangle.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "genome/genome.h"
#include "map/canvas.h"
#include "map/draw.h"
#include "map/layout.h"
#include "map/track_entry.h"
#include "platform/byte_source.h"

namespace corvane::tracks {

inline constexpr int kMaxFreqClasses = 20;

// The list of tracks on display. Entries are unique by their text forms, compared exactly.
using DisplayList = std::vector<map::TrackEntry>;
// Deletes every entry equal to entry, then appends entry.
void AddToDisplayList(DisplayList& list, const map::TrackEntry& entry);

// The text form of a clicked track item's entry (map::TrackEntry::FromMenu).
std::string TrackEntryFor(const std::vector<std::string>& parentCaptions, std::string_view caption,
                          std::string_view hint);

// What a reader needs besides its entry and lane.
class RecordStore;

class TrackHost {
  public:
    virtual ~TrackHost() = default;
    // A warning box with one OK button (used for "File not found: "<path>"").
    virtual void ShowWarning(const std::string& text) = 0;
};

// How the readers go through a file. A file is read in pieces of chunkBytes into one buffer,
// never mapped or held whole, so a read needs the same memory for a file of any size, and a file
// that shrinks or changes while it is read ends the read with what was read, never with a crash.
// A file of at least splitFrom bytes (after its leading header lines) is read in two halves on
// two threads when the machine has two cores or more: the second half is drawn onto a layer laid
// over the map afterwards, so the picture is the one that reading in order gives. Tests make
// both small to reach every path with small files.
struct ReadOptions {
    std::size_t chunkBytes = std::size_t{256} << 10;
    std::uint64_t splitFrom = std::uint64_t{4} << 20;
    // The largest map (width x height x 4 bytes) for which a second half is drawn onto a layer;
    // a larger map is read in one piece.
    std::uint64_t layerBudget = std::uint64_t{32} << 20;
    // The memory the first pass of a graph track may fill with the rows it placed (12 bytes a
    // row), so that the second pass draws them without reading them again; the rows after
    // those are read again.
    std::size_t recordBudget = std::size_t{32} << 20;
};

struct TrackContext {
    map::MapCanvas& canvas;
    const map::Geometry& geometry;
    const genome::Genome& genome;
    const genome::ChromosomeLookup& chromosomes;
    const std::string& programFolder;  // native, ending in '/'
    bool exaggerate = false;           // the "exagerate" menu item is checked
    char decimalSeparator = '.';
    TrackHost& host;
    // Value range of the graph track being drawn; kept by the caller between calls.
    long double& graphMin;
    long double& graphMax;
    ReadOptions read = {};
    // Where records of the track files are kept (records/record_store.h); none: every redraw reads
    // the text.
    RecordStore* records = nullptr;
};

// Each reader: resolve the entry's parts below ctx.programFolder with platform::ResolveParts;
// when no file matches, ctx.host.ShowWarning("File not found: \"<folder + entry, '/' for
// '\'>\"") and return without drawing. A file that exists but cannot be read (or is no regular
// file) throws corvane::Error "Cannot open file "<path>". <reason>".
//
// posn: header 1 is the colour (black without it); every data row is a marker, coloured by
// the header 1 above it.
// blast: header 1 the colour; header 2 the e-value threshold (lower-cased, "e..." read as
// "1e...", 10 when not a number or absent). Rows of fewer than five fields are skipped; field 7
// is the e-value (10 when absent or not a number); a row is drawn when e-value <= threshold.
// expr: headers ignored; each data row's last field is its colour, resolved before anything
// else is looked at, so a row too short to draw still fails on a bad colour text.
// freq: header 1 holds the base colour, then threshold and colour pairs (at most
// kMaxFreqClasses; later fields are ignored); a class without its colour field is white, a
// threshold that is not a number 0. A row's value (last field, 10 when not a number) takes
// the base colour, then walks the classes in order and stops at the first threshold above it.
// graph: header 1 the colour; header 2 may set the range ("min"/"max" followed by a number, 0
// when missing), and when it sets either end above 0 the first pass stops there; without
// such a range the range is smallest value .. max(largest value, 0) over every data row of the
// file. ctx.graphMin/graphMax receive the range. Nothing is drawn when the range is not above
// 0. Each row is a line from x1 to x2 - 1 (x2 = x1 + 1 when equal) at row
// y2 - 1 - RoundHalfEven((RowPitch - 4) / range x value) of its lane (y2 = lane bottom); values
// above the range's top are drawn at the top in black.
void ReadPosnTrack(TrackContext& ctx, const std::string& entry, int lane);
void ReadBlastTrack(TrackContext& ctx, const std::string& entry, int lane);
void ReadExprTrack(TrackContext& ctx, const std::string& entry, int lane);
void ReadFreqTrack(TrackContext& ctx, const std::string& entry, int lane);
void ReadGraphTrack(TrackContext& ctx, const std::string& entry, int lane);

// Draws the bytes of source as a track of the given kind in lane, as the reader of that kind
// draws its file (without the file lookup). Nothing for TrackKind::Unknown.
void DrawTrackFrom(TrackContext& ctx, map::TrackKind kind, const platform::ByteSource& source,
                   int lane);

// The map's dispatch target: reads the entry's file and draws it as its kind (DrawTrackFrom).
class TrackReaders : public map::TrackDrawer {
  public:
    explicit TrackReaders(TrackContext& ctx) : ctx_(ctx) {}
    void DrawTrack(const map::TrackEntry& entry, int lane) override;

  private:
    TrackContext& ctx_;
};

// Round to the nearest integer, ties to even, in extended precision (2.5 -> 2, 3.5 -> 4,
// -1.5 -> -2). Infinities and NaN are returned as they are.
long double RoundHalfEven(long double v);

}  // namespace corvane::tracks
