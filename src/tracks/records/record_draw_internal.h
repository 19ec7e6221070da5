#pragma once
// Drawing the blocks of a track record: each block's drawing part decoded and drawn in one go,
// a run of rows of one name at a time (their chromosome and lane fixed over the run), with no
// per-row tables beyond the block's starts and ends. A graph's levels are worked out once a
// distinct value where the block keeps a table of them. The picture is the one the text's reader
// draws from the same rows.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map/draw.h"
#include "tracks/columns_internal.h"
#include "tracks/graph_levels_internal.h"
#include "tracks/marker_row_internal.h"
#include "tracks/records/record_internal.h"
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
    bool widen = false;  // markers: the exaggerated 10 columns on the right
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

  private:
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
    detail::LastMarker last_;
    std::vector<std::int32_t> start_;
    std::vector<std::int32_t> end_;
    std::vector<std::uint32_t> colour_;
    std::vector<Value> values_;
    std::vector<Level> levels_;
    std::array<std::optional<FractionLevels>, 19> fractionLevels_;
};

}  // namespace corvane::tracks::record
