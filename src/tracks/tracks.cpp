#include "tracks/tracks.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <optional>

#include "platform/fs.h"
#include "platform/locale.h"
#include "platform/mapped_file.h"
#include "text/fields.h"
#include "text/numbers.h"
#include "tracks/columns.h"
#include "tracks/graph_levels.h"
#include "tracks/headers.h"
#include "tracks/rows.h"

namespace corvane::tracks {

void AddToDisplayList(DisplayList& list, std::string_view entry) {
    std::erase_if(list, [&](const std::string& e) { return e == entry; });
    list.emplace_back(entry);
}

std::string TrackEntryFor(const std::vector<std::string>& parentCaptions, std::string_view caption,
                          std::string_view hint) {
    std::string entry;
    entry.append(caption).append(".").append(hint);
    // Walk outwards from the innermost parent; an empty caption (the menu root) ends the walk.
    for (auto it = parentCaptions.rbegin(); it != parentCaptions.rend() && !it->empty(); ++it) {
        entry = *it + "\\" + entry;
    }
    return entry;
}

long double RoundHalfEven(long double v) {
    // In the default floating-point environment rint rounds exactly this way, in one instruction.
    if (std::fegetround() == FE_TONEAREST)
        return std::rint(v);
    if (!std::isfinite(v))
        return v;
    const long double down = std::floor(v);
    const long double rest = v - down;  // exact: v and floor(v) share their high bits
    if (rest > 0.5L)
        return down + 1;
    if (rest < 0.5L)
        return down;
    return std::fmod(down, 2.0L) == 0 ? down : down + 1;
}

namespace {

// The file of an entry, read whole, or nothing when it does not exist (after the warning).
std::optional<platform::MappedFile> OpenTrack(TrackContext& ctx, const std::string& entry) {
    auto path = platform::ResolveEntry(ctx.programFolder, entry);
    if (!path) {
        ctx.host.ShowWarning("File not found: \"" + platform::EntryPath(ctx.programFolder, entry) +
                             "\"");
        return std::nullopt;
    }
    return std::optional<platform::MappedFile>(std::in_place, *path);
}

// Where a data row lands: its columns (exact, not yet clamped) and its lane's rows.
struct Placement {
    std::int64_t x1 = 0;
    std::int64_t x2 = 0;
    std::int64_t y1 = 0;
    std::int64_t y2 = 0;
};

// The chromosome of field 1, remembering the last name seen: rows come grouped by chromosome, so
// most rows repeat the name of the row before. The name is a view into the file being read,
// which lives for the whole read.
class ChromosomeCache {
  public:
    explicit ChromosomeCache(const genome::ChromosomeLookup& lookup) : lookup_(lookup) {}

    int Number(std::string_view name) {
        if (known_ && Same(name, name_))
            return number_;
        number_ = lookup_.Number(name);
        name_ = name;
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
    const genome::ChromosomeLookup& lookup_;
    std::string_view name_;
    int number_ = 0;
    bool known_ = false;
};

// Chromosome lookup, start and end, and the range test shared by all kinds. False when the row
// is not drawn: fewer than three fields, an unknown chromosome, or outside the view range.
class Placer {
  public:
    // file: the whole text the rows are views of.
    Placer(const TrackContext& ctx, std::string_view file)
        : g_(ctx.geometry),
          column_(ctx.geometry),
          chromosomes_(ctx.chromosomes),
          end_(file.data() + file.size()) {}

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
        const std::int32_t s = Integer(row.field[1]);
        const std::int32_t e = Integer(row.field[2]);
        if (e < g_.first || s > g_.last)
            return false;
        out.x1 = column_(s);
        out.x2 = column_(e);
        out.y1 = g_.LaneTopWide(c, lane);
        out.y2 = out.y1 + g_.rowPitch;
        return true;
    }

  private:
    const map::Geometry& g_;
    ColumnOf column_;
    ChromosomeCache chromosomes_;
    const char* end_;
};

// The last marker a reader drew. Drawing paints over in one colour, so a marker identical to
// the one just drawn (same shape, place and colour, nothing drawn in between) changes no pixel
// and leaves pen and brush as they are: it is skipped. Rows of large tracks often fall into the
// column of the row before.
struct LastMarker {
    bool valid = false;
    bool line = false;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    map::Colour colour = 0;

    // True when this marker was the last one drawn; else remembers it and returns false.
    bool Repeats(bool isLine, int l, int t, int r, int b, map::Colour c) {
        if (valid && line == isLine && left == l && top == t && right == r && bottom == b &&
            colour == c)
            return true;
        valid = true;
        line = isLine;
        left = l;
        top = t;
        right = r;
        bottom = b;
        colour = c;
        return false;
    }
};

// A marker over the full lane height from column x1 to x2 - 1, or a one-column line when they
// are equal. widen adds the "exagerate" 10 columns on the right.
void DrawMarkerRow(TrackContext& ctx, Placer& placer, LastMarker& last, const TabRow& row, int lane,
                   map::Colour colour, bool widen) {
    Placement p;
    if (!placer.Place(row, lane, p))
        return;
    if (widen)
        p.x2 += 10;
    map::MapCanvas& canvas = ctx.canvas;
    const int top = canvas.ClampY(p.y1);
    const int bottom = canvas.ClampY(p.y2);
    if (p.x1 == p.x2) {
        const int x = canvas.ClampX(p.x1);
        if (last.Repeats(true, x, top, x, bottom, colour))
            return;
        canvas.SetPen(colour);
        canvas.MoveTo(x, top);
        canvas.LineTo(x, bottom);
        return;
    }
    const int left = canvas.ClampX(p.x1);
    const int right = canvas.ClampX(p.x2);
    if (last.Repeats(false, left, top, right, bottom, colour))
        return;
    canvas.SetBrush(colour);
    canvas.FillRect(left, top, right, bottom);
}

// One graph row: a one-row line over columns x1 to x2 - 1 (x2 = x1 + 1 when equal) at its
// level above the lane's bottom row.
void DrawGraphRow(TrackContext& ctx, Placer& placer, const TabRow& row, int lane,
                  map::Colour colour, const GraphScale& scale) {
    Placement p;
    if (!placer.Place(row, lane, p))
        return;
    if (p.x2 == p.x1)
        p.x2 = p.x1 + 1;
    GraphLevel level;
    text::detail::QuickDecimalParts parts;
    if (placer.SplitDecimal(row.last, ctx.decimalSeparator, parts)) {
        if (!QuickGraphLevel(parts, scale, level) &&
            !ExactGraphLevel(text::detail::QuickDecimalValue(parts), scale, level))
            return;
    } else {
        const auto v = text::ParseDecimal(row.last, ctx.decimalSeparator);
        if (!ExactGraphLevel(v ? *v : 0, scale, level))
            return;
    }
    const std::int64_t y = p.y2 - level.height - 1;
    map::MapCanvas& canvas = ctx.canvas;
    const int lineY = canvas.ClampY(y);
    canvas.SetPen(level.clipped ? map::kBlack : colour);
    canvas.MoveTo(canvas.ClampX(p.x1), lineY);
    canvas.LineTo(canvas.ClampX(p.x2), lineY);
}

// posn and blast: header 1 colours the rows below it. A blast track also takes its e-value
// threshold from header 2 and draws only rows of at least five fields whose field 7 passes it.
void ReadColouredMarkers(TrackContext& ctx, const std::string& entry, int lane, bool blast) {
    auto file = OpenTrack(ctx, entry);
    if (!file)
        return;
    genome::ColourResolver colours(ctx.genome.colourTable);
    map::Colour colour = map::kBlack;
    long double threshold = 10;
    int headers = 0;
    Placer placer(ctx, file->View());
    LastMarker last;
    RowScanner scan(file->View());
    TabRow row;
    while (scan.Next(row)) {
        if (row.line.empty())
            continue;
        if (IsHeader(row.line)) {
            ++headers;
            if (headers == 1) {
                colour = colours.Resolve(HeaderText(row.line));
            } else if (headers == 2 && blast) {
                // "e-10" means 1e-10.
                std::string t = platform::LowerCase(HeaderText(row.line));
                if (!t.empty() && t.front() == 'e')
                    t.insert(t.begin(), '1');
                threshold = text::DecimalOr(t, ctx.decimalSeparator, 10);
            }
            continue;
        }
        if (blast) {
            if (row.count < 5)
                continue;
            const long double e =
                row.count >= 7 ? text::DecimalOr(row.field[6], ctx.decimalSeparator, 10) : 10;
            if (!(e <= threshold))
                continue;
        }
        DrawMarkerRow(ctx, placer, last, row, lane, colour, ctx.exaggerate);
    }
}

}  // namespace

void ReadPosnTrack(TrackContext& ctx, const std::string& entry, int lane) {
    ReadColouredMarkers(ctx, entry, lane, /*blast=*/false);
}

void ReadBlastTrack(TrackContext& ctx, const std::string& entry, int lane) {
    ReadColouredMarkers(ctx, entry, lane, /*blast=*/true);
}

void ReadExprTrack(TrackContext& ctx, const std::string& entry, int lane) {
    auto file = OpenTrack(ctx, entry);
    if (!file)
        return;
    genome::ColourResolver colours(ctx.genome.colourTable);
    Placer placer(ctx, file->View());
    LastMarker last;
    RowScanner scan(file->View());
    TabRow row;
    while (scan.Next(row)) {
        if (row.line.empty() || IsHeader(row.line))
            continue;
        // Resolved before the field count is looked at: a stray word stops the redraw.
        const map::Colour colour = colours.Resolve(row.last);
        DrawMarkerRow(ctx, placer, last, row, lane, colour, ctx.exaggerate);
    }
}

void ReadFreqTrack(TrackContext& ctx, const std::string& entry, int lane) {
    auto file = OpenTrack(ctx, entry);
    if (!file)
        return;
    genome::ColourResolver colours(ctx.genome.colourTable);
    map::Colour base = map::kBlack;
    std::array<long double, kMaxFreqClasses + 1> thresholds{};  // [1..20]
    std::array<map::Colour, kMaxFreqClasses + 1> classColours{};
    classColours.fill(map::kWhite);
    int classCount = 0;
    int headers = 0;
    Placer placer(ctx, file->View());
    LastMarker last;
    RowScanner scan(file->View());
    TabRow row;
    while (scan.Next(row)) {
        if (row.line.empty())
            continue;
        if (IsHeader(row.line)) {
            if (++headers != 1)
                continue;
            const std::string header = HeaderText(row.line);
            // Fields after the 41st (a base colour and 20 classes) are ignored.
            int j = 0;
            text::ForEachField(header, text::kTab, [&](std::string_view f) {
                ++j;
                if (j == 1) {
                    base = colours.Resolve(f);
                } else if (j % 2 == 1) {
                    classColours[static_cast<std::size_t>(j / 2)] = colours.Resolve(f);
                } else {
                    thresholds[static_cast<std::size_t>(j / 2)] =
                        text::DecimalOr(f, ctx.decimalSeparator, 0);
                }
                return j < 2 * kMaxFreqClasses + 1;
            });
            classCount = j / 2;
            continue;
        }
        if (row.count < 3)
            continue;  // not drawn; its value does not matter
        const long double v = text::DecimalOr(row.last, ctx.decimalSeparator, 10);
        map::Colour c = base;
        for (int k = 1; k <= classCount; ++k) {
            if (thresholds[static_cast<std::size_t>(k)] > v)
                break;
            c = classColours[static_cast<std::size_t>(k)];
        }
        DrawMarkerRow(ctx, placer, last, row, lane, c, false);
    }
}

void ReadGraphTrack(TrackContext& ctx, const std::string& entry, int lane) {
    auto file = OpenTrack(ctx, entry);
    if (!file)
        return;
    genome::ColourResolver colours(ctx.genome.colourTable);
    ctx.graphMin = 0;
    ctx.graphMax = 0;
    ValueRange seen;
    map::Colour colour = map::kBlack;
    int headers = 0;
    const std::string_view text = file->View();

    Placer placer(ctx, text);

    // First pass: header 1's colour, header 2's range, else the range of all values.
    {
        LastFieldScanner scan(text);
        std::string_view line;
        std::string_view last;
        while (scan.Next(line, last)) {
            if (line.empty())
                continue;
            if (IsHeader(line)) {
                ++headers;
                if (headers == 1) {
                    colour = colours.Resolve(HeaderText(line));
                } else if (headers == 2) {
                    const std::string header = HeaderText(line);
                    bool takeMin = false;
                    bool takeMax = false;
                    text::ForEachField(header, text::kTab, [&](std::string_view f) {
                        if (takeMin)
                            ctx.graphMin = text::DecimalOr(f, ctx.decimalSeparator, 0);
                        if (takeMax)
                            ctx.graphMax = text::DecimalOr(f, ctx.decimalSeparator, 0);
                        takeMin = platform::SameText(f, "min");
                        takeMax = platform::SameText(f, "max");
                        return true;
                    });
                    // A "min" or "max" as the last field names a missing number: 0.
                    if (takeMin)
                        ctx.graphMin = 0;
                    if (takeMax)
                        ctx.graphMax = 0;
                    if (ctx.graphMin > 0 || ctx.graphMax > 0)
                        break;
                }
                continue;
            }
            text::detail::QuickDecimalParts parts;
            if (placer.SplitDecimal(last, ctx.decimalSeparator, parts)) {
                seen.Add(parts);
            } else {
                const auto v = text::ParseDecimal(last, ctx.decimalSeparator);
                seen.Add(v ? *v : 0);
            }
        }
    }
    if (ctx.graphMin == 0 && ctx.graphMax == 0) {
        ctx.graphMin = seen.Smallest();
        ctx.graphMax = seen.Largest();
    }

    const long double range = ctx.graphMax - ctx.graphMin;
    // A range of 0 or less (or not a number) draws no row at all.
    if (!(range > 0))
        return;
    const GraphScale scale(ctx.graphMax, range, ctx.geometry.rowPitch);

    // Second pass: every data row, with the colour of header 1 wherever that stands.
    RowScanner scan(text);
    TabRow row;
    while (scan.Next(row)) {
        if (row.line.empty() || IsHeader(row.line))
            continue;
        DrawGraphRow(ctx, placer, row, lane, colour, scale);
    }
}

void TrackReaders::DrawTrack(map::TrackKind kind, const std::string& entry, int lane) {
    switch (kind) {
        case map::TrackKind::Posn:
            ReadPosnTrack(ctx_, entry, lane);
            break;
        case map::TrackKind::Blast:
            ReadBlastTrack(ctx_, entry, lane);
            break;
        case map::TrackKind::Freq:
            ReadFreqTrack(ctx_, entry, lane);
            break;
        case map::TrackKind::Expr:
            ReadExprTrack(ctx_, entry, lane);
            break;
        case map::TrackKind::Graph:
            ReadGraphTrack(ctx_, entry, lane);
            break;
        case map::TrackKind::Unknown:
            break;
    }
}

}  // namespace corvane::tracks
