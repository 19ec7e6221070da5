// Program entry: chooses the genome folder, then opens the main window on it (which runs the
// start-up) with the About box and the gene list dialog; the main window opens maximised.
//
//   corvane [FOLDER]
//   corvane --session FILE
//
// Without FOLDER: the executable's folder when it holds a genome, else the genome folder opened
// last, else the user chooses one.

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTimer>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "build_info.h"
#include "platform/fs.h"
#include "platform/memory.h"
#include "tracks/records/record_store.h"
#include "ui/About.h"
#include "ui/errorguard.h"
#include "ui/fMain.h"
#include "ui/genomefolders.h"
#include "viewer/session_state.h"
#include "viewer/start_folder.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: corvane [FOLDER [FILE]...]\n"
    "   or: corvane --session FILE\n"
    "Shows the genome of FOLDER (a genome folder: the one that holds _data/chromosomes) as a\n"
    "map of chromosome bars with the track files of its folders laid over them. Each FILE\n"
    "(bigWig, bigBed, BCF, VCF, BED, bedGraph, wiggle, GFF3, GTF, BLAST tabular) is opened as\n"
    "it is, as File > Open Track File... opens it.\n"
    "Without FOLDER: the folder holding the program when it holds a genome, else the genome\n"
    "folder opened last, else a folder chooser asks for one.\n"
    "With --session FILE: the session saved in FILE (File > Save Session...), its genome\n"
    "folder with its tracks, range and regions.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and the commit it was built from, and exit\n";

// Options that need no display, answered before the toolkit starts.
std::optional<int> AnswerWithoutDisplay(int argc, char** argv) {
    if (argc < 2) {
        return std::nullopt;
    }
    const std::string_view arg = argv[1];
    if (arg == "--version") {
        std::cout << "corvane " << corvane::build::VersionText() << '\n';
        return 0;
    }
    if (arg == "--help" || arg == "-h") {
        std::cout << kUsage;
        return 0;
    }
    return std::nullopt;
}

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Whether the toolkit has a display to open: a display of X11 or Wayland, a platform named by
// QT_QPA_PLATFORM (offscreen, vnc, ...) or by the -platform option. Without one the toolkit
// would abort; the program says so and ends with status 1 instead.
bool HasDisplay(int argc, char** argv) {
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM")) {
        return true;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-platform" || arg == "--platform" || arg.rfind("-platform=", 0) == 0) {
            return true;
        }
    }
    return false;
}

// While the toolkit starts, a fatal message (a display that is named but cannot be opened)
// ends the program with status 1 and the toolkit's reason, instead of an abort.
QtMessageHandler previousHandler = nullptr;
void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::cerr << "corvane: cannot open the display: " << text.toStdString() << '\n';
        std::_Exit(1);
    }
    if (previousHandler != nullptr) {
        previousHandler(type, context, text);
    } else {
        std::cerr << text.toStdString() << '\n';
    }
}

// The chooser starts beside the genome opened last when that is still there.
QString ChooserStart(const std::optional<std::string>& remembered) {
    if (remembered) {
        const std::string parent =
            corvane::platform::FolderOf(remembered->substr(0, remembered->size() - 1));
        if (corvane::platform::FolderExists(parent)) {
            return QString::fromStdString(parent);
        }
    }
    return QDir::homePath();
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = AnswerWithoutDisplay(argc, argv)) {
        return *status;
    }
    if (!HasDisplay(argc, argv)) {
        std::cerr << "corvane: no display: set DISPLAY or WAYLAND_DISPLAY (or QT_QPA_PLATFORM), "
                     "or run it under xvfb-run\n";
        return 1;
    }
    // Qt takes "-session" and "--session" for its own (the X session manager's restore), so the
    // program's --session FILE leaves the arguments before Qt sees them.
    std::optional<std::string> sessionFile;
    if (argc >= 3 && argv[1] != nullptr && std::string_view(argv[1]) == "--session") {
        sessionFile = std::string(argv[2]);
        for (int i = 3; i <= argc; ++i) {
            argv[i - 2] = argv[i];  // argv[argc] is the null that ends the list
        }
        argc -= 2;
    }
    corvane::platform::PreferHugePagesForHeap();
    previousHandler = qInstallMessageHandler(StartupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(previousHandler);
    QApplication::setApplicationName(QStringLiteral("corvane"));
    QApplication::setApplicationVersion(QString::fromStdString(corvane::build::VersionText()));
    // The desktop entry's name, so desktops match the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("corvane"));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("corvane"), QIcon(corvane::ui::ProgramIconPixmap(64, 64))));

    std::string executablePath;
    std::optional<std::string> recentFile;
    // corvane FOLDER FILE...: the files after the folder are opened as they are.
    std::vector<std::string> openFiles;
    corvane::viewer::StartFolderInputs inputs;
    corvane::ui::Guarded([&] {
        executablePath = corvane::platform::ExecutablePath();
        // Qt has taken its own options out of argv by now.
        if (!sessionFile && argc >= 2 && argv[1] != nullptr) {
            inputs.argument = std::string(argv[1]);
            for (int i = 2; i < argc && argv[i] != nullptr; ++i) {
                openFiles.emplace_back(argv[i]);
            }
        }
        inputs.executableFolder = corvane::platform::FolderOf(executablePath);
        recentFile =
            corvane::viewer::RecentFoldersFile(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
        if (recentFile) {
            const auto recent = corvane::viewer::LoadRecentFolders(*recentFile);
            if (!recent.empty()) {
                inputs.remembered = recent.front();
            }
        }
    });
    if (executablePath.empty()) {
        return 1;
    }

    // The records of the track files the windows draw, kept in the user's cache folder.
    const auto records = corvane::tracks::RecordStore::FromEnvironment({});
    corvane::ui::GenomeWindows windows(executablePath, recentFile, records.get());
    windows.SetStateFolder(
        corvane::viewer::SessionStateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")));
    // The view at exit is kept for File > Reopen Last Session.
    QObject::connect(&app, &QCoreApplication::aboutToQuit,
                     [&windows] { windows.SaveLastSession(); });
    // A session that cannot be opened has said why; the usual start follows.
    if (sessionFile && windows.OpenSession(*sessionFile)) {
        return QApplication::exec();
    }

    corvane::viewer::StartFolderChoice choice = corvane::viewer::ChooseStartFolder(inputs);
    if (choice.source == corvane::viewer::StartFolderSource::Ask) {
        const auto chosen =
            corvane::ui::AskForGenomeFolder(nullptr, ChooserStart(inputs.remembered));
        if (!chosen) {
            return 0;  // the user closed the chooser: nothing to show
        }
        choice.folder = *chosen;
    }

    windows.Open(choice.folder);
    if (!openFiles.empty() && windows.Window() != nullptr) {
        // Once the window has started: the conversions then run beside its first picture.
        corvane::ui::TForm1* window = windows.Window();
        QTimer::singleShot(0, window, [window, openFiles] { window->OpenTrackFiles(openFiles); });
    }
    return QApplication::exec();
}
