#pragma once
// Where a data row of a track lands on the map: the chromosome, columns and lane rows that
// every kind works out the same way.

#include <cstdint>
#include <string>
#include <string_view>

#include "genome/genome.h"
#include "map/layout.h"
#include "text/numbers.h"
#include "tracks/columns_internal.h"
#include "tracks/rows_internal.h"
#include "tracks/tracks.h"

namespace corvane::tracks::detail {

// Where a data row lands: its columns (exact, not yet clamped) and its lane's rows.
struct Placement {
    int chromosome = 0;
    std::int64_t x1 = 0;
    std::int64_t x2 = 0;
    std::int64_t y1 = 0;
    std::int64_t y2 = 0;
};

// The chromosome of field 1, remembering the last name seen: rows come grouped by chromosome, so
// most rows repeat the name of the row before, and a new name is most often the next
// chromosome's. The name is copied, since the buffer it was read
// from is filled again with the next piece of the file.
class ChromosomeCache {
  public:
    explicit ChromosomeCache(const genome::ChromosomeLookup& lookup) : lookup_(&lookup) {}

    int Number(std::string_view name) {
        if (known_ && Same(name, name_))
            return number_;
        number_ = lookup_->NumberAfter(number_, name);
        name_.assign(name);
        known_ = true;
        return number_;
    }

  private:
    // Byte for byte; names are short, so a plain loop beats a library call.
    static bool Same(std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }
    const genome::ChromosomeLookup* lookup_;
    std::string name_;
    int number_ = 0;
    bool known_ = false;
};

// Chromosome lookup, start and end, and the range test shared by all kinds. False when the row
// is not drawn: fewer than three fields, an unknown chromosome, or outside the view range.
class Placer {
  public:
    explicit Placer(const TrackContext& ctx)
        : g_(&ctx.geometry), column_(ctx.geometry), chromosomes_(ctx.chromosomes) {}

    // The end of the memory that may be read around the rows now being read.
    void SetReadableEnd(const char* end) { end_ = end; }

    // A field by the integer rule, 0 when it does not parse.
    std::int32_t Integer(std::string_view field) const {
        std::int32_t v;
        if (text::detail::QuickIntegerAt(field, end_, v))
            return v;
        return text::IntegerOr(field, 0);
    }
    // A field split as text::detail::SplitQuickDecimal does.
    bool SplitDecimal(std::string_view field, char separator,
                      text::detail::QuickDecimalParts& parts) const {
        return text::detail::SplitQuickDecimalAt(field, separator, end_, parts) ||
               text::detail::SplitQuickDecimal(field, separator, parts);
    }

    [[gnu::always_inline]] bool Place(const TabRow& row, int lane, Placement& out) {
        if (row.count < 3)
            return false;
        const int c = chromosomes_.Number(row.field[0]);
        if (c < 1)
            return false;
        return PlaceAt(c, Integer(row.field[1]), Integer(row.field[2]), lane, out);
    }

    // The same for a row of known chromosome c (>= 1), start s and end e.
    [[gnu::always_inline]] bool PlaceAt(int c, std::int32_t s, std::int32_t e, int lane,
                                        Placement& out) const {
        const map::Geometry& g = *g_;
        if (e < g.first || s > g.last)
            return false;
        out.chromosome = c;
        out.x1 = column_(s);
        out.x2 = column_(e);
        out.y1 = g.LaneTopWide(c, lane);
        out.y2 = out.y1 + g.rowPitch;
        return true;
    }

  private:
    const map::Geometry* g_;
    ColumnOf column_;
    ChromosomeCache chromosomes_;
    const char* end_ = nullptr;
};

}  // namespace corvane::tracks::detail
