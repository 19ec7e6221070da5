// The freq reader.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "genome/genome.h"
#include "map/draw.h"
#include "text/fields.h"
#include "text/numbers.h"
#include "tracks/headers_internal.h"
#include "tracks/kinds_internal.h"
#include "tracks/marker_row_internal.h"
#include "tracks/placement_internal.h"
#include "tracks/reading_internal.h"
#include "tracks/rows_internal.h"

namespace corvane::tracks::detail {

namespace {

// freq: header 1 holds the base colour, then threshold and colour pairs; a row's value walks the
// classes and stops at the first threshold above it.
class FreqPass {
  public:
    FreqPass(const TrackContext& ctx, int lane)
        : ctx_(&ctx), lane_(lane), colours_(ctx.genome.colourTable), placer_(ctx) {
        // Any class whose colour field is missing stays white: a header ending in a threshold
        // gives that class a threshold but no colour.
        classColours_.fill(map::kWhite);
    }

    void HeadLine(std::string_view line) { Header(line); }
    bool Done() const { return false; }
    int Headers() const { return headers_; }
    // Takes over only the header-derived state of the pass that read the later part; placer_ and
    // last_ stay this pass's own.
    void Adopt(const FreqPass& later) {
        base_ = later.base_;
        thresholds_ = later.thresholds_;
        classColours_ = later.classColours_;
        classCount_ = later.classCount_;
        headers_ = later.headers_;
    }

    // The offset is unused, and the pass always returns true, so reading never stops early.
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
            // A value that does not parse counts as 10.
            const long double v = text::DecimalOr(row.last, ctx_->decimalSeparator, 10);
            map::Colour c = base_;
            // Example: header fields "red 5 blue 10 green" give base red, thresholds 5 and 10 with
            // colours blue and green, and two classes. A value of 7 passes 5 (blue) and stops at
            // 10. A value of 5 is also blue, because only a threshold strictly above the value
            // stops the walk.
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
        // Only the first header line is read; later ones just raise the count that Headers
        // reports.
        if (++headers_ != 1)
            return;
        const std::string header = HeaderText(line);
        // Fields after the 41st (a base colour and 20 classes) are ignored.
        int j = 0;
        // Field j fills index j / 2: even fields are thresholds and odd fields past the first are
        // class colours.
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
            // Returning false stops the walk once 2 * kMaxFreqClasses + 1 fields are read, so no
            // index goes past kMaxFreqClasses.
            return j < 2 * kMaxFreqClasses + 1;
        });
        // Five fields give two classes; four also give two, the second with no colour.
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

}  // namespace

void DrawFreq(TrackContext& ctx, const platform::ByteSource& source, int lane) {
    FreqPass pass(ctx, lane);
    ReadLines(ctx, source, pass);
}

}  // namespace corvane::tracks::detail
