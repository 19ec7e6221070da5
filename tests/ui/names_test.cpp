// Genes by name in the window: the locus box's completions and its list of the genes of a shared
// name, and the ID-list dialog's status.

#include <QAccessible>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <string>

#include "ui/fidlist.h"
#include "ui/locusbox.h"
#include "ui_tests.h"
#include "viewer/locus.h"

namespace corvane::ui::testing {

namespace {

// Three chromosomes; four genes, two of which share a name.
void WriteNamedGenome(ProgramDir& dir) {
    dir.WriteGenome({50000, 2000000, 9000},
                    "chr1\t1000\t2000\t+\tYAL001C\n"
                    "chr2\t100000\t101500\t+\tYBL001C\n"
                    "chr3\t500\t900\t-\tYCL001W\n"
                    "chr2\t300000\t300500\t+\tYBL099W\n");
    dir.Write("_data/gene_names",
              "# ID\tname\tkind\n"
              "YAL001C\tPAU8\tAlias\n"
              "YAL001C\tTFC3\tName\n"
              "YBL001C\tECM15\tName\n"
              "YCL001W\tPAU8\tAlias\n"
              "YBL099W\tATP1\tName\n");
}

QStringList Rows(const QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

// The view that shows a gene, as the locus box goes there.
viewer::ViewSpan GeneView(const TForm1& form, const char* id) {
    const viewer::LocusAnswer answer = viewer::ReadLocus(id, form.Model().Genome());
    return viewer::LocusView(*answer.locus, form.Model().Geometry().width,
                             form.Model().Genome().genomeSpan);
}

}  // namespace

void NamesWindowTest::completionsOfferIdsAndNamesWithTheirGenes() {
    ProgramDir dir;
    WriteNamedGenome(dir);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    auto* box = Find<LocusBox>(*form, "edLocus");
    auto* list = Find<QListWidget>(*form, "lstLocus");
    QCOMPARE(list->accessibleName(), QStringLiteral("Locus completions"));
    QCOMPARE(list->focusPolicy(), Qt::NoFocus);
    box->setFocus();
    QVERIFY(!list->isVisible());

    // IDs and names that start with the text, letter case ignored, each with its gene.
    QTest::keyClicks(box, QStringLiteral("y"));
    QVERIFY(list->isVisible());
    QCOMPARE(Rows(list), (QStringList{"YAL001C   chr1  YAL001C", "YBL001C   chr2  YBL001C",
                                      "YBL099W   chr2  YBL099W", "YCL001W   chr3  YCL001W"}));
    QTest::keyClicks(box, QStringLiteral("b"));
    QCOMPARE(Rows(list), (QStringList{"YBL001C   chr2  YBL001C", "YBL099W   chr2  YBL099W"}));
    box->clear();
    QTest::keyClicks(box, QStringLiteral("pa"));
    QCOMPARE(Rows(list), (QStringList{"PAU8   chr1  YAL001C", "PAU8   chr3  YCL001W"}));
    QCOMPARE(list->currentRow(), -1);
    QVERIFY(list->geometry().top() >
            box->mapTo(list->parentWidget(), QPoint(0, box->height())).y());

    // Down picks the second row, Enter goes to its gene; the box holds the name.
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(list->currentRow(), 1);
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(!list->isVisible());
    QCOMPARE(box->text(), QStringLiteral("PAU8"));
    QVERIFY(!box->Message()->isVisible());
    const viewer::ViewSpan chr3 = GeneView(*form, "YCL001W");
    QCOMPARE(form->Model().First().Value(), chr3.first);
    QCOMPARE(form->Model().Last().Value(), chr3.last);
    QVERIFY(box->hasFocus());

    // Escape closes the list and keeps the text; Enter without a row goes to the text typed.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("ecm"));
    QVERIFY(list->isVisible());
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(!list->isVisible());
    QCOMPARE(box->text(), QStringLiteral("ecm"));
    QTest::keyClicks(box, QStringLiteral("15"));
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(!list->isVisible());
    const viewer::ViewSpan ecm = GeneView(*form, "YBL001C");
    QCOMPARE(form->Model().First().Value(), ecm.first);

    // A click on a row goes there too; nothing is offered for a text nothing starts with.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("atp"));
    QCOMPARE(list->count(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(0)).center());
    QVERIFY(!list->isVisible());
    QCOMPARE(form->Model().First().Value(), GeneView(*form, "YBL099W").first);
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("zz"));
    QVERIFY(!list->isVisible());
    QVERIFY(recorder_->messages.empty());
}

void NamesWindowTest::aSharedNameListsItsGenesToChooseFrom() {
    ProgramDir dir;
    WriteNamedGenome(dir);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    auto* box = Find<LocusBox>(*form, "edLocus");
    auto* list = Find<QListWidget>(*form, "lstLocus");
    box->setFocus();
    const std::size_t entries = form->Model().ZoomHistory().size();

    // A name one gene carries goes there, as its ID does.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("tfc3"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(form->Model().First().Value(), GeneView(*form, "YAL001C").first);
    QCOMPARE(form->Model().ZoomHistory().size(), entries + 1);

    // A shared name: nothing changes; the message says so and the genes stand under it.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("pau8"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(form->Model().ZoomHistory().size(), entries + 1);
    QVERIFY(box->Message()->isVisible());
    QCOMPARE(box->MessageText(), QStringLiteral("PAU8 is the name of 2 genes: choose one"));
    QVERIFY(list->isVisible());
    QCOMPARE(list->accessibleName(), QStringLiteral("Genes of this name"));
    QCOMPARE(Rows(list), (QStringList{"YAL001C   chr1:1000-2000", "YCL001W   chr3:500-900"}));
    QVERIFY(list->geometry().top() > box->Message()->geometry().top());
    QCOMPARE(list->currentRow(), 0);
    // Down and Enter choose the second; the box keeps the name.
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(!list->isVisible());
    QVERIFY(!box->Message()->isVisible());
    QCOMPARE(box->text(), QStringLiteral("pau8"));
    QCOMPARE(form->Model().First().Value(), GeneView(*form, "YCL001W").first);
    QCOMPARE(form->Model().ZoomHistory().size(), entries + 2);

    // The list goes with the message when the focus leaves the box.
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(list->isVisible());
    Leave(box);
    QVERIFY(!list->isVisible());
    QVERIFY(!box->Message()->isVisible());
    QVERIFY(recorder_->messages.empty());
}

void NamesWindowTest::idListStatusSaysHowLinesAreFound() {
    ProgramDir dir;
    WriteNamedGenome(dir);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    TFIDs* dialog = form->IdListDialog();
    QCOMPARE(dialog->StatusBar()->accessibleName(), QStringLiteral("How the lines are found"));
    dialog->Red()->setPlainText(QStringLiteral("YAL001C\necm15\npau8\nnothing\n"));
    // The status follows the text once typing pauses.
    QTRY_COMPARE(dialog->StatusBar()->currentMessage(),
                 QStringLiteral("4 lines: 1 found by ID, 2 by name, 1 not found"));
    dialog->Red()->clear();
    QTRY_COMPARE(dialog->StatusBar()->currentMessage(), QString());
}

}  // namespace corvane::ui::testing
