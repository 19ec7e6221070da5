#pragma once
// Which genome folder the window opens, and the list of genome folders opened lately.
//
// With a folder on the command line, that folder. Without one, the executable's own folder when
// it holds a genome (a self-contained folder with the program inside); otherwise the genome
// folder opened last; when there is none, or it has moved or cannot be read, the user is asked.
// A genome folder is one that holds `_data/chromosomes`.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::viewer {

// True when folder holds a genome: `_data/chromosomes` is a regular file that this user can
// read, in folders this user can enter and list.
bool IsGenomeFolder(const std::string& folder);

// A folder path made absolute and lexically normal, ending in '/' ("/a/./b" -> "/a/b/"), so
// the same folder written two ways is one entry of the recent list.
std::string NormalFolder(std::string_view folder);

enum class StartFolderSource {
    Argument,          // the folder given on the command line
    ExecutableFolder,  // the executable's folder, which holds a genome
    Remembered,        // the genome folder opened last
    Ask,               // none of these: the user chooses
};

struct StartFolderInputs {
    std::optional<std::string> argument;    // the command line's folder operand, as given
    std::string executableFolder;           // the folder of the running executable
    std::optional<std::string> remembered;  // the genome folder opened last, if any
};

struct StartFolderChoice {
    StartFolderSource source = StartFolderSource::Ask;
    std::string folder;  // normal form (NormalFolder); empty with Ask
};

// The folder the window starts on. isGenome decides what holds a genome (IsGenomeFolder unless
// a test gives another).
StartFolderChoice ChooseStartFolder(
    const StartFolderInputs& in,
    const std::function<bool(const std::string&)>& isGenome = IsGenomeFolder);

// --- the recent list -------------------------------------------------------------------------

inline constexpr std::size_t kRecentFolderCount = 8;

// The list after folder was opened: folder first, its earlier place dropped, at most
// kRecentFolderCount entries. Folders compare in normal form.
std::vector<std::string> WithRecentFolder(const std::vector<std::string>& list,
                                          const std::string& folder);

// The entries that still hold a genome, in their order.
std::vector<std::string> GenomeFoldersOnly(
    const std::vector<std::string>& list,
    const std::function<bool(const std::string&)>& isGenome = IsGenomeFolder);

// The stored form: one absolute folder per line. Reading skips what is not an absolute path,
// repeats and what lies beyond kRecentFolderCount; a folder whose name holds a line break cannot
// be stored and is left out.
std::vector<std::string> ParseRecentFolders(std::string_view text);
std::string FormatRecentFolders(const std::vector<std::string>& list);

// Where the list is kept: $XDG_CONFIG_HOME/corvane/recent-folders, or
// $HOME/.config/corvane/recent-folders when XDG_CONFIG_HOME is unset, empty or not absolute;
// nullopt without either (then nothing is remembered).
std::optional<std::string> RecentFoldersFile(const char* xdgConfigHome, const char* home);

// Reads the list from file; a missing or unreadable file is an empty list.
std::vector<std::string> LoadRecentFolders(const std::string& file);
// Writes the list to file (replacing it whole), making its folder when missing. Throws
// corvane::Error when it cannot be written.
void SaveRecentFolders(const std::string& file, const std::vector<std::string>& list);

}  // namespace corvane::viewer
