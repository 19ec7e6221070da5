#pragma once
// The summary of a record's block: what drawing needs to paint the block at coarse scales
// without its rows. Private to the record cache (made by record.cpp, drawn by record_draw.cpp).
//
// A summary has a few levels, finest first, each with a bin size of 2^shift nucleotides (bins
// are aligned to multiples of their size, finer ones nest in coarser ones). A level holds, in
// file order, the block's rows gathered into items:
// - a bin item is a run of consecutive rows of one name whose start and end both lie in one bin
//   (start <= end): at a view where the whole bin lies in one column and inside the view's
//   range, every one of those rows paints exactly that column (a graph row at its level, a
//   marker the column or, exaggerated, the ten columns from it), so the item keeps what the
//   last row paints: for a graph each level reached (its rise above the lane's bottom) with
//   whether the last row there was clipped (drawn black), for markers the last colour;
// - a row item is one row that fits no bin of the level (it crosses a bin's edge, is wider than
//   a bin, or ends before it starts): it is kept whole (start, end and what it paints) and drawn
//   as its row is.
// A bin item of a coarser level covers whole items of the finer one (the rows of a fine bin lie
// in one coarse bin), and keeps where they begin in the finer level's bytes: where its bin
// straddles a column or the view's first or last nucleotide, drawing goes to those finer items,
// and from the finest level to the block's rows. So the picture is the one drawing every row
// gives, for every view.
//
// Drawing uses a block's summary only where it pays: at views whose columns are at least its
// finest bins wide, and where the block holds enough rows a column that the few rows read at the
// columns' edges cost less than its rows.
//
// Layout: the level count (a byte), then per level its shift (a byte), item count and byte size
// (varints), then the levels' bytes one after the other, then for a graph its row groups (below).
// An item is a varint name x 2 + (1 for a row item), then for a bin item its row count (varint),
// its bin (zigzag varint) and, below the finest level, the byte offset of its first finer item
// (varint); for a row item its start (zigzag) and end - start (zigzag); then what it paints: for a
// graph bin item the mask of the rises -32..31 reached, the mask of those last drawn black
// (varints, each rotated by 32 bits so that the rises from 0 up, the common ones, take the low
// bits), the count of the other rises reached and each (zigzag rise, a byte 1 when black); for a
// graph row item a byte (0 not drawn, 1 drawn in the graph's colour, 2 black) and the rise when
// drawn; for markers the colour code (varint).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::tracks::record::summary {

inline constexpr int kMaxLevels = 6;
inline constexpr int kLevelStep = 4;  // a level's bins are 16 times those of the level below
// Bit b of a graph bin item's masks is rise kMaskLow + b: the rises of values from well below
// the lane's bottom to its top.
inline constexpr std::int64_t kMaskLow = -32;

// What one row paints: a graph row whether it is drawn, its rise above the lane's bottom row
// (its level's height + 1) and whether it is drawn black; a marker row its colour code.
struct RowPaint {
    std::int64_t rise = 0;
    std::uint32_t colour = 0;
    bool drawn = false;
    bool black = false;
};

// The rows of a block as the summary's builder reads them.
struct BlockRows {
    const std::uint32_t* name = nullptr;
    const std::int32_t* start = nullptr;
    const std::int32_t* end = nullptr;
    const RowPaint* paint = nullptr;
    std::size_t rows = 0;
    bool graph = false;
};

// The summary of a block: its finest bins hold about rowsPerBin rows where rows lie evenly.
// Levels are left out, finest first, until the summary takes at most limit bytes; empty when
// none is left.
std::string Build(const BlockRows& rows, std::size_t rowsPerBin, std::size_t limit);

// One level of a summary as read: its shift, item count and bytes.
struct Level {
    int shift = 0;
    std::uint64_t items = 0;
    std::string_view bytes;
};
// The levels of a summary, finest first, and the bytes after them (its row groups); false when
// its layout is damaged.
bool ReadLevels(std::string_view summary, std::vector<Level>& out, std::string_view& rest);

// Row groups: so that a graph row straddling a column below the finest level costs the few
// rows of its bin, not the decoding of its block, a graph block's summary ends with what reading
// a group of kGroupRows rows of its drawing part needs: for each group a checksum of its bytes
// (the part's head and the value form's head, then the group's starts, ends and values or value
// indices) and its first row's start; for the table form also a checksum of the table. Layout:
// the value form (a byte: 0 none, as for the rows form), the group count (varint), the table's
// checksum (table form) after a copy of the part's head (10 bytes) and of its value form's head
// (3 or 4 bytes), then per group the checksum (8 bytes) and the start (zigzag varint). The
// copies are checked with every group, as its checksum begins with them.
inline constexpr std::size_t kGroupRows = 64;
std::string Groups(std::string_view drawingPart, std::size_t rows, const std::int32_t* start);

// The head of a graph block's drawing part as reading its row groups needs it.
struct PartHead {
    static constexpr std::size_t kBytes = 10;  // widths, name and value bytes
    int startWidth = 0;
    int endWidth = 0;
    std::uint64_t valuesAt = 0;
    std::uint64_t valueBytes = 0;
    std::uint64_t startsAt = 0;
    std::uint64_t endsAt = 0;
    // The value form's head: plain (form, fraction, width) or table (form, index width, count).
    int form = 0;
    std::size_t formHead = 0;  // its bytes: 3 or 4
    int fraction = 0;
    int valueWidth = 0;  // of a plain value or of a table index
    std::size_t tableCount = 0;
    std::uint64_t valueSliceAt = 0;  // the first row's plain value or table index
};
// Reads the head from the part's first kBytes and its value form's head (the next 4 bytes of
// the values, or fewer when there are fewer); false when it is damaged or of the rows form.
bool ReadPartHead(const char* head, const char* formHead, std::size_t formHeadBytes,
                  std::uint64_t drawBytes, std::size_t rows, PartHead& out);

// One item as read.
struct Item {
    std::uint32_t name = 0;
    bool row = false;
    std::uint32_t rows = 1;
    std::int64_t lo = 0;  // bin: its first nucleotide; row: its start
    std::int64_t hi = 0;  // bin: its last nucleotide; row: its end
    std::uint64_t child = 0;
    // Graph.
    std::uint64_t mask = 0;
    std::uint64_t black = 0;
    std::vector<std::pair<std::int64_t, bool>> extras;  // rises outside the masks', black
    bool drawn = false;                                 // row item
    std::int64_t rise = 0;                              // row item
    bool riseBlack = false;                             // row item
    // Markers.
    std::uint32_t colour = 0;
};

// Reads the items of a level from a byte offset on.
class ItemReader {
  public:
    ItemReader(const Level& level, bool graph, bool children, std::size_t at = 0)
        : bytes_(level.bytes), at_(at), shift_(level.shift), graph_(graph), children_(children) {}
    bool AtEnd() const { return at_ >= bytes_.size(); }
    std::size_t Offset() const { return at_; }
    // Reads the next item; false when it is damaged (or there is none).
    bool Next(Item& out);

  private:
    bool Varint(std::uint64_t& v);
    std::string_view bytes_;
    std::size_t at_;
    int shift_;
    bool graph_;
    bool children_;
};

}  // namespace corvane::tracks::record::summary
