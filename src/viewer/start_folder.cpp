/*
 * Picks the genome folder the window starts on and keeps the list of recently opened genome
 * folders, stored one absolute path per line in a file under the user's configuration folder.
 * NormalFolder is the common form: every chosen folder and stored entry passes through it, so one
 * folder written two ways compares equal. ChooseStartFolder tries the command-line argument, then
 * the executable's folder, then the remembered folder, taking the last two only when isGenome
 * accepts them. WithRecentFolder, ParseRecentFolders and FormatRecentFolders keep the list within
 * kRecentFolderCount entries; LoadRecentFolders and SaveRecentFolders move it between disk and
 * memory.
 */
#include "viewer/start_folder.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "platform/error.h"
#include "platform/fs.h"

namespace corvane::viewer {

namespace {

bool SameFolder(const std::string& a, const std::string& b) {
    return NormalFolder(a) == NormalFolder(b);
}

// Only absolute paths without CR, LF or NUL go into the one-path-per-line file, since anything
// else would not read back as the same single line.
bool Storable(const std::string& folder) {
    return !folder.empty() && folder.front() == '/' && folder.find('\n') == std::string::npos &&
           folder.find('\r') == std::string::npos && folder.find('\0') == std::string::npos;
}

}  // namespace

bool IsGenomeFolder(const std::string& folder) {
    if (folder.empty())
        return false;
    std::string base = folder;
    if (base.back() != '/')
        base.push_back('/');
    // base always ends in '/', so "/g" and "/g/" both give "/g/_data/".
    const std::string data = base + "_data/";
    const std::string chromosomes = data + "chromosomes";
    // access() asks with the real user's rights, which is who runs the window.
    return platform::FolderExists(base) && ::access(base.c_str(), R_OK | X_OK) == 0 &&
           ::access(data.c_str(), R_OK | X_OK) == 0 && platform::FileExists(chromosomes) &&
           ::access(chromosomes.c_str(), R_OK) == 0;
}

std::string NormalFolder(std::string_view folder) {
    std::error_code ec;
    const std::filesystem::path given{std::string(folder)};
    const std::filesystem::path abs = std::filesystem::absolute(given, ec);
    // When absolute() fails, the given path is normalised as it stands. For example "/a/b/../c"
    // becomes "/a/c", and the next step adds the closing '/'.
    std::string out = (ec ? given : abs).lexically_normal().string();
    if (out.empty() || out.back() != '/')
        out.push_back('/');
    return out;
}

StartFolderChoice ChooseStartFolder(const StartFolderInputs& in,
                                    const std::function<bool(const std::string&)>& isGenome) {
    // The command-line folder is taken without an isGenome check; only an empty argument falls
    // through.
    if (in.argument && !in.argument->empty())
        return {StartFolderSource::Argument, NormalFolder(*in.argument)};
    if (!in.executableFolder.empty()) {
        std::string exe = NormalFolder(in.executableFolder);
        if (isGenome(exe))
            return {StartFolderSource::ExecutableFolder, std::move(exe)};
    }
    if (in.remembered && !in.remembered->empty()) {
        std::string last = NormalFolder(*in.remembered);
        if (isGenome(last))
            return {StartFolderSource::Remembered, std::move(last)};
    }
    return {StartFolderSource::Ask, {}};
}

std::vector<std::string> WithRecentFolder(const std::vector<std::string>& list,
                                          const std::string& folder) {
    // The opened folder goes first, so each later entry that equals it in normal form is skipped.
    // For example, ["/a/", "/b/"] with "/b" gives ["/b/", "/a/"].
    std::vector<std::string> out;
    out.push_back(NormalFolder(folder));
    for (const std::string& entry : list) {
        if (out.size() >= kRecentFolderCount)
            break;
        const bool seen = std::any_of(out.begin(), out.end(),
                                      [&](const std::string& e) { return SameFolder(e, entry); });
        if (!seen)
            out.push_back(NormalFolder(entry));
    }
    return out;
}

std::vector<std::string> GenomeFoldersOnly(
    const std::vector<std::string>& list, const std::function<bool(const std::string&)>& isGenome) {
    std::vector<std::string> out;
    // Keeps the entries isGenome accepts, in their order.
    std::copy_if(list.begin(), list.end(), std::back_inserter(out), isGenome);
    return out;
}

std::vector<std::string> ParseRecentFolders(std::string_view text) {
    std::vector<std::string> out;
    // Stops once kRecentFolderCount entries are kept, so lines after that are not read.
    while (!text.empty() && out.size() < kRecentFolderCount) {
        const std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Drops the CR of a CRLF line ending, so such lines are read like LF-only ones.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!Storable(line))
            continue;
        line = NormalFolder(line);
        // Repeats are found after normalising, so "/a" and "/a/" are kept once.
        if (std::find(out.begin(), out.end(), line) == out.end())
            out.push_back(std::move(line));
    }
    return out;
}

std::string FormatRecentFolders(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& folder : list) {
        if (Storable(folder))
            text.append(folder).push_back('\n');
    }
    return text;
}

std::optional<std::string> RecentFoldersFile(const char* xdgConfigHome, const char* home) {
    std::string base;
    // XDG_CONFIG_HOME counts only when absolute; otherwise HOME is used, for example "/home/u"
    // gives "/home/u/.config/corvane/recent-folders".
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
        base = xdgConfigHome;
    } else if (home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.config";
    } else {
        return std::nullopt;
    }
    return NormalFolder(base) + "corvane/recent-folders";
}

std::vector<std::string> LoadRecentFolders(const std::string& file) {
    try {
        // Only corvane::Error becomes an empty list; any other exception propagates.
        return ParseRecentFolders(platform::ReadFile(file));
    } catch (const Error&) {
        return {};
    }
}

void SaveRecentFolders(const std::string& file, const std::vector<std::string>& list) {
    const std::string folder = platform::FolderOf(file);
    std::error_code ec;
    // create_directories reports no error for a folder that already exists, so only a real failure
    // throws.
    std::filesystem::create_directories(folder, ec);
    if (ec)
        throw Error("Cannot create folder \"" + folder + "\". " + ec.message());
    platform::WriteFileAtomic(file, FormatRecentFolders(list));
}

}  // namespace corvane::viewer
