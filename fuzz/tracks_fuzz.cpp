// Every track reader, from memory. The first byte picks the kind (and for graph tracks how many
// rows the first pass records), the second how the file is read (piece size, halves),
// "exagerate" and the decimal separator; the rest is the file. The
// file is drawn twice, once in one piece on one thread and once the other way, over a small
// genome with a colour alias: both give the same pixels, the same graph range and the same
// outcome, which is a picture or one of the user's two errors.

#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_input.h"
#include "genome/genome.h"
#include "map/canvas.h"
#include "map/draw.h"
#include "map/layout.h"
#include "platform/byte_source.h"
#include "platform/error.h"
#include "tracks/tracks.h"

using namespace corvane;

namespace {

class QuietHost : public tracks::TrackHost {
  public:
    void ShowWarning(const std::string&) override {}
};

struct Setup {
    genome::Genome genome;
    std::unique_ptr<genome::ChromosomeLookup> lookup;
    map::Geometry geometry;
    std::string folder = "/nonexistent/";
    Setup() {
        genome.chromosomeTable.SetText("#\nchr1=1000\nchr2=500\nCHR3=2000\n");
        genome.chromosomeIndex.SetText("chr1=1\nchr2=2\nCHR3=3\n");
        genome.chromosomeCount = 3;
        genome.genomeSpan = 3000;
        genome.colourTable.SetText("leafy=clGreen\nclRed=$00FF8000\nself=self\n");
        lookup = std::make_unique<genome::ChromosomeLookup>(genome);
        geometry.first = 1;
        geometry.last = 1000;
        geometry.scale = 10;
        geometry.laneCount = 2;
        geometry.chromosomeCount = 3;
        geometry.width = 100;
        geometry.height = map::MapHeight(3, 2);
    }
};

struct Outcome {
    std::string result;
    long double min = 0;
    long double max = 0;
    map::MapCanvas canvas;  // kept from run to run: fresh memory per run costs most of a run
};

void Draw(const Setup& s, map::TrackKind kind, std::string_view file, bool exaggerate,
          char separator, const tracks::ReadOptions& read, Outcome& out) {
    out.result = "drawn";
    out.min = 0;
    out.max = 0;
    out.canvas.SetSize(s.geometry.width, s.geometry.height);
    QuietHost host;
    tracks::TrackContext ctx{out.canvas, s.geometry, s.genome, *s.lookup, s.folder,
                             exaggerate, separator,  host,     out.min,   out.max};
    ctx.read = read;
    try {
        tracks::DrawTrackFrom(ctx, kind, platform::ByteSource::InMemory(file), 1);
    } catch (const Error& e) {
        out.result = e.what();
        if (!out.result.ends_with("' is not a valid integer value"))
            fuzz::Fail("unexpected message: " + out.result);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Setup setup;
    if (size < 2)
        return 0;
    const map::TrackKind kinds[] = {map::TrackKind::Posn, map::TrackKind::Blast,
                                    map::TrackKind::Expr, map::TrackKind::Freq,
                                    map::TrackKind::Graph};
    const map::TrackKind kind = kinds[data[0] % 5];
    // For graph tracks: how many rows the first pass may record for the second (0, 2, 8 or
    // all; 12 bytes a row, half for each half of the file).
    const std::size_t budgets[] = {0, 48, 192, std::size_t{32} << 20};
    const std::size_t budget = budgets[(data[0] / 5) % 4];
    const unsigned how = data[1];
    const std::string_view file(reinterpret_cast<const char*>(data + 2), size - 2);
    const bool exaggerate = (how & 1) != 0;
    const char separator = (how & 2) != 0 ? ',' : '.';
    tracks::ReadOptions other;
    other.chunkBytes = 1 + ((how >> 2) & 31) * 3;  // 1 to 94 bytes
    other.splitFrom = (how & 128) != 0 ? 0 : UINT64_MAX;
    other.layerBudget = UINT64_MAX;
    other.recordBudget = budget;
    // The reference: one piece, one thread, graph files read twice.
    const tracks::ReadOptions whole{std::size_t{1} << 20, UINT64_MAX, UINT64_MAX, 0};

    static Outcome a;
    static Outcome b;
    Draw(setup, kind, file, exaggerate, separator, whole, a);
    Draw(setup, kind, file, exaggerate, separator, other, b);
    if (a.result != b.result)
        fuzz::Fail("outcome depends on how the file is read: " + a.result + " / " + b.result);
    if (a.canvas.Pixels() != b.canvas.Pixels())
        fuzz::Fail("picture depends on how the file is read");
    const bool sameMin = a.min == b.min || (a.min != a.min && b.min != b.min);
    const bool sameMax = a.max == b.max || (a.max != a.max && b.max != b.max);
    if (!sameMin || !sameMax)
        fuzz::Fail("graph range depends on how the file is read");
    return 0;
}
