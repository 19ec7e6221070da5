// The names beside the map and the ruler above it: where they stand, what they say on the screen
// and on the accessibility bus, that the map stays the map a strip-less window draws at the same
// width, and the pictures with names and ruler from the window and from the tool.

#include <algorithm>

#include <QAccessible>
#include <QCheckBox>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include "fixture.h"
#include "map/annotate.h"
#include "ui/imageexport.h"
#include "ui/mapstrips.h"
#include "ui/mapwidgets.h"
#include "ui_tests.h"
#include "viewer/fake_host.h"

namespace corvane::ui::testing {

namespace {

constexpr const char* kLongName = "Supercontig_3.12_of_the_reference_assembly";
constexpr int kChr1Length = 1037000;

// 40 chromosomes, the second with a name too long for the strip; a marker track with a feature
// at every 100,000th nucleotide and a second lane.
void WriteGenome(const ProgramDir& dir) {
    std::string chromosomes;
    std::string marks = "#clRed\n";
    for (int i = 1; i <= 40; ++i) {
        const std::string name = i == 2 ? kLongName : "chr" + std::to_string(i);
        const int length = 1000000 + 37 * i * 1000;
        chromosomes += name + "=" + std::to_string(length) + "\n";
        for (int p = 100000; p <= length; p += 100000)
            marks += name + "\t" + std::to_string(p) + "\t" + std::to_string(p) + "\n";
    }
    dir.Write("_data/chromosomes", chromosomes);
    dir.Write("_data/colors", "gene=clBlue\n");
    dir.Write("t/round.posn", marks);
    dir.Write("t/lane.expr", "chr1\t1\t50000\tclGreen\n");
}

QImage Shown(const TForm1& form) {
    return form.findChild<MapPicture*>(QStringLiteral("Image"))->Image();
}

bool Dark(QRgb c) {
    return qGray(c) < 128;
}

// The names strip names exactly the blocks in view, each level with its block on the screen.
void CheckNames(const TForm1& form, const char* where) {
    auto* names = Find<NamesStrip>(form, "NamesStrip");
    auto* panel = Find<QWidget>(form, "panScroll");
    const map::Geometry& g = form.Model().Geometry();
    const int scroll = panel->findChild<QScrollBar*>(QStringLiteral("VScrollBar"))->value();
    QCOMPARE(names->Scroll(), scroll);
    // The strip's rows are the panel's rows.
    QCOMPARE(names->mapTo(names->window(), QPoint(0, 0)).y(),
             panel->mapTo(panel->window(), QPoint(0, 0)).y());
    QCOMPARE(names->height(), panel->height());
    const std::vector<StripItem> items = names->Items();
    QVERIFY2(!items.empty(), where);
    int expected = 0;
    for (int i = 1; i <= g.chromosomeCount; ++i) {
        const int top = g.BlockTop(i) + 2 - scroll;
        const int bottom = g.BlockBottom(i) - scroll;
        if (bottom <= 0 || top >= panel->height())
            continue;
        QVERIFY2(expected < static_cast<int>(items.size()), where);
        const StripItem& item = items[static_cast<std::size_t>(expected++)];
        const QString name =
            i == 2 ? QString::fromLatin1(kLongName) : QStringLiteral("chr%1").arg(i);
        QCOMPARE(item.text, name);
        const QString what = QStringLiteral("%1: %2").arg(where, name);
        if (top >= 0 && bottom <= panel->height()) {
            // Centred on the block's rows below its separator, to a pixel.
            QVERIFY2(std::abs((item.rect.top() + item.rect.bottom() + 1) - (top + bottom)) <= 1,
                     qPrintable(what));
        } else if (std::min(bottom, panel->height()) - std::max(top, 0) >= item.rect.height()) {
            // Partly in view: the name stays whole in the part of its block in view.
            QVERIFY2(item.rect.top() >= std::max(top, 0), qPrintable(what));
            QVERIFY2(item.rect.bottom() < std::min(bottom, panel->height()), qPrintable(what));
        }
    }
    QCOMPARE(static_cast<int>(items.size()), expected);

    // On the screen: ink in the rows of each name wholly in view.
    const QImage strip = names->grab().toImage();
    for (const StripItem& item : items) {
        if (!strip.rect().contains(item.rect))
            continue;
        bool ink = false;
        for (int y = item.rect.top(); y <= item.rect.bottom(); ++y)
            for (int x = 0; x < strip.width() && !ink; ++x)
                ink = Dark(strip.pixel(x, y));
        QVERIFY2(ink, qPrintable(item.text));
    }

    // On the accessibility bus: a list of the names in view.
    QAccessibleInterface* bus = QAccessible::queryAccessibleInterface(names);
    QVERIFY(bus != nullptr);
    QCOMPARE(bus->role(), QAccessible::List);
    QCOMPARE(bus->childCount(), static_cast<int>(items.size()));
    QStringList texts;
    for (int c = 0; c < bus->childCount(); ++c) {
        QAccessibleInterface* child = bus->child(c);
        QCOMPARE(child->text(QAccessible::Name), items[static_cast<std::size_t>(c)].text);
        QCOMPARE(child->role(), QAccessible::ListItem);
        QCOMPARE(bus->indexOfChild(child), c);
        QVERIFY(
            names->rect().translated(names->mapToGlobal(QPoint(0, 0))).intersects(child->rect()));
        texts << child->text(QAccessible::Name);
    }
    QCOMPARE(bus->text(QAccessible::Value), texts.join(QLatin1Char('\n')));
}

// A viewer with no strips beside it, on a panel exactly as wide as the window's map.
struct PlainViewer {
    corvane::testing::FakeHost host;
    std::unique_ptr<viewer::Viewer> viewer;
    PlainViewer(const ProgramDir& dir, int width) {
        // As tall as any map: no scroll bar takes columns, so the map is width wide.
        host.panel = {width, 1 << 30};
        viewer = std::make_unique<viewer::Viewer>(host, dir.Path(), dir.Path() + "corvane");
        viewer->FormCreate();
        viewer->LayoutMap();
    }
};

}  // namespace

void StripsTest::namesStandAtTheirBlocks() {
    ProgramDir dir;
    WriteGenome(dir);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    auto* bar = form->findChild<QScrollBar*>(QStringLiteral("VScrollBar"));
    QVERIFY(bar->isVisible());
    CheckNames(*form, "at the top");
    bar->setValue(bar->maximum() / 2 + 7);
    CheckNames(*form, "scrolled half way");
    // Lanes make blocks taller; the layout scrolls back to the top.
    form->Model().TrackMenuClick({"t"}, "round", "posn");
    form->Model().TrackMenuClick({"t"}, "lane", "expr");
    QCOMPARE(form->Model().Geometry().laneCount, 2);
    CheckNames(*form, "two lanes");
    bar->setValue(bar->maximum());
    CheckNames(*form, "two lanes, at the bottom");
    QVERIFY(recorder_->messages.empty());
}

void StripsTest::longNamesAreElidedWithTheWholeNameAsTooltip() {
    ProgramDir dir;
    WriteGenome(dir);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    auto* names = Find<NamesStrip>(*form, "NamesStrip");
    const std::vector<StripItem> items = names->Items();
    QVERIFY(items.size() >= 2);
    QCOMPARE(items[0].shown, QStringLiteral("chr1"));
    const StripItem& long_ = items[1];
    QCOMPARE(long_.text, QString::fromLatin1(kLongName));
    QVERIFY(long_.shown.endsWith(QChar(0x2026)));
    QVERIFY(names->fontMetrics().horizontalAdvance(long_.shown) <=
            NamesStrip::kWidth - 2 * NamesStrip::kMargin);

    const auto tipAt = [&](const StripItem& item) {
        const QPoint at = item.hover.center();
        QHelpEvent help(QEvent::ToolTip, at, names->mapToGlobal(at));
        QApplication::sendEvent(names, &help);
    };
    // A name shown whole has no tooltip; an elided one shows the whole name.
    QTRY_VERIFY(!QToolTip::isVisible());
    tipAt(items[0]);
    QVERIFY(!QToolTip::isVisible());
    tipAt(long_);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString::fromLatin1(kLongName));
    QToolTip::hideText();

    // In a larger font the long name is elided anew to the strip's width, also after the
    // names were scrolled away and back.
    auto* bar = Find<QScrollBar>(*form, "VScrollBar");
    bar->setValue(bar->maximum());
    bar->setValue(0);
    QFont larger = names->font();
    if (larger.pointSizeF() > 0)
        larger.setPointSizeF(larger.pointSizeF() * 2);
    else
        larger.setPixelSize(larger.pixelSize() * 2);
    names->setFont(larger);
    const StripItem& again = names->Items().at(1);
    QCOMPARE(again.text, QString::fromLatin1(kLongName));
    QVERIFY(again.shown.endsWith(QChar(0x2026)));
    QVERIFY(names->fontMetrics().horizontalAdvance(again.shown) <=
            NamesStrip::kWidth - 2 * NamesStrip::kMargin);
}

void StripsTest::fiftyThousandContigsPaintOnlyWhatIsInView() {
    int asked = 0;
    NamesStrip strip([&asked](int) -> std::string_view {
        ++asked;
        return "contig";
    });
    strip.resize(NamesStrip::kWidth, 600);
    map::Geometry g;
    g.chromosomeCount = 50000;
    g.laneCount = 3;
    g.width = 1000;
    g.height = map::MapHeight(50000, 3);
    strip.SetMap(g, true);
    strip.SetScroll(1000000);
    const std::vector<StripItem> items = strip.Items();
    // 600 rows show at most 11 blocks of 60 rows (10 whole and parts of two).
    QVERIFY(!items.empty());
    QVERIFY(items.size() <= 12);
    QCOMPARE(asked, static_cast<int>(items.size()));
    asked = 0;
    strip.grab();
    QVERIFY(asked <= 12);
    // Without a picture on screen nothing is named.
    strip.SetMap(g, false);
    QVERIFY(strip.Items().empty());
}

void StripsTest::rulerTicksStandAtTheirNucleotides() {
    ProgramDir dir;
    WriteGenome(dir);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    form->Model().TrackMenuClick({"t"}, "round", "posn");
    auto* ruler = Find<RulerStrip>(*form, "RulerStrip");
    auto* panel = Find<QWidget>(*form, "panScroll");
    // The ruler's columns are the map's columns.
    QCOMPARE(ruler->mapTo(form.get(), QPoint(0, 0)).x(),
             panel->mapTo(form.get(), QPoint(0, 0)).x());
    QCOMPARE(ruler->mapTo(form.get(), QPoint(0, ruler->height())).y(),
             panel->mapTo(form.get(), QPoint(0, 0)).y());

    const struct {
        std::int32_t first;
        std::int32_t last;
    } ranges[] = {{1, 1480000}, {200001, 400000}, {123457, 131000}, {500001, 501700}};
    std::vector<map::RulerTick> before;
    for (const auto& r : ranges) {
        form->Model().ZoomTo(r.first, r.last);
        const map::Geometry& g = form->Model().Geometry();
        const QString where =
            QStringLiteral("%1..%2 at %3 nt a column").arg(r.first).arg(r.last).arg(g.scale);
        const std::vector<map::RulerTick>& ticks = ruler->Ticks();
        QVERIFY2(ticks.size() >= 2, qPrintable(where));
        QVERIFY2(ticks != before, qPrintable(where));
        before = ticks;
        const QImage map = Shown(*form);
        const QImage strip = ruler->grab().toImage();
        const int laneRow = g.LaneTop(1, 0) + 10;
        int checkedOnMap = 0;
        for (const map::RulerTick& tick : ticks) {
            QCOMPARE(tick.x, static_cast<int>((std::int64_t{tick.nucleotide} - g.first) / g.scale));
            QVERIFY(tick.x >= 0 && tick.x < g.width);
            // The tick mark on the screen, in that column and not the next.
            QVERIFY2(Dark(strip.pixel(tick.x, ruler->height() - 3)), qPrintable(where));
            QVERIFY2(!Dark(strip.pixel(tick.x + 1, ruler->height() - 3)), qPrintable(where));
            // A feature at that nucleotide starts in the tick's column.
            if (tick.nucleotide % 100000 == 0 && tick.nucleotide <= kChr1Length) {
                QCOMPARE(QColor(map.pixel(tick.x, laneRow)), QColor(Qt::red));
                QVERIFY(QColor(map.pixel(tick.x - 1, laneRow)) != QColor(Qt::red));
                ++checkedOnMap;
            }
        }
        if (g.scale > 100)
            QVERIFY2(checkedOnMap > 0, qPrintable(where));

        // The labels drawn are the ones the bus reads, in order, each over its tick.
        QAccessibleInterface* bus = QAccessible::queryAccessibleInterface(ruler);
        QVERIFY(bus != nullptr);
        const std::vector<StripItem> items = ruler->Items();
        QCOMPARE(bus->childCount(), static_cast<int>(items.size()));
        QVERIFY(items.size() * 2 >= ticks.size());
        for (int c = 0; c < bus->childCount(); ++c)
            QCOMPARE(bus->child(c)->text(QAccessible::Name),
                     items[static_cast<std::size_t>(c)].text);
        std::size_t t = 0;
        for (const StripItem& item : items) {
            while (t < ticks.size() && QString::fromStdString(ticks[t].label) != item.text)
                ++t;
            QVERIFY2(t < ticks.size(), qPrintable(item.text));
            const bool overTick =
                item.rect.left() <= ticks[t].x + 1 && item.rect.right() >= ticks[t].x - 1;
            QVERIFY(overTick || item.rect.left() == 0 || item.rect.right() >= g.width - 2);
        }
    }
    QVERIFY(recorder_->messages.empty());
}

void StripsTest::mapIsTheStriplessMapAtTheSameWidth() {
    ProgramDir dir;
    WriteGenome(dir);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    form->Model().TrackMenuClick({"t"}, "round", "posn");
    form->Model().TrackMenuClick({"t"}, "lane", "expr");
    form->Model().SetFirstValue(150001);
    form->Model().SetLastValue(1200000);
    auto* panel = Find<QWidget>(*form, "panScroll");
    const int width = form->Model().Geometry().width;
    // The map is the panel without the scroll bar, and the panel the window without the names.
    QCOMPARE(width, panel->width() - map::kScrollBarWidth);
    QCOMPARE(panel->width(), form->centralWidget()->width() - NamesStrip::kWidth);

    PlainViewer plain(dir, width);
    plain.viewer->TrackMenuClick({"t"}, "round", "posn");
    plain.viewer->TrackMenuClick({"t"}, "lane", "expr");
    plain.viewer->SetFirstValue(150001);
    plain.viewer->SetLastValue(1200000);
    plain.viewer->Timer1Timer();
    const map::MapCanvas& expected = plain.viewer->MapBitmap();
    QCOMPARE(expected.Width(), width);
    QCOMPARE(plain.viewer->Scale(), form->Model().Scale());
    // The window holds the band of rows around the view: those rows of the whole map.
    const map::MapCanvas& shown = form->Model().ShownPicture();
    QCOMPARE(expected.Top(), 0);
    QVERIFY(shown.Height() > 0);
    QVERIFY(shown.Top() + shown.Height() <= expected.Height());
    for (int y = shown.Top(); y < shown.Top() + shown.Height(); ++y) {
        QVERIFY2(std::equal(shown.Row(y), shown.Row(y) + width, expected.Row(y)),
                 qPrintable(QStringLiteral("row %1").arg(y)));
    }
    QVERIFY(Shown(*form) == ToImage(shown));
    QVERIFY(plain.host.errors.empty());
}

void StripsTest::picturesWithNamesAndRulerFromWindowAndTool() {
    ProgramDir dir;
    WriteGenome(dir);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    form->Model().TrackMenuClick({"t"}, "round", "posn");
    form->Model().SetFirstValue(100001);
    form->Model().SetLastValue(900000);
    const QImage onScreen = Shown(*form);
    const int width = form->Model().Geometry().width;

    // The dialog: the check box is there and off.
    {
        ExportImageDialog dialog(onScreen.width(), onScreen.height());
        auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("WithNamesAndRuler"));
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(), QStringLiteral("with names and ruler"));
        QVERIFY(!box->isChecked());
        QVERIFY(!dialog.Choice().annotate);
        box->setChecked(true);
        QVERIFY(dialog.Choice().annotate);
    }

    const auto path = [&](const char* name) { return QString::fromStdString(dir.Path() + name); };
    QVERIFY(form->ExportMapImage(path("plain.png"), ExportChoice{false, 0, false}));
    QVERIFY(form->ExportMapImage(path("notes.png"), ExportChoice{false, 0, true}));
    QVERIFY(form->ExportMapImage(path("genome.png"), ExportChoice{true, 10000, true}));
    QVERIFY(form->ExportMapImage(path("notes.bmp"), ExportChoice{false, 0, true}));
    QVERIFY(recorder_->messages.empty());

    // The plain picture is the map on screen, nothing added.
    QCOMPARE(QImage(path("plain.png")).convertToFormat(QImage::Format_RGB32), onScreen);

    // With names and ruler: the map at the margins' corner, pixel for pixel.
    const QImage notes = QImage(path("notes.png")).convertToFormat(QImage::Format_RGB32);
    const int names = notes.width() - width;
    QVERIFY(names > 2 * map::kPictureMargin);
    QCOMPARE(notes.height(), onScreen.height() + map::kPictureRulerHeight);
    QCOMPARE(notes.copy(names, map::kPictureRulerHeight, width, onScreen.height()), onScreen);
    QCOMPARE(QImage(path("notes.bmp")).convertToFormat(QImage::Format_RGB32), notes);

    // The tool draws the same view into the same bytes.
    const std::string tool = dir.Path() + "tool.png";
    const std::string toolGenome = dir.Path() + "tool-genome.png";
    QByteArray out;
    QVERIFY(
        RunTool({QStringLiteral("render"), QString::fromStdString(dir.Path()), QStringLiteral("-o"),
                 QString::fromStdString(tool), QStringLiteral("--width"), QString::number(width),
                 QStringLiteral("--track"), QStringLiteral("t/round.posn"),
                 QStringLiteral("--first"), QStringLiteral("100001"), QStringLiteral("--last"),
                 QStringLiteral("900000"), QStringLiteral("--annotate")},
                out));
    QVERIFY(RunTool(
        {QStringLiteral("genome-map"), QString::fromStdString(dir.Path()), QStringLiteral("-o"),
         QString::fromStdString(toolGenome), QStringLiteral("--track"),
         QStringLiteral("t/round.posn"), QStringLiteral("--annotate")},
        out));
    QCOMPARE(QByteArray::fromStdString(corvane::testing::ReadBytes(tool)),
             QByteArray::fromStdString(corvane::testing::ReadBytes(dir.Path() + "notes.png")));
    QCOMPARE(QByteArray::fromStdString(corvane::testing::ReadBytes(toolGenome)),
             QByteArray::fromStdString(corvane::testing::ReadBytes(dir.Path() + "genome.png")));
}

}  // namespace corvane::ui::testing
