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

    // The current main window (null before the first Open).
    TForm1* Window() const;
    // The folder of the current window, ending in '/'.
    const std::string& Folder() const { return folder_; }

  private:
    void Remember(const std::string& folder);
    void Forget(const std::string& folder);
    void Store(const std::vector<std::string>& list);

    std::string executablePath_;
    std::optional<std::string> recentFile_;
    tracks::RecordStore* records_;
    std::string folder_;
    QPointer<TForm1> window_;
};

}  // namespace corvane::ui
