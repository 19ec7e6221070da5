/*
 * Implements the shared window-test helpers: a genome folder writer, a message recorder, window
 * start-up, event-driven input, menu lookup by caption and a runner for the command-line tool.
 * ShowForm builds each window over the single record store from TestRecords, and callers then use
 * WaitForMap before touching the model. MessageRecorder swaps in its own message hook for its
 * lifetime and puts the earlier one back when destroyed. Mouse, key and focus input goes straight
 * to the widget through QApplication::sendEvent or QTest, not through the platform.
 */
#include "fixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "tracks/records/record_store.h"
#include "ui/menus.h"
#include "ui/rangespinbox.h"

namespace corvane::ui::testing {

// For example, lengths {30000, 20000} write "chr1=30000\nchr2=20000\n"; an empty vector writes an
// empty chromosomes file, and the colors file is written every time.
void ProgramDir::WriteGenome(const std::vector<int>& lengths, const std::string& genes) const {
    MakeDir("_data");
    Write("_data/colors", "gene=clNavy\nhit=$0080FF\n");
    std::string chromosomes;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        chromosomes += "chr" + std::to_string(i + 1) + "=" + std::to_string(lengths[i]) + "\n";
    }
    Write("_data/chromosomes", chromosomes);
    if (!genes.empty()) {
        Write("_data/genes", genes);
    }
}

MessageRecorder::MessageRecorder() {
    // SetMessageHook hands back the hook it replaced, kept so the destructor can restore it; the
    // lambda captures this, so it must not outlive the recorder.
    previous_ = SetMessageHook(
        [this](MessageKind kind, const std::string& text) { messages.emplace_back(kind, text); });
}

MessageRecorder::~MessageRecorder() {
    SetMessageHook(std::move(previous_));
}

tracks::RecordStore* TestRecords() {
    // A function-local static, made on the first call and shared by every window of the test run.
    static const std::unique_ptr<tracks::RecordStore> records =
        tracks::RecordStore::FromEnvironment({});
    return records.get();
}

std::unique_ptr<TForm1> ShowForm(const ProgramDir& folder, const std::string& executableName) {
    auto form =
        std::make_unique<TForm1>(folder.Path(), folder.Path() + executableName, TestRecords());
    form->resize(900, 600);
    form->show();
    // A window that never gets exposed only warns; the caller still gets it and a later wait fails
    // instead.
    if (!QTest::qWaitForWindowExposed(form.get())) {
        qWarning("the window was never exposed");
    }
    return form;
}

bool WaitForMap(const TForm1& form) {
    // Processes events while polling MapReady, and gives up after 5000 ms.
    return QTest::qWaitFor([&] { return form.Model().MapReady(); }, 5000);
}

void WhenShown(QDialog& dialog, std::function<void()> action) {
    // A modal exec blocks the caller, so a 10 ms timer owned by the dialog checks from inside
    // exec's event loop whether it is visible yet.
    auto* poll = new QTimer(&dialog);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, &dialog, [poll, &dialog, action = std::move(action)] {
        if (dialog.isVisible()) {
            poll->stop();
            // deleteLater, not delete, because the timer is still emitting the timeout being
            // handled.
            poll->deleteLater();
            action();
        }
    });
    poll->start();
    // The dialog is the timer's context: a dialog destroyed before then cancels the call.
    QTimer::singleShot(5000, &dialog, [&dialog] {
        if (dialog.isVisible()) {
            qWarning("a dialog was still open after 5 s and was closed");
            dialog.reject();
        }
    });
}

void Send(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
          Qt::KeyboardModifiers keys, QPoint at) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, keys);
    QApplication::sendEvent(widget, &event);
}

void Drag(QWidget* widget, QPoint from, QPoint to, Qt::KeyboardModifiers releaseKeys) {
    // Qt reports a drag's move with NoButton as the button and LeftButton held; there is a single
    // move, so the pointer jumps from from to to.
    Send(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, from);
    Send(widget, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, to);
    Send(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, releaseKeys, to);
}

void TypeInto(RangeSpinBox* spin, const char* text) {
    // Selecting first makes the typed keys replace the old value instead of inserting into it.
    spin->selectAll();
    QTest::keyClicks(spin, QString::fromUtf8(text));
}

void Leave(QWidget* widget) {
    // Sent straight to the widget, so it acts as if it lost focus while the application's focus
    // does not change.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &out);
}

std::string CaptionOf(const QAction& action) {
    const QVariant stored = action.property(kCaptionProperty);
    if (stored.isValid()) {
        return stored.toString().toStdString();
    }
    return action.text().toStdString();
}

std::vector<std::string> TopLevelCaptions(const QMenuBar& bar) {
    std::vector<std::string> captions;
    for (const QAction* action : bar.actions()) {
        captions.push_back(CaptionOf(*action));
    }
    return captions;
}

QAction* FindByCaption(const QList<QAction*>& actions, const std::string& caption) {
    for (QAction* action : actions) {
        if (CaptionOf(*action) == caption) {
            // A folder's menu is filled when it opens; the tests read it as opened.
            if (action->menu() != nullptr) {
                FillFolderMenu(*action->menu());
            }
            return action;
        }
    }
    return nullptr;
}

QAction* TopLevel(const QMenuBar& bar, const std::string& caption) {
    return FindByCaption(bar.actions(), caption);
}

// Runs the tool; its standard output, or a failed test with what it wrote to standard error.
bool RunTool(const QStringList& args, QByteArray& out) {
    QProcess tool;
    tool.start(QStringLiteral(CORVANE_CLI_PATH), args);
    // Also fails when the tool never started, ran past 30000 ms, crashed or returned a nonzero
    // code.
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        qWarning("corvane-cli failed: %s", tool.readAllStandardError().constData());
        return false;
    }
    // Anything on standard error fails the run even after a clean exit.
    const QByteArray err = tool.readAllStandardError();
    if (!err.isEmpty()) {
        qWarning("corvane-cli wrote: %s", err.constData());
        return false;
    }
    out = tool.readAllStandardOutput();
    return true;
}

}  // namespace corvane::ui::testing
