#pragma once
// Where the window keeps what it remembers of sessions: the session of the last exit (File >
// Reopen Last Session) and the sessions opened or saved lately (File > Open Recent Session), in
// the user's state folder: $XDG_STATE_HOME/corvane, or ~/.local/state/corvane.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::viewer {

inline constexpr std::size_t kRecentSessionCount = 8;

// The state folder, ending in '/': $XDG_STATE_HOME/corvane/ when XDG_STATE_HOME is absolute,
// else $HOME/.local/state/corvane/; nullopt without either (then nothing is remembered).
std::optional<std::string> SessionStateFolder(const char* xdgStateHome, const char* home);
// The session written at exit, in the state folder.
std::string LastSessionFile(const std::string& stateFolder);
// The list of recent sessions, in the state folder.
std::string RecentSessionsFile(const std::string& stateFolder);

// The list after the session at path (absolute) was opened or saved: path first, its earlier
// place dropped, at most kRecentSessionCount entries.
std::vector<std::string> WithRecentSession(const std::vector<std::string>& list,
                                           const std::string& path);
// One absolute path per line; reading skips what is not an absolute path, repeats and what lies
// beyond kRecentSessionCount. A path holding a line break is not stored.
std::vector<std::string> ParseRecentSessions(std::string_view text);
std::string FormatRecentSessions(const std::vector<std::string>& list);
// A missing or unreadable file is an empty list.
std::vector<std::string> LoadRecentSessions(const std::string& file);
// Writes a state file (atomically), making the state folder when missing. Throws corvane::Error
// when it cannot be written.
void WriteStateFile(const std::string& file, std::string_view text);

}  // namespace corvane::viewer
