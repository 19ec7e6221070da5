// The pointer read-out, the selection flow through the gene list dialog, zooms and the export,
// with a host that records what the window would show.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/testing.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "selection/listing.h"
#include "tracks/records/record_store.h"
#include "viewer/fake_host.h"
#include "viewer/viewer.h"

namespace corvane::viewer {
namespace {

using testing::FakeHost;
using testing::ReadBytes;
using testing::TempDir;

constexpr ShiftState kNone{};
constexpr ShiftState kShift{.shift = true};

// Four chromosomes, the longest 12,000 nt: span 13,000, and on the 1000-pixel map 13 nt per
// column. Blocks of one lane at rows 20, 40, 60 and 80 (each 20 high, its top 2 rows white).
class SelectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.Write("_data/colors", "gene=clNavy\n");
        dir.Write("_data/chromosomes", "chr1=1500\nchr2=12000\nchr3=700\nmy chr=900\n");
        viewer.FormCreate();
        viewer.Timer1Timer();
        ASSERT_EQ(viewer.Scale(), 13);
    }
    // A drag from (x1, y1) to (x2, y2) with the left button, released with shift.
    void Drag(int x1, int y1, int x2, int y2, ShiftState shift = kNone) {
        viewer.ImageMouseDown(MouseButton::Left, kNone, x1, y1);
        viewer.ImageMouseMove(ShiftState{.left = true}, x2, y2);
        viewer.ImageMouseUp(MouseButton::Left, shift, x2, y2);
    }
    void Display(const std::string& folder, const std::string& name, const std::string& kind,
                 const std::string& content) {
        dir.Write(folder + "/" + name + "." + kind, content);
        viewer.TrackMenuClick({folder}, name, kind);
    }
    TempDir dir;
    FakeHost host;
    std::unique_ptr<tracks::RecordStore> records = tracks::RecordStore::FromEnvironment({});
    Viewer viewer{host, dir.Path(), "/x/corvane", records.get()};
};

TEST_F(SelectionTest, ReadOutWithoutTracks) {
    struct Case {
        int x;
        int y;
        const char* text;
    };
    const Case cases[] = {
        // Chromosome 3 at X = 5, Y = 65: nt = 5 x 13 + 1 = 66 to 79; "%4d" pads.
        {5, 65, "X=   5: Y=  65 | chromosome num=   3: id=chr3: nt=66-79"},
        {0, 22, "X=   0: Y=  22 | chromosome num=   1: id=chr1: nt=1-14"},
        {68, 99, "X=  68: Y=  99 | chromosome num=   4: id=my chr: nt=885-898"},
        {5, 10, ""},    // white top margin
        {5, 60, ""},    // white separator at the top of a block
        {5, 61, ""},    // its second row
        {500, 65, ""},  // white space right of chromosome 3's end
        {5, 105, ""},   // bottom margin
        {5, 5000, ""},  // below the map: held at its height, outside every block
        {-3, 45, "X=  -3: Y=  45 | chromosome num=   2: id=chr2: nt=-38--25"},  // left of it
        {5, -30, ""},                                                           // above the map
    };
    for (const Case& c : cases) {
        viewer.ImageMouseMove(kNone, c.x, c.y);
        EXPECT_EQ(host.status, c.text) << c.x << "," << c.y;
    }
}

TEST_F(SelectionTest, ReadOutShowsTheScrolledYAndTheTrackOfTheLane) {
    dir.Write("t/a.posn", "#clRed\n");
    dir.Write("t/b.posn", "#clRed\n");
    dir.Write("t/c.graph", "");
    viewer.TrackMenuClick({"t"}, "a", "posn");
    viewer.TrackMenuClick({"t"}, "b", "posn");
    viewer.TrackMenuClick({"t"}, "c", "graph");
    // Three lanes: Y = 165 is chromosome 145 div 60 + 1 = 3, lane 145 div 20 - 2 x 3 = 1.
    viewer.ImageMouseMove(kNone, 5, 165);
    EXPECT_EQ(host.status, "X=   5: Y= 165 | chromosome num=   3: id=chr3: nt=66-79 |t\\b.posn");
    viewer.VScrollBarChange(100);
    viewer.ImageMouseMove(kNone, 5, 165);
    EXPECT_EQ(host.status, "X=   5: Y= 265 | chromosome num=   3: id=chr3: nt=66-79 |t\\b.posn");
    // A layout pass puts the picture back at the top.
    viewer.PanScrollResize();
    viewer.ImageMouseMove(kNone, 5, 259);
    EXPECT_EQ(host.status, "X=   5: Y= 259 | chromosome num=   4: id=my chr: nt=66-79 |t\\c.graph");
}

TEST_F(SelectionTest, DragShowsRangeAndOutlineAndKeepsTheOutlineAfterRelease) {
    viewer.ImageMouseDown(MouseButton::Left, kNone, 50, 30);
    EXPECT_TRUE(viewer.SelectionActive());
    viewer.ImageMouseMove(ShiftState{.left = true}, 10, 500);
    // Right to left shows the same range; the outline stops at the bitmap height (120).
    EXPECT_EQ(host.status, "nt=131-651");
    ASSERT_TRUE(host.outline);
    EXPECT_EQ(host.outline->first, (Point{50, 30}));
    EXPECT_EQ(host.outline->second, (Point{10, 120}));
    EXPECT_EQ(viewer.SelectionEnd(), (Point{10, 120}));
    viewer.ImageMouseUp(MouseButton::Left, kNone, 10, 500);
    EXPECT_FALSE(viewer.SelectionActive());
    EXPECT_EQ(host.status, "nt=131-651");
    EXPECT_TRUE(host.outline) << "the outline stays after the release";
    EXPECT_EQ(host.listings.size(), 1u);
    // The next left press removes it.
    viewer.ImageMouseDown(MouseButton::Left, kNone, 1, 1);
    EXPECT_FALSE(host.outline);
}

TEST_F(SelectionTest, OtherButtonsNeitherSelectNorList) {
    viewer.ImageMouseMove(kNone, 5, 65);
    viewer.ImageMouseDown(MouseButton::Right, kNone, 5, 65);  // over a coloured pixel
    EXPECT_NE(host.status, "");
    viewer.ImageMouseDown(MouseButton::Middle, kNone, 5, 10);  // over white
    EXPECT_EQ(host.status, "");
    EXPECT_FALSE(viewer.SelectionActive());
    viewer.ImageMouseUp(MouseButton::Right, kNone, 40, 90);
    viewer.ImageMouseUp(MouseButton::Left, kNone, 40, 90);  // no press began it
    EXPECT_TRUE(host.listings.empty());
    EXPECT_TRUE(viewer.ZoomHistory().empty());
}

TEST_F(SelectionTest, ShiftAloneZoomsToTheDraggedRange) {
    Drag(10, 30, 50, 70, kShift);
    EXPECT_TRUE(host.listings.empty());
    EXPECT_EQ(viewer.ZoomHistory(), (std::vector<std::string>{"131\t651"}));
    // The range controls keep the range at least as wide as the map.
    EXPECT_EQ(viewer.First().Value(), 131);
    EXPECT_EQ(viewer.Last().Value(), 1131);
}

TEST_F(SelectionTest, ShiftWithAnythingElseLists) {
    const ShiftState others[] = {{.shift = true, .ctrl = true},
                                 {.shift = true, .alt = true},
                                 {.shift = true, .right = true},
                                 {.shift = true, .doubleClick = true},
                                 kNone};
    for (const ShiftState& s : others)
        Drag(10, 30, 50, 70, s);
    EXPECT_EQ(host.listings.size(), std::size(others));
    EXPECT_TRUE(viewer.ZoomHistory().empty());
}

TEST_F(SelectionTest, ShiftDragLeftOfTheMapRecordsTheRangeAsDragged) {
    Drag(-20, 30, 30, 30, kShift);
    EXPECT_EQ(viewer.ZoomHistory(), (std::vector<std::string>{"-259\t391"}));
    EXPECT_EQ(viewer.First().Value(), 1);
}

TEST_F(SelectionTest, PositionsFarOutsideTheMapAreHeldAt32Bits) {
    viewer.ImageMouseDown(MouseButton::Left, kNone, -2000000000, 30);
    viewer.ImageMouseMove(ShiftState{.left = true}, 2000000000, 30);
    EXPECT_EQ(host.status, "nt=-2147483648-2147483647");
    viewer.ImageMouseUp(MouseButton::Left, kNone, 2000000000, 30);
    ASSERT_EQ(host.regions.size(), 1u);
    EXPECT_EQ(host.regions[0].selFirstNt, 1);
    EXPECT_EQ(host.regions[0].selLastNt, 2147483647);
}

TEST_F(SelectionTest, BlocksCrossedStrictly) {
    struct Case {
        int y1;
        int y2;
        const char* names;  // nullptr: nothing selected, no dialog
    };
    const Case cases[] = {
        {40, 60, nullptr},               // exactly block 2's top and bottom
        {39, 61, " chr1 chr2 chr3 "},    // just outside them
        {50, 50, " chr2 "},              // a click inside block 2
        {90, 50, " chr2 chr3 my chr "},  // block 4 up to block 2
        {10, 15, nullptr},               // top margin
        {-50, 500, " chr1 chr2 chr3 my chr "},
        {100, 130, nullptr},  // block 4's bottom and below
    };
    for (const Case& c : cases) {
        host.regions.clear();
        Drag(10, c.y1, 20, c.y2);
        if (c.names == nullptr) {
            EXPECT_TRUE(host.regions.empty()) << c.y1 << "-" << c.y2;
            continue;
        }
        ASSERT_EQ(host.regions.size(), 1u) << c.y1 << "-" << c.y2;
        EXPECT_EQ(host.regions[0].selectedChromosomes, c.names);
    }
}

TEST_F(SelectionTest, RangeOfTheSelection) {
    struct Case {
        int x1;
        int x2;
        std::int32_t a;
        std::int32_t b;
    };
    const Case cases[] = {
        {10, 20, 131, 261}, {20, 10, 131, 261}, {7, 7, 92, 92},  // a click
        {-10, 20, 1, 261},                                       // a raised to 1
        {-10, -5, 1, -64},                                       // b not limited
    };
    for (const Case& c : cases) {
        host.regions.clear();
        Drag(c.x1, 50, c.x2, 50);
        ASSERT_EQ(host.regions.size(), 1u);
        EXPECT_EQ(host.regions[0].selFirstNt, c.a) << c.x1 << " " << c.x2;
        EXPECT_EQ(host.regions[0].selLastNt, c.b) << c.x1 << " " << c.x2;
    }
}

TEST_F(SelectionTest, ListingOfEveryTrackInDisplayOrder) {
    Display("t", "genes", "posn",
            "#clRed\nchr2\t100\t200\tg1\nchr1\t100\t200\tg2\nchr2\t5000\t5100\tg3\n");
    Display("t", "hits", "blast", "#clGreen\n#e-5\nchr2\t150\t160\tq\t1\t2\t1e-9\n");
    // Two lanes: chromosome 2 has rows 60..100. Columns 10..20: nucleotides 131 to 261.
    Drag(10, 65, 20, 95);
    ASSERT_EQ(host.listings.size(), 1u);
    EXPECT_EQ(host.listings[0],
              "posn\tt\\genes\tclRed\nchr2\t101\t100\t200\tg1\n\n"
              "blast\tt\\hits\tclGreen\t< 1E-5\nchr2\t11\t150\t160\tq\t1\t2\t1e-9\n\n");
    EXPECT_EQ(host.regions[0].chromosomes, (std::vector<std::string>{"chr2"}));
}

// Listings and the rows under the pointer take an unchanged file's rows through the record that
// redraws made of it, and from its text once the File menu switches records off.
TEST_F(SelectionTest, ListingsUseTheRecordsOfRedrawsUnlessSwitchedOff) {
    // Rows enough for a record (one takes at most half its file).
    std::string content = "#clRed\nchr2\t100\t200\tg1\n";
    for (int i = 1; i <= 1400; ++i)
        content += "chr1\t" + std::to_string(i) + "\t" + std::to_string(i + 9) + "\tgene of chr1\n";
    dir.Write("t/genes.posn", content);
    // A file changed within the stamps' granularity gets no record.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    viewer.TrackMenuClick({"t"}, "genes", "posn");
    tracks::RecordStore* store = records.get();
    ASSERT_NE(store, nullptr) << "the tests' cache folder is not set";
    store->Drain();
    // One lane: chromosome 2 has rows 40..60. Columns 5..20: nucleotides 66 to 261.
    const std::string listing = "posn\tt\\genes\tclRed\nchr2\t101\t100\t200\tg1\n\n";
    Drag(5, 45, 20, 55);
    ASSERT_EQ(host.listings.size(), 1u);
    EXPECT_EQ(host.listings[0], listing);
    EXPECT_EQ(selection::LastListedFrom(), selection::ListedFrom::Record);
    const auto rows = viewer.RowsAtPointer(10, 50);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rows, std::vector<std::string>{"chr2\t101\t100\t200\tg1"});
    EXPECT_EQ(selection::LastListedFrom(), selection::ListedFrom::Record);

    viewer.SetTrackRecords(false);
    Drag(5, 45, 20, 55);
    ASSERT_EQ(host.listings.size(), 2u);
    EXPECT_EQ(host.listings[1], listing);
    EXPECT_EQ(selection::LastListedFrom(), selection::ListedFrom::Text);
    ASSERT_TRUE(viewer.RowsAtPointer(10, 50));
    EXPECT_EQ(selection::LastListedFrom(), selection::ListedFrom::Text);
}

// A viewer keeps and uses records only in the store it was handed: one given none lists every
// track from its text, also where another viewer's store holds a record of the file.
TEST_F(SelectionTest, AViewerGivenNoRecordStoreListsFromTheText) {
    std::string content = "#clRed\nchr2\t100\t200\tg1\n";
    for (int i = 1; i <= 1400; ++i)
        content += "chr1\t" + std::to_string(i) + "\t" + std::to_string(i + 9) + "\tgene of chr1\n";
    dir.Write("t/genes.posn", content);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    viewer.TrackMenuClick({"t"}, "genes", "posn");
    tracks::RecordStore* store = records.get();
    ASSERT_NE(store, nullptr) << "the tests' cache folder is not set";
    store->Drain();
    Drag(5, 45, 20, 55);
    ASSERT_EQ(selection::LastListedFrom(), selection::ListedFrom::Record);

    FakeHost otherHost;
    Viewer alone(otherHost, dir.Path(), "/x/corvane");
    EXPECT_FALSE(alone.TrackRecords());
    EXPECT_EQ(alone.ListingRecords(), nullptr);
    alone.FormCreate();
    alone.Timer1Timer();
    alone.TrackMenuClick({"t"}, "genes", "posn");
    alone.ImageMouseDown(MouseButton::Left, kNone, 5, 45);
    alone.ImageMouseMove(ShiftState{.left = true}, 20, 55);
    alone.ImageMouseUp(MouseButton::Left, kNone, 20, 55);
    ASSERT_EQ(otherHost.listings.size(), 1u);
    EXPECT_EQ(otherHost.listings[0], "posn\tt\\genes\tclRed\nchr2\t101\t100\t200\tg1\n\n");
    EXPECT_EQ(selection::LastListedFrom(), selection::ListedFrom::Text);
    EXPECT_TRUE(viewer.TrackRecords());
}

TEST_F(SelectionTest, ZoomInFromTheDialogZoomsClosingDoesNot) {
    Drag(10, 45, 100, 55);
    EXPECT_TRUE(viewer.ZoomHistory().empty());
    EXPECT_EQ(viewer.First().Value(), 1);
    host.onGeneList = [] { return true; };
    Drag(10, 45, 100, 55);
    EXPECT_EQ(viewer.ZoomHistory(), (std::vector<std::string>{"131\t1301"}));
    EXPECT_EQ(viewer.First().Value(), 131);
    EXPECT_EQ(viewer.Last().Value(), 1301 < 131 + 1000 ? 1131 : 1301);
}

TEST_F(SelectionTest, TrackThatDisappearedStopsTheListing) {
    Display("t", "genes", "posn", "#clRed\n");
    ASSERT_TRUE(std::filesystem::remove(dir.Path() + "t/genes.posn"));
    const int shows = host.shows;
    viewer.ImageMouseDown(MouseButton::Left, kNone, 10, 45);
    try {
        viewer.ImageMouseUp(MouseButton::Left, kNone, 20, 55);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + dir.Path() + "t/genes.posn\". No such file or directory");
    }
    EXPECT_TRUE(host.listings.empty());
    EXPECT_EQ(host.shows, shows);
    EXPECT_FALSE(viewer.SelectionActive());
}

// The export of the dialog: every selected chromosome by its whole name, a warning and no file
// for a missing FASTA file, the busy pointer restored.
TEST_F(SelectionTest, ExportFromTheDialog) {
    dir.Write("_data/chr2.fasta", ">chr2\n" + std::string(300, 'C') + "\n");
    dir.Write("_data/my chr.fasta", ">mine\nACGTACGT\n");
    std::string said;
    host.onGeneList = [&] {
        said = viewer.BtnSaveSeqsClick();
        return false;
    };
    // Blocks 2 to 4, nucleotides 1 to 131.
    Drag(0, 45, 10, 95);
    // The dialog's status says where the files went.
    EXPECT_EQ(said, "2 sequences saved to " + dir.Path() +
                        "_seqs/: chr2_fragment.fasta, my chr_fragment.fasta");
    EXPECT_EQ(host.listings, (std::vector<std::string>{""}));
    EXPECT_EQ(host.warnings, (std::vector<std::string>{"Fasta file not found: chr3.fasta"}));
    EXPECT_EQ(ReadBytes(dir.Path() + "_seqs/chr2_fragment.fasta"),
              ">chr2  -> Selected Nucleotides: 1 - 131\r\n" + std::string(80, 'C') + "\r\n" +
                  std::string(51, 'C') + "\r\n");
    EXPECT_EQ(ReadBytes(dir.Path() + "_seqs/my chr_fragment.fasta"),
              ">mine  -> Selected Nucleotides: 1 - 8\r\nACGTACGT\r\n");
    EXPECT_FALSE(platform::FileExists(dir.Path() + "_seqs/chr3_fragment.fasta"));
    EXPECT_FALSE(platform::FileExists(dir.Path() + "_seqs/my_fragment.fasta"));
    EXPECT_EQ(host.busyDepth, 0);
    EXPECT_GE(host.maxBusyDepth, 1);

    // One file: its whole path. None: why not. Many: the first few and how many more.
    struct Case {
        int y1, y2;
        std::string said;
    };
    const Case cases[] = {
        {45, 45, "Sequence saved to " + dir.Path() + "_seqs/chr2_fragment.fasta"},
        {65, 65,
         "No sequence saved: no FASTA file of the selected chromosomes in " + dir.Path() +
             "_data/"},
    };
    for (const Case& c : cases) {
        said.clear();
        Drag(0, c.y1, 10, c.y2);
        EXPECT_EQ(said, c.said);
    }
    dir.Write("_data/chr1.fasta", ">chr1\nAC\n");
    dir.Write("_data/chr3.fasta", ">chr3\nAC\n");
    Drag(0, 25, 10, 95);
    EXPECT_EQ(said, "4 sequences saved to " + dir.Path() +
                        "_seqs/: chr1_fragment.fasta, chr2_fragment.fasta, chr3_fragment.fasta "
                        "and 1 more");
    EXPECT_EQ(host.warnings.size(), 2u);
}

TEST_F(SelectionTest, FailedExportRestoresTheBusyPointerAndKeepsWrittenFiles) {
    dir.Write("_data/chr1.fasta", ">chr1\nAC\n");
    dir.Write("_data/chr2.fasta", ">chr2\nAC\n");
    dir.MakeDir("_seqs/chr2_fragment.fasta");  // a folder where the file belongs
    EXPECT_THROW(viewer.SaveSequences({"chr1", "chr2", "chr3"}, 1, 10), Error);
    EXPECT_EQ(host.busyDepth, 0);
    EXPECT_TRUE(platform::FileExists(dir.Path() + "_seqs/chr1_fragment.fasta"));
    EXPECT_TRUE(host.warnings.empty()) << "the export ended at chr2";
}

TEST_F(SelectionTest, ZoomInButtonTakesTheMiddleHalf) {
    viewer.Button1Click();
    EXPECT_EQ(viewer.ZoomHistory(), (std::vector<std::string>{"3251\t9750"}));
    EXPECT_EQ(viewer.First().Value(), 3251);
    EXPECT_EQ(viewer.Last().Value(), 9750);
    viewer.UndoLastZoom();
    EXPECT_EQ(viewer.First().Value(), 1);
    EXPECT_EQ(viewer.Last().Value(), 13000);
}

}  // namespace
}  // namespace corvane::viewer

namespace corvane::viewer {
namespace {

TEST(SelectionWithoutGenome, PointerEventsChangeNothing) {
    testing::TempDir dir;
    testing::FakeHost host;
    Viewer viewer(host, dir.Path(), "/x/corvane");
    EXPECT_THROW(viewer.FormCreate(), Error);  // no colours file
    viewer.ImageMouseMove(ShiftState{}, 5, 45);
    EXPECT_EQ(host.status, "");
    for (const ShiftState shift : {ShiftState{}, ShiftState{.shift = true}}) {
        viewer.ImageMouseDown(MouseButton::Left, ShiftState{}, 5, 25);
        viewer.ImageMouseUp(MouseButton::Left, shift, 50, 45);
    }
    viewer.Button1Click();
    EXPECT_TRUE(viewer.ZoomHistory().empty());
    EXPECT_TRUE(host.listings.empty());
    EXPECT_TRUE(host.errors.empty());
}

}  // namespace
}  // namespace corvane::viewer
