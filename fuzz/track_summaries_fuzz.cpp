// Track files drawn from their records' summaries and from their rows. The first byte picks the
// kind and whether the file is made of rows (else the input is the file's text), the second
// "exagerate" and the decimal separator, the next twelve three views (first nucleotide, scale,
// width, whether the last nucleotide ends inside a column). Rows are five bytes each: a name,
// the start's step from the row before, the width (some rows reversed or wide), and the value.
// The file is drawn from its text, then through a store whose summaries have bins of about one
// row and are used for every block (so small files reach them), which makes the record, then
// from the record in every view: every picture, graph range and outcome is the text's.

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
        folder = base + "corvane-summary-fuzz-" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(folder + "t");
        // Every input is a new file under one name: its record is removed first, and made
        // right after its text is drawn.
        tracks::RecordStore::Options options;
        options.background = false;
        options.atMostHalf = false;
        options.settleNs = 0;
        options.summaryRows = 1;
        options.summaryEveryBlock = true;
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

bool SameRange(const Outcome& a, const Outcome& b) {
    const bool sameMin = a.min == b.min || (a.min != a.min && b.min != b.min);
    const bool sameMax = a.max == b.max || (a.max != a.max && b.max != b.max);
    return sameMin && sameMax;
}

// The file of rows the bytes describe, behind a header of the kind's form.
std::string RowsOf(const std::uint8_t* p, std::size_t n, int kind) {
    const char* headers[] = {"#leafy\n", "#clBlue\n#e-3\n", "", "#clGreen\t20\tclRed\t50\n",
                             "#clRed\n#min\t-40\tmax\t60\n"};
    const char* names[] = {"chr1", "chr2", "CHR3", "chrUn"};
    const char* colours[] = {"clRed", "leafy", "255", "$00FF8000"};
    std::string out = headers[kind];
    std::int64_t at = 1;
    for (std::size_t i = 0; i + 5 <= n; i += 5) {
        const std::uint8_t* r = p + i;
        at += r[1] % 64;
        if (r[1] == 255)
            at = r[2] * 8;  // back to an earlier place
        std::int64_t end = at + r[2] % 16;
        if ((r[2] & 0xF0) == 0xF0)
            end = at + r[3] * 4;  // wider than many bins
        if ((r[2] & 0xF0) == 0xE0)
            end = at - r[3] % 20;  // reversed
        out += names[r[0] % 4];
        out += "\t" + std::to_string(at) + "\t" + std::to_string(end) + "\t";
        if (kind == 2) {
            out += colours[r[4] % 4];
        } else {
            out += "x\t" + std::to_string(static_cast<int>(r[4]) - 60) + ((r[3] & 1) ? ".5" : "");
            if (kind == 1)
                out += "\t1\t2\t" + std::string((r[4] & 1) ? "1e-9" : "1");
        }
        out += "\n";
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Setup setup;
    constexpr std::size_t kHead = 14;
    if (size < kHead)
        return 0;
    const char* extensions[] = {"posn", "blast", "expr", "freq", "graph"};
    const int kind = data[0] % 5;
    const std::string entry = std::string("t\\f.") + extensions[kind];
    const bool exaggerate = (data[1] & 1) != 0;
    const char separator = (data[1] & 2) != 0 ? ',' : '.';
    View views[3];
    for (int v = 0; v < 3; ++v) {
        const std::uint8_t* p = data + 2 + 4 * v;
        View& view = views[v];
        view.first = 1 + (p[0] | (p[1] & 0x0F) << 8);
        const std::int32_t scale = 1 + p[2];
        view.width = 1 + p[3] % 120;
        view.last = view.first + view.width * scale - 1 + ((p[1] & 0x10) != 0 ? scale / 2 : 0);
    }
    const std::string path = platform::EntryPath(setup.folder, entry);
    {
        const std::string content =
            (data[0] & 0x80) != 0
                ? RowsOf(data + kHead, size - kHead, kind)
                : std::string(reinterpret_cast<const char*>(data + kHead), size - kHead);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr)
            fuzz::Fail("cannot write " + path);
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    setup.store->Cache().Remove(
        tracks::RecordStore::KeyOf(path, map::TrackKindOf(entry), separator));

    static Outcome text;
    static Outcome shown;
    Draw(setup, views[0], entry, exaggerate, separator, nullptr, text);
    Draw(setup, views[0], entry, exaggerate, separator, setup.store.get(), shown);  // makes it
    for (const View& view : views) {
        Draw(setup, view, entry, exaggerate, separator, nullptr, text);
        Draw(setup, view, entry, exaggerate, separator, setup.store.get(), shown);
        const bool recorded = setup.store->LastDraw() == tracks::RecordStore::Last::Record;
        if (text.result == "drawn" && !recorded)
            fuzz::Fail("no record was made of a file drawn without an error");
        if (shown.result != text.result)
            fuzz::Fail("outcome differs from the text's: " + text.result + " / " + shown.result);
        if (shown.canvas.Pixels() != text.canvas.Pixels())
            fuzz::Fail("picture differs from the text's");
        if (!SameRange(text, shown))
            fuzz::Fail("graph range differs from the text's");
    }
    return 0;
}
