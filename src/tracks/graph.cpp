// The graph reader: a first pass for the range, a second that draws.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "genome/genome.h"
#include "map/draw.h"
#include "platform/locale.h"
#include "platform/memory.h"
#include "text/fields.h"
#include "text/numbers.h"
#include "tracks/graph_levels_internal.h"
#include "tracks/graph_range.h"
#include "tracks/headers_internal.h"
#include "tracks/kinds_internal.h"
#include "tracks/line_chunks_internal.h"
#include "tracks/placement_internal.h"
#include "tracks/reading_internal.h"
#include "tracks/rows_internal.h"
#include "tracks/surfaces_internal.h"

namespace corvane::tracks::detail {

namespace {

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
            const GraphHeaderNumbers n =
                ReadGraphHeaderNumbers(HeaderText(line), ctx_->decimalSeparator);
            if (n.min)
                min_ = *n.min;
            if (n.max)
                max_ = *n.max;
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

}  // namespace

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
    const GraphRangePass& later = *plan.second;
    const bool started = HalfWorker::Get().RunHalves(
        [&] {
            std::vector<char>& own = ThreadBuffer();
            const TrimOnExit trimOwn{own, chunk};
            drawPart(second, later, plan.middle, LineChunks::kToEnd, layer, own, &stop);
        },
        [&] { drawPart(draw, range, 0, plan.middle, canvas, ThreadBuffer(), nullptr); }, stop,
        secondError);
    if (!started) {
        drawPart(draw, range, 0, plan.middle, canvas, ThreadBuffer(), nullptr);
        drawPart(draw, later, plan.middle, LineChunks::kToEnd, canvas, ThreadBuffer(), nullptr);
        return;
    }
    layer.ComposeOnto(ctx.canvas);
    if (secondError)
        std::rethrow_exception(secondError);
}

}  // namespace corvane::tracks::detail
