// The map in the window is drawn band by band as the view scrolls: what the panel shows at every
// scroll position is the whole map's rows there, the selection outline stays over a new band,
// and the shown picture exports whole.

#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <string>
#include <vector>

#include "fixture.h"
#include "map/layout.h"
#include "map/picture.h"
#include "ui/imageexport.h"
#include "ui/mapwidgets.h"
#include "ui_tests.h"

namespace corvane::ui::testing {

namespace {

constexpr int kChromosomes = 300;

// Many contigs with two tracks, so that the map is many panels tall.
void WriteContigs(const ProgramDir& dir) {
    std::vector<int> lengths;
    std::string hits = "#clRed\n";
    std::string expr;
    for (int i = 1; i <= kChromosomes; ++i) {
        lengths.push_back(1000 + (i * 7919) % 99001);
        const std::string name = "chr" + std::to_string(i);
        hits += name + "\t1\t" + std::to_string(lengths.back() / 2) + "\n";
        if (i % 3 == 0) {
            expr += name + "\t" + std::to_string(lengths.back() / 3) + "\t" +
                    std::to_string(lengths.back()) + "\tclGreen\n";
        }
    }
    dir.WriteGenome(lengths);
    dir.Write("t/hits.posn", hits);
    dir.Write("t/reds.expr", expr);
}

// The rows the panel shows, left of the scroll bar, as the user sees them.
QImage PanelShows(const TForm1& form, int width) {
    auto* panel = Find<QWidget>(form, "panScroll");
    return panel->grab(QRect(0, 0, width, panel->height()))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

}  // namespace

void MapBandsTest::everyScrollPositionShowsTheWholeMapsRows() {
    ProgramDir dir;
    WriteContigs(dir);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    form->Model().TrackMenuClick({"t"}, "hits", "posn");
    form->Model().TrackMenuClick({"t"}, "reds", "expr");
    auto* bar = Find<QScrollBar>(*form, "VScrollBar");
    auto* panel = Find<QWidget>(*form, "panScroll");
    const auto* picture = Find<MapPicture>(*form, "Image");
    // The whole map as laid out now, drawn at once.
    QImage whole;
    const auto drawWhole = [&] {
        map::PictureCollector collected;
        QVERIFY(form->Model().RenderShown(collected, UINT64_MAX));
        whole = ToImage(collected.Picture());
        QCOMPARE(whole.height(), (kChromosomes * 2 + 2) * 20);
        QCOMPARE(picture->height(), whole.height());
    };
    drawWhole();

    auto* idleWork = form->findChild<QTimer*>(QStringLiteral("IdleWork"));
    QVERIFY(idleWork != nullptr);
    // Scroll steps within and beyond the band, down and back up, a redraw of the picture while
    // scrolled (it lays the map out at the top), and a resize of the window (a narrower map, a
    // band of another size), each followed by scroll steps. A step beyond the band shows the
    // rows in view, and the idle work it leaves the band around them; what the panel shows is
    // checked both before and after the idle work. Before it runs, a scroll step beyond the
    // rows in view (ScrollTwice: to from, then to position) or a redraw (ScrollRedraw: to from,
    // then a redraw) comes in.
    enum Kind { Scroll, Redraw, Resize, ScrollTwice, ScrollRedraw };
    constexpr int kBottom = -1;
    constexpr int kMiddle = -2;
    constexpr int kViewDown = -3;  // one row more than a view height: beyond the first band
    const struct {
        Kind kind;
        int position;
        int from = 0;
    } steps[] = {{Scroll, 0},
                 {Scroll, 1},
                 {Scroll, kViewDown},
                 {Scroll, 5000},
                 {Scroll, kMiddle},
                 {Scroll, kBottom},
                 {Scroll, 1200},
                 {Scroll, 5000},
                 {Scroll, 5050},
                 {Scroll, 1},
                 {Scroll, 7000},
                 {Redraw, 0},
                 {Scroll, kViewDown},
                 {Scroll, 6999},
                 {Scroll, 300},
                 {Resize, 0},
                 {Scroll, kBottom},
                 {Scroll, 4000},
                 {Scroll, 0},
                 {Scroll, kMiddle},
                 {ScrollTwice, 3100, 3000},
                 {ScrollTwice, 200, 9000},
                 {ScrollRedraw, 0, 9000},
                 {ScrollTwice, 9000, 3000}};
    const auto ExpectPanelShowsTheWholeMap = [&](const QString& where, int position) {
        // The window keeps a band of the rows, not the whole map.
        QVERIFY2(form->Model().ShownPicture().Height() <= 3 * panel->height(), qPrintable(where));
        QVERIFY2(picture->ImageTop() <= position, qPrintable(where));
        // What the panel shows is the whole map's rows there (the rows the picture paints first
        // become its image as they are painted), and the picture's image, all of it asked for,
        // is the band the viewer drew.
        const QImage shows = PanelShows(*form, whole.width());
        const QImage want = whole.copy(0, position, whole.width(), panel->height());
        QVERIFY2(shows == want, qPrintable(where));
        QVERIFY2(picture->Image() == ToImage(form->Model().ShownPicture()), qPrintable(where));
    };
    for (const auto& step : steps) {
        const map::MapCanvas& shown = form->Model().ShownPicture();
        bool viewFirst = false;
        if (step.kind == ScrollTwice || step.kind == ScrollRedraw) {
            bar->setValue(step.from);
            QCOMPARE(shown.Top(), step.from);
            QVERIFY(idleWork->isActive());
        }
        if (step.kind == Redraw || step.kind == ScrollRedraw) {
            form->Model().PanScrollResize();
            drawWhole();
        } else if (step.kind == Resize) {
            const int before = panel->height();
            form->resize(700, 500);
            QTRY_VERIFY(panel->height() < before);
            // The narrower tool bar may take a second row once the new scale's caption shows.
            for (int settled = -1; settled != panel->height();) {
                settled = panel->height();
                QTest::qWait(20);
            }
            drawWhole();
        } else {
            const int position = step.position == kBottom     ? bar->maximum()
                                 : step.position == kMiddle   ? bar->maximum() / 2
                                 : step.position == kViewDown ? panel->height() + 1
                                                              : step.position;
            const bool pending = idleWork->isActive();
            viewFirst = !pending && !map::BandHoldsView({shown.Top(), shown.Height()}, position,
                                                        panel->height(), whole.height());
            bar->setValue(position);
            QCOMPARE(bar->value(), position);
        }
        const int position = bar->value();
        const QString where = QStringLiteral("step %1 to %2, scroll position %3")
                                  .arg(&step - steps)
                                  .arg(step.position)
                                  .arg(position);
        // A step beyond the band drew the rows in view alone and left the rest as idle work; a
        // step beyond those rows before it ran drew the whole band at once.
        const map::RowBand band = map::BandAround(position, panel->height(), whole.height());
        if (viewFirst) {
            const map::RowBand rows = map::RowsInView(position, panel->height(), whole.height());
            QVERIFY2(idleWork->isActive(), qPrintable(where));
            QVERIFY2(shown.Top() == rows.top && shown.Height() == rows.rows, qPrintable(where));
        } else if (step.kind == ScrollTwice) {
            QVERIFY2(shown.Top() == band.top && shown.Height() == band.rows, qPrintable(where));
        } else if (step.kind == Scroll) {
            QVERIFY2(!idleWork->isActive(), qPrintable(where));
        }
        ExpectPanelShowsTheWholeMap(where, position);
        if (QTest::currentTestFailed())
            return;
        // The idle work runs once the events are handled: the band around the view, the same
        // rows on screen.
        QTRY_VERIFY2(!idleWork->isActive(), qPrintable(where));
        if (viewFirst || step.kind != Scroll)
            QVERIFY2(shown.Top() == band.top && shown.Height() == band.rows, qPrintable(where));
        ExpectPanelShowsTheWholeMap(where, position);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(recorder_->messages.empty());
}

void MapBandsTest::outlineStaysOverANewBand() {
    ProgramDir dir;
    WriteContigs(dir);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    form->Model().TrackMenuClick({"t"}, "hits", "posn");
    auto* bar = Find<QScrollBar>(*form, "VScrollBar");
    bar->setValue(3000);
    auto* overlay = Find<MapOverlay>(*form, "labImage");
    QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(50, 3050));
    QTest::mouseMove(overlay, QPoint(300, 3200));
    QVERIFY(overlay->HasOutline());
    const int top = Find<MapPicture>(*form, "Image")->ImageTop();
    bar->setValue(9000);
    QVERIFY(Find<MapPicture>(*form, "Image")->ImageTop() != top);
    QVERIFY(overlay->HasOutline());
    QCOMPARE(overlay->OutlineFrom(), QPoint(50, 3050));
    QCOMPARE(overlay->OutlineTo(), QPoint(300, 3200));
}

void MapBandsTest::exportOfTheShownPictureIsTheWholeMap() {
    ProgramDir dir;
    WriteContigs(dir);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    form->Model().TrackMenuClick({"t"}, "reds", "expr");
    map::PictureCollector collected;
    QVERIFY(form->Model().RenderShown(collected, UINT64_MAX));
    Find<QScrollBar>(*form, "VScrollBar")->setValue(6000);
    for (const auto& [name, format] : {std::pair{"shown.png", map::PictureFormat::Png},
                                       {"shown.bmp", map::PictureFormat::Bmp}}) {
        const std::string path = dir.Path() + name;
        const std::string expected = dir.Path() + "expected-" + name;
        QVERIFY(form->ExportMapImage(QString::fromStdString(path), ExportChoice{false, 0}));
        map::WritePictureFile(expected, format, collected.Picture());
        QVERIFY(corvane::testing::ReadBytes(path) == corvane::testing::ReadBytes(expected));
    }
    QVERIFY(recorder_->messages.empty());
}

}  // namespace corvane::ui::testing
