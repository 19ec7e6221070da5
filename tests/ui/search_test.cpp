// The ID-list dialog, the quick search and the list search through the window.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "fixture.h"
#include "platform/fs.h"
#include "ui/colourpicker.h"
#include "ui/fidlist.h"
#include "ui/mapwidgets.h"
#include "ui_tests.h"

namespace corvane::ui::testing {

namespace {

// fg00001 appears twice on chr1 (100..400 and 1200..1900) and fg00002 once on chr2; columns are
// chromosome, start, end, strand and ID.
constexpr const char* kGenes =
    "chr1\t100\t400\t+\tfg00001\n"
    "chr2\t200\t900\t-\tfg00002\n"
    "chr1\t1200\t1900\t+\tfg00001\n";

// Separators are skipped, so only real items are compared.
std::vector<std::string> Captions(const QMenu& menu) {
    std::vector<std::string> out;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            out.push_back(CaptionOf(*action));
        }
    }
    return out;
}

// Answers null when no child has that object name; callers either check it or rely on the widget
// existing.
template <class Widget>
Widget* Find(const QWidget& parent, const char* name) {
    return parent.findChild<Widget*>(QString::fromUtf8(name));
}

}  // namespace

void SearchTest::idListDialogLayout() {
    TFIDs dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Display IDs in list"));
    QCOMPARE(dialog.size(), QSize(420, 321));
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint));
    // Each row is a label's object name, its expected position and its text.
    struct Row {
        const char* name;
        QPoint at;
        const char* text;
    };
    for (const Row& row :
         {Row{"Label2", {8, 176}, "Select Colour: "}, Row{"Label4", {8, 216}, "List name: "},
          Row{"Label3", {8, 264}, "Find and Display all IDs: "}}) {
        const auto* label = Find<QLabel>(dialog, row.name);
        QVERIFY2(label != nullptr, row.name);
        QCOMPARE(label->pos(), row.at);
        QCOMPARE(label->text(), QString::fromUtf8(row.text));
        QCOMPARE(label->font().pixelSize(), 16);
    }
    const auto* label1 = Find<QLabel>(dialog, "Label1");
    QCOMPARE(label1->geometry(), QRect(8, 47, 261, 92));
    QCOMPARE(label1->text(),
             QStringLiteral("Cut and Paste your list of gene IDs into the editor on the right:"
                            "\n\nUse one line for each ID"));
    QVERIFY(label1->wordWrap());
    QCOMPARE(dialog.BtnClear()->geometry(), QRect(328, 10, 75, 25));
    QCOMPARE(dialog.BtnClear()->text(), QStringLiteral("Clear List"));
    QCOMPARE(dialog.BtnSearch()->geometry(), QRect(206, 263, 75, 25));
    QCOMPARE(dialog.BtnSearch()->text(), QStringLiteral("Search"));
    QCOMPARE(dialog.Red()->geometry(), QRect(308, 41, 112, 261));
    QCOMPARE(dialog.Red()->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(dialog.ColorBox1()->pos(), QPoint(136, 176));
    QCOMPARE(dialog.ColorBox1()->width(), 145);
    QCOMPARE(dialog.ColorBox1()->currentText(), QStringLiteral("clBlack"));
    QCOMPARE(dialog.EdName()->pos(), QPoint(136, 216));
    QCOMPARE(dialog.EdName()->width(), 145);
    const auto* status = Find<QStatusBar>(dialog, "StatusBar1");
    QCOMPARE(status->geometry(), QRect(0, 302, 420, 19));
}

// "R&D" is refused as a list name, with one warning; the dialog then takes "mine" and closes,
// answering the ids, colour and name.
void SearchTest::idListDialogKeepsItsContentsAndRefusesUnsafeNames() {
    ProgramDir dir;
    dir.WriteGenome({5000, 3000}, kGenes);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    TFIDs& dialog = *form->IdListDialog();

    // An unsafe name is refused with a message and the dialog stays open; a safe one closes it.
    bool stayedOpen = false;
    // The callback runs once the dialog is on screen, while ShowIdListDialog blocks until the
    // dialog closes.
    WhenShown(dialog, [&] {
        dialog.Red()->setPlainText(QStringLiteral("fg00001\nfg00002"));
        QVERIFY(dialog.ColorBox1()->SelectColour("clRed"));
        dialog.EdName()->setText(QStringLiteral("R&D"));
        QTest::mouseClick(dialog.BtnSearch(), Qt::LeftButton);
        // Read right after the refused click, while the dialog should still be open.
        stayedOpen = dialog.isVisible();
        dialog.EdName()->setText(QStringLiteral("mine"));
        QTest::mouseClick(dialog.BtnSearch(), Qt::LeftButton);
    });
    const auto answer = form->ShowIdListDialog();
    QVERIFY(stayedOpen);
    QCOMPARE(recorder_->messages.size(), std::size_t{1});
    QCOMPARE(recorder_->messages[0].first, MessageKind::Warning);
    QVERIFY(answer.has_value());
    QCOMPARE(answer->ids, std::string("fg00001\nfg00002"));
    QCOMPARE(answer->colour, genome::Colour{0x0000FF});
    QCOMPARE(answer->name, std::string("mine"));

    // Shown again: everything is still there; closing it otherwise answers nothing.
    bool kept = false;
    WhenShown(dialog, [&] {
        kept = dialog.Red()->toPlainText() == QStringLiteral("fg00001\nfg00002") &&
               dialog.EdName()->text() == QStringLiteral("mine") &&
               dialog.ColorBox1()->currentText() == QStringLiteral("clRed");
        // Clear List then reject: no answer comes back, and the cleared editor stays empty after
        // the dialog closes.
        QTest::mouseClick(dialog.BtnClear(), Qt::LeftButton);
        dialog.reject();
    });
    QVERIFY(!form->ShowIdListDialog().has_value());
    QVERIFY(kept);
    QVERIFY(dialog.Red()->toPlainText().isEmpty());
}

// The quick search matches IDs case-sensitively: "FG00001" is not found, the message is given, and
// no temp.posn is written.
void SearchTest::quickSearchThroughTheWindow() {
    ProgramDir dir;
    dir.WriteGenome({5000, 3000}, kGenes);
    dir.MakeDir("temp");
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    auto* panel = Find<QWidget>(*form, "Panel1");
    auto* id = Find<QLineEdit>(*panel, "edfgid");
    auto* colour = Find<ColourPicker>(*panel, "ColorBox1");
    auto* button = Find<QPushButton>(*panel, "btnQuickSearch");
    QVERIFY(button->isEnabled());

    id->setText(QStringLiteral("FG00001"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(recorder_->messages.size(), std::size_t{1});
    QCOMPARE(recorder_->messages[0].second, std::string("Could not find this fusarium ID!"));
    QVERIFY(!platform::FileExists(dir.Path() + "temp/temp.posn"));

    id->setText(QStringLiteral("fg00001"));
    QVERIFY(colour->SelectColour("clRed"));
    QTest::mouseClick(button, Qt::LeftButton);
    // A second search for the same ID adds no message and leaves a single "temp" item in the menu.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(recorder_->messages.size(), std::size_t{1});
    const QMenu& temp = *TopLevel(*form->menuBar(), "temp")->menu();
    QCOMPARE(Captions(temp), std::vector<std::string>{"temp"});
    QCOMPARE(temp.actions()[0]->data().toString(), QStringLiteral("posn"));
    QCOMPARE(map::TextsOf(form->Model().DisplayList()),
             std::vector<std::string>{"temp\\temp.posn"});
    // The gene at 100..400 is red on screen, in the one lane of chromosome 1.
    const auto* image = Find<MapPicture>(*form, "Image");
    // Nucleotide 100 falls in column (100 - 1) / scale; at a scale of 10 that is column 9.
    const int scale = form->Model().Scale();
    QCOMPARE(image->Image().pixelColor((100 - 1) / scale, 30), QColor(255, 0, 0));

    // The menu item the search made puts the same track on display.
    form->Model().Reset();
    temp.actions()[0]->trigger();
    QCOMPARE(map::TextsOf(form->Model().DisplayList()),
             std::vector<std::string>{"temp\\temp.posn"});
    QCOMPARE(recorder_->messages.size(), std::size_t{1});
}

// The temp menu is not there at start, though start-up creates the temp folder; the first list
// search adds it among the folder menus in name order, between alpha and zeta.
void SearchTest::listSearchMakesTheTempMenuAndAddsItems() {
    ProgramDir dir;
    dir.WriteGenome({5000, 3000}, kGenes);
    dir.Write("alpha/a.posn", "#clBlue\nchr1\t1\t10\n");
    dir.Write("zeta/z.posn", "#clBlue\nchr1\t1\t10\n");
    auto form = ShowForm(dir);  // start-up creates temp after the menus were built
    QVERIFY(WaitForMap(*form));
    QCOMPARE(TopLevelCaptions(*form->menuBar()),
             (std::vector<std::string>{"File", "Search", "alpha", "zeta", "Reset", "Help"}));

    TFIDs& dialog = *form->IdListDialog();
    QAction* search2 = form->findChild<QAction*>(QStringLiteral("Search2"));
    // Each pass searches the same list under the same name: the menu gains two items while the
    // display holds a single entry, and "nothere" draws no message.
    for (int i = 0; i < 2; ++i) {
        WhenShown(dialog, [&] {
            dialog.Red()->setPlainText(QStringLiteral("fg00002\nnothere"));
            dialog.EdName()->setText(QStringLiteral("list more"));
            QTest::mouseClick(dialog.BtnSearch(), Qt::LeftButton);
        });
        search2->trigger();
    }
    QCOMPARE(
        TopLevelCaptions(*form->menuBar()),
        (std::vector<std::string>{"File", "Search", "alpha", "temp", "zeta", "Reset", "Help"}));
    const QMenu& temp = *TopLevel(*form->menuBar(), "temp")->menu();
    QCOMPARE(Captions(temp), (std::vector<std::string>{"list more", "list more"}));
    QCOMPARE(map::TextsOf(form->Model().DisplayList()),
             std::vector<std::string>{"temp\\list more.posn"});
    QVERIFY(platform::FileExists(dir.Path() + "temp/list more.posn"));
    // On failure, the first message's text is shown.
    QVERIFY2(recorder_->messages.empty(),
             recorder_->messages.empty() ? "" : recorder_->messages.front().second.c_str());

    // Closing the dialog with its close box searches nothing.
    WhenShown(dialog, [&] { dialog.close(); });
    // Closing with the close box adds no menu item, so the count stays at 2.
    search2->trigger();
    QCOMPARE(Captions(temp).size(), std::size_t{2});
}

}  // namespace corvane::ui::testing
