// File > Import Track...: the dialog, its progress and Cancel, and the window's menus afterwards.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "fixture.h"
#include "platform/fs.h"
#include "ui/colourpicker.h"
#include "ui/importdialog.h"
#include "ui_tests.h"

namespace corvane::ui::testing {

namespace {

using corvane::testing::ReadBytes;

std::vector<std::string> Kinds(const ImportTrackDialog& d) {
    std::vector<std::string> kinds;
    for (int i = 0; i < d.KindBox()->count(); ++i)
        kinds.push_back(d.KindBox()->itemText(i).toStdString());
    return kinds;
}

}  // namespace

void ImportDialogTest::formatKindAndNameFollowTheFile() {
    ProgramDir dir;
    dir.WriteGenome({5000});
    ImportTrackDialog d(dir.Path(), {"Genes"});
    // Format from the content when the name says nothing.
    d.SetSource(QString::fromStdString(dir.Write("calls.txt", "chr1\t0\t10\t2.5\n")));
    QCOMPARE(d.FormatBox()->currentText(), QStringLiteral("bedGraph"));
    QCOMPARE(Kinds(d), (std::vector<std::string>{"graph"}));
    QCOMPARE(d.NameEdit()->text(), QStringLiteral("calls"));
    // A BED file with colours of its own becomes an expr track; it may still be a posn one.
    d.SetSource(QString::fromStdString(
        dir.Write("peaks.bed.gz", "chr1\t0\t10\tp\t0\t+\t0\t10\t255,0,0\n")));
    QCOMPARE(d.FormatBox()->currentText(), QStringLiteral("BED"));
    QCOMPARE(Kinds(d), (std::vector<std::string>{"posn", "expr"}));
    QCOMPARE(d.KindBox()->currentText(), QStringLiteral("expr"));
    QCOMPARE(d.NameEdit()->text(), QStringLiteral("peaks"));
    // The format can be changed: VCF offers freq, whose INFO key is then asked for.
    d.FormatBox()->setCurrentText(QStringLiteral("VCF"));
    QCOMPARE(Kinds(d), (std::vector<std::string>{"posn", "freq"}));
    QVERIFY(!d.ValueKeyEdit()->isEnabled());
    d.KindBox()->setCurrentText(QStringLiteral("freq"));
    QVERIFY(d.ValueKeyEdit()->isEnabled());
    // The menu follows the kind: no folder holds such tracks, so the name they usually go by.
    QCOMPARE(d.MenuBox()->currentText(), QStringLiteral("Variants"));
}

// A BLAST file goes to the menu of BLAST hits, not to the first menu; the file types name its
// extensions.
void ImportDialogTest::menuFollowsTheTrackKind() {
    ProgramDir dir;
    dir.WriteGenome({5000});
    dir.Write("Coverage/cov.graph", "#clRed\n");
    dir.Write("Genes/genes.posn", "#clNavy\n");
    dir.Write("Hits/a.blast", "#clRed\n");
    dir.Write("Hits/b.blast", "#clRed\n");
    dir.Write("homology/c.blast", "#clRed\n");
    const QString blast = QString::fromStdString(
        dir.Write("hits.outfmt6", "q1\tchr1\t99.0\t100\t1\t0\t1\t100\t1\t100\t1e-50\t200\n"));
    struct Case {
        std::vector<QString> menus;
        QString kind;
        QString menu;
    };
    const Case cases[] = {
        // The folder with the most tracks of the kind.
        {{"Coverage", "Genes", "Hits", "homology"}, "blast", "Hits"},
        {{"Coverage", "Genes", "Hits", "homology"}, "graph", "Coverage"},
        // Else the usual name, in the case the menu has; else that name, a new menu.
        {{"Coverage", "Genes", "homology"}, "blast", "homology"},
        {{"Coverage", "Genes"}, "blast", "Homology"},
        {{"Genes"}, "expr", "Expression"},
        {{}, "posn", "Features"},
    };
    for (const Case& c : cases) {
        QCOMPARE(ImportTrackDialog::MenuForKind(dir.Path(), c.menus, c.kind), c.menu);
    }

    ImportTrackDialog d(dir.Path(), {"Coverage", "Genes", "Hits", "homology"});
    d.SetSource(blast);
    QCOMPARE(d.FormatBox()->currentText(), QStringLiteral("BLAST tabular"));
    QCOMPARE(d.MenuBox()->currentText(), QStringLiteral("Hits"));
    // A menu the user picks stays.
    d.MenuBox()->setCurrentIndex(1);
    emit d.MenuBox()->activated(1);
    d.SetSource(QString::fromStdString(dir.Write("cov.bedgraph", "chr1\t0\t10\t2\n")));
    QCOMPARE(d.MenuBox()->currentText(), QStringLiteral("Genes"));

    const QString filter = ImportTrackDialog::FileFilter();
    const QString blastTypes = filter.section(QStringLiteral(";;"), 1, 1);
    QVERIFY2(blastTypes.startsWith(QStringLiteral("BLAST tabular (")), qPrintable(filter));
    for (const char* pattern : {"*.outfmt6", "*.m8", "*.blast6", "*.blastn"}) {
        QVERIFY2(blastTypes.contains(QLatin1String(pattern)), pattern);
        QVERIFY2(filter.section(QStringLiteral(";;"), 0, 0).contains(QLatin1String(pattern)),
                 pattern);
    }
}

void ImportDialogTest::importPutsTheTrackInItsMenuAndOnDisplay() {
    ProgramDir dir;
    dir.WriteGenome({5000, 3000});
    dir.Write("Genes/genes.posn", "#clNavy\nchr1\t1\t100\n");
    dir.Write("Zebra/z.posn", "#clNavy\nchr1\t1\t100\n");
    const std::string source = dir.Write("cov.bedgraph", "chr1\t0\t100\t2\nchr2\t10\t20\t5\n");
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    bool ran = false;
    auto first = [&](ImportTrackDialog& d) {
        ran = true;
        d.SetSource(QString::fromStdString(source));
        d.MenuBox()->setEditText(QStringLiteral("Coverage"));
        d.ColourBox()->SelectColour("clRed");
        QTest::mouseClick(d.ImportButton(), Qt::LeftButton);
        QTRY_VERIFY(!d.Running());
        QCOMPARE(d.ProgressBar()->value(), d.ProgressBar()->maximum());
    };
    form->SetImportRunner([&](ImportTrackDialog& d) {
        first(d);
        return d.result() == QDialog::Accepted;
    });
    Find<QAction>(*form, "ImportTrack1")->trigger();
    QVERIFY(ran);
    QVERIFY(recorder_->messages.empty());
    // The colour, the range chosen from the values (room left for it is blank), the rows.
    const std::string written = ReadBytes(dir.Path() + "Coverage/cov.graph");
    QVERIFY(written.starts_with("#clRed\n#min\t0\tmax\t5\trange\tauto "));
    QVERIFY(written.ends_with(" \nchr1\t1\t100\t2\nchr2\t11\t20\t5\n"));
    // The new menu at its sorted place, the track in it and on display.
    const std::vector<std::string> tops = TopLevelCaptions(*form->menuBar());
    const auto at = std::find(tops.begin(), tops.end(), "Coverage");
    QVERIFY(at != tops.end());
    QCOMPARE(*(at + 1), std::string("Genes"));
    QAction* coverage = TopLevel(*form->menuBar(), "Coverage");
    QVERIFY(FindByCaption(coverage->menu()->actions(), "cov") != nullptr);
    QCOMPARE(map::TextsOf(form->Model().DisplayList()),
             (std::vector<std::string>{"Coverage\\cov.graph"}));
    QVERIFY(form->StatusText().starts_with("2 rows written; range 0 to 5 (auto"));

    // Into an existing menu: the menu is built again, sorted.
    dir.Write("Genes/aaa.posn", "#clNavy\n");
    bool replace = false;
    int asked = 0;
    auto second = [&](ImportTrackDialog& d) {
        d.confirmReplace = [&](const QString&) {
            ++asked;
            return replace;
        };
        d.SetSource(QString::fromStdString(source));
        d.MenuBox()->setCurrentText(QStringLiteral("Genes"));
        d.NameEdit()->setText(QStringLiteral("b"));
        d.StartImport();
        QTRY_VERIFY(!d.Running());
    };
    form->SetImportRunner([&](ImportTrackDialog& d) {
        second(d);
        return d.result() == QDialog::Accepted;
    });
    QAction* importTrack = Find<QAction>(*form, "ImportTrack1");
    importTrack->trigger();
    QCOMPARE(asked, 0);
    QMenu* genes = TopLevel(*form->menuBar(), "Genes")->menu();
    std::vector<std::string> items;
    for (const QAction* a : genes->actions())
        items.push_back(CaptionOf(*a));
    QCOMPARE(items, (std::vector<std::string>{"aaa", "b", "genes"}));
    QCOMPARE(map::TextsOf(form->Model().DisplayList()),
             (std::vector<std::string>{"Coverage\\cov.graph", "Genes\\b.graph"}));
    // Again: replaced only when the user agrees.
    dir.Write("Genes/b.graph", "old");
    importTrack->trigger();
    QCOMPARE(asked, 1);
    QCOMPARE(ReadBytes(dir.Path() + "Genes/b.graph"), std::string("old"));
    replace = true;
    importTrack->trigger();
    QCOMPARE(asked, 2);
    QVERIFY(ReadBytes(dir.Path() + "Genes/b.graph").starts_with("#clBlack\n#min\t0\tmax\t5\t"));
    QVERIFY(
        ReadBytes(dir.Path() + "Genes/b.graph").ends_with("\nchr1\t1\t100\t2\nchr2\t11\t20\t5\n"));
    QVERIFY(recorder_->messages.empty());
}

// Alignments offer their read filters (and other formats do not), and the import applies them.
void ImportDialogTest::readFiltersGoWithAlignments() {
    ProgramDir dir;
    dir.WriteGenome({5000});
    ImportTrackDialog d(dir.Path(), {"Genes"});
    d.SetSource(QString::fromStdString(dir.Write("cov.bedgraph", "chr1\t0\t10\t2\n")));
    QVERIFY(!d.MinMappingQualityBox()->isEnabled());
    QVERIFY(!d.DuplicatesBox()->isEnabled());
    // A read of quality 60, its duplicate and a read of quality 5.
    const std::string sam = dir.Write("reads.sam",
                                      "@SQ\tSN:chr1\tLN:5000\n"
                                      "a\t0\tchr1\t1\t60\t10M\t*\t0\t0\t*\t*\n"
                                      "b\t1024\tchr1\t1\t60\t10M\t*\t0\t0\t*\t*\n"
                                      "c\t0\tchr1\t5\t5\t5M\t*\t0\t0\t*\t*\n");
    d.SetSource(QString::fromStdString(sam));
    QCOMPARE(d.FormatBox()->currentText(), QStringLiteral("SAM (read depth)"));
    QCOMPARE(Kinds(d), (std::vector<std::string>{"graph"}));
    QVERIFY(d.MinMappingQualityBox()->isEnabled());
    QVERIFY(d.DuplicatesBox()->isEnabled());
    QVERIFY(d.SecondaryBox()->isEnabled());
    d.MinMappingQualityBox()->setValue(10);
    d.DuplicatesBox()->setChecked(true);
    d.StartImport();
    QTRY_VERIFY(!d.Running());
    const std::string written = ReadBytes(dir.Path() + "Coverage/reads.graph");
    QVERIFY2(written.ends_with("\nchr1\t1\t10\t2\n"), written.c_str());
}

void ImportDialogTest::cancelWritesNothing() {
    ProgramDir dir;
    dir.WriteGenome({5000});
    // Large enough that Cancel comes long before the end of the file.
    std::string rows;
    rows.reserve(40 << 20);
    while (rows.size() < (40 << 20))
        rows += "chr1\t0\t100\t1.25\n";
    const std::string source = dir.Write("big.bedgraph", rows);
    ImportTrackDialog d(dir.Path(), {});
    d.SetSource(QString::fromStdString(source));
    d.StartImport();
    QVERIFY(d.Running());
    QVERIFY(!d.SourceEdit()->isEnabled());
    QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!d.Running());
    QCOMPARE(d.findChild<QLabel*>(QStringLiteral("labStatus"))->text(),
             QStringLiteral("Cancelled; nothing was written."));
    QVERIFY(!platform::FolderExists(dir.Path() + "Imported"));
    QVERIFY(recorder_->messages.empty());
    QVERIFY(d.SourceEdit()->isEnabled());
}

void ImportDialogTest::failureShowsTheReason() {
    ProgramDir dir;
    dir.WriteGenome({5000});
    const std::string source = dir.Write("bad.bed", "chr1\tx\t5\n");
    ImportTrackDialog d(dir.Path(), {"Genes"});
    d.SetSource(QString::fromStdString(source));
    d.StartImport();
    QTRY_VERIFY(!d.Running());
    QCOMPARE(recorder_->messages.size(), std::size_t{1});
    QCOMPARE(recorder_->messages[0].first, MessageKind::Error);
    const std::string& text = recorder_->messages[0].second;
    QVERIFY(text.find("could be converted; nothing was written") != std::string::npos);
    QVERIFY(text.find(source + ":1: start 'x' or end '5' is not a whole number") !=
            std::string::npos);
    QVERIFY(!platform::FileExists(dir.Path() + "Genes/bad.posn"));
    QVERIFY(d.result() != QDialog::Accepted);
    // Names that cannot be a menu or a file are refused before anything starts.
    d.NameEdit()->setText(QStringLiteral("a/b"));
    d.StartImport();
    QVERIFY(!d.Running());
    QCOMPARE(recorder_->messages.size(), std::size_t{2});
}

// Rows on names the genome does not have: the dialog says which and the likely chromosome, fills
// the rename field, converts again with it without asking to replace its own track, and Done
// keeps the track as written.
void ImportDialogTest::unmatchedNamesAreSaidAndRenamedInTheDialog() {
    ProgramDir dir;
    dir.WriteGenome({5000, 3000});
    const std::string source =
        dir.Write("cov.bedgraph", "chr1\t0\t100\t2\nChromosome02\t10\t20\t5\nscaffold9\t1\t5\t1\n");
    ImportTrackDialog d(dir.Path(), {"Coverage"});
    d.confirmReplace = [](const QString&) {
        QTest::qFail("the dialog's own track is replaced without asking", __FILE__, __LINE__);
        return false;
    };
    d.SetSource(QString::fromStdString(source));
    d.NameEdit()->setText(QStringLiteral("cov"));
    d.StartImport();
    QTRY_VERIFY(!d.Running());
    const std::string track = dir.Path() + "Coverage/cov.graph";
    QVERIFY(ReadBytes(track).ends_with("\nchr1\t1\t100\t2\n"));
    QVERIFY(d.result() != QDialog::Accepted);
    const std::string status = d.StatusLabel()->text().toStdString();
    QVERIFY2(status.find("Chromosome02") != std::string::npos, status.c_str());
    QVERIFY2(status.find("scaffold9") != std::string::npos, status.c_str());
    QCOMPARE(d.CancelButton()->text(), QStringLiteral("Done"));
    QCOMPARE(d.RenameEdit()->toPlainText(), QStringLiteral("Chromosome02\tchr2\n"));
    QVERIFY(!d.RenameEdit()->accessibleName().isEmpty());

    // Again with the rename filled in: the row of Chromosome02 lands on chr2; scaffold9 is still
    // unknown, so the dialog stays, and Done accepts with the track written.
    d.StartImport();
    QTRY_VERIFY(!d.Running());
    QVERIFY(ReadBytes(track).ends_with("\nchr1\t1\t100\t2\nchr2\t11\t20\t5\n"));
    QVERIFY(d.result() != QDialog::Accepted);
    QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(recorder_->messages.empty());
}

}  // namespace corvane::ui::testing
