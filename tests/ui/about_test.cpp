// The About box and the names taken from the executable.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "build_info.h"
#include "fixture.h"
#include "ui/About.h"
#include "ui_tests.h"

namespace corvane::ui::testing {

void AboutTest::aboutBoxContents() {
    TAboutBox box("corvane");
    QCOMPARE(box.windowTitle(), QStringLiteral("About corvane"));
    QCOMPARE(box.ProductName()->text(), QStringLiteral("corvane"));
    QVERIFY(box.ProductName()->font().bold());
    QCOMPARE(box.ProductName()->font().pixelSize(), 16);
    QCOMPARE(box.ProductName()->pos(), QPoint(143, 24));
    // The version of this build and its commit, each whole inside the box's panel.
    QCOMPARE(box.Version()->text(),
             QStringLiteral("Version: ") + QString::fromStdString(std::string(build::kVersion)));
    QCOMPARE(box.Commit()->text(), QStringLiteral("Built from commit ") +
                                       QString::fromStdString(std::string(build::kCommit)));
    const QWidget* panel = box.findChild<QWidget*>(QStringLiteral("Panel1"));
    QVERIFY(box.Version()->geometry().right() < panel->width());
    QVERIFY(box.Version()->fontMetrics().horizontalAdvance(box.Version()->text()) <=
            box.Version()->width());
    // Beside the icon, between the notice and the comments, overlapping none of them, and with
    // room for all of its text.
    const QLabel* commit = box.Commit();
    QVERIFY(commit->geometry().right() < panel->width());
    QVERIFY(commit->x() >
            box.findChild<QWidget*>(QStringLiteral("ProgramIcon"))->geometry().right());
    QVERIFY(commit->y() > box.findChild<QWidget*>(QStringLiteral("Notice"))->geometry().bottom());
    QVERIFY(commit->geometry().bottom() < box.Comments()->y());
    QVERIFY(commit->heightForWidth(commit->width()) <= commit->height());
    QCOMPARE(box.Version()->pos(), QPoint(128, 50));
    QVERIFY(box.Comments()->wordWrap());
    QVERIFY(!box.Comments()->text().isEmpty());
    QCOMPARE(box.Comments()->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    QCOMPARE(box.size(), QSize(338, 312));
    QCOMPARE(box.minimumSize(), box.maximumSize());
    QCOMPARE(box.OKButton()->text(), QStringLiteral("OK"));
    QCOMPARE(box.OKButton()->geometry(), QRect(128, 279, 75, 25));
    QVERIFY(box.OKButton()->isDefault());

    // Enter takes the default button and closes with OK.
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(&box, Qt::Key_Return);
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int{QDialog::Accepted});
}

void AboutTest::namesFollowTheExecutable() {
    ProgramDir dir;
    dir.WriteGenome({50000});
    auto form = ShowForm(dir, "viewer.new.bin");
    // The caption cuts at the last dot, the About name at the first.
    QCOMPARE(form->windowTitle(), QStringLiteral("viewer.new"));
    QCOMPARE(form->Model().AboutName(), std::string("viewer"));
    QAction* about = form->findChild<QAction*>(QStringLiteral("About1"));
    QCOMPARE(about->text(), QStringLiteral("About viewer.new"));

    TAboutBox box(form->Model().AboutName(), form.get());
    QCOMPARE(box.windowTitle(), QStringLiteral("About viewer"));
    form->SetAboutBox(&box);
    // The menu item shows the box modally; it is closed from inside its own event loop.
    bool shownModal = false;
    QTimer::singleShot(0, &box, [&] {
        shownModal = box.isVisible() && box.isModal();
        box.OKButton()->click();
    });
    about->trigger();
    QVERIFY(shownModal);
    QVERIFY(!box.isVisible());
    QVERIFY(recorder_->messages.empty());
}

}  // namespace corvane::ui::testing
