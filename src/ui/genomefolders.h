#pragma once
// Opening genome folders: the folder chooser, File > Open Genome Folder... and its list of
// recent folders, and the windows of the genome that is open.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane::tracks {
class RecordStore;
}  // namespace corvane::tracks

class QWidget;

namespace corvane::ui {

class TForm1;

// What the main window's File menu asks of whoever opens sessions (a session may name another
// genome, which opens in a new window).
struct SessionHooks {
    std::function<void(const std::string& path)> open;   // "Open Session..." chose a file
    std::function<std::vector<std::string>()> recent;    // the recent sessions
    std::function<void()> reopenLast;                    // "Reopen Last Session"
    std::function<bool()> hasLast;                       // a session of the last exit is kept
    std::function<void(const std::string& path)> saved;  // a session was saved there
};

// What the main window's File menu asks of whoever opens genome folders.
struct GenomeFolderHooks {
    std::function<void()> choose;                         // "Open Genome Folder..."
    std::function<std::vector<std::string>()> recent;     // the recent genome folders
    std::function<void(const std::string& folder)> open;  // one of them was clicked
};

// Asks for a genome folder in the standard folder chooser, starting in startIn, until the user
// picks a folder that holds a genome or cancels (nullopt). A folder without `_data/chromosomes`
// is refused with a message and the chooser opens again.
std::optional<std::string> AskForGenomeFolder(QWidget* parent, const QString& startIn);

// The main window of the open genome with its About box and gene list dialog, and the recent
// list. Opening another genome makes a new set of windows on it, in the old window's place, and
// then closes the old ones: every piece of state belongs to the genome it was made for (tables,
// menus from its folders, display list, zoom history, dialogs' contents), so a view started
// afresh on new windows cannot carry anything over from the old genome.
class GenomeWindows : public QObject {
    Q_OBJECT
  public:
    // executablePath: the running program's path (the window caption and About name come from
    // it). recentFile: where the recent list is kept; without one nothing is remembered.
    // records: the track records of every window (nullptr: none), owned by the caller.
    GenomeWindows(std::string executablePath, std::optional<std::string> recentFile,
                  tracks::RecordStore* records);
    ~GenomeWindows() override;

    // Shows a new main window on folder (in place of the current one, which is closed) and puts
    // folder at the front of the recent list when it holds a genome.
    void Open(const std::string& folder);
    // A recent genome was clicked: opened as Open does while it still holds a genome. A folder
    // gone since the list was shown (moved, renamed, deleted, its disk taken away) leaves the open
    // genome as it is: a warning says so and the folder is dropped from the recent list.
    void OpenRecent(const std::string& folder);
    // "Open Genome Folder...": asks for a folder, starting beside the open genome, and opens it.
    void ChooseAndOpen();
    // The recent genome folders, most recent first; folders that no longer hold a genome are
    // dropped from the list (and from the stored file).
    std::vector<std::string> Recent();

    // Where the session of the last exit and the recent sessions are kept ($XDG_STATE_HOME/
    // corvane, see viewer/session_state.h); without one nothing is remembered.
    void SetStateFolder(std::optional<std::string> folder) { stateFolder_ = std::move(folder); }
    // Opens the session file at path: its genome in a new window (in place of the current one)
    // with its view and regions; what is missing is named in one message. A session that cannot
    // be read, or whose genome folder is gone, is refused with a message and the open genome
    // stays. remember: the session goes to the front of the recent sessions. True when opened.
    bool OpenSession(const std::string& path, bool remember = true);
    // The recent sessions that still exist, most recent first.
    std::vector<std::string> RecentSessions();
    // Writes the current window's session to the state folder (at exit), atomically.
    void SaveLastSession();
    void ReopenLastSession();

    // The current main window (null before the first Open).
    TForm1* Window() const;
    // The folder of the current window, ending in '/'.
    const std::string& Folder() const { return folder_; }

  private:
    void Remember(const std::string& folder);
    void Forget(const std::string& folder);
    void Store(const std::vector<std::string>& list);
    void RememberSession(const std::string& path);
    SessionHooks Hooks();

    std::string executablePath_;
    std::optional<std::string> recentFile_;
    std::optional<std::string> stateFolder_;
    tracks::RecordStore* records_;
    std::string folder_;
    QPointer<TForm1> window_;
};

}  // namespace corvane::ui
