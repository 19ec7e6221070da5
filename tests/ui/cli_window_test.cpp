// One scenario through the window and through corvane-cli: the tool's PNG, read back by Qt, holds
// exactly the pixels the window shows, and a drag over the map lists in the tool what the gene
// list dialog shows.

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>

#include "fixture.h"
#include "ui/GeneList.h"
#include "ui/mapwidgets.h"
#include "ui/rangespinbox.h"
#include "ui_tests.h"

namespace corvane::ui::testing {

namespace {

struct Scenario {
    const char* name;
    std::vector<std::string> tracks;  // items of the "marks" menu, clicked in this order
    const char* first;                // typed into the range controls; nullptr: left alone
    const char* last;
    bool exaggerate;
};

void WriteTracks(const ProgramDir& dir) {
    dir.Write("marks/genes.posn",
              "#clRed\n# chromosome\tstart\tend\n"
              "chr1\t1000\t1200\nchr1\t50000\t50000\nchr2\t70000\t90000\nchr3\t149000\t151000\n"
              "chrX\t1\t100\n");
    dir.Write("marks/hits.blast",
              "#hit\n#e-5\n"
              "chr1\t20000\t25000\tq\t99\t100\t1e-20\nchr2\t100\t900\tq\t99\t100\t0.5\n"
              "chr3\t30000\t31000\tq\t99\t100\t2e-6\nchr3\t40000\t41000\tq\t99\n");
    dir.Write("marks/levels.expr",
              "# chromosome\tstart\tend\tname\tratio\tcolour\n"
              "chr1\t5000\t9000\ta\t1.5\tclLime\nchr2\t60000\t61000\tb\t-1\tgene\n"
              "chr3\t100\t80000\tc\t0\t$00FF00FF\n");
    dir.Write("marks/snp.freq",
              "#clSilver\t0.5\tclYellow\t0.8\tclRed\n"
              "chr1\t1\t30000\t0.2\nchr1\t30001\t60000\t0.6\nchr3\t1\t90000\t0.95\n");
    std::string graph = "#clBlue\n";
    for (int i = 0; i < 150; ++i) {
        graph += "chr3\t" + std::to_string(i * 1000 + 1) + "\t" + std::to_string(i * 1000 + 1000) +
                 "\t" + std::to_string((i * 37) % 101) + "." + std::to_string(i % 10) + "\n";
    }
    dir.Write("marks/cover.graph", graph);
}

QImage ShownImage(const TForm1& form) {
    return form.findChild<MapPicture*>(QStringLiteral("Image"))->Image();
}

}  // namespace

void CliWindowTest::toolDrawsAndListsWhatTheWindowShows() {
    const std::vector<Scenario> scenarios = {
        {"every kind", {"genes", "hits", "levels", "snp", "cover"}, nullptr, nullptr, false},
        {"range, exaggerated, a track clicked twice",
         {"genes", "levels", "hits", "genes"},
         "20000",
         "90000",
         true},
        {"range narrower than the map", {"cover", "snp"}, "100000", "100010", false},
    };
    for (const Scenario& s : scenarios) {
        ProgramDir dir;
        dir.WriteGenome({120000, 80000, 150000});
        WriteTracks(dir);

        // The window: menu clicks, typing into the range controls, the exagerate item.
        auto form = ShowForm(dir);
        QVERIFY2(WaitForMap(*form), s.name);
        const QMenu& marks = *TopLevel(*form->menuBar(), "marks")->menu();
        // The view's options, shared by render and list.
        QStringList view;
        for (const std::string& caption : s.tracks) {
            QAction* item = FindByCaption(marks.actions(), caption);
            QVERIFY2(item != nullptr, caption.c_str());
            item->trigger();
            const QString ext = caption == "genes"    ? "posn"
                                : caption == "hits"   ? "blast"
                                : caption == "levels" ? "expr"
                                : caption == "snp"    ? "freq"
                                                      : "graph";
            view << QStringLiteral("--track")
                 << QStringLiteral("marks/%1.%2").arg(QString::fromStdString(caption), ext);
        }
        if (s.exaggerate)
            form->findChild<QAction*>(QStringLiteral("exagerate1"))->trigger();
        auto* first = form->findChild<RangeSpinBox*>(QStringLiteral("seFirstnt"));
        auto* last = form->findChild<RangeSpinBox*>(QStringLiteral("seLastnt"));
        if (s.first != nullptr) {
            TypeInto(first, s.first);
            Leave(first);
            view << QStringLiteral("--first") << QString::fromUtf8(s.first);
        }
        if (s.last != nullptr) {
            TypeInto(last, s.last);
            Leave(last);
            view << QStringLiteral("--last") << QString::fromUtf8(s.last);
        }
        const QImage window = ShownImage(*form).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(recorder_->messages.empty(), s.name);
        QVERIFY2(!window.isNull(), s.name);
        view << QStringLiteral("--width") << QString::number(window.width());

        // The tool, as its own process.
        const QString png = QString::fromStdString(dir.Path() + "tool.png");
        QByteArray out;
        QStringList render = {QStringLiteral("render"), QString::fromStdString(dir.Path()),
                              QStringLiteral("-o"), png};
        render << view;
        if (s.exaggerate)
            render << QStringLiteral("--exaggerate");
        QVERIFY2(RunTool(render, out), s.name);
        QCOMPARE(out, QByteArray());
        const QImage picture = QImage(png).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!picture.isNull(), s.name);
        QCOMPARE(picture.size(), window.size());
        QVERIFY2(picture == window, s.name);

        // A drag from the first block to the last, over part of the width.
        const QPoint from(window.width() / 5, 25);
        const QPoint to(window.width() * 3 / 5, window.height() - 30);
        QString dialogText;
        std::string dialogBytes;
        form->SetGeneListRunner([&](TGeneListDlg& dialog) {
            dialogText = dialog.Red()->toPlainText();
            dialogBytes = dialog.Red()->Text();
            dialog.close();
        });
        Drag(form->findChild<MapOverlay*>(QStringLiteral("labImage")), from, to);
        QVERIFY2(!dialogText.isEmpty(), s.name);
        QStringList list = {
            QStringLiteral("list"), QString::fromStdString(dir.Path()), QStringLiteral("--select"),
            QStringLiteral("%1,%2,%3,%4").arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y())};
        list << view;
        QVERIFY2(RunTool(list, out), s.name);
        // The dialog shows the lines joined by line breaks; the tool ends every line with one.
        QCOMPARE(QString::fromUtf8(out), dialogText + QStringLiteral("\n"));
        QCOMPARE(dialogBytes, out.toStdString());
    }
}

}  // namespace corvane::ui::testing
