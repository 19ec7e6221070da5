// Track Settings...: a track's colour and a graph's range written into its file from the window.

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "fixture.h"
#include "tracks/graph_range.h"
#include "tracks/headers_internal.h"
#include "ui/colourpicker.h"
#include "ui/mapwidgets.h"
#include "ui/tracksettings.h"
#include "ui_tests.h"

namespace corvane::ui::testing {

namespace {

using corvane::testing::ReadBytes;

// Pixels of the shown map in this screen colour.
int CountPixels(const TForm1& form, QColor colour) {
    const QImage image = Find<MapPicture>(form, "Image")->Image();
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour ? 1 : 0;
    }
    return n;
}

void TriggerTrack(TForm1& form, const char* menu, const char* caption) {
    QMenu* m = TopLevel(*form.menuBar(), menu)->menu();
    FindByCaption(m->actions(), caption)->trigger();
}

}  // namespace

void TrackSettingsTest::everyControlIsNamedAndFollowsTheTrack() {
    ProgramDir dir;
    dir.WriteGenome({5000});
    dir.Write("Cov/c.graph", "#clRed\r\n#min\t0\tmax\t40\r\nchr1\t1\t100\t2\r\n");
    dir.Write("Cov/e.expr", "chr1\t1\t100\tclRed\n");
    dir.Write("Cov/f.freq", "#gene\t0.5\tclRed\nchr1\t1\t100\t0.7\n");
    TrackSettingsDialog d(dir.Path(), {"Cov\\c.graph", "Cov\\e.expr", "Cov\\f.freq"},
                          "Cov\\c.graph", text::TextList());
    for (QWidget* w : d.findChildren<QWidget*>()) {
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QPushButton*>(w)) {
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        }
    }
    QCOMPARE(d.ColourBox()->SelectedText(), std::string("clRed"));
    QCOMPARE(d.RangeBox()->currentIndex(), 2);  // given ends
    QCOMPARE(d.MinEdit()->text(), QStringLiteral("0"));
    QCOMPARE(d.MaxEdit()->text(), QStringLiteral("40"));
    QVERIFY(d.MinEdit()->isEnabled());
    QVERIFY(d.OkButton()->isEnabled());
    // An expr track has no colour and no range: nothing to set.
    d.TrackBox()->setCurrentIndex(1);
    QVERIFY(!d.ColourBox()->isEnabled());
    QVERIFY(!d.RangeBox()->isEnabled());
    QVERIFY(!d.MinEdit()->isEnabled());
    QVERIFY(!d.OkButton()->isEnabled());
    // A freq track's base colour; an alias the dialog's (here empty) table does not hold names
    // no colour, so the picker offers black in its place.
    d.TrackBox()->setCurrentIndex(2);
    QVERIFY(d.ColourBox()->isEnabled());
    QVERIFY(!d.RangeBox()->isEnabled());
    QVERIFY(d.OkButton()->isEnabled());
    // Given ends must be numbers, min below max.
    d.TrackBox()->setCurrentIndex(0);
    d.MinEdit()->setText(QStringLiteral("50"));
    d.Apply();
    QVERIFY(!d.Running());
    QVERIFY(d.StatusLabel()->text().contains(QStringLiteral("min below max")));
    QCOMPARE(ReadBytes(dir.Path() + "Cov/c.graph"),
             std::string("#clRed\r\n#min\t0\tmax\t40\r\nchr1\t1\t100\t2\r\n"));
}

void TrackSettingsTest::settingsAreWrittenAndTheMapRedrawn() {
    ProgramDir dir;
    dir.WriteGenome({5000});
    // Coverage with one towering value: drawn from 0 to 99289 the others lie flat.
    std::string rows;
    for (int i = 0; i < 200; ++i) {
        rows += "chr1\t" + std::to_string(i * 20 + 1) + "\t" + std::to_string(i * 20 + 20) + "\t" +
                std::to_string(i == 100 ? 99289 : 1000 + i % 7) + "\n";
    }
    dir.Write("Cov/c.graph", "#clRed\n" + rows);
    dir.Write("Genes/g.posn", "#clNavy\nchr1\t1\t100\n");
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    TriggerTrack(*form, "Cov", "c");
    TriggerTrack(*form, "Genes", "g");
    QVERIFY(CountPixels(*form, QColor(255, 0, 0)) > 0);

    // The lanes under the map's rows: lane 0 the graph, lane 1 the posn track.
    QCOMPARE(form->TrackAtRow(25).value_or(""), std::string("Cov\\c.graph"));
    QCOMPARE(form->TrackAtRow(45).value_or(""), std::string("Genes\\g.posn"));
    QVERIFY(!form->TrackAtRow(5));

    bool ran = false;
    auto first = [&](TrackSettingsDialog& d) {
        ran = true;
        // Opened on the lane's track, with the genome's aliases among the colours.
        QCOMPARE(d.TrackBox()->currentText(), QStringLiteral("Cov\\c.graph"));
        QVERIFY(d.ColourBox()->findText(QStringLiteral("gene")) >= 0);
        QCOMPARE(d.RangeBox()->currentIndex(), 1);  // the file's minimum to maximum
        // Any colour through "Other...".
        d.ColourBox()->askColour = [](const QColor&) { return QColor(0, 128, 255); };
        d.ColourBox()->setCurrentIndex(d.ColourBox()->count() - 1);
        QCOMPARE(d.ColourBox()->SelectedText(), std::string("#0080FF"));
        d.RangeBox()->setCurrentIndex(0);  // auto
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
        QTRY_VERIFY(!d.Running());
    };
    form->SetSettingsRunner([&](TrackSettingsDialog& d) {
        first(d);
        return d.result() == QDialog::Accepted;
    });
    form->TrackSettingsClick("Cov\\c.graph");
    QVERIFY(ran);
    QVERIFY(recorder_->messages.empty());
    const std::string bytes = ReadBytes(dir.Path() + "Cov/c.graph");
    QVERIFY(bytes.starts_with("#$00FF8000\n#min\t0\tmax\t1006\trange\tauto\nchr1\t1\t20\t"));
    QVERIFY(bytes.ends_with(rows));
    // Drawn again in the new colour; the tall row is black at the top of the range.
    QTRY_VERIFY(CountPixels(*form, QColor(0, 128, 255)) > 0);
    QCOMPARE(CountPixels(*form, QColor(255, 0, 0)), 0);

    // A posn track from the File menu (the last added comes first), an alias as its colour.
    auto second = [&](TrackSettingsDialog& d) {
        QCOMPARE(d.TrackBox()->currentText(), QStringLiteral("Genes\\g.posn"));
        QVERIFY(!d.RangeBox()->isEnabled());
        QVERIFY(d.ColourBox()->SelectColour("gene"));
        d.Apply();
        QTRY_VERIFY(!d.Running());
    };
    form->SetSettingsRunner([&](TrackSettingsDialog& d) {
        second(d);
        return d.result() == QDialog::Accepted;
    });
    Find<QAction>(*form, "TrackSettings1")->trigger();
    QCOMPARE(ReadBytes(dir.Path() + "Genes/g.posn"), std::string("#gene\nchr1\t1\t100\n"));
    QVERIFY(recorder_->messages.empty());
}

void TrackSettingsTest::colourPickerOffersAliasesAndAnyColour() {
    ColourPicker picker;
    text::TextList table;
    table.Assign({"leaf=#00FF00", "bad=nocolour", "hits=clMaroon", "noequals"});
    picker.SetColourTable(table);
    const int identifiers = static_cast<int>(genome::PickerColours().size());
    // The identifiers, the aliases that name a colour, "Other...".
    QCOMPARE(picker.count(), identifiers + 2 + 1);
    QCOMPARE(picker.itemText(identifiers), QStringLiteral("leaf"));
    QCOMPARE(picker.itemText(identifiers + 1), QStringLiteral("hits"));
    QVERIFY(picker.SelectColour("LEAF"));
    QCOMPARE(picker.SelectedColour(), genome::Colour{0x00FF00});
    QCOMPARE(picker.SelectedText(), std::string("leaf"));
    // A colour text becomes an entry of its own, as #RRGGBB.
    QVERIFY(picker.SelectColour("$000080FF"));
    QCOMPARE(picker.SelectedText(), std::string("#FF8000"));
    QCOMPARE(picker.SelectedColour(), genome::Colour{0x0080FF});
    QVERIFY(!picker.SelectColour("reddish"));
    QCOMPARE(picker.SelectedText(), std::string("#FF8000"));
    // "Other..." declined: the selection stays.
    picker.askColour = [](const QColor&) { return QColor(); };
    picker.setCurrentIndex(picker.count() - 1);
    QCOMPARE(picker.SelectedText(), std::string("#FF8000"));
    // A new table keeps the selection where it can.
    QVERIFY(picker.SelectColour("hits"));
    table.Assign({"hits=clRed"});
    picker.SetColourTable(table);
    QCOMPARE(picker.SelectedText(), std::string("hits"));
    QCOMPARE(picker.SelectedColour(), genome::Colour{0x0000FF});
}

}  // namespace corvane::ui::testing
