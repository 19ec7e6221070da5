#pragma once
// Drawing the blocks of a track record: each block's drawing part decoded and drawn in one go,
// a run of rows of one name at a time (their chromosome and lane fixed over the run), with no
// per-row tables beyond the block's starts and ends. A graph's levels are worked out once a
// distinct value where the block keeps a table of them. The picture is the one the text's reader
// draws from the same rows.

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map/draw.h"
#include "tracks/columns_internal.h"
#include "tracks/graph_levels_internal.h"
#include "tracks/marker_row_internal.h"
#include "tracks/records/record_internal.h"
#include "tracks/records/record_summary_internal.h"
#include "tracks/surfaces_internal.h"
#include "tracks/tracks.h"

namespace corvane::tracks::record {

// What drawing a record's blocks needs, fixed over one redraw.
struct DrawSetup {
    const map::Geometry* geometry = nullptr;
    map::TrackKind kind = map::TrackKind::Unknown;
    int lane = 0;
    const std::vector<int>* chromosome = nullptr;       // of each name; below 1: none
    const std::vector<map::Colour>* colours = nullptr;  // of each colour code
    const GraphScale* scale = nullptr;                  // graph
    map::Colour graphColour = map::kBlack;
    bool widen = false;              // markers: the exaggerated 10 columns on the right
    bool summaryEveryBlock = false;  // RecordStore::Options::summaryEveryBlock
};

// Draws blocks one after the other, as the text's reader draws their rows in file order. One
// drawer a thread: it holds the scratch memory and the last marker drawn.
class BlockDrawer {
  public:
    explicit BlockDrawer(const DrawSetup& setup);

    // Draws the rows of a block's drawing part (as ReadBlock reads it without places) onto
    // surface; false when the part is damaged (rows before the damage may have been drawn).
    bool Draw(std::string_view drawing, const BlockInfo& info, CanvasSurface& surface);
    bool Draw(std::string_view drawing, const BlockInfo& info, Layer& surface);

    // Draws a block from its summary (as ReadSummary reads it), going to finer levels and, where
    // those do not settle a column, to the block's rows: read through readPart (n bytes of the
    // block's drawing part from an offset into out; false when they cannot be read), a graph's
    // row groups checked against the summary's checksums, else the whole part against the
    // block's. NotUsed (nothing drawn) when the summary has no level coarse enough for the view
    // or its layout is damaged; Damaged when something read turns out damaged while drawing
    // (rows before the damage may have been drawn).
    enum class Outcome { Drawn, NotUsed, Damaged };
    using RowsReader = std::function<bool(std::uint64_t at, std::size_t n, char* out)>;
    Outcome DrawSummary(std::string_view summary, const BlockInfo& info, CanvasSurface& surface,
                        const RowsReader& readRows);
    Outcome DrawSummary(std::string_view summary, const BlockInfo& info, Layer& surface,
                        const RowsReader& readRows);

    // Paints a block from what its directory keeps of it (BlockInfo::wholeKept) when all its
    // rows lie in one column and inside the view, as its rows would paint; false (nothing
    // drawn) otherwise. Only where a summary may be used (the graph's row pitch and rounding).
    bool DrawWhole(const BlockInfo& info, CanvasSurface& surface);
    bool DrawWhole(const BlockInfo& info, Layer& surface);

  private:
    template <typename Surface>
    bool DrawWholeIn(const BlockInfo& info, Surface& surface);
    // Splits and decodes a block's drawing part for DrawRows; false when it is damaged.
    bool Prepare(std::string_view drawing, const BlockInfo& info);
    // Draws the prepared block's rows [from, to); false when the part is damaged.
    template <typename Surface>
    bool DrawRows(std::size_t from, std::size_t to, Surface& surface);
    template <typename Surface>
    Outcome DrawSummaryIn(std::string_view summary, const BlockInfo& info, Surface& surface,
                          const RowsReader& readRows);
    // Draws item, whose rows begin at row `row` of the block, from level l; false when damaged.
    template <typename Surface>
    bool DrawItem(int l, const summary::Item& item, std::size_t row, Surface& surface);
    template <typename Surface>
    void PaintBin(const summary::Item& item, int c, Surface& surface);
    template <typename Surface>
    void PaintRow(const summary::Item& item, int c, Surface& surface);
    // Draws the rows [from, to) of the block, all of chromosome c, from its row groups; false
    // when what is read is damaged.
    template <typename Surface>
    bool GroupRows(std::size_t from, std::size_t to, int c, Surface& surface);
    // Reads the head of the block's drawing part and, for the table form, its levels; false when
    // they are damaged.
    bool ReadGroupHead();
    // Reads the summary's row groups; false when they are damaged.
    bool ReadGroups();
    // Reads, checks and decodes a row group into start_, end_ and groupLevels_ (kept until
    // another is decoded); false when it is damaged.
    bool DecodeGroup(std::size_t group);
    // Reads n bytes of the block's drawing part from at: piece by piece for the first few
    // reads, then from the whole part read once (LoadPart, unchecked: each use checks what it
    // reads). False when they cannot be read.
    bool ReadPart(std::uint64_t at, std::size_t n, char* out);
    bool LoadPart();
    static constexpr int kPieceReads = 8;
    // A graph value's level as drawing needs it: whether the row is drawn, how far above the
    // lane's bottom it lies (height + 1) and its colour.
    struct Level {
        std::int64_t rise = 0;
        map::Colour colour = map::kBlack;
        bool drawn = false;
    };
    template <typename Surface>
    bool DrawIn(std::string_view drawing, const BlockInfo& info, Surface& surface);
    template <typename Surface>
    bool DrawMarkers(const DrawingPart& part, const BlockInfo& info, Surface& surface);
    template <typename Surface>
    bool DrawGraph(const DrawingPart& part, const BlockInfo& info, Surface& surface);
    // Calls run(from, to, y2) for each run [from, to) of the block's rows on one chromosome of
    // the genome, in order, y2 being the bottom of their lane; false when the names are damaged.
    template <typename Run>
    bool ForNameRuns(std::string_view names, const BlockInfo& info, Run&& run);
    // Calls row(i, y2) for the rows of the block in view and on a chromosome of the genome,
    // in order, y2 being the bottom of their lane; false when the names are damaged.
    template <typename Row>
    bool ForRowsInView(std::string_view names, const BlockInfo& info, Row&& row);
    Level LevelOf(const Value& v) const;
    // The same for a value of the plain form: a word (mantissa and sign) at fraction.
    Level PlainLevel(std::uint64_t word, int fraction) const;
    // Calls levelAt(i, rise, colour) for the rows of the block in view and on a chromosome of
    // the genome, in order, and draws those it says are drawn; false when the names are damaged.
    template <typename Surface, typename LevelAt>
    bool GraphRows(std::string_view names, const BlockInfo& info, Surface& surface,
                   LevelAt&& levelAt);

    // The quick levels of the plain form's values of fraction, made on first use.
    const FractionLevels& LevelsOf(int fraction);

    DrawSetup setup_;
    ColumnOf column_;
    // The block being drawn, its rows [rowFrom_, rowTo_) drawn.
    BlockInfo info_;
    DrawingPart part_;
    std::size_t rowFrom_ = 0;
    std::size_t rowTo_ = 0;
    // Drawing from a summary: its levels, an item of each, the block's rows once read.
    std::vector<summary::Level> summaryLevels_;
    std::array<summary::Item, summary::kMaxLevels> items_;
    std::string rowBytes_;
    bool partLoaded_ = false;
    int pieceReads_ = 0;
    bool rowsRead_ = false;
    const RowsReader* readRows_ = nullptr;
    // The block's row groups (a graph's): the value form (0: none), the table's checksum, each
    // group's checksum and first start; the part's head once read, the table's levels.
    std::string_view groupBytes_;
    int groupForm_ = 0;
    std::uint64_t tableChecksum_ = 0;
    std::string_view groupHead_;  // the copies of the part's and value form's heads
    std::vector<std::pair<std::uint64_t, std::int32_t>> groups_;
    bool groupHeadRead_ = false;
    summary::PartHead partHead_;
    std::uint64_t headChecksum_ = 0;
    std::vector<Level> tableLevels_;
    std::vector<Level> groupLevels_;
    std::size_t decodedGroup_ = SIZE_MAX;
    std::string groupScratch_;
    detail::LastMarker last_;
    std::vector<std::int32_t> start_;
    std::vector<std::int32_t> end_;
    std::vector<std::uint32_t> colour_;
    std::vector<Value> values_;
    std::vector<Level> levels_;
    std::array<std::optional<FractionLevels>, 19> fractionLevels_;
};

}  // namespace corvane::tracks::record
