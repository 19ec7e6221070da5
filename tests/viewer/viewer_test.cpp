#include "viewer/viewer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/testing.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "viewer/fake_host.h"

namespace corvane::viewer {
namespace {

using testing::FakeHost;
using testing::TempDir;

// A small genome: three chromosomes, the longest 12,000 nt (span 13,000).
void WriteGenome(const TempDir& dir, bool withGenes = true) {
    dir.Write("_data/colors", "gene=clNavy\r\n");
    dir.Write("_data/chromosomes", "chrA=1500\r\n\r\nchrB=12000\r\nchrC=700\r\n");
    if (withGenes) {
        dir.Write("_data/genes",
                  "# chromosome\tstart\tend\tstrand\tname\n"
                  "chrA\t100\t400\t+\tfg00001\n"
                  "chrB\t200\t900\t-\tfg00002\n"
                  "chrB\t1200\t1900\t+\tfg00003\n");
    }
}

std::string StartupError(Viewer& viewer) {
    try {
        viewer.FormCreate();
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

// A folder without _data/chromosomes (a wrong folder given by mistake) is left as it was: the
// chromosomes file's error, nothing created, and a window that refuses what needs the genome.
TEST(Startup, NoGenomeFolderIsLeftAsItWas) {
    struct Row {
        const char* name;
        // path and content; a path ending in '/' is a folder
        std::vector<std::pair<const char*, const char*>> files;
        std::string reason;
    };
    const std::vector<Row> rows = {
        {"empty folder", {}, "No such file or directory"},
        {"only colours", {{"_data/colors", ""}}, "No such file or directory"},
        {"data is a file", {{"_data", "x"}}, "Not a directory"},
        {"chromosomes is a folder",
         {{"_data/colors", ""}, {"_data/chromosomes/", ""}},
         "Is a directory"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        for (const auto& [path, content] : row.files) {
            const std::string p = path;
            if (p.back() == '/')
                dir.MakeDir(p);
            else
                dir.Write(p, content);
        }
        FakeHost host;
        Viewer viewer(host, dir.Path(), "/opt/corvane/corvane");
        // Where there is no chromosomes file, the message says how to import a genome.
        const std::string hint = row.reason == "Is a directory"
                                     ? ""
                                     : ". To import a genome: corvane-cli import genome \"" +
                                           dir.Path() +
                                           "\" --fasta FILE [--gff3 FILE | --gtf FILE]";
        EXPECT_EQ(StartupError(viewer),
                  "Cannot open file \"" + dir.Path() + "_data/chromosomes\". " + row.reason + hint);
        for (const char* f : {"temp", "_stats", "_seqs"})
            EXPECT_FALSE(platform::FolderExists(dir.Path() + f)) << f;
        // Only what the row made: an empty folder gets no _data either.
        EXPECT_EQ(platform::FolderExists(dir.Path() + "_data"),
                  !row.files.empty() && row.reason != "Not a directory");
        EXPECT_TRUE(host.errors.empty());
        EXPECT_EQ(host.timerArms, 0);
        EXPECT_EQ(host.busyDepth, 0);
        EXPECT_FALSE(viewer.GenomeLoaded());
        // Operations that need the genome are refused calmly.
        viewer.Timer1Timer();
        viewer.Exagerate1Click();
        viewer.TrackMenuClick({"tracks"}, "a", "posn");
        viewer.ZoomFullyOut();
        viewer.Reset();
        EXPECT_EQ(host.shows, 0);
        EXPECT_TRUE(host.errors.empty());
    }
}

TEST(Startup, GenomeFolderGetsItsWorkingFoldersThenStopsAtMissingColours) {
    TempDir dir;
    dir.Write("_data/chromosomes", "chr1=1000\n");
    FakeHost host;
    Viewer viewer(host, dir.Path(), "/opt/corvane/corvane");
    EXPECT_EQ(StartupError(viewer),
              "Cannot open file \"" + dir.Path() + "_data/colors\". No such file or directory");
    for (const char* f : {"_data/", "temp/", "_stats/", "_seqs/"})
        EXPECT_TRUE(platform::FolderExists(dir.Path() + f)) << f;
    EXPECT_EQ(host.timerArms, 0);
    EXPECT_FALSE(viewer.GenomeLoaded());
}

TEST(Startup, FolderThatCannotBeCreatedIsReportedAndStartupGoesOn) {
    TempDir dir;
    dir.Write("_data/chromosomes", "chr1=1000\n");
    dir.Write("temp", "a file where the temp folder belongs");
    dir.Write("_stats", "a file where the stats folder belongs");
    FakeHost host;
    Viewer viewer(host, dir.Path(), "/x/corvane");
    const std::string error = StartupError(viewer);
    EXPECT_EQ(host.errors, (std::vector<std::string>{"Could not create missing Temp Folder!",
                                                     "Could not create missing Stats Folder!"}));
    EXPECT_EQ(error,
              "Cannot open file \"" + dir.Path() + "_data/colors\". No such file or directory");
    EXPECT_TRUE(platform::FolderExists(dir.Path() + "_seqs/"));
}

TEST(Startup, FileErrorWhileLoadingStopsBeforeTheTimer) {
    TempDir dir;
    WriteGenome(dir);
    dir.MakeDir("_stats/stats");  // a folder where the report belongs
    FakeHost host;
    Viewer viewer(host, dir.Path(), "/x/corvane");
    const std::string error = StartupError(viewer);
    EXPECT_EQ(error.rfind("Cannot create file \"" + dir.Path() + "_stats/stats\". ", 0), 0u)
        << error;
    EXPECT_EQ(host.timerArms, 0);
    EXPECT_EQ(host.busyDepth, 0) << "busy pointer not restored";
    EXPECT_EQ(host.maxBusyDepth, 1);
}

TEST(Startup, LoadsGenomeSetsRangeControlsAndArmsTimerLast) {
    TempDir dir;
    WriteGenome(dir);
    FakeHost host;
    Viewer viewer(host, dir.Path(), "/x/corvane");
    ASSERT_EQ(StartupError(viewer), "");
    EXPECT_EQ(host.events, (std::vector<std::string>{"sample:fg00001", "enable-search", "timer"}));
    EXPECT_EQ(host.timerMs, 100);
    EXPECT_EQ(viewer.Genome().genomeSpan, 13000);
    EXPECT_EQ(viewer.First().Value(), 1);
    EXPECT_EQ(viewer.First().MinValue(), 1);
    // The change of seLastnt coupled seFirstnt's upper bound through the design width (105).
    EXPECT_EQ(viewer.First().MaxValue(), 13000 - 105);
    EXPECT_EQ(viewer.Last().Value(), 13000);
    EXPECT_EQ(viewer.Last().MinValue(), 1);
    EXPECT_EQ(viewer.Last().MaxValue(), 13000);
    EXPECT_TRUE(platform::FileExists(dir.Path() + "_stats/stats"));
    EXPECT_TRUE(platform::FileExists(dir.Path() + "_stats/chrB.genes.txt"));
    EXPECT_FALSE(viewer.MapReady());
    EXPECT_EQ(host.shows, 0) << "nothing may be drawn before the timer";
}

TEST(Startup, WithoutGenesTheMapIsDrawnButSearchStaysDisabled) {
    TempDir dir;
    WriteGenome(dir, /*withGenes=*/false);
    FakeHost host;
    Viewer viewer(host, dir.Path(), "/x/corvane");
    ASSERT_EQ(StartupError(viewer), "");
    EXPECT_FALSE(host.searchEnabled);
    EXPECT_FALSE(platform::FileExists(dir.Path() + "_stats/stats"));
    viewer.Timer1Timer();
    EXPECT_EQ(host.shows, 1);
}

// A chromosome too long for the map is named once, at start-up; the rest of the map is drawn as
// ever.
TEST(Startup, ChromosomeTooLongForTheMapIsNamedOnce) {
    TempDir dir;
    dir.Write("_data/colors", "");
    dir.Write("_data/chromosomes", "chrA=1500\nhuman1=3000000000\nchrC=700\n");
    FakeHost host;
    Viewer viewer(host, dir.Path(), "/x/corvane");
    ASSERT_EQ(StartupError(viewer), "");
    EXPECT_EQ(host.warnings,
              (std::vector<std::string>{
                  "This chromosome is longer than 2147483647 nt, the longest length the map can "
                  "use, so it is drawn without a backbone: human1 (3000000000)"}));
    EXPECT_EQ(viewer.Genome().genomeSpan, 2000);
    viewer.Timer1Timer();
    viewer.ZoomFullyOut();
    viewer.PanScrollResize();
    EXPECT_EQ(host.warnings.size(), 1u);
    EXPECT_TRUE(host.errors.empty());
    // chrA's backbone is drawn in the first block; the long chromosome's block stays white.
    const map::MapCanvas& map = viewer.ShownPicture();
    const map::Geometry& g = viewer.Geometry();
    const int mid = 20 + 10;
    int drawnA = 0;
    int drawnB = 0;
    for (int x = 0; x < map.Width(); ++x) {
        drawnA += map.Row(mid)[x] != map::kWhite;
        drawnB += map.Row(mid + 20 * g.laneCount)[x] != map::kWhite;
    }
    EXPECT_GT(drawnA, 0);
    EXPECT_EQ(drawnB, 0);
}

TEST(Timer, GatesDrawingAndFiresOnce) {
    TempDir dir;
    WriteGenome(dir);
    FakeHost host;
    Viewer viewer(host, dir.Path(), "/x/corvane");
    viewer.FormCreate();
    viewer.PanScrollResize();
    viewer.SetFirstText("2001");
    EXPECT_EQ(host.shows, 0);
    EXPECT_EQ(host.layouts, 0);
    viewer.Timer1Timer();
    EXPECT_TRUE(viewer.MapReady());
    EXPECT_EQ(host.shows, 1);
    viewer.Timer1Timer();
    EXPECT_EQ(host.shows, 1) << "the start-up timer fires once";
    viewer.PanScrollResize();
    EXPECT_EQ(host.shows, 2);
}

class ReadyViewer : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteGenome(dir);
        viewer.FormCreate();
        viewer.Timer1Timer();
    }
    TempDir dir;
    FakeHost host;
    Viewer viewer{host, dir.Path(), "/x/corvane"};
};

TEST_F(ReadyViewer, FirstPictureHasBackbonesSeparatorsAndScale) {
    // 3 chromosomes, 1 lane: H = 100 <= 600, no scroll bar, W = 1000.
    const auto& g = viewer.Geometry();
    EXPECT_EQ(g.width, 1000);
    EXPECT_EQ(g.height, 100);
    EXPECT_FALSE(host.lastLayout.scrollBarVisible);
    EXPECT_EQ(g.scale, 13);  // 13000 div 1000
    EXPECT_EQ(host.scaleCaption, "Scale: 13 nt/pixel");
    const auto& pic = viewer.ShownPicture();
    EXPECT_EQ(pic.Pixel(0, 21), map::kWhite);       // separator of chromosome 1
    EXPECT_EQ(pic.Pixel(0, 22), map::kBackbone);    // backbone of chrA
    EXPECT_EQ(pic.Pixel(114, 39), map::kBackbone);  // (1500 - 1) div 13 = 115 exclusive
    EXPECT_EQ(pic.Pixel(115, 39), map::kWhite);
    EXPECT_EQ(pic.Pixel(922, 45), map::kBackbone);  // chrB: (12000 - 1) div 13 = 923
    EXPECT_EQ(pic.Pixel(923, 45), map::kWhite);
    EXPECT_EQ(pic.Pixel(0, 19), map::kWhite);  // top margin
    EXPECT_EQ(pic.Pixel(0, 80), map::kWhite);  // bottom margin
}

TEST_F(ReadyViewer, RangeControlsCoupleThroughTheDrawingWidth) {
    viewer.SetFirstText("1001");
    EXPECT_EQ(viewer.Last().MinValue(), 2001);  // 1001 + W
    viewer.SetLastValue(1500);                  // set by code: clamped up
    EXPECT_EQ(viewer.Last().Value(), 2001);
    EXPECT_EQ(viewer.Scale(), 1);
    EXPECT_EQ(viewer.First().MaxValue(), 2001 - 1000);
    // Stepping by the increment, clamped to the bounds.
    viewer.StepFirst(1);
    EXPECT_EQ(viewer.First().Value(), 1001);
    viewer.StepFirst(-1);
    EXPECT_EQ(viewer.First().Value(), 1);
}

TEST_F(ReadyViewer, ScaleNeverDropsBelowOne) {
    viewer.SetFirstText("1001");
    const int before = host.shows;
    // Typed text is read unclamped: a range of 1001 to 5 would give a scale of 0.
    viewer.SetLastText("5");
    EXPECT_EQ(viewer.Last().Value(), 5);
    EXPECT_EQ(viewer.Scale(), 1);
    EXPECT_EQ(host.shows, before + 1);
    // Leaving the field clamps the text into range.
    viewer.LeaveLast();
    EXPECT_EQ(viewer.Last().Text(), "2001");
    // Last below first.
    viewer.SetFirstText("9000");
    EXPECT_EQ(viewer.Scale(), 1);
    // A text that is not an integer reads as the lower bound.
    viewer.SetFirstText("12a");
    EXPECT_EQ(viewer.First().Value(), viewer.First().MinValue());
    // A panel narrower than the scroll bar still lays out a map at least one column wide.
    host.panel = {5, 10};
    viewer.PanScrollResize();
    EXPECT_GE(viewer.Geometry().width, 1);
    EXPECT_GE(viewer.Scale(), 1);
}

TEST_F(ReadyViewer, TallMapShowsScrollBarAndNarrowsTheWidth) {
    host.panel = {1000, 99};  // H = 100 > 99
    viewer.PanScrollResize();
    EXPECT_TRUE(host.lastLayout.scrollBarVisible);
    EXPECT_EQ(viewer.Geometry().width, 1000 - 17);
    EXPECT_EQ(host.lastLayout.scrollMax, 1);
    host.panel = {1000, 100};  // exactly as tall: no scroll bar
    viewer.PanScrollResize();
    EXPECT_FALSE(host.lastLayout.scrollBarVisible);
    EXPECT_EQ(viewer.Geometry().width, 1000);
    viewer.VScrollBarChange(40);
    EXPECT_EQ(host.imageTop, -40);
}

TEST_F(ReadyViewer, TracksAddLanesAndHistoryMenuFollowsTheLists) {
    HistoryMenuState s = viewer.UpdateHistoryMenu();
    EXPECT_FALSE(s.undoLastGeneDisplay);
    EXPECT_FALSE(s.undoLastZoom);
    EXPECT_FALSE(s.zoomFullyOut);
    EXPECT_TRUE(s.reset);
    viewer.TrackMenuClick({"Tracks", "sub"}, "a", "posn");
    viewer.TrackMenuClick({"Tracks"}, "b", "freq");
    EXPECT_EQ(map::TextsOf(viewer.DisplayList()),
              (std::vector<std::string>{"Tracks\\sub\\a.posn", "Tracks\\b.freq"}));
    EXPECT_EQ(viewer.Geometry().height, (3 * 2 + 2) * 20);
    // Neither file exists; every redraw reports each missing file again.
    EXPECT_EQ(host.warnings.size(), 3u);
    EXPECT_EQ(host.warnings[0], "File not found: \"" + dir.Path() + "Tracks/sub/a.posn\"");
    s = viewer.UpdateHistoryMenu();
    EXPECT_TRUE(s.undoLastGeneDisplay);
    viewer.UndoLastGeneDisplay();
    EXPECT_EQ(map::TextsOf(viewer.DisplayList()),
              (std::vector<std::string>{"Tracks\\sub\\a.posn"}));
    EXPECT_EQ(viewer.Geometry().height, (3 + 2) * 20);
}

TEST_F(ReadyViewer, BadColourEndsTheRedrawAndKeepsThePreviousPicture) {
    dir.Write("T/good.posn", "#clRed\nchrA\t1\t1500\n");
    dir.Write("T/bad.posn", "#notacolour\nchrA\t1\t1500\n");
    viewer.TrackMenuClick({"T"}, "good", "posn");
    const int shows = host.shows;
    const map::PixelBuffer before = viewer.ShownPicture().Pixels();
    EXPECT_EQ(viewer.ShownPicture().Pixel(0, 30), 0x0000FFu);
    try {
        viewer.TrackMenuClick({"T"}, "bad", "posn");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'notacolour' is not a valid integer value");
    }
    EXPECT_EQ(host.shows, shows) << "the screen keeps its previous picture";
    EXPECT_EQ(viewer.ShownPicture().Pixels(), before);
    EXPECT_EQ(viewer.DisplayList().back().Text(), "T\\bad.posn");
    // Every later redraw stops at the same place until the track is removed.
    EXPECT_THROW(viewer.PanScrollResize(), Error);
    viewer.UndoLastGeneDisplay();
    EXPECT_EQ(host.shows, shows + 1);
}

// A system colour paints the interface colour the window handed in, the one the colour picker
// shows for that name; the colour texts themselves stay as written.
TEST(Colours, SystemColoursPaintTheWindowsInterfaceColours) {
    TempDir dir;
    WriteGenome(dir);
    dir.Write("_data/colors", "panel=clHighlight\n");
    dir.Write("T/face.posn", "#clBtnFace\nchrA\t1\t1500\n");
    dir.Write("T/aliased.posn", "#panel\nchrA\t1\t1500\n");
    FakeHost host;
    Viewer viewer{host, dir.Path(), "/x/corvane"};
    viewer.FormCreate();
    viewer.Timer1Timer();
    viewer.TrackMenuClick({"T"}, "face", "posn");
    viewer.TrackMenuClick({"T"}, "aliased", "posn");
    // Before the window hands in its colours: the fixed interface colours.
    EXPECT_EQ(viewer.ShownPicture().Pixel(0, 30), map::Palette().Pixel(0xFF00000F));
    EXPECT_NE(viewer.ShownPicture().Pixel(0, 30), 0x00000Fu);

    map::Palette::SystemColours system = map::Palette().System();
    system[15] = 0x204060;  // button face
    system[13] = 0x00C0FF;  // highlight
    const int shows = host.shows;
    viewer.SetPalette(map::Palette(system));
    EXPECT_EQ(host.shows, shows + 1) << "a change of colours redraws once";
    EXPECT_EQ(viewer.ShownPicture().Pixel(0, 30), 0x204060u);  // lane 0 of chrA
    EXPECT_EQ(viewer.ShownPicture().Pixel(0, 50), 0x00C0FFu);  // lane 1 of chrA
    viewer.SetPalette(map::Palette(system));
    EXPECT_EQ(host.shows, shows + 1) << "the same colours again draw nothing";
    // The texts still name the identifiers.
    const genome::Colour face = genome::ResolveColour(viewer.Genome().colourTable, "panel");
    EXPECT_EQ(genome::ColourIdentifierName(face), "clHighlight");
    EXPECT_TRUE(host.warnings.empty());
}

TEST_F(ReadyViewer, ZoomHistoryStepsBackThenZoomsFullyOut) {
    viewer.ZoomTo(2001, 9000);
    viewer.ZoomTo(3001, 5000);
    EXPECT_EQ(viewer.First().Value(), 3001);
    EXPECT_TRUE(viewer.UpdateHistoryMenu().undoLastZoom);
    viewer.UndoLastZoom();
    EXPECT_EQ(viewer.First().Value(), 2001);
    EXPECT_EQ(viewer.Last().Value(), 9000);
    EXPECT_EQ(viewer.ZoomHistory(), (std::vector<std::string>{"2001\t9000"}));
    viewer.UndoLastZoom();
    EXPECT_TRUE(viewer.ZoomHistory().empty());
    EXPECT_EQ(viewer.First().Value(), 1);
    EXPECT_EQ(viewer.Last().Value(), 13000);
    viewer.TrackMenuClick({"T"}, "x", "posn");
    viewer.ZoomTo(2001, 9000);
    viewer.Reset();
    EXPECT_TRUE(viewer.DisplayList().empty());
    EXPECT_EQ(viewer.ZoomHistory().size(), 1u);
    EXPECT_EQ(viewer.Last().Value(), 13000);
}

// A value typed into a range field and not confirmed (no Tab, no Enter) is settled the way
// leaving the field would before any range change the program makes; the new range never
// starts below 1 and is clamped by the controls as they stand once the value is taken.
// W = 1000, span 13,000.
TEST_F(ReadyViewer, ProgramRangeChangesSettleATypedValueFirst) {
    struct Row {
        const char* what;
        const char* field;  // "first" or "last": where the half-typed text goes
        const char* typed;
        std::function<void(Viewer&)> change;
        std::int32_t first;
        std::int32_t last;
    };
    ShiftState shift;
    shift.shift = true;
    const auto shiftDrag = [shift](Viewer& v) {
        v.ImageMouseDown(MouseButton::Left, {}, 100, 30);
        v.ImageMouseMove({}, 500, 30);
        v.ImageMouseUp(MouseButton::Left, shift, 500, 30);
    };
    const Row rows[] = {
        {"Reset", "last", "900", [](Viewer& v) { v.Reset(); }, 1, 13000},
        {"Zoom Fully Out", "last", "900", [](Viewer& v) { v.ZoomFullyOut(); }, 1, 13000},
        // The typed last is raised to 1 + W = 1001 and the picture of 1..1001 is drawn at one
        // nucleotide a column: x 100 to 500 are 101 to 501. The first's bounds are then both 1,
        // and equal bounds do not clamp: 101, widened to the drawing width from the first.
        {"Shift drag", "last", "900", shiftDrag, 101, 1101},
        {"zoom of the dialog", "last", "900", [](Viewer& v) { v.ZoomTo(101, 501); }, 101, 1101},
        // The typed first below 1 is taken as 1: the middle half of 1..13000.
        {"tool bar's Zoom in", "first", "-5000", [](Viewer& v) { v.Button1Click(); }, 3251, 9750},
        // Undo to a zoom that lies right of what the typed last allowed: the typed last is
        // raised to 3001 + W, so the first of 5001 goes no further than 4001 - W.
        {"Undo Last Zoom", "last", "900",
         [](Viewer& v) {
             v.ZoomTo(5001, 9000);
             v.ZoomTo(3001, 4000);
             v.SetLastText("900");
             v.UndoLastZoom();
         },
         3001, 9000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        viewer.ZoomFullyOut();
        ASSERT_EQ(viewer.First().Text(), "1");
        ASSERT_EQ(viewer.Last().Text(), "13000");
        if (std::string(row.field) == "first")
            viewer.SetFirstText(row.typed);
        else
            viewer.SetLastText(row.typed);
        // Opening the history menu takes nothing.
        viewer.UpdateHistoryMenu();
        EXPECT_TRUE(std::string(row.field) == "first" ? viewer.First().Pending()
                                                      : viewer.Last().Pending());
        row.change(viewer);
        EXPECT_EQ(viewer.First().Value(), row.first);
        EXPECT_EQ(viewer.Last().Value(), row.last);
        EXPECT_FALSE(viewer.First().Pending());
        EXPECT_FALSE(viewer.Last().Pending());
        EXPECT_EQ(viewer.Geometry().first, row.first) << "the picture shows the new range";
        EXPECT_GE(viewer.Scale(), 1);
    }
    EXPECT_TRUE(host.warnings.empty());
}

// Crossed bounds (the last typed below the first plus the drawing width) give the lower bound.
TEST(SpinModelClamp, CrossedBoundsGiveTheLowerBound) {
    SpinModel m;
    m.SetBounds(1, -920);
    EXPECT_TRUE(m.SetValue(1));
    EXPECT_EQ(m.Text(), "1");
    m.SetValue(500);
    EXPECT_EQ(m.Text(), "1");
    m.SetBounds(5, 5);  // equal bounds: no clamping
    m.SetValue(-7);
    EXPECT_EQ(m.Text(), "-7");
    m.SetBounds(1, 100);
    m.SetText("700");
    EXPECT_TRUE(m.Pending());
    EXPECT_EQ(m.Value(), 700) << "typed text reads unclamped";
    EXPECT_TRUE(m.Leave());
    EXPECT_EQ(m.Text(), "100");
    EXPECT_FALSE(m.Pending());
}

// A window whose warning box lets a resize through, as a modal box's own event loop does.
class ResizingHost : public FakeHost {
  public:
    Viewer* viewer = nullptr;
    int resizes = 0;
    void ShowWarning(const std::string& text) override {
        FakeHost::ShowWarning(text);
        if (viewer != nullptr && resizes < 2) {
            ++resizes;
            panel = {600 + 100 * resizes, 600};
            viewer->PanScrollResize();
        }
    }
};

TEST(Redraw, ResizeDuringAMessageBoxRedrawsAfterwardsAtTheNewSize) {
    TempDir dir;
    WriteGenome(dir);
    dir.Write("T/b.posn", "#clRed\nchrB\t1\t12000\n");
    ResizingHost host;
    Viewer viewer(host, dir.Path(), "/x/corvane");
    viewer.FormCreate();
    viewer.Timer1Timer();
    viewer.TrackMenuClick({"T"}, "b", "posn");  // drawn in lane 0
    host.viewer = &viewer;
    const int shows = host.shows;
    viewer.TrackMenuClick({"T"}, "missing", "posn");  // its warning lets two resizes through
    EXPECT_EQ(host.resizes, 2);
    EXPECT_EQ(host.shows, shows + 1) << "one complete picture, shown once";
    const auto& pic = viewer.ShownPicture();
    EXPECT_EQ(pic.Width(), 800);
    EXPECT_EQ(viewer.Geometry().width, 800);
    // chrB's lane 0 is red across the whole (new) width: 13000 div 800 = 16 nt a column.
    const int lane0 = viewer.Geometry().LaneTop(2, 0);
    EXPECT_EQ(pic.Pixel(0, lane0 + 5), 0x0000FFu);
    EXPECT_EQ(pic.Pixel((12000 - 1) / 16 - 1, lane0 + 5), 0x0000FFu);
}

TEST(Names, CaptionHelpItemAndAboutNameComeFromTheExecutable) {
    FakeHost host;
    TempDir dir;
    Viewer viewer(host, dir.Path(), "/opt/x/viewer.new.exe");
    EXPECT_EQ(viewer.Caption(), "viewer.new");
    EXPECT_EQ(viewer.HelpAboutCaption(), "About viewer.new");
    EXPECT_EQ(viewer.AboutName(), "viewer");
    Viewer plain(host, dir.Path(), "/opt/corvane/corvane");
    EXPECT_EQ(plain.Caption(), "corvane");
}

}  // namespace
}  // namespace corvane::viewer
