// Map images: the whole genome at a fixed width and the shown picture, as BMP files.

#include "map/bmp.h"
#include "map/draw.h"
#include "platform/error.h"
#include "viewer/viewer.h"

namespace corvane::viewer {

void Viewer::SaveGenomeMap1Click() {
    SaveGenomeMap(folders_.program + kGenomeMapFile, kGenomeMapWidth);
}

void Viewer::SaveMap1Click() {
    SaveScreenMap(folders_.program + kScreenMapFile);
}

void Viewer::SaveGenomeMap(const std::string& path, int width) {
    RenderGenomeMap(width,
                    [&](const map::MapCanvas& picture) { map::WriteBmpFile(path, picture); });
}

void Viewer::SaveScreenMap(const std::string& path) {
    if (shown_.Width() == 0 || shown_.Height() == 0)
        return;
    const BusyScope busy(host_);
    map::WriteBmpFile(path, shown_);
}

void Viewer::RenderGenomeMap(int width, const std::function<void(const map::MapCanvas&)>& use) {
    if (!genomeLoaded_ || redrawing_)
        return;
    if (width < 1)
        throw Error("The width of the genome picture must be at least 1 pixel.");
    const BusyScope busy(host_);
    const map::Geometry saved = geometry_;
    const int savedWidth = mapBitmap_.Width();
    const int savedHeight = mapBitmap_.Height();
    // Width, range and scale go back before the map is redrawn from the range controls; the
    // bitmap gives its whole-genome memory back at once.
    auto restore = [&] {
        geometry_ = saved;
        mapBitmap_.SetSize(savedWidth, savedHeight);
    };
    try {
        {
            const DrawingScope drawing(redrawing_);
            const int lanes = LaneCount();
            geometry_.first = 1;
            geometry_.last = genome_.genomeSpan;
            // GenomeSpan div width, but at least 1 (a genome narrower than the picture).
            geometry_.scale = map::ScaleFor(1, genome_.genomeSpan, width);
            geometry_.laneCount = lanes;
            geometry_.chromosomeCount = genome_.chromosomeCount;
            geometry_.width = width;
            geometry_.height = map::MapHeight(genome_.chromosomeCount, lanes);
            mapBitmap_.SetSize(geometry_.width, geometry_.height);  // all white
            DrawMapContent();
        }
        use(mapBitmap_);
    } catch (...) {
        restore();
        // The redraw that puts the view back may fail the same way (a bad colour); the first
        // error is the one the user sees.
        try {
            RedrawMap();
        } catch (...) {
        }
        throw;
    }
    restore();
    RedrawMap();
}

}  // namespace corvane::viewer
