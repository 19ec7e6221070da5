/*
 * Finds the user's state folder from environment values passed in by the caller, names the two
 * state files inside it, and maintains the recent-sessions list. That list is newest first, one
 * absolute path per line, with at most kRecentSessionCount distinct entries. Both parsing and
 * formatting drop entries that Storable rejects. WriteStateFile creates the folder before writing
 * atomically.
 */
#include "viewer/session_state.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/error.h"
#include "platform/fs.h"

namespace corvane::viewer {

namespace {

// Accepts only a non-empty absolute path with no CR or LF, so one path always fills exactly one
// line of the list file.
bool Storable(std::string_view path) {
    return !path.empty() && path.front() == '/' && path.find('\n') == std::string_view::npos &&
           path.find('\r') == std::string_view::npos;
}

}  // namespace

// XDG_STATE_HOME counts only when it is absolute; an empty or relative value falls back to HOME.
// Both "/home/u" and "/home/u/" give "/home/u/.local/state/corvane/". The strlen index is safe
// because home[0]=='/' guarantees a non-empty string.
std::optional<std::string> SessionStateFolder(const char* xdgStateHome, const char* home) {
    std::string base;
    if (xdgStateHome != nullptr && xdgStateHome[0] == '/')
        base = xdgStateHome;
    else if (home != nullptr && home[0] == '/')
        base = std::string(home).append(home[std::strlen(home) - 1] == '/' ? "" : "/") +
               ".local/state";
    else
        return std::nullopt;
    if (base.back() != '/')
        base += '/';
    return base + "corvane/";
}

std::string LastSessionFile(const std::string& stateFolder) {
    return stateFolder + "last-session.corvane";
}

std::string RecentSessionsFile(const std::string& stateFolder) {
    return stateFolder + "recent-sessions";
}

// Puts path first, then keeps the other entries in their order, skipping repeats. With [b,a,c] and
// path a the result is [a,b,c]. The loop stops once the count is reached.
std::vector<std::string> WithRecentSession(const std::vector<std::string>& list,
                                           const std::string& path) {
    std::vector<std::string> out{path};
    for (const std::string& entry : list) {
        if (out.size() >= kRecentSessionCount)
            break;
        if (std::find(out.begin(), out.end(), entry) == out.end())
            out.push_back(entry);
    }
    return out;
}

// Strips a trailing '\r' so CRLF files parse. Skipped and repeated lines do not count toward
// kRecentSessionCount.
std::vector<std::string> ParseRecentSessions(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty() && out.size() < kRecentSessionCount) {
        const std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!Storable(line))
            continue;
        if (std::find(out.begin(), out.end(), line) == out.end())
            out.push_back(std::move(line));
    }
    return out;
}

std::string FormatRecentSessions(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& path : list)
        if (Storable(path))
            text.append(path).push_back('\n');
    return text;
}

std::vector<std::string> LoadRecentSessions(const std::string& file) {
    try {
        // Any Error from reading, such as a missing file, yields an empty list.
        return ParseRecentSessions(platform::ReadFile(file));
    } catch (const Error&) {
        return {};
    }
}

void WriteStateFile(const std::string& file, std::string_view text) {
    const std::string folder = platform::FolderOf(file);
    std::error_code ec;
    // An existing folder is not an error here; only a real failure sets ec.
    std::filesystem::create_directories(folder, ec);
    if (ec)
        throw Error("Cannot create folder \"" + folder + "\". " + ec.message());
    platform::WriteFileAtomic(file, text);
}

}  // namespace corvane::viewer
