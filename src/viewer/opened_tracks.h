#pragma once
// Track files opened as they are, from anywhere (File > Open Track File..., a dropped file, a
// file named on the command line, an entry of a reopened session): converted once into the
// user's cache (import/opened_files.h) and put on display as an entry that names the file and
// draws from its conversion.

#include <optional>
#include <string>

#include "import/import.h"
#include "map/track_entry.h"

namespace corvane::viewer {

struct OpenedTrack {
    map::TrackEntry entry;   // the file's entry (its absolute path), with its conversion
    bool converted = false;  // converted now, not found in the cache
    // For the user, once, when converted now: what was written and skipped, and the names of
    // the file that matched no chromosome with the likely ones. Empty when found in the cache.
    std::string message;
};

// Converts path (made absolute) for the genome of programFolder, or finds its conversion in the
// cache. options.format Unknown: from the file's first bytes, name or lines; the kind is the
// usual one for its content (import::OpenedFiles::UsualKind). Throws corvane::Error naming the
// file and the reason (import::Cancelled when the observer cancelled): nothing is kept then.
OpenedTrack OpenTrackFile(const std::string& programFolder, const std::string& path,
                          const import::TrackOptions& options, import::Observer& observer);

// The entry of an opened file with the conversion the cache holds for the file as it is now
// (its default options); nullopt when there is none (it is to be converted) or the entry is no
// opened file. Converts nothing, so it is quick enough for the interface thread.
std::optional<map::TrackEntry> CachedTrackFile(const std::string& programFolder,
                                               const map::TrackEntry& entry);

}  // namespace corvane::viewer
