// Drawing a record's block from its summary (see record_summary_internal.h): each item of the
// coarsest level whose bins are no wider than a column painted as its rows would paint it, an
// item whose bin straddles a column or the view's first or last nucleotide drawn from the
// finer level's items, and from the block's rows below the finest.

#include "tracks/placement_internal.h"
#include "tracks/records/record_draw_internal.h"

namespace corvane::tracks::record {

BlockDrawer::Outcome BlockDrawer::DrawSummary(std::string_view summary, const BlockInfo& info,
                                              CanvasSurface& surface, const RowsReader& readRows) {
    return DrawSummaryIn(summary, info, surface, readRows);
}

BlockDrawer::Outcome BlockDrawer::DrawSummary(std::string_view summary, const BlockInfo& info,
                                              Layer& surface, const RowsReader& readRows) {
    return DrawSummaryIn(summary, info, surface, readRows);
}

template <typename Surface>
BlockDrawer::Outcome BlockDrawer::DrawSummaryIn(std::string_view summary, const BlockInfo& info,
                                                Surface& surface, const RowsReader& readRows) {
    if (info.rows > kBlockRows || !summary::ReadLevels(summary, summaryLevels_))
        return Outcome::NotUsed;
    // The coarsest level whose bins are no wider than a column: a bin then straddles at most
    // one column's edge.
    const std::int64_t scale = std::max<std::int32_t>(setup_.geometry->scale, 1);
    int top = -1;
    for (std::size_t l = 0; l < summaryLevels_.size(); ++l) {
        if ((std::int64_t{1} << summaryLevels_[l].shift) <= scale)
            top = static_cast<int>(l);
    }
    if (top < 0)
        return Outcome::NotUsed;
    info_ = info;
    rowsRead_ = false;
    readRows_ = &readRows;
    const bool graph = setup_.kind == map::TrackKind::Graph;
    summary::ItemReader reader(summaryLevels_[static_cast<std::size_t>(top)], graph, top > 0);
    summary::Item& item = items_[static_cast<std::size_t>(top)];
    std::size_t row = 0;
    while (!reader.AtEnd()) {
        if (!reader.Next(item) || item.rows > info.rows - row || !DrawItem(top, item, row, surface))
            return Outcome::Damaged;
        row += item.rows;
    }
    return row == info.rows ? Outcome::Drawn : Outcome::Damaged;
}

template <typename Surface>
bool BlockDrawer::DrawItem(int l, const summary::Item& item, std::size_t row, Surface& surface) {
    if (item.name > info_.maxName)
        return false;
    if (setup_.kind != map::TrackKind::Graph && item.colour >= setup_.colours->size())
        return false;
    const int c = (*setup_.chromosome)[item.name];
    if (item.row) {
        if (c >= 1)
            PaintRow(item, c, surface);
        return true;
    }
    const map::Geometry& g = *setup_.geometry;
    // A bin wholly before the view's first or after its last nucleotide: no row of it is drawn.
    if (c < 1 || item.hi < g.first || item.lo > g.last)
        return true;
    if (item.lo >= g.first && item.hi <= g.last && g.XWide(item.lo) == g.XWide(item.hi)) {
        PaintBin(item, c, surface);
        return true;
    }
    if (l > 0) {
        const auto finer = static_cast<std::size_t>(l - 1);
        summary::ItemReader reader(summaryLevels_[finer], setup_.kind == map::TrackKind::Graph,
                                   finer > 0, static_cast<std::size_t>(item.child));
        summary::Item& sub = items_[finer];
        std::size_t covered = 0;
        while (covered < item.rows) {
            if (!reader.Next(sub) || sub.rows > item.rows - covered ||
                !DrawItem(l - 1, sub, row + covered, surface))
                return false;
            covered += sub.rows;
        }
        return true;
    }
    // Below the finest level: the block's rows, read once.
    if (!rowsRead_) {
        if (!(*readRows_)(rowBytes_) || !Prepare(rowBytes_, info_))
            return false;
        rowsRead_ = true;
    }
    return DrawRows(row, row + item.rows, surface);
}

template <typename Surface>
void BlockDrawer::PaintBin(const summary::Item& item, int c, Surface& surface) {
    const map::Geometry& g = *setup_.geometry;
    const std::int64_t x = g.XWide(item.lo);
    const std::int64_t y2 = g.LaneTopWide(c, setup_.lane) + g.rowPitch;
    if (setup_.kind != map::TrackKind::Graph) {
        detail::Placement p;
        p.chromosome = c;
        p.x1 = x;
        p.x2 = x;
        p.y1 = y2 - g.rowPitch;
        p.y2 = y2;
        detail::DrawMarkerAt(surface, p, last_, (*setup_.colours)[item.colour], setup_.widen);
        return;
    }
    // Each level reached once, in the colour of the last row there.
    // Bit b of the masks is rise kMaskLow + b: row y2 - kMaskLow - b.
    const std::int64_t maskBottom = y2 - summary::kMaskLow;
    if ((item.mask & ~item.black) != 0)
        surface.Pixels(x, maskBottom, item.mask & ~item.black, setup_.graphColour);
    if (item.black != 0)
        surface.Pixels(x, maskBottom, item.black, map::kBlack);
    for (const auto& [rise, black] : item.extras)
        surface.HLine(surface.ClampX(x), surface.ClampX(x + 1), surface.ClampY(y2 - rise),
                      black ? map::kBlack : setup_.graphColour);
}

template <typename Surface>
void BlockDrawer::PaintRow(const summary::Item& item, int c, Surface& surface) {
    const map::Geometry& g = *setup_.geometry;
    const auto s = static_cast<std::int32_t>(item.lo);
    const auto e = static_cast<std::int32_t>(item.hi);
    if (e < g.first || s > g.last)
        return;
    const std::int64_t y2 = g.LaneTopWide(c, setup_.lane) + g.rowPitch;
    if (setup_.kind != map::TrackKind::Graph) {
        detail::Placement p;
        p.chromosome = c;
        p.x1 = column_(s);
        p.x2 = column_(e);
        p.y1 = y2 - g.rowPitch;
        p.y2 = y2;
        detail::DrawMarkerAt(surface, p, last_, (*setup_.colours)[item.colour], setup_.widen);
        return;
    }
    if (!item.drawn)
        return;
    const std::int64_t x1 = column_(s);
    std::int64_t x2 = column_(e);
    if (x2 == x1)
        x2 = x1 + 1;
    surface.HLine(surface.ClampX(x1), surface.ClampX(x2), surface.ClampY(y2 - item.rise),
                  item.riseBlack ? map::kBlack : setup_.graphColour);
}

}  // namespace corvane::tracks::record
