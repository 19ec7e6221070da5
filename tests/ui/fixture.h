#pragma once
// Shared pieces of the window tests: a program folder in a temporary directory, a recorder that
// takes the place of the message boxes, and a started main window.

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/errorguard.h"
#include "ui/fMain.h"

class QAction;
class QMenu;
class QMenuBar;

namespace corvane::ui::testing {

class ProgramDir {
  public:
    ProgramDir();
    // Native path ending in '/'.
    const std::string& Path() const { return path_; }
    void MakeDir(const std::string& relative) const;
    void Write(const std::string& relative, const std::string& bytes) const;
    // _data with colors and chromosomes (n chromosomes "chr<i>" of length lengths[i-1]), and,
    // when genes is not empty, a genes file.
    void WriteGenome(const std::vector<int>& lengths, const std::string& genes = {}) const;

  private:
    QTemporaryDir dir_;
    std::string path_;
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

// A main window over folder, sized and shown on the offscreen screen. executableName is the
// name the program runs under (the file need not exist).
std::unique_ptr<TForm1> ShowForm(const ProgramDir& folder,
                                 const std::string& executableName = "corvane");
// Waits for the start-up timer's first picture; false when it never came.
bool WaitForMap(const TForm1& form);

// The top-level menu bar entries' stored captions, in order.
std::vector<std::string> TopLevelCaptions(const QMenuBar& bar);
// The top-level entry with this stored caption (or title for the fixed menus), nullptr if none.
QAction* TopLevel(const QMenuBar& bar, const std::string& caption);
// The stored caption of a generated entry, else its text.
std::string CaptionOf(const QAction& action);

}  // namespace corvane::ui::testing
