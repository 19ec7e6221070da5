#pragma once
// Shared pieces of the window tests: a program folder in a temporary directory, a recorder that
// takes the place of the message boxes, and a started main window.

#include <QByteArray>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/testing.h"
#include "ui/errorguard.h"
#include "ui/fMain.h"

class QAction;
class QDialog;
class QMenu;
class QMenuBar;
class QWidget;

namespace corvane::ui {
class RangeSpinBox;
}

namespace corvane::ui::testing {

// The window's child widget of that object name; ends the test run when there is none.
template <class Widget>
Widget* Find(const TForm1& form, const char* name) {
    Widget* widget = form.findChild<Widget*>(QString::fromUtf8(name));
    if (widget == nullptr) {
        qFatal("no widget %s", name);
    }
    return widget;
}

class ProgramDir : public corvane::testing::TempDir {
  public:
    // _data with colors and chromosomes (n chromosomes "chr<i>" of length lengths[i-1]), and,
    // when genes is not empty, a genes file.
    void WriteGenome(const std::vector<int>& lengths, const std::string& genes = {}) const;
};

// Records what would have been shown in message boxes, while it lives.
class MessageRecorder {
  public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;
    std::vector<std::pair<MessageKind, std::string>> messages;

  private:
    MessageHook previous_;
};

// Test classes whose message boxes are recorded, per test function, in recorder_.
class RecordingTest : public QObject {
    Q_OBJECT
  protected:
    std::unique_ptr<MessageRecorder> recorder_;
  private slots:
    void init() { recorder_ = std::make_unique<MessageRecorder>(); }
    void cleanup() { recorder_.reset(); }
};

// The track records the tests' windows keep, made from the environment once, as the program
// makes them.
tracks::RecordStore* TestRecords();

// A main window over folder, sized and shown on the offscreen screen. executableName is the
// name the program runs under (the file need not exist).
std::unique_ptr<TForm1> ShowForm(const ProgramDir& folder,
                                 const std::string& executableName = "corvane");
// Waits for the start-up timer's first picture; false when it never came.
bool WaitForMap(const TForm1& form);

// Runs action once dialog is shown (for a modal dialog's exec); a dialog still open 5 s later is
// rejected, so a test whose action failed cannot hang.
void WhenShown(QDialog& dialog, std::function<void()> action);

// A mouse event sent straight to a widget, at a point in its coordinates.
void Send(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
          Qt::KeyboardModifiers keys, QPoint at);
// A left-button drag on a widget from one point to another, released with the given keys.
void Drag(QWidget* widget, QPoint from, QPoint to,
          Qt::KeyboardModifiers releaseKeys = Qt::NoModifier);

// Types text into a range control over its whole text, key by key, as a user does.
void TypeInto(RangeSpinBox* spin, const char* text);
// Takes the focus from a widget (the field is left).
void Leave(QWidget* widget);

// Runs the command-line tool as its own process with args; true with its standard output in
// out when it ended with status 0 and wrote nothing to standard error (else a warning says
// what it wrote).
bool RunTool(const QStringList& args, QByteArray& out);

// The top-level menu bar entries' stored captions, in order.
std::vector<std::string> TopLevelCaptions(const QMenuBar& bar);
// The first of actions with this stored caption (or text for the fixed menus), nullptr if none.
// A folder entry's menu is filled, as its opening fills it.
QAction* FindByCaption(const QList<QAction*>& actions, const std::string& caption);
// The top-level entry with this caption.
QAction* TopLevel(const QMenuBar& bar, const std::string& caption);
// The stored caption of a generated entry, else its text.
std::string CaptionOf(const QAction& action);

}  // namespace corvane::ui::testing
