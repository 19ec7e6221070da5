// Program entry: the main window (which runs the start-up), then the About box and the gene list
// dialog; the main window opens maximised.

#include <QApplication>
#include <QScreen>

#include "platform/fs.h"
#include "platform/memory.h"
#include "ui/About.h"
#include "ui/GeneList.h"
#include "ui/errorguard.h"
#include "ui/fMain.h"

int main(int argc, char** argv) {
    corvane::platform::PreferHugePagesForHeap();
    QApplication app(argc, argv);
    std::string programFolder;
    std::string executablePath;
    corvane::ui::Guarded([&] {
        programFolder = corvane::platform::ProgramFolder(argc, argv);
        executablePath = corvane::platform::ExecutablePath();
    });
    if (programFolder.empty()) {
        return 1;
    }

    corvane::ui::TForm1 form(programFolder, executablePath);
    corvane::ui::TAboutBox about(form.Model().AboutName(), &form);
    form.SetAboutBox(&about);
    corvane::ui::TGeneListDlg geneList(&form);
    form.SetGeneListDialog(&geneList);

    // Without a window manager (a bare X server) maximising does nothing: fill the screen
    // ourselves; with one, this is only the size the window returns to when restored.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        form.setGeometry(screen->availableGeometry());
    }
    form.showMaximized();
    return QApplication::exec();
}
