// How the zooms of a drag, of the gene list dialog and of the tool bar, and Undo Last Zoom, are
// clamped by the range controls; and the wheel's zoom keeping the rows in view.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/testing.h"
#include "viewer/fake_host.h"
#include "viewer/locus.h"
#include "viewer/viewer.h"

namespace corvane::viewer {
namespace {

using testing::FakeHost;
using testing::TempDir;

// Two chromosomes (span 301,000), two tracks on display, a map 1500 columns wide.
class ZoomClamping : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.Write("_data/colors", "gene=clNavy\r\n");
        dir.Write("_data/chromosomes", "chrA=300000\r\nchrB=250000\r\n");
        dir.Write("T/a.posn", "#clRed\nchrA\t225000\t225400\n");
        dir.Write("T/b.posn", "#clBlue\nchrB\t1\t1500\n");
        host.panel = {1500, 600};
        viewer.FormCreate();
        viewer.Timer1Timer();
        viewer.TrackMenuClick({"T"}, "a", "posn");
        viewer.TrackMenuClick({"T"}, "b", "posn");
        ASSERT_EQ(viewer.Geometry().width, 1500);
    }
    // The range typed and confirmed as the user does: 224601..226101, one nucleotide a column.
    void TypeNarrowestRange() {
        viewer.SetFirstText("224601");
        viewer.LeaveFirst();
        viewer.SetLastText("226101");
        viewer.LeaveLast();
        ASSERT_EQ(viewer.First().Value(), 224601);
        ASSERT_EQ(viewer.Last().Value(), 226101);
        ASSERT_EQ(viewer.Scale(), 1);
    }
    // A drag from column x1 to x2 on chrA's first lane; with Shift it zooms, else it lists.
    void Drag(int x1, int x2, bool shift) {
        ShiftState held;
        held.shift = shift;
        viewer.ImageMouseDown(MouseButton::Left, {}, x1, 25);
        viewer.ImageMouseMove({}, x2, 25);
        viewer.ImageMouseUp(MouseButton::Left, held, x2, 25);
    }
    TempDir dir;
    FakeHost host;
    Viewer viewer{host, dir.Path(), "/x/corvane"};
};

// The first is set before the last, each clamped by the bounds it has then: the first at most the
// current last less the drawing width, the last at least the new first plus it. The history keeps
// the range asked for, and Undo Last Zoom restores it through the same clamping.
TEST_F(ZoomClamping, ZoomsAndUndoAreClampedByTheRangeControls) {
    struct Row {
        const char* what;
        std::function<void()> act;
        std::int32_t first;
        std::int32_t last;
        std::vector<std::string> history;
    };
    const Row rows[] = {
        // Columns 700..720 are 225301..225321: 21 nt, narrower than the map. The first may go
        // no further than 226101 - 1500, so the range stays.
        {"Shift drag over 21 nt",
         [&] { Drag(700, 720, true); },
         224601,
         226101,
         {"225301\t225321"}},
        {"the dialog's Zoom In",
         [&] {
             host.onGeneList = [] { return true; };
             Drag(700, 720, false);
             host.onGeneList = nullptr;
         },
         224601,
         226101,
         {"225301\t225321"}},
        // The middle half of 1501 nt is narrower than the map too.
        {"the tool bar's Zoom in",
         [&] { viewer.Button1Click(); },
         224601,
         226101,
         {"224976\t225726"}},
        // A zoom within reach of the current last lands as asked.
        {"a zoom within reach",
         [&] { viewer.ZoomTo(200001, 226000); },
         200001,
         226000,
         {"200001\t226000"}},
        // A zoom right of the current last: its first stops at last - W, its last is as asked.
        {"a zoom to the right",
         [&] { viewer.ZoomTo(250001, 260000); },
         224601,
         260000,
         {"250001\t260000"}},
        // Undo from the whole chromosome back to the 21 nt: the first is within reach now.
        {"Undo Last Zoom",
         [&] {
             viewer.ZoomTo(225301, 225321);
             viewer.ZoomTo(1, 301000);
             viewer.UndoLastZoom();
         },
         225301,
         226801,
         {"225301\t225321"}},
        // Undo to a zoom right of the current last is clamped the same way: from 225301..226801
        // the first may go no further than 225301.
        {"Undo Last Zoom to the right",
         [&] {
             viewer.ZoomTo(250001, 260000);
             viewer.ZoomTo(225301, 225321);
             viewer.UndoLastZoom();
         },
         225301,
         260000,
         {"250001\t260000"}},
        // A pending typed value is taken first: a typed last of 300000 lets the first go to
        // 225301; the last is then clamped up to first + W.
        {"typed last pending, then a zoom",
         [&] {
             viewer.SetLastText("300000");
             viewer.ZoomTo(225301, 225321);
         },
         225301,
         226801,
         {"225301\t225321"}},
        // A typed first beyond its bound is clamped back as leaving the field would.
        {"typed first pending, then a zoom",
         [&] {
             viewer.SetFirstText("225001");
             viewer.ZoomTo(225301, 225321);
         },
         224601,
         226101,
         {"225301\t225321"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        viewer.ZoomFullyOut();
        TypeNarrowestRange();
        row.act();
        EXPECT_EQ(viewer.First().Value(), row.first);
        EXPECT_EQ(viewer.Last().Value(), row.last);
        EXPECT_EQ(viewer.ZoomHistory(), row.history);
        EXPECT_FALSE(viewer.First().Pending());
        EXPECT_FALSE(viewer.Last().Pending());
        EXPECT_EQ(viewer.Geometry().first, row.first) << "the picture shows the range";
        EXPECT_GE(viewer.Scale(), 1);
    }
    EXPECT_TRUE(host.warnings.empty());
    EXPECT_TRUE(host.errors.empty());
}

// The locus box goes to the place named wherever it lies, not only as far right as the current
// last allows.
TEST_F(ZoomClamping, TheLocusBoxGoesAnywhere) {
    TypeNarrowestRange();
    EXPECT_EQ(viewer.GoToLocus("chrA:280000-290000"), "");
    const ViewSpan view =
        LocusView({LocusKind::Stretch, 1, "chrA", "", 280000, 290000}, 1500, 301000);
    EXPECT_EQ(viewer.First().Value(), view.first);
    EXPECT_EQ(viewer.Last().Value(), view.last);
}

// Sixty chromosomes: a map taller than the panel, scrolled down. A Ctrl+wheel zoom keeps the
// scroll position, so the rows under the pointer stay where they are on screen.
TEST(WheelZoomScroll, KeepsTheRowsInView) {
    TempDir dir;
    std::string chromosomes;
    for (int i = 1; i <= 60; ++i)
        chromosomes += "c" + std::to_string(i) + "=200000\r\n";
    dir.Write("_data/colors", "");
    dir.Write("_data/chromosomes", chromosomes);
    FakeHost host;
    Viewer viewer{host, dir.Path(), "/x/corvane"};
    viewer.FormCreate();
    viewer.Timer1Timer();
    ASSERT_TRUE(host.lastLayout.scrollBarVisible);
    const int bottom = host.lastLayout.scrollMax;
    for (const int position : {300, bottom}) {
        SCOPED_TRACE(position);
        viewer.VScrollBarChange(position);
        // The read-out names the row on screen: row 45 of the panel is map row 45 + position.
        viewer.ImageMouseMove({}, 100, 45 + position);
        const std::string before = host.status;
        const std::int32_t scale = viewer.Scale();
        const int layouts = host.layouts;
        viewer.WheelZoom(100, 1);
        ASSERT_LT(viewer.Scale(), scale);
        ASSERT_GT(host.layouts, layouts);
        EXPECT_EQ(host.lastLayout.scrollPosition, position);
        // The band drawn holds the rows in view.
        EXPECT_LE(viewer.MapBitmap().Top(), position);
        EXPECT_GE(viewer.MapBitmap().Top() + viewer.MapBitmap().Height(), position + 600);
        // The same screen row over the same chromosome: the read-out up to the nucleotides.
        viewer.ImageMouseMove({}, 100, 45 + position);
        ASSERT_NE(before.find(": nt="), std::string::npos) << before;
        EXPECT_EQ(host.status.substr(0, host.status.find(": nt=")),
                  before.substr(0, before.find(": nt=")));
    }
    // Any other layout goes back to the top.
    viewer.PanScrollResize();
    EXPECT_EQ(host.lastLayout.scrollPosition, 0);
}

}  // namespace
}  // namespace corvane::viewer
