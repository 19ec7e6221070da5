// The locus box, the tooltip of the rows under the pointer, the mouse wheel over the map and the
// gene list dialog's "Save Listing...", driven through the widgets.

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>
#include <filesystem>

#include "fixture.h"
#include "ui/GeneList.h"
#include "ui/locusbox.h"
#include "ui/mapnavigation.h"
#include "ui/mapwidgets.h"
#include "ui/rangespinbox.h"
#include "ui_tests.h"
#include "viewer/locus.h"

namespace corvane::ui::testing {

namespace {

std::string FirstText(const TForm1& form) {
    return Find<RangeSpinBox>(form, "seFirstnt")->Text();
}

std::string LastText(const TForm1& form) {
    return Find<RangeSpinBox>(form, "seLastnt")->Text();
}

void Enter(LocusBox* box, const char* text) {
    box->selectAll();
    QTest::keyClicks(box, QString::fromUtf8(text));
    QTest::keyClick(box, Qt::Key_Return);
}

void Wheel(QWidget* widget, QPoint at, int angle, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QWheelEvent event(QPointF(at), widget->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, angle),
                      Qt::NoButton, keys, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// "Reset > Undo Last Zoom", the menu opened first as the user opens it.
void UndoLastZoom(const TForm1& form) {
    emit Find<QMenu>(form, "HistoryMenu")->aboutToShow();
    QAction* undo = form.findChild<QAction*>(QStringLiteral("UndoLastZoom1"));
    QVERIFY(undo->isEnabled());
    undo->trigger();
}

}  // namespace

void NavigationTest::locusBoxGoesThereThroughTheZoomHistory() {
    ProgramDir dir;
    dir.WriteGenome({50000, 2000000, 9000}, "chr2\t100000\t101500\t+\tfg00001\n");
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    auto* box = Find<LocusBox>(*form, "edLocus");
    auto* overlay = Find<MapOverlay>(*form, "labImage");
    const viewer::Viewer& model = form->Model();
    const int width = model.Geometry().width;
    // Placed after "Zoom in", clear of it.
    QVERIFY(box->x() > Find<QPushButton>(*form, "Button1")->geometry().right());

    struct Case {
        const char* text;
        viewer::Locus locus;
    };
    using K = viewer::LocusKind;
    const Case cases[] = {
        {"chr2:100,000-120,000", {K::Stretch, 2, "chr2", "", 100000, 120000}},
        {"chr2:100000-120000", {K::Stretch, 2, "chr2", "", 100000, 120000}},
        {"CHR3", {K::Chromosome, 3, "chr3", "", 1, 9000}},
        {"chr1:25000", {K::Position, 1, "chr1", "", 25000, 25000}},
        {"FG00001", {K::Gene, 2, "chr2", "fg00001", 100000, 101500}},
    };
    std::size_t entries = 0;
    for (const Case& c : cases) {
        Enter(box, c.text);
        const viewer::ViewSpan view = viewer::LocusView(c.locus, width, 2001000);
        QCOMPARE(FirstText(*form), std::to_string(view.first));
        QCOMPARE(LastText(*form), std::to_string(view.last));
        QVERIFY2(!box->Message()->isVisible(), c.text);
        // The place is marked over the picture, on its chromosome's block.
        QVERIFY2(overlay->HasMark(), c.text);
        QCOMPARE(overlay->Mark().top(), model.Geometry().BlockTop(c.locus.chromosome));
        QCOMPARE(overlay->Mark().bottom() + 1, model.Geometry().BlockBottom(c.locus.chromosome));
        // The whole locus lies on the map.
        QVERIFY(std::int64_t{view.first} + std::int64_t{width} * model.Scale() - 1 >= c.locus.last);
        ++entries;
        QCOMPARE(model.ZoomHistory().size(), entries);
    }
    // The mark goes after a moment.
    QTRY_VERIFY_WITH_TIMEOUT(!overlay->HasMark(), MapNavigation::kMarkMilliseconds + 2000);

    // Names and numbers that name no place say so beside the box and change nothing.
    const std::string first = FirstText(*form);
    for (const char* text : {"chr9", "chr9:100", "chr2:0-100", "fg99999"}) {
        Enter(box, text);
        QVERIFY2(box->Message()->isVisible(), text);
        QVERIFY(!box->MessageText().isEmpty());
        QCOMPARE(FirstText(*form), first);
        QCOMPARE(model.ZoomHistory().size(), entries);
    }
    QCOMPARE(box->MessageText(), QStringLiteral("Unknown chromosome or gene ID: fg99999"));
    // Just under the box, within the window, its whole text shown.
    QLabel* message = box->Message();
    const QPoint boxAt = box->mapTo(form.get(), QPoint(0, 0));
    const QRect messageAt(message->mapTo(form.get(), QPoint(0, 0)), message->size());
    QVERIFY(messageAt.left() <= boxAt.x());
    QVERIFY(messageAt.right() < form->width());
    QVERIFY(messageAt.top() > boxAt.y() + box->height());
    QCOMPARE(message->text(), box->MessageText());
    QVERIFY(message->fontMetrics().horizontalAdvance(message->text()) <=
            message->contentsRect().width());
    // Typing again takes the message away.
    QTest::keyClick(box, Qt::Key_A);
    QVERIFY(!box->Message()->isVisible());

    // Undo Last Zoom steps back through the places gone to.
    UndoLastZoom(*form);
    const viewer::ViewSpan before = viewer::LocusView(cases[3].locus, width, 2001000);
    QCOMPARE(FirstText(*form), std::to_string(before.first));
    QCOMPARE(model.ZoomHistory().size(), entries - 1);
    QVERIFY(recorder_->messages.empty());
}

void NavigationTest::ctrlLReachesTheBoxAndEscapeLeavesIt() {
    ProgramDir dir;
    dir.WriteGenome({50000, 30000});
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* box = Find<LocusBox>(*form, "edLocus");
    auto* overlay = Find<MapOverlay>(*form, "labImage");
    overlay->setFocus();
    QTest::keyClick(form.get(), Qt::Key_L, Qt::ControlModifier);
    QTRY_VERIFY(box->hasFocus());
    Enter(box, "chr2");
    QCOMPARE(FirstText(*form), "1");
    // Ctrl+L again selects the whole text, so typing replaces it.
    overlay->setFocus();
    QTest::keyClick(form.get(), Qt::Key_L, Qt::ControlModifier);
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(box->selectedText(), QStringLiteral("chr2"));
    QTest::keyClicks(box, QStringLiteral("chr1:5"));
    QCOMPARE(box->text(), QStringLiteral("chr1:5"));
    // Escape: the text as it was, nothing gone to, the focus back on the map.
    const std::size_t entries = form->Model().ZoomHistory().size();
    QTest::keyClick(box, Qt::Key_Escape);
    QCOMPARE(box->text(), QStringLiteral("chr2"));
    QTRY_VERIFY(overlay->hasFocus());
    QCOMPARE(form->Model().ZoomHistory().size(), entries);
    // Escape after a refused text clears its message too.
    box->setFocus();
    Enter(box, "nowhere");
    QVERIFY(box->Message()->isVisible());
    QTest::keyClick(box, Qt::Key_Escape);
    QCOMPARE(box->text(), QStringLiteral("chr2"));
    QVERIFY(!box->Message()->isVisible());

    // The message goes when the focus leaves the box for another control ...
    auto* firstnt = Find<RangeSpinBox>(*form, "seFirstnt");
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    Enter(box, "nowhere");
    QVERIFY(box->Message()->isVisible());
    firstnt->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!box->hasFocus());
    QVERIFY(!box->Message()->isVisible());
    QVERIFY(box->MessageText().isEmpty());
    // ... and when the view goes elsewhere while the box keeps the focus.
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    Enter(box, "nowhere");
    QVERIFY(box->Message()->isVisible());
    Wheel(overlay, QPoint(100, 30), 120, Qt::ControlModifier);
    QVERIFY(box->hasFocus());
    QVERIFY(!box->Message()->isVisible());
}

void NavigationTest::tooltipListsTheRowsUnderThePointer() {
    ProgramDir dir;
    dir.WriteGenome({1500, 12000, 700});
    // Thirteen rows over nucleotide 6000 of chr2, the first with a name that is Latin-1.
    std::string track = "#clRed\n";
    track += "chr2\t5000\t7000\tg\xe9ne\n";
    for (int i = 2; i <= 13; ++i) {
        track +=
            "chr2\t5000\t7000\t" + std::string(i == 3 ? "<b>g" : "g") + std::to_string(i) + "\n";
    }
    track += "chr1\t1\t1500\telsewhere\n";
    dir.Write("t/rows.posn", track);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    form->Model().TrackMenuClick({"t"}, "rows", "posn");
    auto* overlay = Find<MapOverlay>(*form, "labImage");
    const map::Geometry& g = form->Model().Geometry();
    // Chromosome 2's only lane spans rows 40 to 60.
    const QPoint at(static_cast<int>((6000 - g.first) / g.scale), 50);
    Send(overlay, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, at);
    const std::string readOut = form->StatusText();
    QVERIFY(!readOut.empty());

    QHelpEvent help(QEvent::ToolTip, at, overlay->mapToGlobal(at));
    QApplication::sendEvent(overlay, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QString expected = QStringLiteral("t\\rows.posn\nchr2\t2001\t5000\t7000\tg\u00e9ne");
    for (int i = 2; i <= 10; ++i) {
        expected += QStringLiteral("\nchr2\t2001\t5000\t7000\t%1g%2")
                        .arg(i == 3 ? QStringLiteral("<b>") : QString())
                        .arg(i);
    }
    expected += QStringLiteral("\nand 3 more");
    // What the tip shows: the rows as they stand, a name like "<b>" as text, not markup.
    QTextDocument shown;
    shown.setHtml(QToolTip::text());
    QCOMPARE(shown.toPlainText(), expected);
    // The read-out keeps its own text.
    QCOMPARE(form->StatusText(), readOut);

    // Over white there is no tooltip.
    QHelpEvent white(QEvent::ToolTip, QPoint(at.x(), 41), overlay->mapToGlobal(QPoint(at.x(), 41)));
    QApplication::sendEvent(overlay, &white);
    QTRY_VERIFY(!QToolTip::isVisible());
    QVERIFY(recorder_->messages.empty());
}

void NavigationTest::wheelScrollsAndCtrlWheelZooms() {
    ProgramDir dir;
    dir.WriteGenome(std::vector<int>(60, 200000));
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    auto* overlay = Find<MapOverlay>(*form, "labImage");
    auto* picture = Find<MapPicture>(*form, "Image");
    QScrollBar* bar = Find<QScrollBar>(*form, "VScrollBar");
    QVERIFY(bar->isVisible());
    const viewer::Viewer& model = form->Model();

    // One notch towards the user scrolls down by the desktop's lines of one lane each.
    const int step = 20 * QApplication::wheelScrollLines();
    Wheel(overlay, QPoint(100, 100), -120);
    QCOMPARE(bar->value(), step);
    QCOMPARE(picture->y(), -step);
    QCOMPARE(overlay->y(), -step);
    Send(overlay, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, QPoint(5, 45));
    const std::string shownY = QStringLiteral("Y=%1 |").arg(45 + step, 4).toStdString();
    QVERIFY2(form->StatusText().find(shownY) != std::string::npos, form->StatusText().c_str());
    // Far up: held at the top.
    Wheel(overlay, QPoint(100, 100), 12000);
    QCOMPARE(bar->value(), 0);
    QVERIFY(model.ZoomHistory().empty());

    // Ctrl: a notch away from the user halves the scale around the pointer's nucleotide.
    const std::int32_t scale = model.Scale();
    const std::int64_t nucleotide = model.Geometry().first + std::int64_t{100} * scale;
    Wheel(overlay, QPoint(100, 60), 120, Qt::ControlModifier);
    QCOMPARE(model.Scale(), scale / 2);
    QCOMPARE(model.Geometry().first + std::int64_t{100} * model.Scale(), nucleotide);
    QCOMPARE(model.ZoomHistory().size(), std::size_t{1});
    QCOMPARE(model.ZoomHistory().back(), FirstText(*form) + "\t" + LastText(*form));
    // Half a notch at a time: the second half zooms.
    Wheel(overlay, QPoint(100, 60), 60, Qt::ControlModifier);
    QCOMPARE(model.ZoomHistory().size(), std::size_t{1});
    Wheel(overlay, QPoint(100, 60), 60, Qt::ControlModifier);
    QCOMPARE(model.ZoomHistory().size(), std::size_t{2});
    QCOMPARE(model.Scale(), scale / 4);
    // Far out: the whole genome, within the range controls' bounds.
    Wheel(overlay, QPoint(100, 60), -120 * 8, Qt::ControlModifier);
    QCOMPARE(FirstText(*form), "1");
    QCOMPARE(LastText(*form), std::to_string(model.Genome().genomeSpan));
    QCOMPARE(model.ZoomHistory().size(), std::size_t{3});
    Wheel(overlay, QPoint(100, 60), -120, Qt::ControlModifier);
    QCOMPARE(model.ZoomHistory().size(), std::size_t{3});
    // Undo Last Zoom steps back to the zoom before.
    UndoLastZoom(*form);
    QCOMPARE(model.Scale(), scale / 4);

    // Scrolled down, a Ctrl+wheel zoom keeps the scroll position: the chromosome under the
    // pointer stays under it, on the same row of the screen.
    for (const int position : {bar->maximum() / 2, bar->maximum()}) {
        bar->setValue(position);
        const QPoint pointer(100, 45 + position);
        Send(overlay, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, pointer);
        const std::string before = form->StatusText();
        const std::size_t keep = before.find(": nt=");
        QVERIFY2(keep != std::string::npos, before.c_str());
        const std::int32_t wider = model.Scale();
        Wheel(overlay, pointer, 120, Qt::ControlModifier);
        QVERIFY(model.Scale() < wider);
        QCOMPARE(bar->value(), position);
        QCOMPARE(picture->y(), -position);
        QCOMPARE(overlay->y(), -position);
        Send(overlay, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, pointer);
        QCOMPARE(form->StatusText().substr(0, keep), before.substr(0, keep));
    }
    QVERIFY(recorder_->messages.empty());
}

void NavigationTest::saveListingWritesTheListingsBytes() {
    ProgramDir dir;
    TGeneListDlg dialog;
    // The specified buttons and size stay; the new one lies left of them, clear of the range
    // at its widest.
    QCOMPARE(dialog.size(), QSize(642, 404));
    QCOMPARE(dialog.BtnSaveSeqs()->geometry(), QRect(352, 2, 177, 25));
    QCOMPARE(dialog.BtnZoomin()->geometry(), QRect(560, 2, 75, 25));
    QPushButton* save = dialog.BtnSaveListing();
    QCOMPARE(save->text(), QStringLiteral("Save Listing..."));
    QVERIFY(save->geometry().right() < dialog.BtnSaveSeqs()->x());
    viewer::SelectionRegion region;
    region.selectedChromosomes = " x ";
    region.selFirstNt = -2147483647 - 1;
    region.selLastNt = 2147483647;
    // A name in Latin-1, one in UTF-8, tabs, an empty line.
    const std::string listing =
        "posn\tt\\rows\tclRed\nchr1\t11\t1\t11\tg\xe9ne\nchr2\t3\t1\t3\t\xc3\xa9t\xc3\xa9\n\n";
    dialog.SetInputs(listing, region);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.LabNts()->geometry().right() < save->x());

    const std::string path = dir.Path() + "listing.tsv";
    dir.Write("listing.tsv", "old contents\r\n");
    int asked = 0;
    dialog.askListingFile = [&] {
        ++asked;
        return QString::fromStdString(path);
    };
    save->click();
    QCOMPARE(asked, 1);
    QCOMPARE(corvane::testing::ReadBytes(path), listing);

    // An edited line is saved as UTF-8; the others keep their bytes.
    ListingView* red = dialog.Red();
    red->setFocus();
    red->SetCursorPosition({2, 0});
    QTest::keyClick(red, Qt::Key_X);
    QVERIFY(red->IsEdited());
    save->click();
    QCOMPARE(
        corvane::testing::ReadBytes(path),
        "posn\tt\\rows\tclRed\nchr1\t11\t1\t11\tg\xe9ne\nxchr2\t3\t1\t3\t\xc3\xa9t\xc3\xa9\n\n");

    // A file that cannot be put in place: the reason is shown and what was there stays.
    std::filesystem::create_directories(dir.Path() + "folder/inside");
    dialog.askListingFile = [&] { return QString::fromStdString(dir.Path() + "folder"); };
    save->click();
    QCOMPARE(recorder_->messages.size(), std::size_t{1});
    QCOMPARE(recorder_->messages[0].first, MessageKind::Error);
    QVERIFY2(recorder_->messages[0].second.rfind("Cannot create file \"" + dir.Path() + "folder\"",
                                                 0) == 0,
             recorder_->messages[0].second.c_str());
    QVERIFY(std::filesystem::is_directory(dir.Path() + "folder/inside"));
    // No answer: nothing written, nothing said.
    dialog.askListingFile = [] { return QString(); };
    save->click();
    QCOMPARE(recorder_->messages.size(), std::size_t{1});
}

}  // namespace corvane::ui::testing
