#include "ui/genomefolders.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <iostream>
#include <vector>

#include "platform/error.h"
#include "platform/fs.h"
#include "ui/About.h"
#include "ui/GeneList.h"
#include "ui/errorguard.h"
#include "ui/fMain.h"
#include "viewer/session_state.h"
#include "viewer/start_folder.h"

namespace corvane::ui {

std::optional<std::string> AskForGenomeFolder(QWidget* parent, const QString& startIn) {
    QString start = startIn;
    for (;;) {
        const QString chosen = QFileDialog::getExistingDirectory(
            parent, QStringLiteral("Open Genome Folder"), start, QFileDialog::ShowDirsOnly);
        if (chosen.isEmpty()) {
            return std::nullopt;
        }
        const std::string folder = viewer::NormalFolder(chosen.toStdString());
        if (viewer::IsGenomeFolder(folder)) {
            return folder;
        }
        ShowMessage(MessageKind::Warning,
                    "\"" + folder +
                        "\" holds no genome that can be read: a genome folder holds the file "
                        "_data/chromosomes. Please choose another folder.");
        start = chosen;
    }
}

// --- the main window's part ----------------------------------------------------------------------

void TForm1::SetGenomeFolderHooks(GenomeFolderHooks hooks) {
    genomeFolderHooks_ = std::move(hooks);
    if (openGenomeFolder_ == nullptr) {
        CreateGenomeFolderItems(findChild<QMenu*>(QStringLiteral("File1")));
    }
}

void TForm1::CreateGenomeFolderItems(QMenu* file) {
    // At the top of the File menu, before the design's items.
    QAction* first = file->actions().isEmpty() ? nullptr : file->actions().front();
    openGenomeFolder_ = new QAction(QStringLiteral("Open Genome Folder..."), file);
    openGenomeFolder_->setObjectName(QStringLiteral("OpenGenomeFolder1"));
    file->insertAction(first, openGenomeFolder_);
    connect(openGenomeFolder_, &QAction::triggered, this, [this] {
        if (genomeFolderHooks_.choose) {
            // Opening another genome replaces this window: nothing may run here after it.
            const auto choose = genomeFolderHooks_.choose;
            choose();
        }
    });
    recentGenomes_ = new QMenu(QStringLiteral("Open Recent Genome"), file);
    recentGenomes_->setObjectName(QStringLiteral("RecentGenomes1"));
    file->insertMenu(first, recentGenomes_);
    file->insertSeparator(first);
    // The list is read when the File menu opens, so it shows the folders as they are now.
    connect(file, &QMenu::aboutToShow, this, [this] { FillRecentGenomes(); });
}

void TForm1::FillRecentGenomes() {
    recentGenomes_->clear();
    std::vector<std::string> folders;
    if (genomeFolderHooks_.recent) {
        Guarded([&] { folders = genomeFolderHooks_.recent(); });
    }
    for (const std::string& folder : folders) {
        // Shown as written; an '&' would otherwise be taken for a shortcut mark.
        QString text = QString::fromStdString(folder);
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = recentGenomes_->addAction(text);
        item->setData(QString::fromStdString(folder));
        connect(item, &QAction::triggered, this, [this, folder] {
            if (genomeFolderHooks_.open) {
                const auto open = genomeFolderHooks_.open;
                open(folder);
            }
        });
    }
    recentGenomes_->menuAction()->setEnabled(!folders.empty());
}

// --- GenomeWindows -------------------------------------------------------------------------------

GenomeWindows::GenomeWindows(std::string executablePath, std::optional<std::string> recentFile,
                             tracks::RecordStore* records)
    : executablePath_(std::move(executablePath)),
      recentFile_(std::move(recentFile)),
      records_(records) {}

SessionHooks GenomeWindows::Hooks() {
    return {[this](const std::string& path) { OpenSession(path); },
            [this] { return RecentSessions(); }, [this] { ReopenLastSession(); },
            [this] {
                return stateFolder_ && platform::FileExists(viewer::LastSessionFile(*stateFolder_));
            },
            [this](const std::string& path) { RememberSession(path); }};
}

bool GenomeWindows::OpenSession(const std::string& path, bool remember) {
    viewer::Session session;
    try {
        session = viewer::ReadSessionFile(path);
    } catch (const Error& e) {
        ShowMessage(MessageKind::Error, e.what());
        return false;
    }
    const std::string folder = viewer::NormalFolder(session.genomeFolder);
    if (!viewer::IsGenomeFolder(folder)) {
        ShowMessage(MessageKind::Warning,
                    "The genome folder of the session, \"" + folder +
                        "\", is gone or holds no genome (it has no _data/chromosomes): nothing "
                        "of the session was opened, and the open genome stays as it is.");
        return false;
    }
    Open(folder);
    TForm1* form = Window();
    if (form == nullptr) {
        return false;
    }
    form->ApplySession(session);
    if (remember) {
        form->SetSessionFile(viewer::AbsolutePath(path));
        RememberSession(viewer::AbsolutePath(path));
    }
    return true;
}

std::vector<std::string> GenomeWindows::RecentSessions() {
    if (!stateFolder_) {
        return {};
    }
    std::vector<std::string> list =
        viewer::LoadRecentSessions(viewer::RecentSessionsFile(*stateFolder_));
    std::erase_if(list, [](const std::string& p) { return !platform::FileExists(p); });
    return list;
}

void GenomeWindows::RememberSession(const std::string& path) {
    if (!stateFolder_) {
        return;
    }
    const std::string file = viewer::RecentSessionsFile(*stateFolder_);
    try {
        viewer::WriteStateFile(file, viewer::FormatRecentSessions(viewer::WithRecentSession(
                                         viewer::LoadRecentSessions(file), path)));
    } catch (const Error& e) {
        std::cerr << "corvane: the list of recent sessions was not saved: " << e.what() << '\n';
    }
}

void GenomeWindows::SaveLastSession() {
    TForm1* form = Window();
    if (!stateFolder_ || form == nullptr || !form->Model().GenomeLoaded()) {
        return;
    }
    // At exit nobody is there to answer a box: a state folder that cannot be written costs
    // only the last session, said on standard error.
    try {
        viewer::WriteStateFile(
            viewer::LastSessionFile(*stateFolder_),
            viewer::SessionText(form->CurrentSession(), viewer::LastSessionFile(*stateFolder_)));
    } catch (const std::exception& e) {
        std::cerr << "corvane: the session was not kept for the next start: " << e.what() << '\n';
    }
}

void GenomeWindows::ReopenLastSession() {
    if (!stateFolder_) {
        return;
    }
    OpenSession(viewer::LastSessionFile(*stateFolder_), false);
}

GenomeWindows::~GenomeWindows() {
    delete window_.data();
}

TForm1* GenomeWindows::Window() const {
    return window_.data();
}

void GenomeWindows::Open(const std::string& folder) {
    const std::string normal = viewer::NormalFolder(folder);
    if (viewer::IsGenomeFolder(normal)) {
        Remember(normal);
    }
    TForm1* old = window_.data();
    // The new window is built (and its start-up run) before the old one goes, so the old one
    // stays on screen until the new one can take its place; a start-up error that ends the new
    // window's start-up is shown over the old one, other messages over the new window.
    auto* form = new TForm1(normal, executablePath_, records_);
    auto* about = new TAboutBox(form->Model().AboutName(), form);
    form->SetAboutBox(about);
    auto* geneList = new TGeneListDlg(form);
    form->SetGeneListDialog(geneList);
    form->SetGenomeFolderHooks({[this] { ChooseAndOpen(); }, [this] { return Recent(); },
                                [this](const std::string& f) { OpenRecent(f); }});
    form->SetSessionHooks(Hooks());
    folder_ = normal;
    window_ = form;

    if (old != nullptr) {
        // In the old window's place and state.
        form->setGeometry(old->geometry());
        if (old->isMaximized()) {
            form->showMaximized();
        } else {
            form->show();
        }
        old->hide();
        // The old window may be the one whose menu item is running now.
        old->deleteLater();
        return;
    }
    // Without a window manager (a bare X server) maximising does nothing: fill the screen
    // ourselves; with one, this is only the size the window returns to when restored.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        form->setGeometry(screen->availableGeometry());
    }
    form->showMaximized();
}

void GenomeWindows::OpenRecent(const std::string& folder) {
    const std::string normal = viewer::NormalFolder(folder);
    if (viewer::IsGenomeFolder(normal)) {
        Open(normal);
        return;
    }
    Forget(normal);
    const std::string what = platform::FolderExists(normal)
                                 ? "no longer holds a genome (it has no _data/chromosomes)"
                                 : "is gone";
    ShowMessage(MessageKind::Warning, "The genome folder \"" + normal + "\" " + what +
                                          ". It was taken off the recent genomes; the open "
                                          "genome stays as it is.");
}

void GenomeWindows::ChooseAndOpen() {
    // The chooser starts in the folder that holds the open genome, where others are likely kept.
    QString start = QDir::homePath();
    if (!folder_.empty()) {
        start = QString::fromStdString(platform::FolderOf(folder_.substr(0, folder_.size() - 1)));
    }
    if (const auto folder = AskForGenomeFolder(window_.data(), start)) {
        Open(*folder);
    }
}

std::vector<std::string> GenomeWindows::Recent() {
    if (!recentFile_) {
        return {};
    }
    const std::vector<std::string> stored = viewer::LoadRecentFolders(*recentFile_);
    std::vector<std::string> present = viewer::GenomeFoldersOnly(stored);
    if (present != stored) {
        Store(present);
    }
    return present;
}

void GenomeWindows::Remember(const std::string& folder) {
    if (!recentFile_) {
        return;
    }
    Store(viewer::WithRecentFolder(viewer::LoadRecentFolders(*recentFile_), folder));
}

void GenomeWindows::Forget(const std::string& folder) {
    if (!recentFile_) {
        return;
    }
    std::vector<std::string> list = viewer::LoadRecentFolders(*recentFile_);
    const auto kept = std::erase(list, folder);
    if (kept != 0) {
        Store(list);
    }
}

void GenomeWindows::Store(const std::vector<std::string>& list) {
    // The list is a convenience: a configuration folder that cannot be written costs only the
    // list, so it is said on standard error instead of interrupting the user with a box.
    try {
        viewer::SaveRecentFolders(*recentFile_, list);
    } catch (const Error& e) {
        std::cerr << "corvane: the list of recent genome folders was not saved: " << e.what()
                  << '\n';
    }
}

}  // namespace corvane::ui
