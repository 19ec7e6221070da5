// The map's pointer events, the selection outline, the gene list dialog and its export, and the
// tool bar's zoom button, driven through the widgets.

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "fixture.h"
#include "ui/GeneList.h"
#include "ui/mapwidgets.h"
#include "ui/rangespinbox.h"
#include "ui_tests.h"

namespace corvane::ui::testing {

namespace {

template <class Widget>
Widget* Find(const QObject& parent, const char* name) {
    Widget* widget = parent.findChild<Widget*>(QString::fromUtf8(name));
    if (widget == nullptr) {
        qFatal("no widget %s", name);
    }
    return widget;
}

// Three chromosomes; the longest 12,000 nt (span 13,000).
std::unique_ptr<TForm1> ReadyForm(const ProgramDir& dir) {
    dir.WriteGenome({1500, 12000, 700});
    auto form = ShowForm(dir);
    if (!WaitForMap(*form)) {
        qWarning("no first picture");
    }
    return form;
}

std::string Nt(const TForm1& form, int x) {
    const auto& g = form.Model().Geometry();
    return std::to_string(std::int64_t{x} * g.scale + g.first);
}

}  // namespace

void SelectionWiringTest::readOutFollowsThePointer() {
    ProgramDir dir;
    auto form = ReadyForm(dir);
    auto* overlay = Find<MapOverlay>(*form, "labImage");
    // The overlay lies over the picture and takes the pointer.
    QCOMPARE(overlay->parentWidget()->childAt(5, 45), static_cast<QWidget*>(overlay));
    QVERIFY(overlay->hasMouseTracking());
    const int s = form->Model().Scale();
    Send(overlay, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, QPoint(5, 45));
    QCOMPARE(form->StatusText(), "X=   5: Y=  45 | chromosome num=   2: id=chr2: nt=" +
                                     Nt(*form, 5) + "-" + std::to_string(5 * s + 1 + s));
    Send(overlay, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, QPoint(5, 10));
    QCOMPARE(form->StatusText(), std::string());
}

void SelectionWiringTest::dragDrawsOutlineOverThePictureAndLists() {
    ProgramDir dir;
    auto form = ReadyForm(dir);
    auto* overlay = Find<MapOverlay>(*form, "labImage");
    const QImage before = Find<MapPicture>(*form, "Image")->Image();
    int shown = 0;
    form->SetGeneListRunner([&](TGeneListDlg&) { ++shown; });

    Send(overlay, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
         QPoint(40, 45));
    Send(overlay, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, QPoint(10, 55));
    QCOMPARE(form->StatusText(), "nt=" + Nt(*form, 10) + "-" + Nt(*form, 40));
    QVERIFY(overlay->HasOutline());
    QCOMPARE(overlay->OutlineFrom(), QPoint(40, 45));
    QCOMPARE(overlay->OutlineTo(), QPoint(10, 55));
    // The picture is untouched: the outline lives on the overlay only.
    QCOMPARE(Find<MapPicture>(*form, "Image")->Image(), before);
    // The overlay over white: a dotted black edge at column 10, nothing inside.
    QImage drawn(overlay->size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    overlay->render(&drawn);
    int dots = 0;
    for (int y = 45; y < 55; ++y) {
        dots += drawn.pixelColor(10, y) == QColor(Qt::black) ? 1 : 0;
    }
    QVERIFY2(dots >= 2 && dots < 10, "a dotted edge");
    QCOMPARE(drawn.pixelColor(25, 50), QColor(Qt::white));
    QCOMPARE(drawn.pixelColor(100, 80), QColor(Qt::white));

    Send(overlay, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier,
         QPoint(10, 55));
    QCOMPARE(shown, 1);
    QCOMPARE(form->StatusText(), "nt=" + Nt(*form, 10) + "-" + Nt(*form, 40));
    QVERIFY2(overlay->HasOutline(), "the outline stays after the release");
    // A new picture takes it away.
    Find<QAction>(*form, "exagerate1")->trigger();
    QVERIFY(!overlay->HasOutline());
}

void SelectionWiringTest::shiftDragZooms() {
    ProgramDir dir;
    auto form = ReadyForm(dir);
    int shown = 0;
    form->SetGeneListRunner([&](TGeneListDlg&) { ++shown; });
    const std::string a = Nt(*form, 100);
    const std::string b = Nt(*form, 400);
    Drag(Find<MapOverlay>(*form, "labImage"), QPoint(100, 45), QPoint(400, 45), Qt::ShiftModifier);
    QCOMPARE(shown, 0);
    QCOMPARE(form->Model().ZoomHistory(), std::vector<std::string>{a + "\t" + b});
    QCOMPARE(Find<RangeSpinBox>(*form, "seFirstnt")->Text(), a);
    // Shift with Ctrl lists instead.
    Drag(Find<MapOverlay>(*form, "labImage"), QPoint(100, 45), QPoint(400, 45),
         Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(shown, 1);
    QCOMPARE(form->Model().ZoomHistory().size(), std::size_t{1});
}

void SelectionWiringTest::plainDragShowsTheListing() {
    ProgramDir dir;
    auto form = ReadyForm(dir);
    dir.Write("t/genes.posn",
              "#clRed\nchr2\t100\t5000\tg1\nchr1\t100\t5000\tg0\nchr2\t200\t300\tprot\xe9ine\n");
    form->Model().TrackMenuClick({"t"}, "genes", "posn");
    QString listing;
    std::string bytes;
    QString chroms;
    QString nts;
    QString caption;
    QString said;
    form->SetGeneListRunner([&](TGeneListDlg& dialog) {
        dialog.open();
        listing = dialog.Red()->toPlainText();
        bytes = dialog.Red()->Text();
        chroms = dialog.LabChroms()->text();
        nts = dialog.LabNts()->text();
        caption = dialog.windowTitle();
        dialog.close();  // the close box: no zoom
    });
    const std::string last = Nt(*form, 50);
    Drag(Find<MapOverlay>(*form, "labImage"), QPoint(0, 45), QPoint(50, 55));
    QCOMPARE(caption, QStringLiteral("Gene List Dialog"));
    // A line that is not UTF-8 shows its bytes as Latin-1, and the box keeps the bytes.
    QCOMPARE(listing, QStringLiteral("posn\tt\\genes\tclRed\nchr2\t4901\t100\t5000\tg1\n") +
                          QStringLiteral("chr2\t101\t200\t300\tprot") + QChar(0xE9) +
                          QStringLiteral("ine\n"));
    QCOMPARE(bytes, std::string("posn\tt\\genes\tclRed\nchr2\t4901\t100\t5000\tg1\n"
                                "chr2\t101\t200\t300\tprot\xe9ine\n\n"));
    QCOMPARE(chroms, QStringLiteral("Chromosomes:  chr2 "));
    QCOMPARE(nts, QStringLiteral("Nucleotides: 1 - ") + QString::fromStdString(last));
    QVERIFY(form->Model().ZoomHistory().empty());
    QCOMPARE(Find<RangeSpinBox>(*form, "seFirstnt")->Text(), std::string("1"));
}

void SelectionWiringTest::zoomInButtonOfTheDialogZooms() {
    ProgramDir dir;
    auto form = ReadyForm(dir);
    // The real modal loop: a timer presses "Zoom In" once the dialog runs, and another closes
    // it should the first fail, so the test cannot hang.
    QTimer::singleShot(0, form.get(), [&] {
        auto* dialog = qobject_cast<TGeneListDlg*>(QApplication::activeModalWidget());
        if (dialog != nullptr) {
            QTest::mouseClick(dialog->BtnZoomin(), Qt::LeftButton);
        }
    });
    QTimer::singleShot(3000, form.get(), [&] {
        if (auto* dialog = qobject_cast<TGeneListDlg*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    });
    const std::string a = Nt(*form, 100);
    const std::string b = Nt(*form, 400);
    Drag(Find<MapOverlay>(*form, "labImage"), QPoint(100, 45), QPoint(400, 55));
    QCOMPARE(form->Model().ZoomHistory(), std::vector<std::string>{a + "\t" + b});
    QCOMPARE(Find<RangeSpinBox>(*form, "seFirstnt")->Text(), a);
    QVERIFY(!form->GeneListDialog().isVisible());
}

void SelectionWiringTest::exportWritesFragmentsAndWarnsOfMissingFasta() {
    ProgramDir dir;
    auto form = ReadyForm(dir);
    dir.Write("_data/chr1.fasta", ">chr1 one\nACGTACGTAC\n");
    dir.Write("_data/chr2.fasta", ">chr2\r\nTTTT\r\nGGGG\r\n");
    QString said;
    form->SetGeneListRunner([&](TGeneListDlg& dialog) {
        dialog.open();
        QVERIFY(dialog.LabStatus()->text().isEmpty());
        QTest::mouseClick(dialog.BtnSaveSeqs(), Qt::LeftButton);
        QVERIFY(dialog.isVisible());  // the export leaves the dialog open
        // Its status line says where the files went, in view under the listing.
        said = dialog.LabStatus()->text();
        QVERIFY(dialog.LabStatus()->isVisible());
        QVERIFY(dialog.LabStatus()->y() >= dialog.Red()->geometry().bottom());
        dialog.close();
    });
    // Blocks 1 to 3, columns 0 to 0: nucleotides 1 to 1.
    Drag(Find<MapOverlay>(*form, "labImage"), QPoint(0, 25), QPoint(0, 75));
    QCOMPARE(corvane::testing::ReadBytes(dir.Path() + "_seqs/chr1_fragment.fasta"),
             std::string(">chr1 one  -> Selected Nucleotides: 1 - 1\r\nA\r\n"));
    QCOMPARE(corvane::testing::ReadBytes(dir.Path() + "_seqs/chr2_fragment.fasta"),
             std::string(">chr2  -> Selected Nucleotides: 1 - 1\r\nT\r\n"));
    QVERIFY(!QFile::exists(QString::fromStdString(dir.Path() + "_seqs/chr3_fragment.fasta")));
    QCOMPARE(recorder_->messages.size(), std::size_t{1});
    QCOMPARE(recorder_->messages[0].first, MessageKind::Warning);
    QCOMPARE(recorder_->messages[0].second, std::string("Fasta file not found: chr3.fasta"));
    QCOMPARE(QApplication::overrideCursor(), static_cast<QCursor*>(nullptr));
    QCOMPARE(said, QString::fromStdString("2 sequences saved to " + dir.Path() +
                                          "_seqs/: chr1_fragment.fasta, chr2_fragment.fasta"));
}

void SelectionWiringTest::dialogLayout() {
    TGeneListDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Gene List Dialog"));
    QCOMPARE(dialog.size(), QSize(642, 404));
    QCOMPARE(dialog.LabChroms()->text(), QStringLiteral("Chromosomes: "));
    QCOMPARE(dialog.LabNts()->text(), QStringLiteral("Nucleotides: "));
    QCOMPARE(dialog.BtnSaveSeqs()->text(), QStringLiteral("Save Chromosome Sequence(s)"));
    QCOMPARE(dialog.BtnSaveSeqs()->geometry(), QRect(352, 2, 177, 25));
    QCOMPARE(dialog.BtnZoomin()->text(), QStringLiteral("Zoom In"));
    QCOMPARE(dialog.BtnZoomin()->geometry(), QRect(560, 2, 75, 25));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    ListingView* red = dialog.Red();
    // What the user sees: a face whose characters are all equally wide, 11 pixels high.
    const QFontMetricsF metrics(red->font());
    QCOMPARE(metrics.horizontalAdvance(QLatin1Char('i')),
             metrics.horizontalAdvance(QLatin1Char('W')));
    QCOMPARE(metrics.horizontalAdvance(QLatin1Char('.')),
             metrics.horizontalAdvance(QLatin1Char('W')));
    QCOMPARE(red->font().pixelSize(), 11);
    QCOMPARE(red->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(red->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // The labels show the inputs at every showing, each whole and clear of the buttons, the
    // other label and the text box, whatever their length; the text keeps its lines and blanks.
    auto inDialog = [&](const QWidget* w) {
        return QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size());
    };
    QString many = QStringLiteral(" ");
    for (int i = 1; i <= 60; ++i) {
        many += QStringLiteral("scaffold_%1 ").arg(i);
    }
    struct Case {
        QString chromosomes;
        std::int32_t first;
        std::int32_t last;
        const char* nts;
    };
    const Case cases[] = {
        {QStringLiteral(" chr 1 chr2 "), 7, 90, "Nucleotides: 7 - 90"},
        {QStringLiteral(" chrI chrII chrIII chrIV chrV "), 1234567, 12345678,
         "Nucleotides: 1234567 - 12345678"},
        {many, 1, 2147483647, "Nucleotides: 1 - 2147483647"},
        {QStringLiteral(" x "), -2147483647 - 1, 2147483647,
         "Nucleotides: -2147483648 - 2147483647"},
    };
    for (const Case& c : cases) {
        viewer::SelectionRegion region;
        region.selectedChromosomes = c.chromosomes.toStdString();
        region.selFirstNt = c.first;
        region.selLastNt = c.last;
        dialog.hide();
        dialog.SetInputs("a\tb\n\nlong   line\n\n", region);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.size(), QSize(642, 404));
        QCOMPARE(dialog.BtnSaveSeqs()->geometry(), QRect(352, 2, 177, 25));
        QCOMPARE(dialog.BtnZoomin()->geometry(), QRect(560, 2, 75, 25));
        QLabel* chroms = dialog.LabChroms();
        QLabel* nts = dialog.LabNts();
        QCOMPARE(chroms->text(), QStringLiteral("Chromosomes: ") + c.chromosomes);
        QCOMPARE(nts->text(), QString::fromLatin1(c.nts));
        // The range: its whole text left of the buttons.
        const QRect ntsRect = inDialog(nts);
        QVERIFY(nts->width() >= nts->sizeHint().width());
        QVERIFY2(ntsRect.right() < dialog.BtnSaveSeqs()->x(), c.nts);
        // The names: a row of their own under the buttons, as wide as the dialog, laid out
        // whole (wrapped at blanks); where they need more than the row shows, it scrolls.
        const QWidget* row = chroms->parentWidget()->parentWidget();  // the scroll area around them
        const QRect rowRect = inDialog(row);
        QVERIFY(rowRect.top() >= inDialog(dialog.BtnSaveSeqs()).bottom());
        QVERIFY(rowRect.top() >= ntsRect.bottom());
        QCOMPARE(rowRect.width(), 642);
        QVERIFY(chroms->height() >= chroms->heightForWidth(chroms->width()));
        QVERIFY(chroms->width() <= rowRect.width());
        const auto* area = qobject_cast<const QScrollArea*>(row);
        QVERIFY(area != nullptr);
        if (chroms->height() > area->viewport()->height()) {
            QCOMPARE(area->verticalScrollBar()->maximum(),
                     chroms->height() - area->viewport()->height());
        } else {
            QCOMPARE(area->verticalScrollBar()->maximum(), 0);
        }
        // The text box: under the names, to the dialog's edges and the status line under it, at
        // least half the dialog; the status line to the dialog's bottom.
        QCOMPARE(red->geometry().top(), rowRect.bottom() + 1);
        QCOMPARE(red->geometry().left(), 0);
        QCOMPARE(red->geometry().right(), 641);
        const QRect status = dialog.LabStatus()->geometry();
        QCOMPARE(red->geometry().bottom() + 1, status.top());
        QCOMPARE(status.bottom(), 403);
        QCOMPARE(status.width(), 642);
        QVERIFY(status.height() >= dialog.LabStatus()->fontMetrics().height());
        QVERIFY(red->height() > 404 / 2);
        QCOMPARE(red->toPlainText(), QStringLiteral("a\tb\n\nlong   line\n"));
        QVERIFY(!dialog.ZoomRequested());
    }
}

void SelectionWiringTest::toolBarZoomInTakesTheMiddleHalf() {
    ProgramDir dir;
    auto form = ReadyForm(dir);
    QTest::mouseClick(Find<QPushButton>(*form, "Button1"), Qt::LeftButton);
    QCOMPARE(form->Model().ZoomHistory(), std::vector<std::string>{"3251\t9750"});
    QCOMPARE(Find<RangeSpinBox>(*form, "seFirstnt")->Text(), std::string("3251"));
    QCOMPARE(Find<RangeSpinBox>(*form, "seLastnt")->Text(), std::string("9750"));
}

}  // namespace corvane::ui::testing
