// Drawing a record's block from its summary (see record_summary_internal.h): each item of the
// coarsest level whose bins are no wider than a column painted as its rows would paint it, an
// item whose bin straddles a column or the view's first or last nucleotide drawn from the
// finer level's items, and from the block's rows below the finest.

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/file_cache.h"
#include "tracks/placement_internal.h"
#include "tracks/records/record_draw_internal.h"
#include "tracks/records/record_format_internal.h"

namespace corvane::tracks::record {

// Both overloads, and those of DrawWhole, only pick the template for the surface, a CanvasSurface
// or a Layer.
BlockDrawer::Outcome BlockDrawer::DrawSummary(std::string_view summary, const BlockInfo& info,
                                              CanvasSurface& surface, const RowsReader& readRows) {
    return DrawSummaryIn(summary, info, surface, readRows);
}

BlockDrawer::Outcome BlockDrawer::DrawSummary(std::string_view summary, const BlockInfo& info,
                                              Layer& surface, const RowsReader& readRows) {
    return DrawSummaryIn(summary, info, surface, readRows);
}

bool BlockDrawer::DrawWhole(const BlockInfo& info, CanvasSurface& surface) {
    return DrawWholeIn(info, surface);
}

bool BlockDrawer::DrawWhole(const BlockInfo& info, Layer& surface) {
    return DrawWholeIn(info, surface);
}

// Paints a block from what its directory entry kept, with no read. This works when every row has
// one name and starts and ends inside the view within one column. False leaves the block to
// another path; true means it was painted or has nothing to paint.
template <typename Surface>
bool BlockDrawer::DrawWholeIn(const BlockInfo& info, Surface& surface) {
    const map::Geometry& g = *setup_.geometry;
    if (!info.wholeKept || info.minStart < g.first || info.maxEnd > g.last ||
        g.XWide(info.minStart) != g.XWide(info.maxEnd) || info.minName != info.maxName ||
        info.minName >= setup_.chromosome->size())
        return false;
    // A colour index beyond the table means the entry does not fit this genome's colours, so the
    // block is not drawn this way.
    if (setup_.kind != map::TrackKind::Graph && info.wholeColour >= setup_.colours->size())
        return false;
    const int c = (*setup_.chromosome)[info.minName];
    if (c < 1)
        return true;  // a name the genome does not hold: no row is drawn
    // Every row lies in the column of minStart: the block paints as one bin item spanning it.
    summary::Item& item = items_[0];
    item.name = info.minName;
    item.row = false;
    item.rows = info.rows;
    item.lo = info.minStart;
    item.hi = info.maxEnd;
    item.mask = info.wholeMask;
    item.black = info.wholeBlack;
    item.extras.clear();
    item.colour = info.wholeColour;
    PaintBin(item, c, surface);
    return true;
}

// NotUsed sends the caller to the block's rows: no readable summary, too many rows, no level fine
// enough, or too few rows for the summary to pay. Damaged means the summary, or the rows it led
// to, did not check out. Drawn comes only when the items cover exactly the block's rows.
template <typename Surface>
BlockDrawer::Outcome BlockDrawer::DrawSummaryIn(std::string_view summary, const BlockInfo& info,
                                                Surface& surface, const RowsReader& readRows) {
    std::string_view groups;
    if (info.rows > kBlockRows || !summary::ReadLevels(summary, summaryLevels_, groups))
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
    // Each column's edge inside the block costs a bin straddling it, read from the rows around
    // it: when the block holds too few rows a column for that to pay, it is drawn from its rows.
    const std::int64_t span = std::int64_t{info.maxEnd} - info.minStart + 1;
    // Example: a block over 100,000 nucleotides at 1000 per column has 102 edges, and at top shift
    // 9 it has 197 bins. With summaryEveryBlock off, the summary is used only when the block holds
    // more than 197 + 204 × kGroupRows rows.
    const std::int64_t edges = span / scale + 2;
    const std::int64_t bins = (span >> summaryLevels_[static_cast<std::size_t>(top)].shift) + 2;
    if (!setup_.summaryEveryBlock &&
        bins + edges * 2 * static_cast<std::int64_t>(summary::kGroupRows) >=
            static_cast<std::int64_t>(info.rows))
        return Outcome::NotUsed;
    // A BlockDrawer serves block after block, so everything kept for the previous block is reset
    // here. The groups, their head and the part are read only when an item first needs them.
    info_ = info;
    rowsRead_ = false;
    readRows_ = &readRows;
    groupBytes_ = groups;
    groupForm_ = -1;  // read when first needed
    groupHeadRead_ = false;
    partLoaded_ = false;
    pieceReads_ = 0;
    decodedGroup_ = SIZE_MAX;
    const bool graph = setup_.kind == map::TrackKind::Graph;
    summary::ItemReader reader(summaryLevels_[static_cast<std::size_t>(top)], graph, top > 0);
    summary::Item& item = items_[static_cast<std::size_t>(top)];
    std::size_t row = 0;
    // Each top-level item must fit in the rows not yet covered, and together the items must cover
    // every row; otherwise the summary does not match its block.
    while (!reader.AtEnd()) {
        if (!reader.Next(item) || item.rows > info.rows - row || !DrawItem(top, item, row, surface))
            return Outcome::Damaged;
        row += item.rows;
    }
    return row == info.rows ? Outcome::Drawn : Outcome::Damaged;
}

// Draws one item at level l, whose first row is row. A row item is painted as itself, and a bin
// item inside the view and in one column as a whole. Any other bin item is drawn from the finer
// level's items under it, and below the finest level from its rows. Returns false when the
// summary, or the rows it reaches, do not check out.
template <typename Surface>
bool BlockDrawer::DrawItem(int l, const summary::Item& item, std::size_t row, Surface& surface) {
    // A name above the directory's largest, or a colour beyond the table, cannot come from this
    // block.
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
        // The finer items of this bin start at its child offset and follow in row order, so
        // reading until they cover item.rows visits exactly its rows. An item that claims more
        // rows than are left is damage.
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
    // Below the finest level: the rows, from a graph's row groups, else from the whole block.
    if (setup_.kind == map::TrackKind::Graph) {
        if (groupForm_ < 0 && !ReadGroups())
            return false;
        if (groupForm_ > 0)
            return GroupRows(row, row + item.rows, c, surface);
    }
    // The whole draw part is read and checked against the directory's checksum once per block, and
    // every later item reads from it.
    if (!rowsRead_) {
        if (!LoadPart() ||
            platform::Checksum64(rowBytes_.data(), rowBytes_.size()) != info_.drawChecksum ||
            !Prepare(rowBytes_, info_))
            return false;
        rowsRead_ = true;
    }
    return DrawRows(row, row + item.rows, surface);
}

bool BlockDrawer::LoadPart() {
    if (partLoaded_)
        return true;
    rowBytes_.resize(info_.drawBytes);
    partLoaded_ = (*readRows_)(0, rowBytes_.size(), rowBytes_.data());
    return partLoaded_;
}

// The first kPieceReads reads of a block go to the source piece by piece. After that the whole
// part is loaded once, and pieces are copied from it within its bounds.
bool BlockDrawer::ReadPart(std::uint64_t at, std::size_t n, char* out) {
    // A few reads of a block's pieces cost less than reading it whole; more do not.
    if (!partLoaded_ && ++pieceReads_ <= kPieceReads)
        return (*readRows_)(at, n, out);
    if (!LoadPart() || at > rowBytes_.size() || n > rowBytes_.size() - at)
        return false;
    std::memcpy(out, rowBytes_.data() + at, n);
    return true;
}

// Parses what summary::Groups wrote. groupForm_ is 0 from the start, so empty groups, or a form of
// 0 with nothing after it, mean no groups and the rows path. Otherwise the count must match the
// block's rows, and no byte may be left over.
bool BlockDrawer::ReadGroups() {
    groups_.clear();
    groupForm_ = 0;
    if (groupBytes_.empty())
        return true;
    format::Reader r(groupBytes_);
    std::uint8_t form;
    if (!r.Raw(form))
        return false;
    if (form == 0)
        return r.AtEnd();
    std::uint64_t count;
    if (!r.Varint(count) || count != (info_.rows + summary::kGroupRows - 1) / summary::kGroupRows)
        return false;
    const bool table = form == static_cast<std::uint8_t>(ValueForm::Table);
    const char* head;
    // The head copies are PartHead::kBytes plus the form head, 3 bytes for a plain form and 4 for
    // a table, as Groups appended them.
    if (!r.Skip(summary::PartHead::kBytes + (table ? 4 : 3), head) ||
        (table && !r.Raw(tableChecksum_)))
        return false;
    groupHead_ = std::string_view(head, summary::PartHead::kBytes + (table ? 4 : 3));
    groups_.resize(static_cast<std::size_t>(count));
    for (auto& [checksum, start] : groups_) {
        std::uint64_t s;
        if (!r.Raw(checksum) || !r.Varint(s))
            return false;
        const std::int64_t v = format::Unzigzag(s);
        if (v < INT32_MIN || v > INT32_MAX)
            return false;
        start = static_cast<std::int32_t>(v);
    }
    if (!r.AtEnd())
        return false;
    groupForm_ = form;
    return true;
}

// Checks the copied heads against this block's drawBytes and rows and against the groups' form,
// and computes headChecksum_ by the chain Groups used. For a table it reads the table bytes from
// the part, checks them against their kept checksum and works out each entry's Level. This is done
// once per block.
bool BlockDrawer::ReadGroupHead() {
    if (groupHeadRead_)
        return true;
    // The copies of the part's head and of its value form's head kept with the groups.
    const char* const head = groupHead_.data();
    const char* const formHead = head + summary::PartHead::kBytes;
    const std::size_t formBytes = groupHead_.size() - summary::PartHead::kBytes;
    summary::PartHead& h = partHead_;
    if (!summary::ReadPartHead(head, formHead, formBytes, info_.drawBytes, info_.rows, h) ||
        h.form != groupForm_ || h.formHead != formBytes)
        return false;
    headChecksum_ = platform::Checksum64(formHead, h.formHead,
                                         platform::Checksum64(head, summary::PartHead::kBytes));
    if (h.form == static_cast<int>(ValueForm::Table)) {
        // The table's levels, each worked out once.
        const std::uint64_t tableAt = h.valuesAt + h.formHead;
        groupScratch_.resize(static_cast<std::size_t>(h.valueSliceAt - tableAt));
        if (!ReadPart(tableAt, groupScratch_.size(), groupScratch_.data()) ||
            platform::Checksum64(groupScratch_.data(), groupScratch_.size()) != tableChecksum_)
            return false;
        std::string_view values = groupScratch_;
        tableLevels_.resize(h.tableCount);
        for (Level& level : tableLevels_) {
            Value v;
            if (!NextValue(values, v))
                return false;
            level = LevelOf(v);
        }
        if (!values.empty())
            return false;
    }
    groupHeadRead_ = true;
    return true;
}

namespace {

// The little-endian number of Width bytes at p.
template <std::size_t Width>
std::uint64_t Fixed(const char* p) {
    // Width bytes go into the low end of a zeroed word, so a width of 3 yields a 24-bit number.
    std::uint64_t v = 0;
    std::memcpy(&v, p, Width);
    return v;
}

// Calls f with width (1, 2, 3, 4 or 8) as a constant.
template <typename F>
void WithFixed(std::size_t width, F&& f) {
    // Any width other than 1 to 4 is taken as 8. ReadPartHead lets through only 1, 2, 4 and 8 for
    // starts and ends, 3 as well for plain values, and only 1 or 2 for a table index.
    switch (width) {
        case 1:
            f(std::integral_constant<std::size_t, 1>{});
            break;
        case 2:
            f(std::integral_constant<std::size_t, 2>{});
            break;
        case 3:
            f(std::integral_constant<std::size_t, 3>{});
            break;
        case 4:
            f(std::integral_constant<std::size_t, 4>{});
            break;
        default:
            f(std::integral_constant<std::size_t, 8>{});
            break;
    }
}

}  // namespace

// Decodes one group into start_, end_ and groupLevels_. It makes three piece reads, chains a
// checksum from headChecksum_ over starts, ends and values that must equal the group's kept one,
// then works out the numbers. The last group decoded is remembered, so the rows of one group
// spread over several items cost one decode.
bool BlockDrawer::DecodeGroup(std::size_t group) {
    if (group == decodedGroup_)
        return true;
    const summary::PartHead& h = partHead_;
    const auto ws = static_cast<std::size_t>(h.startWidth);
    const auto we = static_cast<std::size_t>(h.endWidth);
    const auto vw = static_cast<std::size_t>(h.valueWidth);
    if (group >= groups_.size())
        return false;
    const std::size_t first = group * summary::kGroupRows;
    const std::size_t n = std::min<std::size_t>(info_.rows, first + summary::kGroupRows) - first;
    // The scratch buffer holds the group's starts, then its ends, then its value words.
    groupScratch_.resize(n * (ws + we + vw));
    char* const starts = groupScratch_.data();
    char* const ends = starts + n * ws;
    char* const values = ends + n * we;
    if (!ReadPart(h.startsAt + first * ws, n * ws, starts) ||
        !ReadPart(h.endsAt + first * we, n * we, ends) ||
        !ReadPart(h.valueSliceAt + first * vw, n * vw, values))
        return false;
    std::uint64_t sum = platform::Checksum64(starts, n * ws, headChecksum_);
    sum = platform::Checksum64(ends, n * we, sum);
    sum = platform::Checksum64(values, n * vw, sum);
    if (sum != groups_[group].first)
        return false;
    // Starts as differences from the row before (wrapping, as the block's decoding does), ends
    // from their starts, and each row's level.
    std::int32_t* const start = start_.data();
    std::int32_t* const end = end_.data();
    // Example: a first start of 100 with differences +5 and -3 gives starts 100, 105 and 102. The
    // sums run in 64 bits and are cut to 32.
    start[0] = groups_[group].second;
    WithFixed(ws, [&](auto w) {
        constexpr std::size_t kWidth = decltype(w)::value;
        auto v = static_cast<std::uint64_t>(static_cast<std::uint32_t>(start[0]));
        for (std::size_t k = 1; k < n; ++k) {
            v += static_cast<std::uint64_t>(format::Unzigzag(Fixed<kWidth>(starts + k * kWidth)));
            start[k] = static_cast<std::int32_t>(v);
        }
    });
    // Each end is its start plus a zigzag difference, wrapped to 32 bits the same way.
    WithFixed(we, [&](auto w) {
        constexpr std::size_t kWidth = decltype(w)::value;
        for (std::size_t k = 0; k < n; ++k)
            end[k] = static_cast<std::int32_t>(
                static_cast<std::uint64_t>(start[k]) +
                static_cast<std::uint64_t>(format::Unzigzag(Fixed<kWidth>(ends + k * kWidth))));
    });
    groupLevels_.resize(n);
    bool ok = true;
    // A plain word carries its number above bit 0 and a flag in bit 0. The fraction's quick levels
    // give the height of the values they cover, drawn at a rise of height + 1 in the graph colour;
    // PlainLevel works out the rest.
    if (h.form == static_cast<int>(ValueForm::Plain)) {
        const FractionLevels& quick = LevelsOf(h.fraction);
        WithFixed(vw, [&](auto w) {
            constexpr std::size_t kWidth = decltype(w)::value;
            for (std::size_t k = 0; k < n; ++k) {
                const std::uint64_t word = Fixed<kWidth>(values + k * kWidth);
                Level& level = groupLevels_[k];
                std::int64_t height;
                if (quick.Height(word >> 1, (word & 1) != 0, height)) {
                    level.rise = height + 1;
                    level.colour = setup_.graphColour;
                    level.drawn = true;
                } else {
                    level = PlainLevel(word, h.fraction);
                }
            }
        });
    } else {
        WithFixed(vw, [&](auto w) {
            constexpr std::size_t kWidth = decltype(w)::value;
            for (std::size_t k = 0; k < n; ++k) {
                const std::uint64_t index = Fixed<kWidth>(values + k * kWidth);
                // An index beyond the table is damage; return only leaves the lambda, so ok
                // carries the failure out.
                if (index >= tableLevels_.size()) {
                    ok = false;
                    return;
                }
                groupLevels_[k] = tableLevels_[static_cast<std::size_t>(index)];
            }
        });
    }
    if (!ok)
        return false;
    // Set only on success, so a group that failed is never taken as decoded.
    decodedGroup_ = group;
    return true;
}

// Draws rows from `from` up to `to` (excluded) from their groups. Each drawn row inside the view
// becomes one horizontal line at its rise, from the column of its start to that of its end.
template <typename Surface>
bool BlockDrawer::GroupRows(std::size_t from, std::size_t to, int c, Surface& surface) {
    if (!ReadGroupHead())
        return false;
    const map::Geometry& g = *setup_.geometry;
    const std::int64_t y2 = g.LaneTopWide(c, setup_.lane) + g.rowPitch;
    for (std::size_t group = from / summary::kGroupRows; group * summary::kGroupRows < to;
         ++group) {
        if (!DecodeGroup(group))
            return false;
        const std::size_t first = group * summary::kGroupRows;
        const std::size_t a = std::max(from, first) - first;
        // b uses the rows this group holds, which for the last group may be fewer than kGroupRows.
        const std::size_t b = std::min(to, first + groupLevels_.size()) - first;
        for (std::size_t k = a; k < b; ++k) {
            const std::int32_t start = start_[k];
            const std::int32_t end = end_[k];
            const Level& level = groupLevels_[k];
            if (end < g.first || start > g.last || !level.drawn)
                continue;
            const std::int64_t x1 = column_(start);
            std::int64_t x2 = column_(end);
            // A row within one column still paints one pixel wide, as in PaintRow.
            if (x2 == x1)
                x2 = x1 + 1;
            surface.HLine(surface.ClampX(x1), surface.ClampX(x2), surface.ClampY(y2 - level.rise),
                          level.colour);
        }
    }
    return true;
}

// A marker bin paints one marker at the bin's column, placed between y2 - rowPitch and y2. A graph
// bin paints each of its rises once.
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
    // black is a subset of mask (ItemReader::Next rejects anything else), so the two Pixels calls
    // touch separate bits.
    if ((item.mask & ~item.black) != 0)
        surface.Pixels(x, maskBottom, item.mask & ~item.black, setup_.graphColour);
    if (item.black != 0)
        surface.Pixels(x, maskBottom, item.black, map::kBlack);
    // Rises outside the masks are drawn one column wide.
    for (const auto& [rise, black] : item.extras)
        surface.HLine(surface.ClampX(x), surface.ClampX(x + 1), surface.ClampY(y2 - rise),
                      black ? map::kBlack : setup_.graphColour);
}

// Paints a single row item, skipped when it lies wholly outside the view; a graph row that was not
// drawn paints nothing.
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
