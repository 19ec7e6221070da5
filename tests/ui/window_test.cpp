// The main window: controls, the first picture, the range controls, scrolling, the error guard
// and a failed start-up.

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "fixture.h"
#include "map/layout.h"
#include "ui/colourpicker.h"
#include "ui/mapstrips.h"
#include "ui/mapwidgets.h"
#include "ui/rangespinbox.h"
#include "ui_tests.h"

namespace corvane::ui::testing {

namespace {

const QImage& Picture(const TForm1& form) {
    return Find<MapPicture>(form, "Image")->Image();
}

int PictureWidth(const TForm1& form) {
    return Find<MapPicture>(form, "Image")->width();
}

QString ScaleText(const TForm1& form) {
    return Find<QLabel>(form, "lbScale")->text();
}

QString ExpectedScale(int first, int last, int width) {
    return QStringLiteral("Scale: %1 nt/pixel").arg((last - first + 1) / width);
}

const QColor kBackbone(245, 245, 220);

}  // namespace

void WindowTest::mapColoursReachTheScreen() {
    // Wider than the pixels converted at once, with some left over on each row.
    map::MapCanvas canvas(7, 2);
    struct Row {
        map::Colour colour;
        int x, y;
        QColor screen;
    };
    const Row rows[] = {{0x0000FF, 0, 0, QColor(255, 0, 0)},
                        {0xFF0000, 1, 0, QColor(0, 0, 255)},
                        {0x00FF00, 2, 0, QColor(0, 255, 0)},
                        {0x123456, 0, 1, QColor(0x56, 0x34, 0x12)},
                        {0xDCF5F5, 1, 1, kBackbone},
                        {0x80FF01, 4, 0, QColor(0x01, 0xFF, 0x80)},
                        {0x010203, 5, 1, QColor(0x03, 0x02, 0x01)},
                        {0xFE7F00, 6, 1, QColor(0x00, 0x7F, 0xFE)},
                        {0x000000, 6, 0, QColor(0, 0, 0)}};
    for (const Row& row : rows) {
        canvas.SetBrush(row.colour);
        canvas.FillRect(row.x, row.y, row.x + 1, row.y + 1);
    }
    const QImage image = ToImage(canvas);
    QCOMPARE(image.size(), QSize(7, 2));
    for (const Row& row : rows) {
        QCOMPARE(image.pixelColor(row.x, row.y), row.screen);
        QCOMPARE(ScreenColour(row.colour), row.screen);
    }
    QCOMPARE(image.pixelColor(2, 1), QColor(Qt::white));
    QVERIFY(ToImage(map::MapCanvas()).isNull());
}

// A system colour identifier shows the interface colour of the current theme: on the map and
// in the picker's swatch alike, also after the theme changes.
void WindowTest::systemColoursLookAlikeInMapAndPicker() {
    ProgramDir dir;
    dir.WriteGenome({50000, 30000}, "chr1\t1\t500\t+\tfg00001\n");
    dir.Write("Marks/face.posn", "#clBtnFace\nchr1\t1\t50000\n");
    dir.Write("Marks/mark.posn", "#clHighlight\nchr1\t1\t50000\n");
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    QMenu* marks = TopLevel(*form->menuBar(), "Marks")->menu();
    FindByCaption(marks->actions(), "face")->trigger();
    FindByCaption(marks->actions(), "mark")->trigger();
    auto* picker = Find<ColourPicker>(*form, "ColorBox1");
    auto swatch = [picker](const char* name) {
        const int index = picker->findText(QString::fromUtf8(name));
        return picker->itemIcon(index).pixmap(16, 12).toImage().pixelColor(8, 6);
    };
    // Lane 0 and lane 1 of chromosome 1.
    auto check = [&](const QPalette& theme) {
        const QColor face = theme.color(QPalette::Button);
        const QColor highlight = theme.color(QPalette::Active, QPalette::Highlight);
        // A change of theme reaches the window as an event.
        QTRY_COMPARE(Picture(*form).pixelColor(5, 30), face);
        QCOMPARE(Picture(*form).pixelColor(5, 50), highlight);
        QCOMPARE(swatch("clBtnFace"), face);
        QCOMPARE(swatch("clHighlight"), highlight);
    };
    check(form->palette());

    const QPalette original = QApplication::palette();
    QPalette theme = original;
    theme.setColor(QPalette::Button, QColor(40, 60, 80));
    theme.setColor(QPalette::Highlight, QColor(200, 30, 90));
    QApplication::setPalette(theme);
    check(theme);
    QApplication::setPalette(original);
    check(original);
    // The colour's text is unchanged: the picker still names and gives the identifier's value.
    QVERIFY(picker->SelectColour("clBtnFace"));
    QCOMPARE(picker->SelectedColour(), genome::Colour{0xFF00000F});
    QVERIFY(recorder_->messages.empty());
}

void WindowTest::controlsBeforeAndAfterGenesLoad() {
    for (const bool withGenes : {false, true}) {
        ProgramDir dir;
        std::string genes;
        for (int i = 0; i < 3; ++i) {
            genes += "chr1\t" + std::to_string(1000 * i + 1) + "\t" +
                     std::to_string(1000 * i + 500) + "\t+\tfg0001" + std::to_string(i) + "\n";
        }
        dir.WriteGenome({50000, 30000}, withGenes ? genes : std::string());
        auto form = ShowForm(dir);
        QVERIFY(recorder_->messages.empty());

        auto* edfgid = Find<QLineEdit>(*form, "edfgid");
        QCOMPARE(edfgid->isEnabled(), withGenes);
        // The middle gene of the first chromosome with genes.
        QCOMPARE(edfgid->text(), withGenes ? QStringLiteral("fg00011") : QStringLiteral("fg00001"));
        auto* colours = Find<ColourPicker>(*form, "ColorBox1");
        QCOMPARE(colours->isEnabled(), withGenes);
        QCOMPARE(colours->currentText(), QStringLiteral("clBlack"));
        QCOMPARE(colours->SelectedColour(), genome::Colour{0});
        // The identifiers, the aliases of _data/colors once the genes are in (gene, hit), and
        // "Other...".
        QCOMPARE(colours->count(),
                 static_cast<int>(genome::PickerColours().size()) + (withGenes ? 2 : 0) + 1);
        QCOMPARE(colours->itemText(colours->count() - 1), QStringLiteral("Other..."));
        auto* quick = Find<QPushButton>(*form, "btnQuickSearch");
        QCOMPARE(quick->text(), QStringLiteral("Quick Search"));
        QCOMPARE(quick->isEnabled(), withGenes);
        QCOMPARE(Find<QMenu>(*form, "Search1")->menuAction()->isEnabled(), withGenes);

        // Loading the genome set the range controls to the whole genome.
        QCOMPARE(Find<RangeSpinBox>(*form, "seFirstnt")->Text(), std::string("1"));
        QCOMPARE(Find<RangeSpinBox>(*form, "seLastnt")->Text(), std::string("51000"));
        QCOMPARE(Find<QLabel>(*form, "Label4")->text(), QStringLiteral("firstnt: "));
        QCOMPARE(Find<QLabel>(*form, "Label5")->text(), QStringLiteral("lastnt:"));
        QCOMPARE(Find<QPushButton>(*form, "Button1")->text(), QStringLiteral("Zoom in"));
        QCOMPARE(Find<QLineEdit>(*form, "edfgid")->geometry(), QRect(83, 11, 78, 21));
        QCOMPARE(form->StatusText(), std::string());
        // Caption before the first layout.
        QCOMPARE(ScaleText(*form), QStringLiteral("Scale (nt/pixel): "));
        // lbScale keeps its distance from the right edge.
        auto* panel = Find<QWidget>(*form, "Panel1");
        QCOMPARE(Find<QLabel>(*form, "lbScale")->x(), panel->width() - (694 - 576));
    }
}

void WindowTest::firstPictureAfterStartUp() {
    ProgramDir dir;
    dir.WriteGenome({50000, 30000});
    auto form = ShowForm(dir);
    QVERIFY(Picture(*form).isNull());
    QVERIFY(WaitForMap(*form));
    QVERIFY(!Find<QTimer>(*form, "Timer1")->isActive());

    auto* panel = Find<QWidget>(*form, "panScroll");
    const int width = panel->width();
    const QImage& picture = Picture(*form);
    QCOMPARE(picture.size(), QSize(width, (2 + 2) * 20));
    QCOMPARE(Find<MapPicture>(*form, "Image")->geometry(), QRect(0, 0, width, 80));
    QCOMPARE(Find<QWidget>(*form, "labImage")->geometry(), QRect(0, 0, width, 80));
    QVERIFY(!Find<QScrollBar>(*form, "VScrollBar")->isVisible());
    QCOMPARE(ScaleText(*form), ExpectedScale(1, 51000, width));
    // Separator rows white, backbone below it, top band white.
    QCOMPARE(picture.pixelColor(0, 10), QColor(Qt::white));
    QCOMPARE(picture.pixelColor(0, 21), QColor(Qt::white));
    QCOMPARE(picture.pixelColor(0, 22), kBackbone);
    QCOMPARE(picture.pixelColor(0, 45), kBackbone);
    QVERIFY(recorder_->messages.empty());

    // A resize lays the map out again for the new width.
    form->resize(form->width() - 100, form->height());
    QTRY_COMPARE(Picture(*form).width(), panel->width());
    QCOMPARE(ScaleText(*form), ExpectedScale(1, 51000, panel->width()));
}

void WindowTest::rangeControlsRedraw() {
    ProgramDir dir;
    dir.WriteGenome({50000, 30000});
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    const int width = PictureWidth(*form);
    auto* first = Find<RangeSpinBox>(*form, "seFirstnt");
    auto* last = Find<RangeSpinBox>(*form, "seLastnt");
    // Chromosome 1 (50000 nt) ends before the right edge of the whole-genome picture.
    QCOMPARE(Picture(*form).pixelColor(width - 1, 25), QColor(Qt::white));

    TypeInto(last, "25000");
    QCOMPARE(form->Model().Last().Text(), std::string("25000"));
    QCOMPARE(ScaleText(*form), ExpectedScale(1, 25000, width));
    QCOMPARE(Picture(*form).pixelColor(width - 1, 25), kBackbone);

    // Up arrow: one increment of 1000.
    QTest::keyClick(first, Qt::Key_Up);
    QCOMPARE(first->Text(), std::string("1001"));
    QCOMPARE(form->Model().First().Text(), std::string("1001"));
    QCOMPARE(ScaleText(*form), ExpectedScale(1001, 25000, width));

    // Leaving the field with a value below its coupled bound puts the bound in.
    TypeInto(last, "3");
    QCOMPARE(form->Model().Last().Text(), std::string("3"));
    Leave(last);
    QCOMPARE(form->Model().Last().Value(), 1001 + width);
    QCOMPARE(last->Text(), std::to_string(1001 + width));
    QCOMPARE(ScaleText(*form), ExpectedScale(1001, 1001 + width, width));

    // What the field does not take as typing never reaches the model.
    TypeInto(first, "1x2");
    QCOMPARE(form->Model().First().Text(), std::string("12"));
    QCOMPARE(first->Text(), std::string("12"));
    QVERIFY(recorder_->messages.empty());
}

void WindowTest::exagerateToggles() {
    ProgramDir dir;
    dir.WriteGenome({50000, 30000});
    dir.MakeDir("Marks");
    dir.Write("Marks/one.posn", "#clRed\nchr1\t10001\t10001\n");
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    QAction* track = TopLevel(*form->menuBar(), "Marks")->menu()->actions().front();
    track->trigger();
    const QImage plain = Picture(*form);
    QAction* exagerate = form->findChild<QAction*>(QStringLiteral("exagerate1"));

    exagerate->trigger();
    QVERIFY(exagerate->isChecked());
    QVERIFY(form->Model().Exaggerate());
    const QImage wide = Picture(*form);
    QVERIFY(wide != plain);
    // The one-column red marker becomes ten columns wide while checked.
    auto redColumns = [](const QImage& image) {
        int count = 0;
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixelColor(x, 30) == QColor(255, 0, 0) ? 1 : 0;
        }
        return count;
    };
    QCOMPARE(redColumns(plain), 1);
    QCOMPARE(redColumns(wide), 10);

    exagerate->trigger();
    QVERIFY(!exagerate->isChecked());
    QVERIFY(!form->Model().Exaggerate());
    QCOMPARE(Picture(*form), plain);
    QVERIFY(recorder_->messages.empty());
}

void WindowTest::scrollBarMovesPictureAndOverlay() {
    ProgramDir dir;
    dir.WriteGenome(std::vector<int>(40, 20000));
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    auto* panel = Find<QWidget>(*form, "panScroll");
    auto* bar = Find<QScrollBar>(*form, "VScrollBar");
    const int height = (40 + 2) * 20;
    QVERIFY(height > panel->height());
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->geometry(), QRect(panel->width() - 17, 0, 17, panel->height()));
    QCOMPARE(bar->maximum(), height - panel->height());
    QCOMPARE(PictureWidth(*form), panel->width() - 17);

    bar->setValue(100);
    QCOMPARE(Find<MapPicture>(*form, "Image")->pos(), QPoint(0, -100));
    QCOMPARE(Find<QWidget>(*form, "labImage")->pos(), QPoint(0, -100));

    // Every layout returns to the top.
    form->resize(form->width(), form->height() + 30);
    QTRY_COMPARE(bar->maximum(), height - panel->height());
    QCOMPARE(bar->value(), 0);
    QCOMPARE(Find<MapPicture>(*form, "Image")->pos(), QPoint(0, 0));
    QVERIFY(recorder_->messages.empty());
}

void WindowTest::failedStartUpKeepsWindowUsable() {
    ProgramDir dir;  // nothing in it: no genome folder
    auto form = ShowForm(dir);
    QCOMPARE(recorder_->messages.size(), std::size_t{1});
    QCOMPARE(recorder_->messages[0].first, MessageKind::Error);
    QCOMPARE(recorder_->messages[0].second,
             "Cannot open file \"" + dir.Path() +
                 "_data/chromosomes\". No such file or directory. To import a genome: "
                 "corvane-cli import genome \"" +
                 dir.Path() + "\" --fasta FILE [--gff3 FILE | --gtf FILE]");
    // A folder without a genome is left as it was.
    for (const char* folder : {"_data", "temp", "_stats", "_seqs"}) {
        QVERIFY2(!QFile::exists(QString::fromStdString(dir.Path() + folder)), folder);
    }
    QCOMPARE(TopLevelCaptions(*form->menuBar()),
             (std::vector<std::string>{"File", "Search", "Reset", "Help"}));
    QVERIFY(!Find<QMenu>(*form, "Search1")->menuAction()->isEnabled());
    QVERIFY(!Find<QTimer>(*form, "Timer1")->isActive());

    // Everything the user can reach runs without a picture and without further messages.
    for (QAction* action : form->findChildren<QAction*>()) {
        const QString name = action->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) ||
            name == QLatin1String("Exit1") || name == QLatin1String("About1") ||
            // Importing a genome is what such a window is for: its dialog opens (modal).
            name == QLatin1String("ImportGenome1") || action->menu()) {
            continue;
        }
        action->trigger();
    }
    emit TopLevel(*form->menuBar(), "Reset")->menu()->aboutToShow();
    auto* first = Find<RangeSpinBox>(*form, "seFirstnt");
    QTest::keyClick(first, Qt::Key_Up);
    TypeInto(Find<RangeSpinBox>(*form, "seLastnt"), "5000");
    Leave(first);
    form->resize(form->width() - 50, form->height() - 50);
    QTest::qWait(250);  // longer than the start-up timer would have taken
    QVERIFY(!form->Model().MapReady());
    QVERIFY(Picture(*form).isNull());
    QCOMPARE(recorder_->messages.size(), std::size_t{1});
}

void WindowTest::chromosomeTooLongIsNamedInOneBox() {
    ProgramDir dir;
    dir.WriteGenome({5000}, "chr1\t100\t400\t+\tfg00001\n");
    dir.Write("_data/chromosomes", "chr1=5000\nhuman1=3000000000\n");
    // The box comes once start-up is complete (its gene lists and statistics written) and over
    // the shown window with its first picture.
    struct Seen {
        bool visible = false;
        bool mapReady = false;
        bool statsWritten = false;
    };
    std::vector<Seen> seen;
    const TForm1* window = nullptr;
    MessageHook recording;
    struct Restore {
        MessageHook& previous;
        ~Restore() { SetMessageHook(previous); }
    } restore{recording};
    recording = SetMessageHook([&](MessageKind kind, const std::string& text) {
        seen.push_back({window != nullptr && window->isVisible(),
                        window != nullptr && window->Model().MapReady(),
                        QFile::exists(QString::fromStdString(dir.Path() + "_stats/stats"))});
        recording(kind, text);
    });
    auto form = std::make_unique<TForm1>(dir.Path(), dir.Path() + "corvane", TestRecords());
    window = form.get();
    form->resize(900, 600);
    form->show();
    QTRY_VERIFY(form->Model().MapReady());
    QTRY_COMPARE(seen.size(), std::size_t{1});
    QVERIFY(seen[0].visible);
    QVERIFY(seen[0].mapReady);
    QVERIFY(seen[0].statsWritten);
    QVERIFY(!Picture(*form).isNull());
    form->resize(form->width() - 40, form->height() - 40);
    QTest::qWait(50);
    QCOMPARE(recorder_->messages.size(), std::size_t{1});
    QCOMPARE(recorder_->messages[0].first, MessageKind::Warning);
    QCOMPARE(recorder_->messages[0].second,
             std::string("This chromosome is longer than 2147483647 nt, the longest length the map "
                         "can use, so it is drawn without a backbone: human1 (3000000000)"));
}

void WindowTest::errorGuardShowsEachErrorOnce() {
    struct Row {
        const char* name;
        std::function<void()> work;
        std::vector<std::pair<MessageKind, std::string>> expected;
    };
    const Row rows[] = {
        {"no error", [] {}, {}},
        {"user error",
         [] { throw corvane::Error("File not here"); },
         {{MessageKind::Error, "File not here"}}},
        {"other exception",
         [] { throw std::runtime_error("broken"); },
         {{MessageKind::Error, "broken"}}},
        {"anything else",
         [] { throw 42; },
         {{MessageKind::Error, "An unexpected error occurred."}}},
    };
    for (const Row& row : rows) {
        recorder_->messages.clear();
        Guarded(row.work);
        QVERIFY2(recorder_->messages == row.expected, row.name);
    }

    // A track file that disappeared after the menus were built: one warning, the map stays.
    ProgramDir dir;
    dir.WriteGenome({50000});
    dir.MakeDir("Marks");
    dir.Write("Marks/gone.posn", "chr1\t1\t100\n");
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    QVERIFY(QFile::remove(QString::fromStdString(dir.Path() + "Marks/gone.posn")));
    recorder_->messages.clear();
    TopLevel(*form->menuBar(), "Marks")->menu()->actions().front()->trigger();
    QCOMPARE(recorder_->messages.size(), std::size_t{1});
    QCOMPARE(recorder_->messages[0].first, MessageKind::Warning);
    QVERIFY(recorder_->messages[0].second.starts_with("File not found: "));
}

// A track whose colour cannot be converted is on display, so every redraw fails. Resizing the
// window step after step, as a user dragging its edge does: the failure is never shown inside
// the map panel's resize handling (the window's geometry pass), and it is shown once for all the
// steps. The recorder stands for the message box: like a modal box it runs an event loop of its
// own while it is "open", in which the resizing goes on.
void WindowTest::failingRedrawDuringResizesIsShownOnceAfterwards() {
    ProgramDir dir;
    dir.WriteGenome({50000, 30000});
    dir.Write("Marks/bad.posn", "#notacolour\nchr1\t1\t100\n");
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    auto* panel = Find<MapPanel>(*form, "panScroll");
    std::vector<bool> shownInResize;
    const MessageHook recorder = SetMessageHook([&](MessageKind kind, const std::string& text) {
        recorder_->messages.emplace_back(kind, text);
        shownInResize.push_back(panel->InResize());
        QEventLoop box;
        QTimer::singleShot(40, &box, &QEventLoop::quit);
        box.exec();
    });
    const std::pair<MessageKind, std::string> failure{MessageKind::Error,
                                                      "'notacolour' is not a valid integer value"};

    // Put on display from the menu: the box comes at once, as for any menu command.
    TopLevel(*form->menuBar(), "Marks")->menu()->actions().front()->trigger();
    QCOMPARE(recorder_->messages.size(), std::size_t{1});
    QCOMPARE(recorder_->messages[0], failure);

    // Forty resizes, one every 5 ms, narrower and wider again.
    int step = 0;
    QTimer resizer;
    QObject::connect(&resizer, &QTimer::timeout, [&] {
        const int width = 900 - 10 * (step < 20 ? step : 40 - step);
        form->resize(width, 600 - step % 3 * 20);
        if (++step == 40) {
            resizer.stop();
        }
    });
    resizer.start(5);
    QTRY_VERIFY_WITH_TIMEOUT(step == 40, 10000);
    QTest::qWait(200);
    QCOMPARE(recorder_->messages.size(), std::size_t{2});
    QCOMPARE(recorder_->messages[1], failure);
    QCOMPARE(shownInResize, (std::vector<bool>{false, false}));

    // Once the track is off the map, resizing draws again; the failure, back on display and
    // then resized, is reported once more, after the geometry pass.
    form->Model().UndoLastGeneDisplay();
    form->resize(880, 600);
    QTRY_COMPARE(panel->width(), 880 - NamesStrip::kWidth);
    TopLevel(*form->menuBar(), "Marks")->menu()->actions().front()->trigger();
    form->resize(860, 600);
    QTRY_COMPARE(recorder_->messages.size(), std::size_t{4});
    QCOMPARE(recorder_->messages[3], failure);
    QCOMPARE(shownInResize, (std::vector<bool>{false, false, false, false}));
    QTest::qWait(50);
    QCOMPARE(recorder_->messages.size(), std::size_t{4});
    SetMessageHook(recorder);
}

}  // namespace corvane::ui::testing
