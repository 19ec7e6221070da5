#include "tracks/tracks.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "platform/memory.h"
#include "text/fields.h"
#include "text/numbers.h"
#include "tracks/columns.h"
#include "tracks/graph_levels.h"
#include "tracks/headers.h"
#include "tracks/line_chunks.h"
#include "tracks/rows.h"
#include "tracks/surfaces.h"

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

// The file of an entry, opened for reading, or nothing when it does not exist (after the
// warning).
std::optional<platform::ByteSource> OpenTrack(TrackContext& ctx, const std::string& entry) {
    auto path = platform::ResolveEntry(ctx.programFolder, entry);
    if (!path) {
        ctx.host.ShowWarning("File not found: \"" +
                             MessagePath(platform::EntryPath(ctx.programFolder, entry)) + "\"");
        return std::nullopt;
    }
    return platform::ByteSource::OpenFile(*path);
}

// Where a data row lands: its columns (exact, not yet clamped) and its lane's rows.
struct Placement {
    int chromosome = 0;
    std::int64_t x1 = 0;
    std::int64_t x2 = 0;
    std::int64_t y1 = 0;
    std::int64_t y2 = 0;
};

// The chromosome of field 1, remembering the last name seen: rows come grouped by chromosome, so
// most rows repeat the name of the row before. The name is copied, since the buffer it was read
// from is filled again with the next piece of the file.
class ChromosomeCache {
  public:
    explicit ChromosomeCache(const genome::ChromosomeLookup& lookup) : lookup_(&lookup) {}

    int Number(std::string_view name) {
        if (known_ && Same(name, name_))
            return number_;
        number_ = lookup_->Number(name);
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
        const std::int32_t s = Integer(row.field[1]);
        const std::int32_t e = Integer(row.field[2]);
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
template <typename Surface>
void DrawMarkerRow(Surface& surface, Placer& placer, LastMarker& last, const TabRow& row, int lane,
                   map::Colour colour, bool widen) {
    Placement p;
    if (!placer.Place(row, lane, p))
        return;
    if (widen)
        p.x2 += 10;
    const int top = surface.ClampY(p.y1);
    const int bottom = surface.ClampY(p.y2);
    if (p.x1 == p.x2) {
        const int x = surface.ClampX(p.x1);
        if (last.Repeats(true, x, top, x, bottom, colour))
            return;
        surface.VLine(x, top, bottom, colour);
        return;
    }
    const int left = surface.ClampX(p.x1);
    const int right = surface.ClampX(p.x2);
    if (last.Repeats(false, left, top, right, bottom, colour))
        return;
    surface.Rect(left, top, right, bottom, colour);
}

// What every pass over a file's lines offers to ReadLines:
//   void HeadLine(std::string_view line)    a header line among the leading lines of the file
//   template <class Surface>
//   bool Lines(std::string_view lines, std::uint64_t offset, const char* readableEnd,
//              Surface& surface)          every line of a run (at offset in the source) in
//                                           order; false stops the pass
//   bool Done() const                       nothing more is to be read
//   int Headers() const                     header lines counted so far (0 when it counts none)
//   void Adopt(const Pass& later)           takes over the state a pass over the lines that
//                                           follow this one's ended in
// A pass is copied to read the second half of a file; the copy starts from the state after the
// leading header lines.

// posn, blast and expr: header 1 colours the rows below it (posn, blast); a blast track also
// takes its e-value threshold from header 2 and draws only rows of at least five fields whose
// field 7 passes it; an expr row takes its colour from its last field, resolved before anything
// else is looked at.
class MarkerPass {
  public:
    enum class Kind { Posn, Blast, Expr };
    MarkerPass(const TrackContext& ctx, int lane, Kind kind)
        : ctx_(&ctx),
          lane_(lane),
          kind_(kind),
          colours_(ctx.genome.colourTable),
          placer_(ctx),
          widen_(ctx.exaggerate) {}

    void HeadLine(std::string_view line) { Header(line); }
    bool Done() const { return false; }
    int Headers() const { return headers_; }
    void Adopt(const MarkerPass& later) {
        colour_ = later.colour_;
        threshold_ = later.threshold_;
        headers_ = later.headers_;
    }

    template <typename Surface>
    bool Lines(std::string_view lines, std::uint64_t, const char* readableEnd, Surface& surface) {
        placer_.SetReadableEnd(readableEnd);
        RowScanner scan(lines);
        TabRow row;
        while (scan.Next(row)) {
            if (row.line.empty())
                continue;
            if (IsHeader(row.line)) {
                Header(row.line);
                continue;
            }
            map::Colour colour = colour_;
            if (kind_ == Kind::Expr) {
                // Resolved before the field count is looked at: a stray word stops the redraw.
                colour = colours_.Resolve(row.last);
            } else if (kind_ == Kind::Blast) {
                if (row.count < 5)
                    continue;
                const long double e =
                    row.count >= 7 ? text::DecimalOr(row.field[6], ctx_->decimalSeparator, 10) : 10;
                if (!(e <= threshold_))
                    continue;
            }
            DrawMarkerRow(surface, placer_, last_, row, lane_, colour, widen_);
        }
        return true;
    }

  private:
    void Header(std::string_view line) {
        if (kind_ == Kind::Expr)
            return;  // an expr track has no header rules
        ++headers_;
        if (headers_ == 1) {
            colour_ = colours_.Resolve(HeaderText(line));
        } else if (headers_ == 2 && kind_ == Kind::Blast) {
            // "e-10" means 1e-10.
            std::string t = platform::LowerCase(HeaderText(line));
            if (!t.empty() && t.front() == 'e')
                t.insert(t.begin(), '1');
            threshold_ = text::DecimalOr(t, ctx_->decimalSeparator, 10);
        }
    }

    const TrackContext* ctx_;
    int lane_;
    Kind kind_;
    genome::ColourResolver colours_;
    Placer placer_;
    LastMarker last_;
    bool widen_;
    map::Colour colour_ = map::kBlack;
    long double threshold_ = 10;
    int headers_ = 0;
};

// freq: header 1 holds the base colour, then threshold and colour pairs; a row's value walks the
// classes and stops at the first threshold above it.
class FreqPass {
  public:
    FreqPass(const TrackContext& ctx, int lane)
        : ctx_(&ctx), lane_(lane), colours_(ctx.genome.colourTable), placer_(ctx) {
        classColours_.fill(map::kWhite);
    }

    void HeadLine(std::string_view line) { Header(line); }
    bool Done() const { return false; }
    int Headers() const { return headers_; }
    void Adopt(const FreqPass& later) {
        base_ = later.base_;
        thresholds_ = later.thresholds_;
        classColours_ = later.classColours_;
        classCount_ = later.classCount_;
        headers_ = later.headers_;
    }

    template <typename Surface>
    bool Lines(std::string_view lines, std::uint64_t, const char* readableEnd, Surface& surface) {
        placer_.SetReadableEnd(readableEnd);
        RowScanner scan(lines);
        TabRow row;
        while (scan.Next(row)) {
            if (row.line.empty())
                continue;
            if (IsHeader(row.line)) {
                Header(row.line);
                continue;
            }
            if (row.count < 3)
                continue;  // not drawn; its value does not matter
            const long double v = text::DecimalOr(row.last, ctx_->decimalSeparator, 10);
            map::Colour c = base_;
            for (int k = 1; k <= classCount_; ++k) {
                if (thresholds_[static_cast<std::size_t>(k)] > v)
                    break;
                c = classColours_[static_cast<std::size_t>(k)];
            }
            DrawMarkerRow(surface, placer_, last_, row, lane_, c, false);
        }
        return true;
    }

  private:
    void Header(std::string_view line) {
        if (++headers_ != 1)
            return;
        const std::string header = HeaderText(line);
        // Fields after the 41st (a base colour and 20 classes) are ignored.
        int j = 0;
        text::ForEachField(header, text::kTab, [&](std::string_view f) {
            ++j;
            if (j == 1) {
                base_ = colours_.Resolve(f);
            } else if (j % 2 == 1) {
                classColours_[static_cast<std::size_t>(j / 2)] = colours_.Resolve(f);
            } else {
                thresholds_[static_cast<std::size_t>(j / 2)] =
                    text::DecimalOr(f, ctx_->decimalSeparator, 0);
            }
            return j < 2 * kMaxFreqClasses + 1;
        });
        classCount_ = j / 2;
    }

    const TrackContext* ctx_;
    int lane_;
    genome::ColourResolver colours_;
    Placer placer_;
    LastMarker last_;
    map::Colour base_ = map::kBlack;
    std::array<long double, kMaxFreqClasses + 1> thresholds_{};  // [1..20]
    std::array<map::Colour, kMaxFreqClasses + 1> classColours_{};
    int classCount_ = 0;
    int headers_ = 0;
};

// A graph row that the first pass placed, kept so that the second need not read it again:
// its columns (clamped to the map), its chromosome, and its value (mantissa / 10^fraction).
struct GraphRecord {
    std::int16_t x1;
    std::int16_t x2;
    std::uint16_t chromosome;
    std::uint8_t fraction;
    bool negative;
    std::uint32_t mantissa;
};
// Megabytes of them, written once in fresh memory: in memory that huge pages back whole.
using GraphRecords = std::vector<GraphRecord, platform::LargeAllocator<GraphRecord>>;

// The first pass of a graph track: header 1's colour, header 2's range (which ends the pass
// when it sets either end above 0), else the range of every value of the file.
class GraphRangePass {
  public:
    // Records at most recordLimit rows for the drawing pass, so that it need not read them again.
    GraphRangePass(const TrackContext& ctx, int lane, std::size_t recordLimit)
        : ctx_(&ctx),
          lane_(lane),
          colours_(ctx.genome.colourTable),
          placer_(ctx),
          recordLimit_(recordLimit),
          recording_(recordLimit > 0 && ctx.canvas.Width() < INT16_MAX - 1) {}

    void HeadLine(std::string_view line) { Header(line); }
    bool Done() const { return done_; }
    int Headers() const { return headers_; }
    // The values of both halves count; header lines can only have been in the later one.
    void Adopt(const GraphRangePass& later) {
        seen_.Merge(later.seen_);
        colour_ = later.colour_;
        min_ = later.min_;
        max_ = later.max_;
        headers_ = later.headers_;
        done_ = later.done_;
    }

    template <typename Surface>
    bool Lines(std::string_view lines, std::uint64_t offset, const char* readableEnd, Surface&) {
        if (done_)
            return false;
        std::size_t from = 0;
        if (recording_) {
            from = RecordLines(lines, offset, readableEnd);
            if (done_)
                return false;
        }
        LastFieldScanner scan(lines.substr(from));
        std::string_view line;
        std::string_view last;
        while (scan.Next(line, last)) {
            if (line.empty())
                continue;
            if (IsHeader(line)) {
                Header(line);
                if (done_)
                    return false;
                continue;
            }
            AddValue(last, readableEnd);
        }
        return true;
    }

    // The rows this pass recorded, in file order, and the offset before which every row it
    // read is recorded or draws nothing (0 when it recorded nothing).
    const GraphRecords& Records() const { return records_; }
    std::uint64_t RecordedUpTo() const { return recordedUpTo_; }

    map::Colour Colour() const { return colour_; }
    // The range as the rules settle it.
    void Range(long double& min, long double& max) const {
        min = min_;
        max = max_;
        if (min == 0 && max == 0) {
            min = seen_.Smallest();
            max = seen_.Largest();
        }
    }

  private:
    void AddValue(std::string_view last, const char* readableEnd) {
        const char separator = ctx_->decimalSeparator;
        text::detail::QuickDecimalParts parts;
        if (text::detail::SplitQuickDecimalAt(last, separator, readableEnd, parts) ||
            text::detail::SplitQuickDecimal(last, separator, parts)) {
            seen_.Add(parts);
        } else {
            const auto v = text::ParseDecimal(last, separator);
            seen_.Add(v ? *v : 0);
        }
    }

    // Reads lines from the start of a run while recording: the range as Lines does, and a
    // record of every row that will be drawn, until a row cannot be recorded (a value of
    // another shape, a place that does not fit) or the records are full. Returns the offset
    // within lines where recording stopped (lines.size() when it did not).
    std::size_t RecordLines(std::string_view lines, std::uint64_t offset, const char* readableEnd) {
        placer_.SetReadableEnd(readableEnd);
        const char separator = ctx_->decimalSeparator;
        RowScanner scan(lines);
        TabRow row;
        while (scan.Next(row)) {
            if (row.line.empty())
                continue;
            const auto at = static_cast<std::size_t>(row.line.data() - lines.data());
            if (IsHeader(row.line)) {
                Header(row.line);
                if (done_) {
                    StopRecording(offset + at);
                    return lines.size();
                }
                continue;
            }
            text::detail::QuickDecimalParts parts;
            const bool quick = placer_.SplitDecimal(row.last, separator, parts);
            Placement p;
            if (!placer_.Place(row, lane_, p)) {
                // Drawn nowhere: only its value counts.
                if (quick)
                    seen_.Add(parts);
                else
                    AddValue(row.last, readableEnd);
                continue;
            }
            if (p.x2 == p.x1)
                p.x2 = p.x1 + 1;
            const int x1 = ctx_->canvas.ClampX(p.x1);
            const int x2 = ctx_->canvas.ClampX(p.x2);
            if (!quick || parts.mantissa > UINT32_MAX || records_.size() >= recordLimit_ ||
                x1 > INT16_MAX || x2 > INT16_MAX || p.chromosome > UINT16_MAX) {
                StopRecording(offset + at);
                return at;
            }
            seen_.Add(parts);
            if (records_.empty())
                records_.reserve(recordLimit_);  // pages not yet written cost no memory
            records_.push_back(GraphRecord{
                static_cast<std::int16_t>(x1), static_cast<std::int16_t>(x2),
                static_cast<std::uint16_t>(p.chromosome), static_cast<std::uint8_t>(parts.fraction),
                parts.negative, static_cast<std::uint32_t>(parts.mantissa)});
        }
        recordedUpTo_ = offset + lines.size();
        return lines.size();
    }
    void StopRecording(std::uint64_t at) {
        recording_ = false;
        recordedUpTo_ = at;
    }

    void Header(std::string_view line) {
        ++headers_;
        if (headers_ == 1) {
            colour_ = colours_.Resolve(HeaderText(line));
        } else if (headers_ == 2) {
            const std::string header = HeaderText(line);
            const char separator = ctx_->decimalSeparator;
            bool takeMin = false;
            bool takeMax = false;
            text::ForEachField(header, text::kTab, [&](std::string_view f) {
                if (takeMin)
                    min_ = text::DecimalOr(f, separator, 0);
                if (takeMax)
                    max_ = text::DecimalOr(f, separator, 0);
                takeMin = platform::SameText(f, "min");
                takeMax = platform::SameText(f, "max");
                return true;
            });
            // A "min" or "max" as the last field names a missing number: 0.
            if (takeMin)
                min_ = 0;
            if (takeMax)
                max_ = 0;
            if (min_ > 0 || max_ > 0)
                done_ = true;
        }
    }

    const TrackContext* ctx_;
    int lane_;
    genome::ColourResolver colours_;
    Placer placer_;
    GraphRecords records_;
    std::size_t recordLimit_;
    bool recording_;
    std::uint64_t recordedUpTo_ = 0;
    ValueRange seen_;
    map::Colour colour_ = map::kBlack;
    long double min_ = 0;
    long double max_ = 0;
    int headers_ = 0;
    bool done_ = false;
};

// The second pass of a graph track: every data row a one-row line over columns x1 to x2 - 1
// (x2 = x1 + 1 when equal) at its level above the lane's bottom row. Header lines play no part.
class GraphDrawPass {
  public:
    GraphDrawPass(const TrackContext& ctx, int lane, map::Colour colour, const GraphScale& scale)
        : ctx_(&ctx), lane_(lane), colour_(colour), scale_(scale), placer_(ctx) {}

    void HeadLine(std::string_view) {}
    bool Done() const { return false; }
    int Headers() const { return 0; }
    void Adopt(const GraphDrawPass&) {}

    template <typename Surface>
    bool Lines(std::string_view lines, std::uint64_t, const char* readableEnd, Surface& surface) {
        placer_.SetReadableEnd(readableEnd);
        RowScanner scan(lines);
        TabRow row;
        while (scan.Next(row)) {
            if (row.line.empty() || IsHeader(row.line))
                continue;
            DrawRow(surface, row);
        }
        return true;
    }

    // Draws recorded rows, as Lines draws the rows they were made from.
    template <typename Surface>
    void Replay(const GraphRecords& records, Surface& surface) {
        const map::Geometry& g = ctx_->geometry;
        for (const GraphRecord& r : records) {
            text::detail::QuickDecimalParts parts;
            parts.mantissa = r.mantissa;
            parts.fraction = r.fraction;
            parts.negative = r.negative;
            GraphLevel level;
            if (!QuickGraphLevel(parts, scale_, level) &&
                !ExactGraphLevel(text::detail::QuickDecimalValue(parts), scale_, level))
                continue;
            const std::int64_t y2 = g.LaneTopWide(r.chromosome, lane_) + g.rowPitch;
            surface.HLine(r.x1, r.x2, surface.ClampY(y2 - level.height - 1),
                          level.clipped ? map::kBlack : colour_);
        }
    }

  private:
    template <typename Surface>
    void DrawRow(Surface& surface, const TabRow& row) {
        Placement p;
        if (!placer_.Place(row, lane_, p))
            return;
        if (p.x2 == p.x1)
            p.x2 = p.x1 + 1;
        GraphLevel level;
        text::detail::QuickDecimalParts parts;
        const char separator = ctx_->decimalSeparator;
        if (placer_.SplitDecimal(row.last, separator, parts)) {
            if (!QuickGraphLevel(parts, scale_, level) &&
                !ExactGraphLevel(text::detail::QuickDecimalValue(parts), scale_, level))
                return;
        } else {
            const auto v = text::ParseDecimal(row.last, separator);
            if (!ExactGraphLevel(v ? *v : 0, scale_, level))
                return;
        }
        const std::int64_t y = p.y2 - level.height - 1;
        surface.HLine(surface.ClampX(p.x1), surface.ClampX(p.x2), surface.ClampY(y),
                      level.clipped ? map::kBlack : colour_);
    }

    const TrackContext* ctx_;
    int lane_;
    map::Colour colour_;
    GraphScale scale_;
    Placer placer_;
};

// Reads the lines of source from begin to end through pass, drawing on surface.
template <typename Pass, typename Surface>
void ReadRange(const platform::ByteSource& source, std::uint64_t begin, std::uint64_t end,
               Pass& pass, Surface& surface, std::vector<char>& buffer, std::size_t chunk,
               const std::atomic<bool>* stop) {
    if (pass.Done())
        return;
    LineChunks chunks(source, begin, end, buffer, chunk);
    std::string_view lines;
    while (chunks.Next(lines)) {
        if (!pass.Lines(lines, chunks.Offset(), chunks.ReadableEnd(), surface))
            return;
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return;
    }
}

// The offset of the first data row of source, after handing its leading header lines to
// pass; nothing when the file holds no data row or the pass is done.
template <typename Pass>
std::optional<std::uint64_t> ReadHead(const platform::ByteSource& source, Pass& pass,
                                      std::vector<char>& buffer, std::size_t chunk) {
    LineChunks chunks(source, 0, LineChunks::kToEnd, buffer, chunk);
    std::string_view lines;
    while (chunks.Next(lines)) {
        RowScanner scan(lines);
        TabRow row;
        while (scan.Next(row)) {
            if (row.line.empty())
                continue;
            if (!IsHeader(row.line))
                return chunks.Offset() + static_cast<std::uint64_t>(row.line.data() - lines.data());
            pass.HeadLine(row.line);
            if (pass.Done())
                return std::nullopt;
        }
    }
    return std::nullopt;
}

// The second thread of the readers, started once and kept, so that a read in two halves
// does not start a thread of its own.
class HalfWorker {
  public:
    static HalfWorker& Get() {
        static HalfWorker worker;
        return worker;
    }
    // Runs job on the worker; false (and job not run) when the worker is busy with another
    // caller's job.
    bool Start(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        if (job_ || running_)
            return false;
        job_ = std::move(job);
        running_ = true;
        wake_.notify_all();
        return true;
    }
    // Waits until the job that Start accepted is done.
    void Wait() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return !running_; });
    }

  private:
    HalfWorker() : thread_([this] { Loop(); }) {}
    ~HalfWorker() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
            wake_.notify_all();
        }
        thread_.join();
    }
    void Loop() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return quit_ || job_; });
            if (quit_)
                return;
            auto job = std::move(job_);
            job_ = nullptr;
            lock.unlock();
            job();  // catches its own exceptions
            lock.lock();
            running_ = false;
            done_.notify_all();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::function<void()> job_;
    bool running_ = false;
    bool quit_ = false;
    std::thread thread_;
};

unsigned Cores() {
    static const unsigned cores = std::thread::hardware_concurrency();
    return cores;
}

// The buffer each thread reads into, kept from read to read. One that a very long line made
// large is let go afterwards.
std::vector<char>& ThreadBuffer() {
    thread_local std::vector<char> buffer;
    return buffer;
}
void TrimBuffer(std::vector<char>& buffer, std::size_t chunk) {
    if (buffer.size() > 2 * (chunk + LineChunks::kPadding))
        std::vector<char>().swap(buffer);
}

// Reads every line of source through pass, in two halves on two threads when the file is large
// enough (ReadOptions). The second half starts from the state after the file's leading header
// lines; if the first half meets a header line after all, that state was wrong, and the second
// half is read again, after the first, from the right one. Errors are those of the first
// failing row in file order.
// How ReadLines went through a file: from begin, in one piece, or in two halves split at
// middle whose second half's pass ended as second.
template <typename Pass>
struct ReadPlan {
    std::uint64_t begin = 0;
    std::uint64_t middle = 0;    // 0: in one piece
    std::optional<Pass> second;  // set with middle
};

template <typename Pass>
void ReadLines(TrackContext& ctx, const platform::ByteSource& source, Pass& pass,
               ReadPlan<Pass>* plan = nullptr) {
    const ReadOptions& options = ctx.read;
    const std::size_t chunk = std::max<std::size_t>(options.chunkBytes, 1);
    std::vector<char>& buffer = ThreadBuffer();
    struct Trim {
        std::vector<char>& buffer;
        std::size_t chunk;
        ~Trim() { TrimBuffer(buffer, chunk); }
    } trim{buffer, chunk};
    const auto head = ReadHead(source, pass, buffer, std::min<std::size_t>(chunk, 64 * 1024));
    if (!head)
        return;
    const std::uint64_t begin = *head;
    CanvasSurface canvas(ctx.canvas);
    if (plan != nullptr)
        plan->begin = begin;

    const std::uint64_t size = source.Size();
    const std::uint64_t picture = std::uint64_t{4} *
                                  static_cast<std::uint64_t>(ctx.canvas.Width()) *
                                  static_cast<std::uint64_t>(ctx.canvas.Height());
    std::uint64_t middle = 0;
    if (size > begin && size - begin >= std::max<std::uint64_t>(options.splitFrom, 2) &&
        picture <= options.layerBudget && Cores() >= 2)
        middle = LineStartFrom(source, begin + (size - begin) / 2);
    if (middle <= begin || middle >= size) {
        ReadRange(source, begin, LineChunks::kToEnd, pass, canvas, buffer, chunk, nullptr);
        return;
    }

    Pass second = pass;
    Layer layer(ctx.canvas);
    std::exception_ptr secondError;
    std::atomic<bool> stop{false};
    HalfWorker& worker = HalfWorker::Get();
    const bool started = worker.Start([&] {
        std::vector<char>& own = ThreadBuffer();
        try {
            ReadRange(source, middle, LineChunks::kToEnd, second, layer, own, chunk, &stop);
        } catch (...) {
            secondError = std::current_exception();
        }
        TrimBuffer(own, chunk);
    });
    if (!started) {
        ReadRange(source, begin, LineChunks::kToEnd, pass, canvas, buffer, chunk, nullptr);
        return;
    }
    const int headers = pass.Headers();
    try {
        ReadRange(source, begin, middle, pass, canvas, buffer, chunk, nullptr);
    } catch (...) {
        stop = true;
        worker.Wait();
        throw;
    }
    worker.Wait();
    if (pass.Headers() != headers) {
        // The second half began in another state: read it again, now in order.
        ReadRange(source, middle, LineChunks::kToEnd, pass, canvas, buffer, chunk, nullptr);
        return;
    }
    // The rows the second half drew before an error are on the map too, as in an ordered read.
    layer.ComposeOnto(ctx.canvas);
    if (secondError)
        std::rethrow_exception(secondError);
    pass.Adopt(second);
    if (plan != nullptr) {
        plan->middle = middle;
        plan->second.emplace(std::move(second));
    }
}

void DrawMarkers(TrackContext& ctx, const platform::ByteSource& source, int lane,
                 MarkerPass::Kind kind) {
    MarkerPass pass(ctx, lane, kind);
    ReadLines(ctx, source, pass);
}

void DrawFreq(TrackContext& ctx, const platform::ByteSource& source, int lane) {
    FreqPass pass(ctx, lane);
    ReadLines(ctx, source, pass);
}

void DrawGraph(TrackContext& ctx, const platform::ByteSource& source, int lane) {
    ctx.graphMin = 0;
    ctx.graphMax = 0;
    // The first pass records the rows it places, up to a limit (half of the memory allowed, for
    // each half of the file), so that the second pass reads again only the rows it did not.
    // No more than the file can hold either (a row takes two bytes at least): the room is taken
    // when the first row is recorded.
    const std::size_t limit = static_cast<std::size_t>(std::min<std::uint64_t>(
        ctx.read.recordBudget / 2 / sizeof(GraphRecord), source.Size() / 2 + 1));
    GraphRangePass range(ctx, lane, limit);
    ReadPlan<GraphRangePass> plan;
    ReadLines(ctx, source, range, &plan);
    range.Range(ctx.graphMin, ctx.graphMax);
    const long double span = ctx.graphMax - ctx.graphMin;
    // A range of 0 or less (or not a number) draws no row at all.
    if (!(span > 0))
        return;
    // Every data row, with the colour of header 1 wherever that stands: the recorded ones, then
    // the rest of each part from where its recording stopped.
    const GraphScale scale(ctx.graphMax, span, ctx.geometry.rowPitch);
    GraphDrawPass draw(ctx, lane, range.Colour(), scale);
    const std::size_t chunk = std::max<std::size_t>(ctx.read.chunkBytes, 1);
    const auto drawPart = [&](GraphDrawPass& pass, const GraphRangePass& part,
                              std::uint64_t partBegin, std::uint64_t partEnd, auto& surface,
                              std::vector<char>& buffer, const std::atomic<bool>* stop) {
        pass.Replay(part.Records(), surface);
        const std::uint64_t rest = std::max(partBegin, part.RecordedUpTo());
        if (rest < partEnd)
            ReadRange(source, rest, partEnd, pass, surface, buffer, chunk, stop);
    };
    CanvasSurface canvas(ctx.canvas);
    if (plan.middle == 0) {
        drawPart(draw, range, 0, LineChunks::kToEnd, canvas, ThreadBuffer(), nullptr);
        return;
    }
    // The halves of the first pass, each on its own thread again.
    GraphDrawPass second = draw;
    Layer layer(ctx.canvas);
    std::exception_ptr secondError;
    std::atomic<bool> stop{false};
    HalfWorker& worker = HalfWorker::Get();
    const GraphRangePass& later = *plan.second;
    const bool started = worker.Start([&] {
        std::vector<char>& own = ThreadBuffer();
        try {
            drawPart(second, later, plan.middle, LineChunks::kToEnd, layer, own, &stop);
        } catch (...) {
            secondError = std::current_exception();
        }
        TrimBuffer(own, chunk);
    });
    try {
        drawPart(draw, range, 0, plan.middle, canvas, ThreadBuffer(), nullptr);
        if (!started)
            drawPart(draw, later, plan.middle, LineChunks::kToEnd, canvas, ThreadBuffer(), nullptr);
    } catch (...) {
        stop = true;
        if (started)
            worker.Wait();
        throw;
    }
    if (started) {
        worker.Wait();
        layer.ComposeOnto(ctx.canvas);
        if (secondError)
            std::rethrow_exception(secondError);
    }
}

}  // namespace

void DrawTrackFrom(TrackContext& ctx, map::TrackKind kind, const platform::ByteSource& source,
                   int lane) {
    switch (kind) {
        case map::TrackKind::Posn:
            DrawMarkers(ctx, source, lane, MarkerPass::Kind::Posn);
            break;
        case map::TrackKind::Blast:
            DrawMarkers(ctx, source, lane, MarkerPass::Kind::Blast);
            break;
        case map::TrackKind::Expr:
            DrawMarkers(ctx, source, lane, MarkerPass::Kind::Expr);
            break;
        case map::TrackKind::Freq:
            DrawFreq(ctx, source, lane);
            break;
        case map::TrackKind::Graph:
            DrawGraph(ctx, source, lane);
            break;
        case map::TrackKind::Unknown:
            break;
    }
}

namespace {

void ReadTrack(TrackContext& ctx, map::TrackKind kind, const std::string& entry, int lane) {
    auto source = OpenTrack(ctx, entry);
    if (source)
        DrawTrackFrom(ctx, kind, *source, lane);
}

}  // namespace

void ReadPosnTrack(TrackContext& ctx, const std::string& entry, int lane) {
    ReadTrack(ctx, map::TrackKind::Posn, entry, lane);
}

void ReadBlastTrack(TrackContext& ctx, const std::string& entry, int lane) {
    ReadTrack(ctx, map::TrackKind::Blast, entry, lane);
}

void ReadExprTrack(TrackContext& ctx, const std::string& entry, int lane) {
    ReadTrack(ctx, map::TrackKind::Expr, entry, lane);
}

void ReadFreqTrack(TrackContext& ctx, const std::string& entry, int lane) {
    ReadTrack(ctx, map::TrackKind::Freq, entry, lane);
}

void ReadGraphTrack(TrackContext& ctx, const std::string& entry, int lane) {
    ReadTrack(ctx, map::TrackKind::Graph, entry, lane);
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
