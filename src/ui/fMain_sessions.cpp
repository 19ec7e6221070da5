// The main window's sessions and regions of interest: the File menu's session items, saving and
// putting a session on the window, the Regions window and the overlay's bands.

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

#include "platform/fs.h"
#include "ui/fMain.h"
#include "ui/imageexport.h"
#include "ui/mapwidgets.h"
#include "ui/regionswindow.h"

namespace corvane::ui {

// Adds the File menu's session items the first time hooks are given, and each item only calls the
// matching hook, so the hooks decide what opening, listing and reopening do. Saving captures the
// viewer's state plus the window's size, writes it to an absolute path, records that path as the
// window's session file and then tells the saved hook. Putting a session on the window resizes it
// first, hands the rest to the viewer and warns about whatever the viewer reports missing. The
// Regions window is made on first use, and each change to the regions repaints the overlay and
// reloads that window if it exists.
void TForm1::SetSessionHooks(SessionHooks hooks) {
    sessionHooks_ = std::move(hooks);
    // saveSession_ is null only until the items exist, so later calls replace the hooks without
    // adding the items again.
    if (saveSession_ == nullptr) {
        CreateSessionItems(findChild<QMenu*>(QStringLiteral("File1")));
    }
}

// If SaveGenomeMap1 is not found, before is null and each insert appends at the end of the menu
// instead.
void TForm1::CreateSessionItems(QMenu* file) {
    // Before the design's items, after the genome folder items where they are.
    QAction* before = findChild<QAction*>(QStringLiteral("SaveGenomeMap1"));
    auto* open = new QAction(QStringLiteral("Open Session..."), file);
    open->setObjectName(QStringLiteral("OpenSession1"));
    file->insertAction(before, open);
    connect(open, &QAction::triggered, this, [this] {
        // Opening a session may replace this window: nothing may run here after it.
        if (sessionHooks_.open) {
            // The chooser starts in the folder of the last saved or opened session, or in the
            // program folder when there is none.
            const QString path = QFileDialog::getOpenFileName(
                this, QStringLiteral("Open Session"),
                QString::fromStdString(sessionFile_.empty() ? viewer_->Folders().program
                                                            : platform::FolderOf(sessionFile_)),
                QStringLiteral("Corvane sessions (*.corvane);;All files (*)"));
            if (!path.isEmpty()) {
                // The hook is copied before the call so that the function stays alive even if the
                // call replaces the window that owns sessionHooks_.
                const auto run = sessionHooks_.open;
                run(NativePath(path));
            }
        }
    });
    recentSessions_ = new QMenu(QStringLiteral("Open Recent Session"), file);
    recentSessions_->setObjectName(QStringLiteral("RecentSessions1"));
    file->insertMenu(before, recentSessions_);
    reopenLast_ = new QAction(QStringLiteral("Reopen Last Session"), file);
    reopenLast_->setObjectName(QStringLiteral("ReopenLastSession1"));
    file->insertAction(before, reopenLast_);
    connect(reopenLast_, &QAction::triggered, this, [this] {
        if (sessionHooks_.reopenLast) {
            const auto run = sessionHooks_.reopenLast;
            run();
        }
    });
    saveSession_ = new QAction(QStringLiteral("Save Session..."), file);
    saveSession_->setObjectName(QStringLiteral("SaveSession1"));
    saveSession_->setShortcut(QKeySequence::Save);
    file->insertAction(before, saveSession_);
    connect(saveSession_, &QAction::triggered, this, [this] { SaveSession1Click(); });
    file->insertSeparator(before);
    // The recent list is rebuilt each time the File menu opens.
    connect(file, &QMenu::aboutToShow, this, [this] { FillRecentSessions(); });
}

void TForm1::FillRecentSessions() {
    recentSessions_->clear();
    std::vector<std::string> paths;
    if (sessionHooks_.recent) {
        // The assignment happens only if the hook returns, so a failing hook leaves the submenu
        // empty and disabled.
        Guarded([&] { paths = sessionHooks_.recent(); });
    }
    for (const std::string& path : paths) {
        QString text = QString::fromStdString(path);
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = recentSessions_->addAction(text);
        // The data keeps the path as written, without the doubled '&'.
        item->setData(QString::fromStdString(path));
        connect(item, &QAction::triggered, this, [this, path] {
            if (sessionHooks_.open) {
                const auto run = sessionHooks_.open;
                run(path);
            }
        });
    }
    recentSessions_->menuAction()->setEnabled(!paths.empty());
    // Disabled when there is no hasLast hook or when it reports no last session.
    reopenLast_->setEnabled(sessionHooks_.hasLast && sessionHooks_.hasLast());
}

viewer::Session TForm1::CurrentSession() const {
    viewer::Session s = viewer_->CaptureSession();
    // The size the window has now, maximised or not: the map's width follows from it, and the
    // window reopened at this size shows the same picture.
    s.windowWidth = width();
    s.windowHeight = height();
    return s;
}

bool TForm1::SaveSession(const std::string& path) {
    bool written = false;
    Guarded([&] {
        // The absolute path is what is stored and passed to the saved hook, whatever the working
        // folder was.
        const std::string absolute = viewer::AbsolutePath(path);
        viewer::WriteSessionFile(CurrentSession(), absolute);
        // sessionFile_ and written change only after the write succeeds, so a failed write leaves
        // the old file name and skips the saved hook.
        sessionFile_ = absolute;
        written = true;
    });
    if (written && sessionHooks_.saved) {
        sessionHooks_.saved(sessionFile_);
    }
    return written;
}

void TForm1::SaveSession1Click() {
    if (!viewer_->GenomeLoaded()) {
        return;
    }
    const QString start = QString::fromStdString(
        sessionFile_.empty() ? viewer_->Folders().program + "view.corvane" : sessionFile_);
    QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save Session"), start,
                                     QStringLiteral("Corvane sessions (*.corvane);;All files (*)"));
    if (path.isEmpty()) {
        return;
    }
    // Only a name with no suffix gets kSessionExtension appended: "mine" gains it, while
    // "mine.txt" is kept as typed.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QString::fromLatin1(viewer::kSessionExtension.data(),
                                    static_cast<int>(viewer::kSessionExtension.size()));
    }
    SaveSession(NativePath(path));
}

void TForm1::ApplySession(const viewer::Session& session) {
    if (session.windowWidth > 0 && session.windowHeight > 0) {
        // Leaving the maximised state first lets the window take the saved size.
        if (isMaximized()) {
            showNormal();
        }
        resize(session.windowWidth, session.windowHeight);
    }
    std::string missing;
    // missing holds what the viewer could not put back; it stays empty when everything was applied
    // or when the call failed.
    Guarded([&] { missing = viewer_->ApplySession(session); });
    // The menu's check mark and the history menu are brought in line with the state the session
    // set.
    exagerate1_->setChecked(viewer_->Exaggerate());
    UpdateHistoryMenu();
    if (!missing.empty()) {
        ShowWarning(missing);
    }
}

RegionsWindow& TForm1::Regions() {
    // Parented to the window, so it lives as long as the window does and keeps its state between
    // showings.
    if (regionsWindow_ == nullptr) {
        regionsWindow_ = new RegionsWindow(*viewer_, this);
    }
    return *regionsWindow_;
}

void TForm1::RegionsChanged() {
    labImage_->update();
    // The window may never have been opened, and then there is nothing to reload.
    if (regionsWindow_ != nullptr) {
        regionsWindow_->Reload();
    }
}

}  // namespace corvane::ui
