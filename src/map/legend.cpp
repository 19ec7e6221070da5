/*
 * Wraps a band sink so that the picture it receives gets legend rows below the map. Begin grows
 * the height by LegendHeight and, for a bottom-up sink, sends the legend band at once; otherwise
 * End sends it after the map's bands, just before out's End. The legend is drawn in band_, whose
 * top row is mapHeight_, so its coordinates are rows of the whole picture.
 */
#include "map/legend.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "map/annotate.h"
#include "map/bitmapfont.h"
#include "platform/error.h"

namespace corvane::map {

// One line per entry plus the scale line, with a margin above and below: 3 entries give 4 x 12 + 2
// x kPictureMargin rows.
int LegendHeight(std::size_t entries) {
    return static_cast<int>(entries + 1) * kLegendLineHeight + 2 * kPictureMargin;
}

LegendPictureSink::LegendPictureSink(BandSink& out, Legend legend)
    : out_(out), legend_(std::move(legend)), palette_(legend_.palette) {}

void LegendPictureSink::Begin(int width, int height) {
    // Summed in 64 bits so the limit check sees the true total before it is narrowed for
    // out_.Begin.
    const std::int64_t total = std::int64_t{height} + LegendHeight(legend_.entries.size());
    if (total > std::numeric_limits<std::int32_t>::max())
        throw Error("The picture with its legend would be larger than a picture can be (" +
                    std::to_string(width) + " x " + std::to_string(total) + " pixels).");
    width_ = width;
    mapHeight_ = height;
    out_.Begin(width, static_cast<int>(total));
    // A bottom-up sink takes the bottom band first, and the legend is the bottom band.
    if (out_.BottomUp())
        LegendBand();
}

void LegendPictureSink::End() {
    if (!out_.BottomUp())
        LegendBand();
    out_.End();
}

void LegendPictureSink::LegendBand() {
    band_.SetPalette(palette_);
    band_.SetBand(width_, mapHeight_, LegendHeight(legend_.entries.size()));
    const int textX = kPictureMargin + kLegendSwatch + kPictureMargin;
    // Width left for text after the swatch and margins, never below 0; FitText shortens each
    // caption to it.
    const int room = std::max(width_ - textX - kPictureMargin, 0);
    const auto label = [&](int y, const std::string& text) {
        const std::string shown = FitText(text, room);
        // A sink that keeps text gets the caption as text, so the band holds only swatches; any
        // other sink gets it drawn into the band's pixels.
        if (out_.TakesText())
            out_.Text(FigureText{textX, y, shown, kAnnotationInk});
        else
            DrawText(band_, textX, y, shown, kAnnotationInk);
    };
    int y = mapHeight_ + kPictureMargin;
    for (const LegendEntry& entry : legend_.entries) {
        if (entry.colour) {
            band_.SetBrush(*entry.colour);
            // The swatch starts one row below the line's top and is kLegendSwatch pixels square;
            // an entry without a colour gets no swatch but keeps its line.
            band_.FillRect(kPictureMargin, y + 1, kPictureMargin + kLegendSwatch,
                           y + 1 + kLegendSwatch);
        }
        label(y, entry.caption);
        y += kLegendLineHeight;
    }
    label(y, std::to_string(legend_.scale) + " nt/pixel");
    out_.Band(band_);
}

}  // namespace corvane::map
