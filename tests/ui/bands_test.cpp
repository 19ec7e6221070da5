// The map in the window is drawn band by band as the view scrolls: what the panel shows at every
// scroll position is the whole map's rows there, the selection outline stays over a new band,
// and the shown picture exports whole.

#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <cstdint>
#include <string>
#include <vector>

#include "fixture.h"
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
    map::PictureCollector collected;
    QVERIFY(form->Model().RenderShown(collected, UINT64_MAX));
    const QImage whole = ToImage(collected.Picture());
    QCOMPARE(whole.height(), (kChromosomes * 2 + 2) * 20);
    auto* bar = Find<QScrollBar>(*form, "VScrollBar");
    QVERIFY(bar->isVisible());
    const auto* picture = Find<MapPicture>(*form, "Image");
    QCOMPARE(picture->height(), whole.height());
    const int panelHeight = Find<QWidget>(*form, "panScroll")->height();
    for (const int position :
         {0, 1, panelHeight + 1, 5000, bar->maximum() / 2, bar->maximum(), 2 * panelHeight}) {
        bar->setValue(position);
        QCOMPARE(bar->value(), position);
        // The window keeps a band of the rows, not the whole map.
        QVERIFY(picture->Image().height() <= 3 * panelHeight);
        QVERIFY(picture->ImageTop() <= position);
        const QImage shows = PanelShows(*form, whole.width());
        const QImage want = whole.copy(0, position, whole.width(), panelHeight);
        QVERIFY2(shows == want, qPrintable(QStringLiteral("scroll position %1").arg(position)));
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
