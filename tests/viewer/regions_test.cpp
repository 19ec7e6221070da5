// Regions of interest: fitting to chromosomes, BED in and out, FASTA out, the bands over the map,
// and that the bands never reach the map bitmap or a picture that does not ask for them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/testing.h"
#include "map/picture.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "viewer/fake_host.h"
#include "viewer/regions.h"
#include "viewer/viewer.h"

namespace corvane::viewer {
namespace {

using testing::FakeHost;
using testing::ReadBytes;
using testing::TempDir;

// A picture kept whole in memory.
class Collect : public map::BandSink {
  public:
    // Begin sizes the whole picture once. Band rows are addressed by absolute y from Top, so each
    // band is copied to its own place and the bands fill the picture in any order.
    void Begin(int width, int height) override { picture.SetSize(width, height); }
    void Band(const map::MapCanvas& band) override {
        for (int y = band.Top(); y < band.Top() + band.Height(); ++y)
            std::copy(band.Row(y), band.Row(y) + band.Width(), picture.Row(y));
    }
    map::MapCanvas picture;
};

// The genome is chr1 (1000) and chr2 (250) with CRLF line ends, and chr2 is also known as II. Only
// chr1 has a FASTA file, and one track covers both chromosomes whole.
class Regions : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.Write("_data/colors", "");
        dir.Write("_data/chromosomes", "chr1=1000\r\nchr2=250\r\n");
        dir.Write("_data/aliases", "chr2\tII\n");
        // 100 nucleotides of chr1 in lines of 30, two records joined; chr2 in one line.
        std::string chr1;
        // A fixed pattern from the index, kept in sequence so tests can cut the expected FASTA
        // text straight from it.
        for (int i = 0; i < 1000; ++i)
            chr1 += "ACGT"[(i * 7 + i / 13) % 4];
        sequence = chr1;
        std::string fasta = ">chr1 test\n";
        // Lines of 30 with CRLF ends, so reading must join the lines and drop the carriage
        // returns.
        for (std::size_t i = 0; i < chr1.size(); i += 30)
            fasta += chr1.substr(i, 30) + "\r\n";
        dir.Write("_data/chr1.fasta", fasta);
        dir.Write("a/t.posn", "#clRed\nchr1\t1\t1000\nchr2\t1\t250\n");
        viewer.FormCreate();
        viewer.Timer1Timer();
    }
    const genome::Genome& G() const { return viewer.Genome(); }

    TempDir dir;
    FakeHost host;
    Viewer viewer{host, dir.Path(), "/x/corvane"};
    std::string sequence;
};

TEST_F(Regions, FittedToTheirChromosome) {
    struct Row {
        Region in;
        RegionFit fit;
        std::int32_t first;
        std::int32_t last;
    };
    // Reversed ends are swapped and stay Kept. An end past the chromosome is cut: 200..900 on chr2
    // of 250 gives 200..250, and -5 gives 1. A start past the end, or the unknown chromosome 3, is
    // Refused, and first and last are then not checked.
    for (const Row& row : {Row{{1, 10, 20, "", ""}, RegionFit::Kept, 10, 20},
                           Row{{1, 20, 10, "", ""}, RegionFit::Kept, 10, 20},
                           Row{{2, 200, 900, "", ""}, RegionFit::Cut, 200, 250},
                           Row{{2, -5, 10, "", ""}, RegionFit::Cut, 1, 10},
                           Row{{2, 251, 300, "", ""}, RegionFit::Refused, 0, 0},
                           Row{{3, 1, 2, "", ""}, RegionFit::Refused, 0, 0}}) {
        Region r = row.in;
        EXPECT_EQ(FitRegion(G(), r), row.fit) << row.in.chromosome << ":" << row.in.first;
        if (row.fit != RegionFit::Refused) {
            EXPECT_EQ(r.first, row.first);
            EXPECT_EQ(r.last, row.last);
        }
    }
}

TEST_F(Regions, BedReadWithProblemsByLineAndWrittenByteForByte) {
    const std::string bed =
        "track name=x\n"
        "# comment\n"
        "chr1\t9\t20\tfirst\textra\r\n"
        "II 99 600 cut\n"
        "\n"
        "chrZ\t1\t2\tlost\n"
        "chr1\t50\t40\n"
        "chr1\t5\n"
        "chr2\t300\t400\tbeyond\n"
        "chr1\t0\t1000\n";
    const BedRegions read = ReadBedRegions(bed, G());
    ASSERT_EQ(read.regions.size(), 3u);
    EXPECT_EQ(read.regions[0], (Region{1, 10, 20, "first", ""}));
    EXPECT_EQ(read.regions[1], (Region{2, 100, 250, "cut", ""}));
    EXPECT_EQ(read.regions[2], (Region{1, 1, 1000, "", ""}));
    EXPECT_EQ(read.cut, 1u);
    ASSERT_EQ(read.problems.size(), 4u);
    EXPECT_EQ(read.problems[0], "line 6: no chromosome \"chrZ\" in this genome");
    EXPECT_EQ(read.problems[1].substr(0, 8), "line 7: ");
    EXPECT_EQ(read.problems[2].substr(0, 8), "line 8: ");
    EXPECT_EQ(read.problems[3], "line 9: the region starts beyond the end of chromosome chr2");
    EXPECT_NE(read.Message().find("1 region reached beyond"), std::string::npos);

    // On output, starts become 0-based again, a tab in a name becomes a space, an empty name
    // becomes '.', and chr2 is written under its own name rather than the alias it was read by.
    std::vector<Region> regions = read.regions;
    regions[0].name = "a\tb";
    EXPECT_EQ(BedText(regions, G()), "chr1\t9\t20\ta b\nchr2\t99\t250\tcut\nchr1\t0\t1000\t.\n");
}

TEST_F(Regions, FastaOfEveryRegionCutFromTheSequence) {
    // A header is the name followed by chromosome:first-last, or the range alone when there is no
    // name. Sequence lines hold 80 letters, so 85 letters give a line of 80 and a line of 5.
    viewer.AddRegion({1, 1, 85, "head", ""});
    viewer.AddRegion({1, 991, 1000, "", ""});
    const std::string out = dir.Path() + "regions.fasta";
    viewer.ExportRegionsFasta(out);
    const std::string head = sequence.substr(0, 85);
    EXPECT_EQ(ReadBytes(out), ">head chr1:1-85\n" + head.substr(0, 80) + "\n" + head.substr(80) +
                                  "\n>chr1:991-1000\n" + sequence.substr(990, 10) + "\n");
    // chr2 has no FASTA file: said before anything is written.
    viewer.AddRegion({2, 1, 5, "x", ""});
    // A region on a chromosome with no FASTA file makes the export throw an Error naming the
    // missing file, and no output file is created.
    try {
        viewer.ExportRegionsFasta(dir.Path() + "second.fasta");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("chr2.fasta"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(platform::FileExists(dir.Path() + "second.fasta"));
}

// The genes file is written after SetUp, so a second viewer is started to read it.
TEST_F(Regions, GenesTouchingEachRegionAreCounted) {
    dir.Write("_data/genes",
              "chr1\t100\t200\t+\tg1\nchr1\t250\t150\t-\tg2\n"
              "chr1\t900\t950\t+\tg3\nchr2\t10\t20\t+\tg4\nchrZ\t1\t9\t+\tg5\n");
    FakeHost h;
    Viewer v(h, dir.Path(), "/x/corvane");
    v.FormCreate();
    v.Timer1Timer();
    struct Row {
        Region region;
        std::size_t genes;
    };
    // Both ends count as touching, so 1..100 meets g1 at 100. g2 is given end first and is taken
    // as 150..250, so 200..250 meets g1 and g2, and 201..899 meets only g2. g5 lies on chrZ and is
    // never counted, so the whole of chr1 gives 3.
    const std::vector<Row> rows = {{{1, 1, 99, "", ""}, 0},    {{1, 1, 100, "", ""}, 1},
                                   {{1, 200, 250, "", ""}, 2}, {{1, 201, 899, "", ""}, 1},
                                   {{1, 251, 899, "", ""}, 0}, {{1, 1, 1000, "", ""}, 3},
                                   {{2, 15, 15, "", ""}, 1}};
    for (const Row& row : rows)
        v.AddRegion(row.region);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(v.RegionGeneCount(i), rows[i].genes) << i;
}

TEST(RegionBandsOf, ColumnsOfTheRegionOnItsBlockMergedWhereTheyMeet) {
    map::Geometry g;
    g.first = 1;
    g.last = 1000;
    g.scale = 10;
    g.laneCount = 2;
    g.chromosomeCount = 3;
    g.width = 100;
    g.height = map::MapHeight(3, 2);
    // Columns are (position - first) / scale: 101 and 200 give 10 and 19, and 305 gives 30, so the
    // overlap merges into 10..30 with the right edge exclusive at 31. 600 gives 59..60, and 991
    // gives 99, cut at the width of 100.
    const std::vector<Region> regions = {
        {2, 101, 200, "", ""},    // columns 10..19
        {2, 195, 305, "", ""},    // overlaps: merged to 10..30
        {2, 600, 600, "", ""},    // one nucleotide: one column
        {1, 2000, 3000, "", ""},  // right of the view: none
        {3, 991, 5000, "", ""},   // cut at the right edge
    };
    const std::vector<RegionBand> bands = RegionBands(g, regions);
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[0], (RegionBand{10, g.BlockTop(2), 31, g.BlockBottom(2)}));
    EXPECT_EQ(bands[1], (RegionBand{59, g.BlockTop(2), 60, g.BlockBottom(2)}));
    EXPECT_EQ(bands[2], (RegionBand{99, g.BlockTop(3), 100, g.BlockBottom(3)}));
}

TEST_F(Regions, NeverInTheBitmapOnlyInPicturesThatAskForThem) {
    viewer.ShowTrack(map::TrackEntry::FromText("a\\t.posn"));
    // The shown bitmap and a plain render are kept from before any region exists, to prove that
    // adding one changes neither.
    const map::PixelBuffer before = viewer.ShownPicture().Pixels();
    Collect plainBefore;
    ASSERT_TRUE(viewer.RenderView(plainBefore));

    viewer.AddRegion({1, 101, 300, "r", ""});
    EXPECT_GE(host.regionsChanged, 1);
    viewer.RedrawMap();
    viewer.ShowMap();
    EXPECT_TRUE(viewer.ShownPicture().Pixels() == before);
    Collect plain;
    ASSERT_TRUE(viewer.RenderView(plain));
    EXPECT_TRUE(plain.picture.Pixels() == plainBefore.picture.Pixels());

    Collect marked;
    // The last argument asks for regions; only such a render blends the band over the plain
    // picture.
    ASSERT_TRUE(viewer.RenderView(marked, map::kBandBytes, map::Annotation::None, true));
    const map::Geometry& g = viewer.ShownGeometry();
    const std::vector<RegionBand>& bands = viewer.ShownRegionBands();
    ASSERT_EQ(bands.size(), 1u);
    const RegionBand b = bands[0];
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            const map::Colour under = plain.picture.Pixel(x, y);
            const map::Colour got = marked.picture.Pixel(x, y);
            if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) {
                map::Colour want = 0;
                // Each of the three low bytes blends over*alpha + under*(255-alpha), and adding
                // 127 rounds the division by 255 to the nearest value; outside the band, pixels
                // must equal the plain render.
                for (int shift : {0, 8, 16}) {
                    const int over = (kRegionColour >> shift) & 0xFF;
                    const int u = (under >> shift) & 0xFF;
                    want |= static_cast<map::Colour>(
                                (over * kRegionAlpha + u * (255 - kRegionAlpha) + 127) / 255)
                            << shift;
                }
                ASSERT_EQ(got, want) << x << "," << y;
            } else {
                ASSERT_EQ(got, under) << x << "," << y;
            }
        }
    }
}

TEST_F(Regions, AddedFromTheViewAndTheSelectionAndGoneTo) {
    viewer.ZoomTo(101, 900);
    // The view 101..900 on chr2, named by its alias, is cut to 101..250; the empty return shows
    // that no message is given.
    EXPECT_EQ(viewer.AddViewRegion("II"), "");
    ASSERT_EQ(viewer.Regions().Size(), 1u);
    // The range in view, cut back to chr2's end without a word.
    EXPECT_EQ(viewer.Regions().Items()[0], (Region{2, 101, 250, "", ""}));

    SelectionRegion selection;
    selection.chromosomes = {"chr1", "chr2"};
    selection.selFirstNt = 200;
    selection.selLastNt = 400;
    // A selection over two chromosomes gives one region for each, named by the second argument;
    // chr2's cut to 250 is reported in the returned text.
    const std::string said = viewer.AddSelectionRegions(selection, "cluster");
    EXPECT_NE(said.find("chr2"), std::string::npos) << said;
    ASSERT_EQ(viewer.Regions().Size(), 3u);
    EXPECT_EQ(viewer.Regions().Items()[1], (Region{1, 200, 400, "cluster", ""}));
    EXPECT_EQ(viewer.Regions().Items()[2], (Region{2, 200, 250, "cluster", ""}));

    viewer.RenameRegion(1, "renamed");
    viewer.SetRegionNote(1, "a note");
    EXPECT_EQ(viewer.Regions().Items()[1].name, "renamed");
    EXPECT_EQ(viewer.Regions().Items()[1].note, "a note");
    const std::size_t zooms = viewer.ZoomHistory().size();
    // Going to a region adds one zoom to the history and shows at least its range.
    viewer.GoToRegion(1);
    EXPECT_EQ(viewer.ZoomHistory().size(), zooms + 1);
    EXPECT_LE(viewer.First().Value(), 200);
    EXPECT_GE(viewer.Last().Value(), 400);
    // Removing index 0 shifts the later regions down, so the renamed one becomes first.
    viewer.RemoveRegion(0);
    ASSERT_EQ(viewer.Regions().Size(), 2u);
    EXPECT_EQ(viewer.Regions().Items()[0].name, "renamed");
}

}  // namespace
}  // namespace corvane::viewer
