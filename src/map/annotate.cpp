/*
 * Sits between the map's band-by-band drawing and the picture sink, handing out a picture
 * namesWidth_ columns wider and kPictureRulerHeight rows taller. Begin sizes that picture and
 * sends the ruler band first, unless out takes the bottom band first, in which case End sends it
 * last. Band copies each map band right and down into the reused band_, labels the blocks whose
 * names fall in it, and passes band_ on. RulerBand draws with palette_, which is the default
 * before any map band and the last band's palette after them.
 */
#include "map/annotate.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "map/bitmapfont.h"
#include "map/ruler.h"
#include "platform/error.h"

namespace corvane::map {

namespace {

// A plain function to hand to RulerTicks and RulerLabelLefts as the label measure.
int BitmapLabelWidth(std::string_view label) {
    return TextWidth(label);
}

}  // namespace

int NamesWidth(int chromosomeCount, const ChromosomeNames& names) {
    std::size_t longest = 0;
    // Chromosomes are numbered from 1; the loop stops once a name reaches the cap, since no longer
    // name could widen the column.
    for (int i = 1; i <= chromosomeCount && longest < kPictureNameChars; ++i)
        longest = std::max(longest, names(i).size());
    longest = std::min<std::size_t>(longest, kPictureNameChars);
    // Width of the longest name's character count at 6 columns each less one. For example, 24
    // characters give 143 columns, plus 2 × 4 margin columns, for 151.
    return 2 * kPictureMargin + TextWidth(std::string(longest, ' '));
}

AnnotatedPictureSink::AnnotatedPictureSink(BandSink& out, const Geometry& geometry,
                                           ChromosomeNames names)
    : out_(out),
      geometry_(geometry),
      names_(std::move(names)),
      namesWidth_(NamesWidth(geometry.chromosomeCount, names_)) {}

void AnnotatedPictureSink::Begin(int width, int height) {
    // Added in 64 bits so the check sees the true size before anything is narrowed to int.
    const std::int64_t total = std::int64_t{height} + kPictureRulerHeight;
    const std::int64_t wide = std::int64_t{width} + namesWidth_;
    if (total > std::numeric_limits<std::int32_t>::max() ||
        wide > std::numeric_limits<std::int32_t>::max())
        throw Error("The picture with names and ruler would be larger than a picture can be (" +
                    std::to_string(wide) + " x " + std::to_string(total) + " pixels).");
    width_ = static_cast<int>(wide);
    out_.Begin(width_, static_cast<int>(total));
    if (!out_.BottomUp())
        RulerBand();
}

void AnnotatedPictureSink::End() {
    if (out_.BottomUp())
        RulerBand();
    out_.End();
}

void AnnotatedPictureSink::Label(int x, int y, const std::string& text) {
    if (out_.TakesText())
        out_.Text(FigureText{x, y, text, kAnnotationInk});
    else
        DrawText(band_, x, y, text, kAnnotationInk);
}

void AnnotatedPictureSink::RulerBand() {
    band_.SetPalette(palette_);
    band_.SetBand(width_, 0, kPictureRulerHeight);
    // Ticks are placed as if the map alone were the picture, then shifted right past the names
    // column.
    const int mapWidth = width_ - namesWidth_;
    Geometry g = geometry_;
    g.width = mapWidth;
    const std::vector<RulerTick> ticks = RulerTicks(g, BitmapLabelWidth, kPictureLabelGap);
    const std::vector<int> lefts =
        RulerLabelLefts(ticks, BitmapLabelWidth, mapWidth, kPictureLabelGap);
    band_.SetBrush(kAnnotationInk);
    // The base line under the map's columns, and a tick down to it at every round position.
    band_.FillRect(namesWidth_, kPictureRulerHeight - 1, width_, kPictureRulerHeight);
    for (std::size_t t = 0; t < ticks.size(); ++t) {
        const int x = namesWidth_ + ticks[t].x;
        band_.SetBrush(kAnnotationInk);
        // A tick 5 rows tall that ends on the base line in the ruler's last row.
        band_.FillRect(x, kPictureRulerHeight - 6, x + 1, kPictureRulerHeight - 1);
        // A negative left means the label had no room and is left out.
        if (lefts[t] >= 0)
            Label(namesWidth_ + lefts[t], 4, ticks[t].label);
    }
    out_.Band(band_);
}

void AnnotatedPictureSink::Band(const MapCanvas& band) {
    // Kept so that a ruler drawn after the bands (bottom-up sinks) uses the map's palette.
    palette_ = band.PaletteInUse();
    band_.SetPalette(palette_);
    band_.SetBand(width_, band.Top() + kPictureRulerHeight, band.Height());
    for (int y = band.Top(); y < band.Top() + band.Height(); ++y)
        std::copy(band.Row(y), band.Row(y) + band.Width(),
                  band_.Row(y + kPictureRulerHeight) + namesWidth_);

    // The names of the blocks that reach these rows, each centred on its block below the
    // block's separator.
    const std::int64_t blockHeight =
        std::max<std::int64_t>(std::int64_t{geometry_.rowPitch} * geometry_.laneCount, 1);
    const std::int64_t top = std::int64_t{band.Top()} - geometry_.rowPitch;
    const std::int64_t from = std::max<std::int64_t>(top / blockHeight, 1);
    // A rough range of candidate blocks, capped at 1 and the chromosome count. For example, pitch
    // 10, 3 lanes, band top 100, height 50: top 90 gives blocks 3 to 5.
    const std::int64_t to =
        std::min<std::int64_t>((top + band.Height()) / blockHeight + 1, geometry_.chromosomeCount);
    const int room = namesWidth_ - 2 * kPictureMargin;
    for (std::int64_t i = from; i <= to; ++i) {
        const std::int64_t blockTop = geometry_.LaneTopWide(static_cast<int>(i), 0);
        // The label sits 2 rows below the block's top, centred in the rest. With a block height of
        // 30, that is (30 − 2 − 7) / 2 = 10, so the label is 12 rows down.
        const std::int64_t y = blockTop + 2 + (blockHeight - 2 - kGlyphHeight) / 2;
        const std::int64_t row = y + kPictureRulerHeight;
        // Only labels with no row inside this band are skipped; partly covered ones are drawn and
        // clipped.
        if (row + kGlyphHeight <= band_.Top() || row >= band_.Top() + band_.Height())
            continue;
        Label(kPictureMargin, static_cast<int>(row), FitText(names_(static_cast<int>(i)), room));
    }
    out_.Band(band_);
}

}  // namespace corvane::map
