#pragma once
// A session: the view the user arranged (the genome folder, the tracks on display in order, the
// range, exaggerate, the scroll position, the window's size, the search results on display) and
// the regions of interest, as a ".corvane" file (JSON, format "corvane-session", version 1; the
// README's "Sessions" section lists every key).
//
// Paths in the file (the genome folder, a track opened from outside the genome folder) are
// relative to the session file's folder where the target lies below it, absolute otherwise: a
// genome folder moved together with its session still opens.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map/track_entry.h"

namespace corvane::viewer {

inline constexpr std::string_view kSessionFormat = "corvane-session";
inline constexpr int kSessionVersion = 1;
inline constexpr std::string_view kSessionExtension = ".corvane";
// What a session may hold: more is refused when it is read, so that a damaged or hostile file
// cannot make the window lay out a map of thousands of lanes or keep a name of megabytes.
inline constexpr std::size_t kMaxSessionTracks = 1000;
inline constexpr std::size_t kMaxSessionRegions = 1000000;
inline constexpr std::size_t kMaxSessionText = 4096;       // a path, an entry, a name
inline constexpr std::size_t kMaxSearchResult = 8u << 20;  // a search track's file
inline constexpr std::uint64_t kMaxSessionBytes = std::uint64_t{64} << 20;  // the whole file

struct SessionTrack {
    // A track of the genome folder's menus (its text form), or a file opened from anywhere
    // (IsFile(), its absolute path).
    map::TrackEntry entry;
    // A search track (an entry in the temp folder): the file the search wrote, with its colour
    // on its first line, so the track shows as it did where the temp file is gone or was
    // written again by a later search. None where the file was too large to keep.
    std::optional<std::string> searchResult;
};

struct SessionRegion {
    std::string chromosome;  // as the chromosomes file names it
    std::int32_t first = 1;  // 1-based, inclusive
    std::int32_t last = 1;
    std::string name;
    std::string note;
    friend bool operator==(const SessionRegion&, const SessionRegion&) = default;
};

struct Session {
    std::string genomeFolder;  // absolute, ending in '/'
    std::vector<SessionTrack> tracks;
    std::int32_t first = 1;  // the range controls' values
    std::int32_t last = 1;
    bool exaggerate = false;
    int scroll = 0;       // the map's scroll position in rows
    int mapWidth = 0;     // the map's width in pixels when saved; 0: not known
    int windowWidth = 0;  // the main window's size when saved; 0: not known
    int windowHeight = 0;
    std::vector<SessionRegion> regions;
};

// A path as the session file at sessionFolder (absolute, ending in '/') keeps it: relative with
// '/' where target lies below that folder, else target itself (absolute).
std::string StoredPath(const std::string& target, const std::string& sessionFolder);
// The absolute path a stored path names: a relative one is taken from sessionFolder.
std::string ResolvedPath(const std::string& stored, const std::string& sessionFolder);

// The text of the session file at sessionPath (absolute).
std::string SessionText(const Session& session, const std::string& sessionPath);
// Reads the text of the session file at sessionPath (absolute). A text that is not JSON, not a
// session, of a newer version, or with a value of the wrong type or beyond the limits above is
// refused: corvane::Error saying what is wrong and where (line and column, or the key).
Session ParseSession(std::string_view text, const std::string& sessionPath);

// The session file at path (made absolute from the working folder), refused as ParseSession
// refuses it, and when it cannot be read or is larger than kMaxSessionBytes; every message names
// the file.
Session ReadSessionFile(const std::string& path);
// Writes the session to path (made absolute) atomically: the old file stays whole until the new
// one is written. Throws corvane::Error when it cannot be written.
void WriteSessionFile(const Session& session, const std::string& path);

// The absolute form of path, taken from the working folder, without "." and ".." parts.
std::string AbsolutePath(const std::string& path);

}  // namespace corvane::viewer
