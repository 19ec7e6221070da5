// Track files drawn from their text and from their records. The first byte picks the kind, the
// second "exagerate", the decimal separator and the view; the rest is the file, written to a
// temporary folder. The file is drawn from its text, then through a store of records (which
// reads the text and makes the record), then again (from the record when the text drew without
// an error): every draw gives the same pixels, graph range and outcome. Then the file is listed
// for several selections from its text and through the store (from the record where it can
// tell every listed row): every listing gives the same bytes.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz_input.h"
#include "genome/genome.h"
#include "map/canvas.h"
#include "map/draw.h"
#include "map/layout.h"
#include "platform/error.h"
#include "platform/file_cache.h"
#include "platform/fs.h"
#include "selection/listing.h"
#include "tracks/records/record_store.h"
#include "tracks/tracks.h"

using namespace corvane;

namespace {

class QuietHost : public tracks::TrackHost {
  public:
    void ShowWarning(const std::string&) override {}
};

struct View {
    std::int32_t first;
    std::int32_t last;
    int width;
};
// The whole of chr1, a zoom that cuts rows at both ends, and a view wider than the genome.
constexpr View kViews[] = {{1, 1000, 100}, {250, 420, 57}, {900, 2600, 170}, {1, 50, 50}};

struct Setup {
    genome::Genome genome;
    std::unique_ptr<genome::ChromosomeLookup> lookup;
    std::string folder;
    std::unique_ptr<tracks::RecordStore> store;
    Setup() {
        genome.chromosomeTable.SetText("#\nchr1=1000\nchr2=500\nCHR3=2000\n");
        genome.chromosomeIndex.SetText("chr1=1\nchr2=2\nCHR3=3\n");
        genome.chromosomeCount = 3;
        genome.genomeSpan = 3000;
        genome.colourTable.SetText("leafy=clGreen\nclRed=$00FF8000\nself=self\n");
        lookup = std::make_unique<genome::ChromosomeLookup>(genome);
        const char* shm = "/dev/shm/";
        const std::string base = std::filesystem::is_directory(shm)
                                     ? std::string(shm)
                                     : std::filesystem::temp_directory_path().string() + "/";
        folder = base + "corvane-record-fuzz-" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(folder + "t");
        // Every input is a new file under one name, so the record of the one before must never
        // be taken for it: each input starts without a record (see below), and the record is
        // made right after the text is drawn.
        tracks::RecordStore::Options options;
        options.background = false;
        options.atMostHalf = false;
        options.settleNs = 0;
        store = std::make_unique<tracks::RecordStore>(
            platform::FileCache(folder + "cache/", std::uint64_t{1} << 30), options);
    }
    ~Setup() { std::filesystem::remove_all(folder); }
};

struct Outcome {
    std::string result;
    long double min = 0;
    long double max = 0;
    map::MapCanvas canvas;
};

void Draw(const Setup& s, const View& view, const std::string& entry, bool exaggerate,
          char separator, tracks::RecordStore* records, Outcome& out) {
    map::Geometry g;
    g.first = view.first;
    g.last = view.last;
    g.scale = map::ScaleFor(view.first, view.last, view.width);
    g.laneCount = 2;
    g.chromosomeCount = 3;
    g.width = view.width;
    g.height = map::MapHeight(3, 2);
    out.result = "drawn";
    out.min = 0;
    out.max = 0;
    out.canvas.SetSize(g.width, g.height);
    out.canvas.SetBrush(map::kWhite);
    out.canvas.FillRect(0, 0, g.width, g.height);
    QuietHost host;
    tracks::TrackContext ctx{out.canvas, g,         s.genome, *s.lookup, s.folder,
                             exaggerate, separator, host,     out.min,   out.max};
    ctx.records = records;
    try {
        tracks::TrackReaders(ctx).DrawTrack(map::TrackEntry::FromText(entry), 1);
    } catch (const Error& e) {
        out.result = e.what();
        if (!out.result.ends_with("' is not a valid integer value"))
            fuzz::Fail("unexpected message: " + out.result);
    }
}

struct Selection {
    const char* names;
    std::int32_t a;
    std::int32_t b;
};
// Chromosomes in other letter cases and unknown ones, narrow and wide ranges, a click, and a
// range beyond the rows' ends.
constexpr Selection kSelections[] = {
    {" chr1 ", 1, 1000},  {" CHR1 chr3 ", 250, 420},    {" chr2 chrx ", 0, 2147483647},
    {" chr1 ", 300, 301}, {" chr1 chr2 chr3 ", -5, 30}, {" chr1 ", 4000, 2000000000}};

std::string List(const Setup& s, const std::string& entry, const Selection& sel, char separator,
                 tracks::RecordStore* records) {
    std::string out;
    try {
        selection::ListTrackRegion(s.folder, entry, sel.names, sel.a, sel.b, separator, out,
                                   records);
    } catch (const Error& e) {
        fuzz::Fail(std::string("the listing failed: ") + e.what());
    }
    return out;
}

bool SameRange(const Outcome& a, const Outcome& b) {
    const bool sameMin = a.min == b.min || (a.min != a.min && b.min != b.min);
    const bool sameMax = a.max == b.max || (a.max != a.max && b.max != b.max);
    return sameMin && sameMax;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Setup setup;
    if (size < 2)
        return 0;
    const char* extensions[] = {"posn", "blast", "expr", "freq", "graph"};
    const std::string entry = std::string("t\\f.") + extensions[data[0] % 5];
    const bool exaggerate = (data[1] & 1) != 0;
    const char separator = (data[1] & 2) != 0 ? ',' : '.';
    const View& view = kViews[(data[1] >> 2) % 4];
    const std::string path = platform::EntryPath(setup.folder, entry);
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr)
            fuzz::Fail("cannot write " + path);
        std::fwrite(data + 2, 1, size - 2, f);
        std::fclose(f);
    }
    setup.store->Cache().Remove(
        tracks::RecordStore::KeyOf(path, map::TrackKindOf(entry), separator));

    static Outcome text;
    static Outcome first;
    static Outcome second;
    Draw(setup, view, entry, exaggerate, separator, nullptr, text);
    Draw(setup, view, entry, exaggerate, separator, setup.store.get(), first);
    if (setup.store->LastDraw() != tracks::RecordStore::Last::Text)
        fuzz::Fail("a new file was drawn from a record");
    Draw(setup, view, entry, exaggerate, separator, setup.store.get(), second);
    const bool recorded = setup.store->LastDraw() == tracks::RecordStore::Last::Record;
    if (text.result == "drawn" && !recorded)
        fuzz::Fail("no record was made of a file drawn without an error");
    if (text.result != "drawn" && recorded)
        fuzz::Fail("a file whose drawing failed was drawn from a record");
    for (const Outcome* o : {&first, &second}) {
        if (o->result != text.result)
            fuzz::Fail("outcome differs from the text's: " + text.result + " / " + o->result);
        if (o->canvas.Pixels() != text.canvas.Pixels())
            fuzz::Fail("picture differs from the text's");
        if (!SameRange(text, *o))
            fuzz::Fail("graph range differs from the text's");
    }
    for (const Selection& sel : kSelections) {
        if (List(setup, entry, sel, separator, setup.store.get()) !=
            List(setup, entry, sel, separator, nullptr))
            fuzz::Fail(std::string("listing of") + sel.names + "differs from the text's");
    }
    return 0;
}
