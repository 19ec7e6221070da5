// Opening genome folders: File > Open Genome Folder... and its recent list, and the window that
// a newly opened genome gets.

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <filesystem>
#include <functional>

#include "common/testing.h"
#include "fixture.h"
#include "ui/fMain.h"
#include "ui/genomefolders.h"
#include "ui_tests.h"
#include "viewer/start_folder.h"

namespace corvane::ui::testing {

namespace {

// The folders the recent menu shows after the File menu opened, in order.
QStringList RecentMenuFolders(TForm1& form) {
    QMenu* file = form.findChild<QMenu*>(QStringLiteral("File1"));
    emit file->aboutToShow();
    QStringList folders;
    for (const QAction* item :
         form.findChild<QMenu*>(QStringLiteral("RecentGenomes1"))->actions()) {
        folders << item->data().toString();
    }
    return folders;
}

void DeleteClosedWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

void GenomeFoldersTest::openingAnotherGenomeStartsAfresh() {
    ProgramDir first;
    first.WriteGenome({50000});
    first.Write("Marks/mark.posn", "#clRed\n#h\nchr1\t100\t200\n");
    ProgramDir second;
    second.WriteGenome({30000, 20000});
    corvane::testing::TempDir config;
    const std::string recentFile = config.Path() + "corvane/recent-folders";

    GenomeWindows windows(first.Path() + "corvane", recentFile, TestRecords());
    windows.Open(first.Path());
    QPointer<TForm1> old = windows.Window();
    QVERIFY(old != nullptr);
    QVERIFY(WaitForMap(*old));
    old->Model().TrackMenuClick({"Marks"}, "mark", "posn");
    QCOMPARE(old->Model().DisplayList().size(), std::size_t{1});

    windows.Open(second.Path());
    TForm1* now = windows.Window();
    QVERIFY(now != old.data());
    QVERIFY(now->isVisible());
    QVERIFY(!old->isVisible());
    DeleteClosedWindows();
    QVERIFY(old.isNull());
    QVERIFY(WaitForMap(*now));
    // A new view of the second genome: its folders, its chromosomes, nothing on display, and
    // none of the first genome's menus.
    QCOMPARE(now->Model().Folders().program, second.Path());
    QCOMPARE(now->Model().Genome().chromosomeCount, 2);
    QVERIFY(now->Model().DisplayList().empty());
    QVERIFY(TopLevel(*now->menuBar(), "Marks") == nullptr);
    QVERIFY(recorder_->messages.empty());
    // Both were genomes: the last one opened comes first.
    QCOMPARE(viewer::LoadRecentFolders(recentFile),
             (std::vector<std::string>{second.Path(), first.Path()}));
}

void GenomeFoldersTest::recentMenuListsGenomesAndOpensOne() {
    ProgramDir a;
    a.WriteGenome({50000});
    ProgramDir b;
    b.WriteGenome({40000});
    corvane::testing::TempDir config;
    const std::string recentFile = config.Path() + "recent-folders";
    const std::string gone = config.Path() + "moved-away/";
    viewer::SaveRecentFolders(recentFile, {b.Path(), gone, a.Path()});

    GenomeWindows windows(a.Path() + "corvane", recentFile, TestRecords());
    windows.Open(a.Path());
    TForm1& form = *windows.Window();
    QVERIFY(form.findChild<QAction*>(QStringLiteral("OpenGenomeFolder1"))->isVisible());
    // Most recent first; the folder that moved away is not offered and is dropped from the file.
    QCOMPARE(RecentMenuFolders(form),
             (QStringList{QString::fromStdString(a.Path()), QString::fromStdString(b.Path())}));
    QCOMPARE(viewer::LoadRecentFolders(recentFile), (std::vector<std::string>{a.Path(), b.Path()}));

    // Clicking an entry opens that genome in a new window.
    QPointer<TForm1> old = &form;
    form.findChild<QMenu*>(QStringLiteral("RecentGenomes1"))->actions().at(1)->trigger();
    QVERIFY(windows.Window() != old.data());
    QCOMPARE(windows.Window()->Model().Folders().program, b.Path());
    DeleteClosedWindows();
    QVERIFY(old.isNull());
    QCOMPARE(viewer::LoadRecentFolders(recentFile), (std::vector<std::string>{b.Path(), a.Path()}));

    // A folder that holds no genome opens as given (its start-up says what is missing) but is
    // not remembered.
    corvane::testing::TempDir empty;
    windows.Open(empty.Path());
    QCOMPARE(windows.Window()->Model().Folders().program, empty.Path());
    QVERIFY(!recorder_->messages.empty());
    QCOMPARE(viewer::LoadRecentFolders(recentFile), (std::vector<std::string>{b.Path(), a.Path()}));
    DeleteClosedWindows();
}

// A recent genome whose folder went away after the File menu was opened: the open genome stays
// as it was, a warning says what happened and the entry is dropped.
void GenomeFoldersTest::recentGenomeGoneKeepsTheOpenOne() {
    ProgramDir a;
    a.WriteGenome({50000});
    corvane::testing::TempDir config;
    const std::string recentFile = config.Path() + "recent-folders";
    struct Case {
        const char* what;
        std::function<void(const std::string&)> spoil;
        const char* said;
    };
    const Case cases[] = {
        {"folder removed", [](const std::string& f) { std::filesystem::remove_all(f); },
         "\" is gone."},
        {"genome removed", [](const std::string& f) { std::filesystem::remove_all(f + "_data"); },
         "\" no longer holds a genome"},
    };
    GenomeWindows windows(a.Path() + "corvane", recentFile, TestRecords());
    windows.Open(a.Path());
    QPointer<TForm1> form = windows.Window();
    QVERIFY(WaitForMap(*form));
    viewer::Viewer& model = form->Model();
    model.ZoomTo(1001, 9000);
    for (const Case& c : cases) {
        corvane::testing::TempDir parent;
        const std::string b = parent.Path() + "b/";
        parent.Write("b/_data/chromosomes", "chr1=40000\n");
        viewer::SaveRecentFolders(recentFile, {a.Path(), b});
        QCOMPARE(RecentMenuFolders(*form),
                 (QStringList{QString::fromStdString(a.Path()), QString::fromStdString(b)}));
        c.spoil(b);
        recorder_->messages.clear();
        form->findChild<QMenu*>(QStringLiteral("RecentGenomes1"))->actions().at(1)->trigger();
        DeleteClosedWindows();
        QVERIFY2(!form.isNull(), c.what);
        QCOMPARE(windows.Window(), form.data());
        QVERIFY(form->isVisible());
        QCOMPARE(model.Folders().program, a.Path());
        QCOMPARE(model.First().Value(), 1001);
        QCOMPARE(recorder_->messages.size(), std::size_t{1});
        QCOMPARE(recorder_->messages[0].first, MessageKind::Warning);
        const std::string& said = recorder_->messages[0].second;
        QVERIFY2(said.find("\"" + b + c.said) != std::string::npos, said.c_str());
        QCOMPARE(viewer::LoadRecentFolders(recentFile), (std::vector<std::string>{a.Path()}));
    }
}

void GenomeFoldersTest::itemsOnlyWithSomeoneToOpenFolders() {
    ProgramDir dir;
    dir.WriteGenome({50000});
    auto form = ShowForm(dir);
    QVERIFY(form->findChild<QAction*>(QStringLiteral("OpenGenomeFolder1")) == nullptr);

    std::vector<std::string> opened;
    int chosen = 0;
    form->SetGenomeFolderHooks({[&] { ++chosen; },
                                [] {
                                    return std::vector<std::string>{"/g/a&b/", "/g/c/"};
                                },
                                [&](const std::string& f) { opened.push_back(f); }});
    // At the top of the File menu, before the design's items.
    QMenu* file = form->findChild<QMenu*>(QStringLiteral("File1"));
    QCOMPARE(file->actions().at(0)->objectName(), QStringLiteral("OpenGenomeFolder1"));
    QCOMPARE(file->actions().at(1)->menu()->objectName(), QStringLiteral("RecentGenomes1"));
    QVERIFY(file->actions().at(2)->isSeparator());
    QCOMPARE(file->actions().at(3)->objectName(), QStringLiteral("SaveGenomeMap1"));
    file->actions().at(0)->trigger();
    QCOMPARE(chosen, 1);
    QCOMPARE(RecentMenuFolders(*form), (QStringList{"/g/a&b/", "/g/c/"}));
    QMenu* recent = form->findChild<QMenu*>(QStringLiteral("RecentGenomes1"));
    QCOMPARE(recent->actions().at(0)->text(), QStringLiteral("/g/a&&b/"));
    recent->actions().at(1)->trigger();
    QCOMPARE(opened, std::vector<std::string>{"/g/c/"});
}

}  // namespace corvane::ui::testing
