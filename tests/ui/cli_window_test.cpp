// One scenario through the window and through corvane-cli: the tool's PNG, read back by Qt, holds
// exactly the pixels the window shows.

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>

#include "fixture.h"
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

void CliWindowTest::toolDrawsTheWindowsPicture() {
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
        QStringList args = {QStringLiteral("render"), QString::fromStdString(dir.Path()),
                            QStringLiteral("-o"), QString::fromStdString(dir.Path() + "tool.png")};
        for (const std::string& caption : s.tracks) {
            QAction* item = FindByCaption(marks.actions(), caption);
            QVERIFY2(item != nullptr, caption.c_str());
            item->trigger();
            const QString ext = caption == "genes"    ? "posn"
                                : caption == "hits"   ? "blast"
                                : caption == "levels" ? "expr"
                                : caption == "snp"    ? "freq"
                                                      : "graph";
            args << QStringLiteral("--track")
                 << QStringLiteral("marks/%1.%2").arg(QString::fromStdString(caption), ext);
        }
        if (s.exaggerate) {
            form->findChild<QAction*>(QStringLiteral("exagerate1"))->trigger();
            args << QStringLiteral("--exaggerate");
        }
        auto* first = form->findChild<RangeSpinBox*>(QStringLiteral("seFirstnt"));
        auto* last = form->findChild<RangeSpinBox*>(QStringLiteral("seLastnt"));
        if (s.first != nullptr) {
            TypeInto(first, s.first);
            Leave(first);
            args << QStringLiteral("--first") << QString::fromUtf8(s.first);
        }
        if (s.last != nullptr) {
            TypeInto(last, s.last);
            Leave(last);
            args << QStringLiteral("--last") << QString::fromUtf8(s.last);
        }
        const QImage window = ShownImage(*form).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(recorder_->messages.empty(), s.name);
        QVERIFY2(!window.isNull(), s.name);
        args << QStringLiteral("--width") << QString::number(window.width());

        // The tool, as its own process.
        QProcess tool;
        tool.start(QStringLiteral(CORVANE_CLI_PATH), args);
        QVERIFY2(tool.waitForFinished(30000), s.name);
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 0);
        QCOMPARE(tool.readAllStandardError(), QByteArray());

        const QImage picture = QImage(QString::fromStdString(dir.Path() + "tool.png"))
                                   .convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!picture.isNull(), s.name);
        QCOMPARE(picture.size(), window.size());
        QVERIFY2(picture == window, s.name);
    }
}

}  // namespace corvane::ui::testing
