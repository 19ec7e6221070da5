// The generated folder menus, track clicks and the history menu.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <cstdio>

#include "fixture.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "ui/mapwidgets.h"
#include "ui/menus.h"
#include "ui_tests.h"

namespace corvane::ui::testing {

namespace {

std::vector<std::string> Captions(const QMenu& menu) {
    std::vector<std::string> out;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            out.push_back(CaptionOf(*action));
        }
    }
    return out;
}

QAction* Child(const QMenu& menu, const std::string& caption) {
    return FindByCaption(menu.actions(), caption);
}

QAction* Named(const TForm1& form, const char* name) {
    return form.findChild<QAction*>(QString::fromUtf8(name));
}

// A program folder with the working folders, hidden folders and track folders.
void WriteTrackFolders(const ProgramDir& dir) {
    dir.WriteGenome({50000, 30000});
    for (const char* folder : {"_stats", "_seqs", "temp", ".git/objects", "_old", "beta", "Alpha",
                               "Expression/old", "Expression/leaf", "x/y", "R&D"}) {
        dir.MakeDir(folder);
    }
    dir.Write("_old/hidden.posn", "");
    dir.Write(".git/objects/a.posn", "");
    dir.Write("beta/b1.freq", "");
    dir.Write("Alpha/a1.graph", "");
    dir.Write("Expression/b.EXPR", "chr1\t100\t2000\tclRed\n");
    dir.Write("Expression/a.posn", "#clBlue\nchr1\t100\t2000\n");
    dir.Write("Expression/notes.txt", "not a track\n");
    dir.Write("Expression/leaf/day3.posn", "#clGreen\nchr2\t10\t900\n");
    dir.Write("x/y/notes.txt", "");
    dir.Write("R&D/m&m.blast", "");
}

}  // namespace

void MenusTest::folderMenusFollowTheFolders() {
    ProgramDir dir;
    WriteTrackFolders(dir);
    auto form = ShowForm(dir);
    QVERIFY(recorder_->messages.empty());
    const QMenuBar& bar = *form->menuBar();

    // Sorted ignoring case; names starting with "." or "_" give no entry.
    const std::vector<std::string> expected = {"File", "Search", "Alpha", "beta",  "Expression",
                                               "R&D",  "temp",   "x",     "Reset", "Help"};
    QCOMPARE(TopLevelCaptions(bar), expected);
    // A top-level folder stays visible even when empty; '&' is shown, not taken as a mnemonic.
    QVERIFY(TopLevel(bar, "temp")->isVisible());
    QVERIFY(TopLevel(bar, "temp")->menu()->actions().isEmpty());
    QVERIFY(TopLevel(bar, "Alpha")->isVisible());
    QCOMPARE(TopLevel(bar, "R&D")->text(), QStringLiteral("R&&D"));

    const QMenu& expression = *TopLevel(bar, "Expression")->menu();
    QCOMPARE(Captions(expression),
             (std::vector<std::string>{"a", "b", "leaf", "notes.txt", "old"}));
    struct Row {
        const char* caption;
        bool visible;
        const char* hint;  // nullptr: not a track
    };
    for (const Row& row :
         {Row{"a", true, "posn"}, Row{"b", true, "expr"}, Row{"leaf", true, nullptr},
          Row{"notes.txt", false, nullptr}, Row{"old", false, nullptr}}) {
        const QAction* item = Child(expression, row.caption);
        QVERIFY2(item != nullptr, row.caption);
        QCOMPARE(item->isVisible(), row.visible);
        if (row.hint != nullptr) {
            QCOMPARE(item->data().toString(), QString::fromUtf8(row.hint));
            QVERIFY(item->menu() == nullptr);
        } else {
            QVERIFY(!item->data().isValid());
        }
    }

    // A folder holding only a hidden item stays visible.
    const QAction* y = Child(*TopLevel(bar, "x")->menu(), "y");
    QVERIFY(y != nullptr && y->isVisible() && y->menu() != nullptr);
    QCOMPARE(Captions(*y->menu()), std::vector<std::string>{"notes.txt"});
    QVERIFY(!Child(*y->menu(), "notes.txt")->isVisible());

    const QAction* blast = Child(*TopLevel(bar, "R&D")->menu(), "m&m");
    QVERIFY(blast != nullptr);
    QCOMPARE(blast->text(), QStringLiteral("m&&m"));
    QCOMPARE(blast->data().toString(), QStringLiteral("blast"));

    // The fixed menus.
    const QMenu& file = *TopLevel(bar, "File")->menu();
    QCOMPARE(Captions(file), (std::vector<std::string>{
                                 "Save Genome Map", "Save Screen Map", "Export Map Image...",
                                 "Open Track File...", "Import Track...", "Import Genome...",
                                 "Track Settings...", "exagerate", "Keep Track Records", "E&xit"}));
    QVERIFY(Named(*form, "exagerate1")->isCheckable());
    QVERIFY(!Named(*form, "exagerate1")->isChecked());
    // Records of track files: on (the tests give the process a cache folder), and the item
    // switches the window's use of them.
    QAction* records = Named(*form, "TrackRecords1");
    QVERIFY(records->isCheckable() && records->isChecked() && records->isEnabled());
    QVERIFY(form->Model().TrackRecords());
    records->trigger();
    QVERIFY(!records->isChecked());
    QVERIFY(!form->Model().TrackRecords());
    records->trigger();
    QVERIFY(form->Model().TrackRecords());
    QCOMPARE(Captions(*TopLevel(bar, "Reset")->menu()),
             (std::vector<std::string>{"Undo Last Gene Display", "Undo Last Zoom", "Zoom Fully Out",
                                       "Reset"}));
    QCOMPARE(Captions(*TopLevel(bar, "Help")->menu()), std::vector<std::string>{"About corvane"});
}

// A folder named like one of the program's menus gets a menu that says it is a folder: the bar
// shows one Help menu, the program's, last; the folder's menu opens the folder's tracks.
void MenusTest::folderNamedLikeAProgramMenuIsTold() {
    ProgramDir dir;
    dir.WriteGenome({50000});
    dir.Write("Help/hits.posn", "#clRed\nchr1\t100\t200\n");
    dir.Write("reset/r.posn", "#clRed\nchr1\t100\t200\n");
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    const QMenuBar& bar = *form->menuBar();
    QStringList texts;
    for (const QAction* action : bar.actions()) {
        texts << action->text();
    }
    QCOMPARE(texts,
             (QStringList{"File", "Search", "Help (folder)", "reset (folder)", "Reset", "Help"}));
    QCOMPARE(bar.actions().back()->menu()->objectName(), QStringLiteral("Help1"));
    QMenu* folder = bar.actions().at(2)->menu();
    FillFolderMenu(*folder);
    QAction* hits = Child(*folder, "hits");
    QVERIFY(hits != nullptr);
    hits->trigger();
    QCOMPARE(map::TextsOf(form->Model().DisplayList()),
             std::vector<std::string>{"Help\\hits.posn"});
    QCOMPARE(FolderMenuTitle("R&D"), QStringLiteral("R&&D"));
    QCOMPARE(FolderMenuTitle("FILE"), QStringLiteral("FILE (folder)"));
    QCOMPARE(FolderMenuTitle("Helper"), QStringLiteral("Helper"));
    QVERIFY(recorder_->messages.empty());
}

void MenusTest::trackClicksPutTracksOnDisplay() {
    ProgramDir dir;
    WriteTrackFolders(dir);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    const QMenuBar& bar = *form->menuBar();
    const QMenu& expression = *TopLevel(bar, "Expression")->menu();
    const int chromosomes = 2;
    QCOMPARE(form->Model().ShownPicture().Height(), (chromosomes * 1 + 2) * 20);

    Child(expression, "a")->trigger();
    Child(*Child(expression, "leaf")->menu(), "day3")->trigger();
    Child(expression, "b")->trigger();
    QCOMPARE(map::TextsOf(form->Model().DisplayList()),
             (std::vector<std::string>{"Expression\\a.posn", "Expression\\leaf\\day3.posn",
                                       "Expression\\b.expr"}));
    // Three lanes per block, on screen.
    const auto* image = form->findChild<MapPicture*>(QStringLiteral("Image"));
    QCOMPARE(image->Image().height(), (chromosomes * 3 + 2) * 20);
    QCOMPARE(image->height(), image->Image().height());
    // b.EXPR is found through its entry in lower case only by the case-insensitive match.
    QVERIFY2(recorder_->messages.empty(),
             recorder_->messages.empty() ? "" : recorder_->messages.front().second.c_str());
}

void MenusTest::historyMenuEnablingOnOpening() {
    ProgramDir dir;
    WriteTrackFolders(dir);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    QMenu& history = *TopLevel(*form->menuBar(), "Reset")->menu();
    auto state = [&] {
        emit history.aboutToShow();
        return std::vector<bool>{Named(*form, "UndoLastGeneDisplay1")->isEnabled(),
                                 Named(*form, "UndoLastZoom1")->isEnabled(),
                                 Named(*form, "ZoomFullyOut1")->isEnabled(),
                                 Named(*form, "Reset1")->isEnabled()};
    };
    QCOMPARE(state(), (std::vector<bool>{false, false, false, true}));

    Child(*TopLevel(*form->menuBar(), "Expression")->menu(), "a")->trigger();
    QCOMPARE(state(), (std::vector<bool>{true, false, false, true}));

    form->Model().ZoomTo(1001, 40000);
    QCOMPARE(state(), (std::vector<bool>{true, true, true, true}));

    Named(*form, "UndoLastGeneDisplay1")->trigger();
    QVERIFY(form->Model().DisplayList().empty());
    QCOMPARE(state(), (std::vector<bool>{false, true, true, true}));

    Named(*form, "ZoomFullyOut1")->trigger();
    QCOMPARE(form->Model().First().Text(), std::string("1"));
    QCOMPARE(state(), (std::vector<bool>{false, false, false, true}));
}

void MenusTest::menuTextEscapesAmpersands() {
    QCOMPARE(MenuText("a&b&&c"), QStringLiteral("a&&b&&&&c"));
    QCOMPARE(MenuText("plain"), QStringLiteral("plain"));
}

// A folder's menu is filled when it first opens, a subfolder's when it opens in turn, with the
// items the folders held at start-up; the menus not opened fill in the background once the first
// picture is on screen.
void MenusTest::folderMenusFillWhenOpened() {
    struct Row {
        const char* how;
        bool open;  // opened at once, or left to the background
    };
    for (const Row& row : {Row{"opened", true}, Row{"background", false}}) {
        ProgramDir dir;
        WriteTrackFolders(dir);
        auto form = ShowForm(dir);
        // The menus show the folders as they were at start-up, however late they are filled.
        dir.Write("Expression/late.posn", "");
        dir.Write("Expression/leaf/late.posn", "");
        QMenu* expression = nullptr;
        for (QAction* action : form->menuBar()->actions()) {
            if (CaptionOf(*action) == "Expression") {
                expression = action->menu();
            }
        }
        QVERIFY(expression != nullptr);
        if (row.open) {
            expression->popup(form->mapToGlobal(QPoint(10, 10)));
            QTRY_VERIFY(expression->isVisible());
        } else {
            QVERIFY(WaitForMap(*form));
            QTRY_VERIFY(form->FolderMenusFilled());
        }
        QCOMPARE(Captions(*expression),
                 (std::vector<std::string>{"a", "b", "leaf", "notes.txt", "old"}));
        QMenu* leaf = nullptr;
        for (QAction* action : expression->actions()) {
            if (CaptionOf(*action) == "leaf") {
                leaf = action->menu();
            }
        }
        QVERIFY(leaf != nullptr);
        expression->close();
        leaf->popup(form->mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(leaf->isVisible());
        QCOMPARE(Captions(*leaf), std::vector<std::string>{"day3"});
        QCOMPARE(leaf->actions().front()->data().toString(), QStringLiteral("posn"));
        leaf->actions().front()->trigger();
        leaf->close();
        QVERIFY(WaitForMap(*form));
        QCOMPARE(map::TextsOf(form->Model().DisplayList()),
                 std::vector<std::string>{"Expression\\leaf\\day3.posn"});
        // A second opening adds nothing.
        expression->popup(form->mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(expression->isVisible());
        expression->close();
        QTRY_VERIFY(form->FolderMenusFilled());
        QVERIFY2(Captions(*expression).size() == 5, row.how);
    }
    QVERIFY(recorder_->messages.empty());
}

// An empty list name is refused (it would write the hidden temp/.posn under an empty
// caption): nothing is written, no item is added, nothing goes on display.
void MenusTest::emptyListNameIsRefusedAndAddsNoItem() {
    ProgramDir dir;
    dir.WriteGenome({5000, 3000}, "chr1\t100\t400\t+\tfg00001\n");
    dir.MakeDir("temp");
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    QMenu* temp = TopLevel(*form->menuBar(), "temp")->menu();
    const auto itemsBefore = temp->actions().size();
    bool refused = false;
    try {
        form->Model().ListSearch("fg00001", 0x0000FF, "");
    } catch (const corvane::Error&) {
        refused = true;
    }
    QVERIFY(refused);
    QVERIFY(form->Model().DisplayList().empty());
    QVERIFY(!platform::FileExists(dir.Path() + "temp/.posn"));
    QCOMPARE(temp->actions().size(), itemsBefore);
    QVERIFY(FindByCaption(temp->actions(), "") == nullptr);
}

// A folder of more than kGroupSize items shows them in consecutive groups of kGroupSize, each a
// submenu captioned by its first and last item; the items in them, their order, hints and clicks
// are the folder's own. A folder of kGroupSize items or fewer lists them directly.
void MenusTest::hugeFolderShowsItemsInGroups() {
    struct Row {
        int files;
        std::vector<std::string> groups;  // empty: no groups
    };
    const auto name = [](int i) {
        char text[16];
        std::snprintf(text, sizeof text, "t%04d", i);
        return std::string(text);
    };
    for (const Row& row :
         {Row{1000, {}}, Row{1001, {"t0000 \u2013 t0999", "t1000 \u2013 t1000"}},
          Row{2500, {"t0000 \u2013 t0999", "t1000 \u2013 t1999", "t2000 \u2013 t2499"}}}) {
        ProgramDir dir;
        dir.WriteGenome({50000, 30000});
        dir.MakeDir("Big");
        std::vector<std::string> expected;
        for (int i = 0; i < row.files; ++i) {
            // One extension in capitals: its hint is still lower-case.
            dir.Write("Big/" + name(i) + (i == 1500 ? ".GRAPH" : ".posn"), "");
            expected.push_back(name(i));
        }
        auto form = ShowForm(dir);
        QVERIFY(WaitForMap(*form));
        QMenu& big = *TopLevel(*form->menuBar(), "Big")->menu();
        big.popup(form->mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(big.isVisible());

        // The groups, opened as a user would; or the items themselves.
        std::vector<QAction*> items;
        std::vector<std::string> groups;
        for (QAction* entry : big.actions()) {
            if (!entry->property(kGroupProperty).toBool()) {
                items.push_back(entry);
                continue;
            }
            QVERIFY(entry->isVisible() && entry->menu() != nullptr);
            groups.push_back(entry->text().toStdString());
            QMenu& group = *entry->menu();
            group.popup(big.mapToGlobal(QPoint(big.width(), 0)));
            QTRY_VERIFY(group.isVisible());
            const QList<QAction*> inGroup = group.actions();
            QVERIFY(inGroup.size() <= static_cast<qsizetype>(kGroupSize));
            items.insert(items.end(), inGroup.begin(), inGroup.end());
            group.close();
        }
        QCOMPARE(groups, row.groups);
        std::vector<std::string> captions;
        for (const QAction* item : items) {
            captions.push_back(CaptionOf(*item));
            QVERIFY(item->isVisible() && item->menu() == nullptr);
            const bool graph = captions.size() == 1501;
            QCOMPARE(item->data().toString(),
                     graph ? QStringLiteral("graph") : QStringLiteral("posn"));
        }
        QCOMPARE(captions, expected);
        big.close();

        // A click names the folder and the file, never the group.
        items.back()->trigger();
        items.front()->trigger();
        QCOMPARE(
            map::TextsOf(form->Model().DisplayList()),
            (std::vector<std::string>{"Big\\" + expected.back() + ".posn", "Big\\t0000.posn"}));
        QVERIFY(recorder_->messages.empty());
    }
}

}  // namespace corvane::ui::testing
