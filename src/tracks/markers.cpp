// The posn, blast and expr readers.

#include <string>
#include <string_view>

#include "genome/genome.h"
#include "map/draw.h"
#include "platform/locale.h"
#include "text/numbers.h"
#include "tracks/headers_internal.h"
#include "tracks/kinds_internal.h"
#include "tracks/marker_row_internal.h"
#include "tracks/placement_internal.h"
#include "tracks/reading_internal.h"
#include "tracks/rows_internal.h"

namespace corvane::tracks::detail {

namespace {

// posn, blast and expr: header 1 colours the rows below it (posn, blast); a blast track also
// takes its e-value threshold from header 2 and draws only rows of at least five fields whose
// field 7 passes it; an expr row takes its colour from its last field, resolved before anything
// else is looked at.
class MarkerPass {
  public:
    using Kind = MarkerKind;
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

}  // namespace

void DrawMarkers(TrackContext& ctx, const platform::ByteSource& source, int lane, MarkerKind kind) {
    MarkerPass pass(ctx, lane, kind);
    ReadLines(ctx, source, pass);
}

}  // namespace corvane::tracks::detail
