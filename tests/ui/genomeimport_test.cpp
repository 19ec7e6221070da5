// File > Import Genome...: a tiny FASTA becomes a genome folder, which is then opened; Cancel
// leaves nothing behind.

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "fixture.h"
#include "platform/fs.h"
#include "ui/genomefolders.h"
#include "ui/genomeimport.h"
#include "ui_tests.h"

namespace corvane::ui::testing {

using corvane::testing::ReadBytes;

void GenomeImportTest::importsAFastaAndOpensTheGenome() {
    ProgramDir dir;
    dir.WriteGenome({5000});
    const std::string fasta = dir.Write("in/tiny.fa", ">chrA desc\nACGTAC\nGT\n>chrB\nGG\n");
    const std::string gff =
        dir.Write("in/tiny.gff3", "##gff-version 3\nchrA\t.\tgene\t2\t5\t.\t+\t.\tID=fg00001\n");
    const std::string target = dir.Path() + "new genome";
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    std::string opened;
    form->SetGenomeFolderHooks({nullptr, nullptr, [&](const std::string& f) { opened = f; }});
    auto run = [&](ImportGenomeDialog& d) {
        for (QWidget* w : d.findChildren<QWidget*>()) {
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w) ||
                qobject_cast<QProgressBar*>(w)) {
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
            }
        }
        // Without the folder nothing starts.
        d.FastaEdit()->setText(QString::fromStdString(fasta));
        d.StartImport();
        QVERIFY(!d.Running());
        QVERIFY(d.StatusLabel()->text().contains(QStringLiteral("genome folder")));
        d.AnnotationEdit()->setText(QString::fromStdString(gff));
        d.FolderEdit()->setText(QString::fromStdString(target));
        QTest::mouseClick(d.ImportButton(), Qt::LeftButton);
        QTRY_VERIFY(!d.Running());
        QCOMPARE(d.ProgressBar()->value(), d.ProgressBar()->maximum());
    };
    form->SetGenomeImportRunner([&](ImportGenomeDialog& d) {
        run(d);
        return d.result() == QDialog::Accepted;
    });
    Find<QAction>(*form, "ImportGenome1")->trigger();
    QVERIFY(recorder_->messages.empty());
    QCOMPARE(ReadBytes(target + "/_data/chromosomes"), std::string("chrA=8\nchrB=2\n"));
    QVERIFY(ReadBytes(target + "/_data/genes").find("fg00001") != std::string::npos);
    // The new genome is opened, and the window said what was imported.
    QCOMPARE(opened, target + "/");
    QVERIFY(form->StatusText().find("2 ") != std::string::npos);
}

void GenomeImportTest::cancelLeavesNothingBehind() {
    ProgramDir dir;
    // Large enough that Cancel comes before the end; the import looks at Cancel once more
    // before it puts the genome in place, so a late Cancel still leaves nothing.
    std::string bases(60, 'A');
    bases += '\n';
    std::string fasta = ">chr1\n";
    for (int i = 0; i < 200000; ++i)
        fasta += bases;
    const std::string source = dir.Write("big.fa", fasta);
    const std::string target = dir.Path() + "made";
    ImportGenomeDialog d(QString::fromStdString(dir.Path()));
    d.FastaEdit()->setText(QString::fromStdString(source));
    d.FolderEdit()->setText(QString::fromStdString(target));
    d.StartImport();
    QVERIFY(d.Running());
    QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!d.Running());
    QCOMPARE(d.StatusLabel()->text(), QStringLiteral("Cancelled; nothing was written."));
    QVERIFY(d.result() != QDialog::Accepted);
    // The folder the import made went with its contents.
    QVERIFY(!platform::FolderExists(target));
    QCOMPARE(
        QDir(QString::fromStdString(dir.Path())).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList{QStringLiteral("big.fa")});

    // Into an existing genome: replaced only when the user agrees.
    ProgramDir genome;
    genome.WriteGenome({5000});
    ImportGenomeDialog again(QString::fromStdString(genome.Path()));
    int asked = 0;
    again.confirmReplace = [&](const QString&) {
        ++asked;
        return false;
    };
    again.FastaEdit()->setText(QString::fromStdString(source));
    again.FolderEdit()->setText(QString::fromStdString(genome.Path()));
    again.StartImport();
    QCOMPARE(asked, 1);
    QVERIFY(!again.Running());
    QCOMPARE(ReadBytes(genome.Path() + "_data/chromosomes"), std::string("chr1=5000\n"));
}

}  // namespace corvane::ui::testing
