/*
 * Decodes a block's drawing part and paints its rows onto a CanvasSurface or a Layer. Prepare
 * splits the part and decodes every row's start and end into fixed buffers; DrawRows then picks
 * DrawMarkers or DrawGraph by the track kind, so Prepare must succeed first. Both walk the rows
 * through ForNameRuns, which turns each run of one name into its lane's bottom and passes over
 * names without a chromosome. Markers check all colour codes first and cache the last one-column
 * position to skip repeated lines. Graphs turn values into Levels from one of three value forms,
 * and GraphRows gathers one-column pixels into 64-bit masks.
 */
#include "tracks/records/record_draw_internal.h"

#include <bit>
#include <cstring>

#include "text/numbers.h"
#include "tracks/placement_internal.h"
#include "tracks/records/record_format_internal.h"

namespace corvane::tracks::record {

using namespace format;

// start_ and end_ are sized once for the largest block, so Prepare never reallocates them.
// setup.geometry must be set, since column_ is built from it, and what setup points to must
// outlive the drawer.
BlockDrawer::BlockDrawer(const DrawSetup& setup)
    : setup_(setup), column_(*setup.geometry), start_(kBlockRows), end_(kBlockRows) {}

// Both overloads forward to one template, one per surface type.
bool BlockDrawer::Draw(std::string_view drawing, const BlockInfo& info, CanvasSurface& surface) {
    return DrawIn(drawing, info, surface);
}

bool BlockDrawer::Draw(std::string_view drawing, const BlockInfo& info, Layer& surface) {
    return DrawIn(drawing, info, surface);
}

template <typename Surface>
bool BlockDrawer::DrawIn(std::string_view drawing, const BlockInfo& info, Surface& surface) {
    // Draws every row of the block. DrawRows reads part_, info_, start_ and end_, which only a
    // successful Prepare fills.
    return Prepare(drawing, info) && DrawRows(0, info.rows, surface);
}

bool BlockDrawer::Prepare(std::string_view drawing, const BlockInfo& info) {
    const std::size_t n = info.rows;
    // The kBlockRows bound keeps decoding within start_ and end_. The size must equal
    // info.drawBytes, as ReadBlock reads the part without places.
    if (n > kBlockRows || drawing.size() != info.drawBytes || !SplitDrawingPart(drawing, n, part_))
        return false;
    // info_ is replaced only after the split succeeded.
    info_ = info;
    DecodeStarts(part_.starts, part_.startWidth, n, start_.data());
    DecodeEnds(part_.ends, part_.endWidth, n, start_.data(), end_.data());
    return true;
}

template <typename Surface>
bool BlockDrawer::DrawRows(std::size_t from, std::size_t to, Surface& surface) {
    rowFrom_ = from;
    // Only the end is clamped to the block. A from at or past to draws nothing, but the names, and
    // a marker block's colours, are still read and checked in full.
    rowTo_ = std::min<std::size_t>(to, info_.rows);
    return setup_.kind == map::TrackKind::Graph ? DrawGraph(part_, info_, surface)
                                                : DrawMarkers(part_, info_, surface);
}

template <typename Run>
[[gnu::always_inline]] inline bool BlockDrawer::ForNameRuns(std::string_view names,
                                                            const BlockInfo& info, Run&& run) {
    const map::Geometry& g = *setup_.geometry;
    const std::vector<int>& chromosome = *setup_.chromosome;
    Reader r(names);
    std::size_t i = 0;
    while (!r.AtEnd()) {
        std::uint64_t name;
        std::uint64_t count;
        // name ≤ info.maxName bounds the chromosome lookup, so the chromosome vector must cover
        // every name up to maxName. count ≤ info.rows - i keeps i within the block.
        if (!r.Varint(name) || !r.Varint(count) || name > info.maxName || count > info.rows - i)
            return false;
        const int c = chromosome[static_cast<std::size_t>(name)];
        const std::size_t to = i + static_cast<std::size_t>(count);
        // The run is cut to the rows asked for; a run over rows [10, 30) with rows [20, 50)
        // requested passes [20, 30).
        const std::size_t a = std::max(i, rowFrom_);
        const std::size_t b = std::min(to, rowTo_);
        // Names whose chromosome is below 1 are not drawn. y2, the bottom of the name's lane, is
        // LaneTopWide plus one row pitch.
        if (c >= 1 && a < b)
            run(a, b, g.LaneTopWide(c, setup_.lane) + g.rowPitch);
        i = to;
    }
    // Runs are handed on as they are read, so rows before a damaged run may already be drawn when
    // false comes back.
    return i == info.rows;
}

template <typename Row>
bool BlockDrawer::ForRowsInView(std::string_view names, const BlockInfo& info, Row&& row) {
    const std::int32_t* const start = start_.data();
    const std::int32_t* const end = end_.data();
    const std::int32_t first = setup_.geometry->first;
    const std::int32_t last = setup_.geometry->last;
    return ForNameRuns(names, info, [&](std::size_t from, std::size_t to, std::int64_t y2) {
        for (std::size_t i = from; i < to; ++i) {
            // A row is in view when it overlaps [first, last] inclusively. With first 100 and last
            // 200, a row 50–99 is skipped and a row 50–100 is drawn.
            if (end[i] < first || start[i] > last)
                continue;
            row(i, y2);
        }
    });
}

template <typename Surface>
bool BlockDrawer::DrawMarkers(const DrawingPart& part, const BlockInfo& info, Surface& surface) {
    // The colour of every row, checked against the colours known before any row is drawn.
    const std::size_t n = info.rows;
    const std::vector<map::Colour>& colours = *setup_.colours;
    colour_.resize(n);
    Reader r(part.values);
    std::size_t filled = 0;
    while (!r.AtEnd()) {
        std::uint64_t code;
        std::uint64_t run;
        // Colour runs cover the whole block whatever rows are asked for. Each code must index
        // setup_.colours, and together the runs must fill n rows exactly.
        if (!r.Varint(code) || !r.Varint(run) || code >= colours.size() || run > n - filled)
            return false;
        std::fill_n(colour_.begin() + static_cast<std::ptrdiff_t>(filled), run,
                    static_cast<std::uint32_t>(code));
        filled += static_cast<std::size_t>(run);
    }
    if (filled != n)
        return false;
    const std::int64_t pitch = setup_.geometry->rowPitch;
    const bool widen = setup_.widen;
    // The positions of the column of the last one-column row: a row within them is a line in
    // that column, without dividing.
    std::int64_t column = 0;
    std::int64_t columnLo = 0;
    std::int64_t columnHi = 0;
    // Whether the last marker drawn (or passed over as a repeat) is the line of that column in
    // lane bottom lineBottom and colour lineColour: a row that is the same line again changes
    // no pixel.
    bool lineLast = false;
    std::int64_t lineBottom = 0;
    map::Colour lineColour = 0;
    return ForRowsInView(part.names, info, [&](std::size_t i, std::int64_t y2) {
        detail::Placement p;
        const std::int32_t s = start_[i];
        const std::int32_t e = end_[i];
        const map::Colour colour = colours[colour_[i]];
        // s - columnLo cast to unsigned is below width only when columnLo ≤ s < columnHi, so one
        // compare tests both bounds. width starts at 0, so nothing matches until a one-column row
        // fills the cache. With positions [1000, 1010) cached, a row 1003–1007 lands in that
        // column without calling column_.
        const auto width = static_cast<std::uint64_t>(columnHi - columnLo);
        if (static_cast<std::uint64_t>(s - columnLo) < width &&
            static_cast<std::uint64_t>(e - columnLo) < width) {
            // The same one-pixel line again, in the same lane and colour, would change no pixel,
            // so it is skipped and last_ is left as it was.
            if (lineLast && y2 == lineBottom && colour == lineColour)
                return;
            p.x1 = column;
            p.x2 = column;
        } else {
            p.x1 = column_(s);
            p.x2 = column_(e);
            // Only a row lying in a single column refreshes the cache; a row spanning columns
            // leaves it on the last such column.
            if (p.x1 == p.x2 && p.x1 != column) {
                column = p.x1;
                column_.PositionsOf(column, columnLo, columnHi);
            }
        }
        // A marker spans one row pitch up from its lane's bottom.
        p.y1 = y2 - pitch;
        p.y2 = y2;
        // last_ carries the previous marker across rows and across blocks drawn by this drawer.
        detail::DrawMarkerAt(surface, p, last_, colour, widen);
        // A widened marker is not a one-pixel line, so with widen set no later row is skipped as a
        // repeat.
        lineLast = !widen && p.x1 == p.x2 && p.x1 == column;
        lineBottom = y2;
        lineColour = colour;
    });
}

// An exact value goes straight to ExactGraphLevel. A decimal value tries QuickGraphLevel first and
// falls back to ExactGraphLevel on the value its parts make. rise is one above the level's height,
// and a clipped level is drawn black.
BlockDrawer::Level BlockDrawer::LevelOf(const Value& v) const {
    GraphLevel level;
    Level out;
    if (v.exact) {
        out.drawn = ExactGraphLevel(v.number, *setup_.scale, level);
    } else {
        text::detail::QuickDecimalParts parts;
        parts.mantissa = v.mantissa;
        parts.fraction = v.fraction;
        parts.negative = v.negative;
        out.drawn = QuickGraphLevel(parts, *setup_.scale, level) ||
                    ExactGraphLevel(text::detail::QuickDecimalValue(parts), *setup_.scale, level);
    }
    out.rise = level.height + 1;
    out.colour = level.clipped ? map::kBlack : setup_.graphColour;
    return out;
}

namespace {

// The fixed-width number at p.
template <int Width>
std::uint64_t FixedAt(const char* p) {
    // Width 3 is assembled from three bytes, lowest first; the other widths are copied in native
    // byte order.
    if constexpr (Width == 1) {
        return static_cast<unsigned char>(*p);
    } else if constexpr (Width == 2) {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    } else if constexpr (Width == 3) {
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        return std::uint64_t{u[0]} | std::uint64_t{u[1]} << 8 | std::uint64_t{u[2]} << 16;
    } else if constexpr (Width == 4) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    } else {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
}

// Calls f with the fixed width (1, 2, 4 or 8) as a constant.
template <typename F>
void WithWidth(int width, F&& f) {
    // Widths other than 1 to 4 are treated as 8, so callers must check the width beforehand.
    switch (width) {
        case 1:
            f(std::integral_constant<int, 1>{});
            break;
        case 2:
            f(std::integral_constant<int, 2>{});
            break;
        case 3:
            f(std::integral_constant<int, 3>{});
            break;
        case 4:
            f(std::integral_constant<int, 4>{});
            break;
        default:
            f(std::integral_constant<int, 8>{});
            break;
    }
}

}  // namespace

template <typename Surface, typename LevelAt>
[[gnu::always_inline]] inline bool BlockDrawer::GraphRows(std::string_view names,
                                                          const BlockInfo& info, Surface& surface,
                                                          LevelAt&& levelAt) {
    const std::int32_t* const start = start_.data();
    const std::int32_t* const end = end_.data();
    const std::int32_t first = setup_.geometry->first;
    const std::int32_t last = setup_.geometry->last;
    const ColumnOf columnOf = column_;
    const map::Colour graph = setup_.graphColour;
    return ForNameRuns(names, info, [&](std::size_t from, std::size_t to, std::int64_t y2) {
        // The one-pixel lines of a column, gathered: bit r of a mask is the pixel r rows
        // above the lane's bottom (rise r), in the colour of the last row there. Rows of one
        // column mostly fall on a few levels, so each of those pixels is painted once.
        std::int64_t column = 0;
        std::int64_t columnLo = 0;  // the positions of that column: [columnLo, columnHi)
        std::int64_t columnHi = 0;
        // The masks and the column cache start empty in each name run, since y2 can differ from
        // run to run; the paint after the loop flushes them.
        std::uint64_t inColour = 0;
        std::uint64_t inBlack = 0;
        const auto paint = [&] {
            if (inColour != 0)
                surface.Pixels(column, y2, inColour, graph);
            if (inBlack != 0)
                surface.Pixels(column, y2, inBlack, map::kBlack);
            inColour = 0;
            inBlack = 0;
        };
        for (std::size_t i = from; i < to; ++i) {
            const std::int32_t s = start[i];
            const std::int32_t e = end[i];
            if (e < first || s > last)
                continue;
            std::int64_t rise;
            map::Colour colour;
            // A value whose level is not drawn leaves no pixel.
            if (!levelAt(i, rise, colour))
                continue;
            // Columns x1 to x2 - 1 (x2 = x1 + 1 when equal) on the level's row; a row within
            // the column of the row before is that column.
            std::int64_t x1 = column;
            std::int64_t x2 = column + 1;
            const auto width = static_cast<std::uint64_t>(columnHi - columnLo);
            // Same one-compare test as for markers. Outside the cached column both ends are
            // mapped, and a row within one column gets x2 = x1 + 1.
            if (static_cast<std::uint64_t>(s - columnLo) >= width ||
                static_cast<std::uint64_t>(e - columnLo) >= width) {
                x1 = columnOf(s);
                x2 = columnOf(e);
                if (x2 == x1)
                    x2 = x1 + 1;
            }
            // A one-column row whose rise fits a 64-bit mask goes into the masks; the unsigned
            // cast also sends a negative rise to the line below. Moving to another column first
            // paints the masks of the previous one.
            if (x2 == x1 + 1 && static_cast<std::uint64_t>(rise) < 64) {
                if (x1 != column) {
                    paint();
                    column = x1;
                    columnOf.PositionsOf(column, columnLo, columnHi);
                }
                const std::uint64_t bit = std::uint64_t{1} << rise;
                // Setting a bit in one mask clears it in the other, so the last row at a rise
                // decides its colour. Rises 3 and 5 in the graph colour, then 3 clipped, leave bit
                // 5 in inColour and bit 3 in inBlack.
                if (colour == graph) {
                    inColour |= bit;
                    inBlack &= ~bit;
                } else {
                    inBlack |= bit;
                    inColour &= ~bit;
                }
                continue;
            }
            // Gathered pixels are painted before this line, so painting keeps row order and a
            // later row's line covers an earlier row's pixels.
            paint();
            // Coordinates are clamped to the surface; the line lies rise rows above the lane
            // bottom y2.
            surface.HLine(surface.ClampX(x1), surface.ClampX(x2), surface.ClampY(y2 - rise),
                          colour);
        }
        paint();
    });
}

// A plain word keeps the sign in its low bit and the mantissa in the rest; word 11 is mantissa 5,
// negative. QuickGraphLevel is tried first, with ExactGraphLevel on the parts' value as the
// fallback.
BlockDrawer::Level BlockDrawer::PlainLevel(std::uint64_t word, int fraction) const {
    text::detail::QuickDecimalParts parts;
    parts.mantissa = word >> 1;
    parts.fraction = fraction;
    parts.negative = (word & 1) != 0;
    GraphLevel level;
    Level out;
    if (QuickGraphLevel(parts, *setup_.scale, level)) {
        out.drawn = true;
    } else {
        out.drawn = ExactGraphLevel(text::detail::QuickDecimalValue(parts), *setup_.scale, level);
    }
    out.rise = level.height + 1;
    out.colour = level.clipped ? map::kBlack : setup_.graphColour;
    return out;
}

const FractionLevels& BlockDrawer::LevelsOf(int fraction) {
    // fraction indexes 19 slots (0 to 18), so callers must bound it. Each slot is built on first
    // use and kept for the drawer's life, on the premise that setup_.scale does not change.
    auto& levels = fractionLevels_[static_cast<std::size_t>(fraction)];
    if (!levels)
        levels.emplace(*setup_.scale, fraction);
    return *levels;
}

template <typename Surface>
bool BlockDrawer::DrawGraph(const DrawingPart& part, const BlockInfo& info, Surface& surface) {
    const std::size_t n = info.rows;
    std::string_view values = part.values;
    if (values.empty())
        return false;
    // The first byte names the form: Rows, Plain or Table. Any other value is refused by the Table
    // check below.
    const auto form = static_cast<ValueForm>(values.front());
    values.remove_prefix(1);

    // The Rows form stores each row's value as NextValue reads it, and every byte must be used.
    if (form == ValueForm::Rows) {
        values_.resize(n);
        for (Value& v : values_) {
            if (!NextValue(values, v))
                return false;
        }
        if (!values.empty())
            return false;
        return GraphRows(
            part.names, info, surface,
            [&](std::size_t i, std::int64_t & rise, map::Colour & colour)
                __attribute__((always_inline)) {
                    const Level level = LevelOf(values_[i]);
                    rise = level.rise;
                    colour = level.colour;
                    return level.drawn;
                });
    }
    // Plain and Table both carry two more head bytes. The first is the fraction or the index
    // width; the second is the word width or the low byte of the value count.
    if (values.size() < 2)
        return false;
    const auto b0 = static_cast<std::uint8_t>(values[0]);
    const auto width = static_cast<std::uint8_t>(values[1]);
    values.remove_prefix(2);

    if (form == ValueForm::Plain) {
        // Plain words are 1, 2, 3, 4 or 8 bytes, one per row, and the fraction must be at most 18
        // for LevelsOf.
        if (b0 > 18 || width < 1 || width > 8 || width == 5 || width == 6 || width == 7 ||
            values.size() != n * width)
            return false;
        const char* const words = values.data();
        const int fraction = b0;
        const FractionLevels& quick = LevelsOf(fraction);
        const map::Colour graph = setup_.graphColour;
        bool ok = true;
        WithWidth(width, [&](auto w) {
            constexpr int kWidth = decltype(w)::value;
            ok = GraphRows(
                part.names, info, surface,
                [&](std::size_t i, std::int64_t & rise, map::Colour & colour)
                    __attribute__((always_inline)) {
                        const std::uint64_t word = FixedAt<kWidth>(words + i * kWidth);
                        std::int64_t height;
                        // The quick table settles most words directly, in the graph colour.
                        // Otherwise PlainLevel works the level out, which may clip it to black.
                        if (quick.Height(word >> 1, (word & 1) != 0, height)) {
                            rise = height + 1;
                            colour = graph;
                            return true;
                        }
                        const Level level = PlainLevel(word, fraction);
                        rise = level.rise;
                        colour = level.colour;
                        return level.drawn;
                    });
        });
        return ok;
    }

    // The table form: its index width, then the count of distinct values (two bytes).
    if (form != ValueForm::Table || (b0 != 1 && b0 != 2) || values.empty())
        return false;
    // The second head byte is the count's low byte and the next byte its high byte; 0x2C then 0x01
    // give 300 distinct values.
    const std::size_t count = width | static_cast<std::size_t>(static_cast<std::uint8_t>(values[0]))
                                          << 8;
    values.remove_prefix(1);
    if (count == 0 || count > kBlockRows)
        return false;
    // The levels of the distinct values, each worked out once.
    levels_.resize(count);
    for (Level& level : levels_) {
        Value v;
        if (!NextValue(values, v))
            return false;
        level = LevelOf(v);
    }
    // The indices, b0 bytes per row, must fill the rest exactly.
    if (values.size() != n * b0)
        return false;
    // Every index is checked before any row is drawn.
    const char* const index = values.data();
    bool ok = true;
    WithWidth(b0, [&](auto w) {
        constexpr int kWidth = decltype(w)::value;
        // b0 is 1 or 2 here, so only those widths compile the loop; the other instantiations stay
        // empty.
        if constexpr (kWidth <= 2) {
            for (std::size_t i = 0; i < n; ++i) {
                if (FixedAt<kWidth>(index + i * kWidth) >= count)
                    ok = false;
            }
            if (!ok)
                return;
            const Level* const levels = levels_.data();
            ok = GraphRows(
                part.names, info, surface,
                [&](std::size_t i, std::int64_t & rise, map::Colour & colour)
                    __attribute__((always_inline)) {
                        const Level& level = levels[FixedAt<kWidth>(index + i * kWidth)];
                        rise = level.rise;
                        colour = level.colour;
                        return level.drawn;
                    });
        }
    });
    return ok;
}

// Drawing from a summary (record_summary_draw.cpp) draws rows of a block through these.
template bool BlockDrawer::DrawRows<CanvasSurface>(std::size_t, std::size_t, CanvasSurface&);
template bool BlockDrawer::DrawRows<Layer>(std::size_t, std::size_t, Layer&);

}  // namespace corvane::tracks::record
