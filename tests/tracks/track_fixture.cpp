/*
 * Builds the shared fixture for the track drawing tests: the constructor fills a three-chromosome
 * genome and two colour aliases, creates the chromosome lookup from that genome and lays out the
 * default view. Layout can be called again to re-lay the map for another view or lane count and
 * repaint it. Draw writes a track file into the temporary folder and hands a reader a context
 * built from the fixture's fields. The pixel helpers then read the canvas back, judged against the
 * background that the last Layout recorded.
 */
#include "tracks/track_fixture.h"

namespace corvane::tracks {

TrackTest::TrackTest() {
    genome.chromosomeTable.Add("#");
    const char* names[] = {"chr1", "chr2", "chr3"};
    const char* lengths[] = {"1000", "500", "2000"};
    for (int i = 0; i < 3; ++i) {
        genome.chromosomeTable.Add(std::string(names[i]) + "=" + lengths[i]);
        // The index gives each name its one-based number, chr1=1 to chr3=3.
        genome.chromosomeIndex.Add(std::string(names[i]) + "=" + std::to_string(i + 1));
    }
    genome.chromosomeCount = 3;
    // 1000 + 500 + 2000 nucleotides.
    genome.genomeSpan = 3000;
    // An alias, and an alias that shadows a colour identifier.
    genome.colourTable.Add("leafy=clGreen");
    genome.colourTable.Add("clYellow=$00112233");
    // Created only after the tables above are filled, since it is built from the genome.
    lookup = std::make_unique<genome::ChromosomeLookup>(genome);
    folder = dir.Path();
    Layout(1, 1000, 100, 1);
}

void TrackTest::Layout(std::int32_t first, std::int32_t last, int width, int lanes,
                       map::Colour bg) {
    geometry.first = first;
    geometry.last = last;
    geometry.laneCount = lanes;
    geometry.chromosomeCount = genome.chromosomeCount;
    geometry.width = width;
    geometry.height = map::MapHeight(genome.chromosomeCount, lanes);
    geometry.scale = map::ScaleFor(first, last, width);
    canvas.SetSize(geometry.width, geometry.height);
    // Recorded so that PaintedRows can tell drawn pixels from the fill.
    background = bg;
    canvas.SetBrush(bg);
    canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
}

TrackContext TrackTest::Context() {
    return TrackContext{canvas,     geometry, genome, *lookup,  folder,
                        exaggerate, '.',      host,   graphMin, graphMax};
}

void TrackTest::Draw(void (*reader)(TrackContext&, const std::string&, int), const std::string& rel,
                     const std::string& content, int lane) {
    dir.Write(rel, content);
    std::string entry = rel;
    // The file is written with '/' between parts but the reader is handed the entry with '\\', so
    // "T/a.posn" reaches it as "T\\a.posn".
    for (char& c : entry) {
        if (c == '/')
            c = '\\';
    }
    TrackContext ctx = Context();
    reader(ctx, entry, lane);
}

map::Colour TrackTest::LaneColour(int c, int lane, int x) const {
    const int top = geometry.LaneTop(c, lane);
    const map::Colour first = canvas.Pixel(x, top);
    // Scans 20 rows down from the lane's top, and any pixel that differs from the top one makes
    // the answer kMixed.
    for (int y = top; y < top + 20; ++y) {
        if (canvas.Pixel(x, y) != first)
            return kMixed;
    }
    return first;
}

std::vector<int> TrackTest::ColumnsOf(int y, map::Colour colour) const {
    std::vector<int> out;
    for (int x = 0; x < canvas.Width(); ++x) {
        if (canvas.Pixel(x, y) == colour)
            out.push_back(x);
    }
    return out;
}

std::vector<int> TrackTest::PaintedRows(int x) const {
    std::vector<int> out;
    for (int y = 0; y < canvas.Height(); ++y) {
        if (canvas.Pixel(x, y) != background)
            out.push_back(y);
    }
    return out;
}

std::vector<int> Span(int a, int b) {
    std::vector<int> out;
    for (int i = a; i <= b; ++i)
        out.push_back(i);
    return out;
}

}  // namespace corvane::tracks
