#pragma once
// Files opened as they are (a bigWig, a VCF.gz, a BED from anywhere), shown as tracks without
// writing into the genome folder: each is converted once, through the track import, into a
// track file of the user's cache, and drawn, listed and read out from there like any track.
//
// - A conversion is found again by a key made of everything it depends on: the source's path,
//   its identity (device, inode, size, modification and change times) and a sample of its
//   content, the genome folder and the identities of its chromosome and alias files, the kind
//   and the options. A rewritten source (or genome) has a new key and is converted again.
// - The folder is <cache>/opened/ (beside the records), made with mode 0700; a folder that is
//   not the user's or that others may write to is not used (platform::FileCache::FolderFault).
//   Each conversion is "<16 hex digits>.<kind>" (mode 0600) with its key beside it in
//   "<16 hex digits>.key", written after the track: a conversion without its key, or whose key
//   differs, is not used.
// - The conversion goes through the import's atomic writer: a cancelled or failed one leaves
//   nothing. The folder is kept within a size bound: after a conversion, the least recently used
//   conversions are removed until the rest fit (never the one just made).

#include <cstdint>
#include <optional>
#include <string>

#include "import/import.h"

namespace corvane::import {

// The default size bound of the folder: 8 GiB (a conversion is about as large as the text of
// its rows).
inline constexpr std::uint64_t kOpenedFilesMaxBytes = std::uint64_t{8} << 30;

// What an opened file became.
struct OpenedFile {
    std::string track;  // the converted track file
    std::string kind;   // its kind (extension): "graph", "posn", ...
    Format format = Format::Unknown;
    bool converted = false;  // made now (else found in the cache)
    TrackResult result;      // when converted now: what the import wrote and skipped
};

class OpenedFiles {
  public:
    OpenedFiles(std::string folder, std::uint64_t maxBytes = kOpenedFilesMaxBytes);
    // The user's: $XDG_CACHE_HOME/corvane/opened, else $HOME/.cache/corvane/opened, its bound
    // from CORVANE_OPENED_CACHE_MB when set. Throws corvane::Error when there is no such folder
    // or it cannot be used (and why).
    static OpenedFiles FromEnvironment();

    const std::string& Folder() const { return folder_; }

    // The kind a file is shown as when the caller names none: a graph for coverage, markers for
    // features and variants, "freq" for variants with a chosen INFO key (options.valueKey), "expr"
    // for a BED whose rows carry a colour. Throws corvane::Error when the format is not known.
    static std::string UsualKind(const std::string& source, const TrackOptions& options);

    // The conversion of source for programFolder when the cache holds one for the source as it
    // is now (nothing is converted); kind empty: UsualKind.
    std::optional<OpenedFile> Find(const std::string& programFolder, const std::string& source,
                                   const std::string& kind, const TrackOptions& options) const;
    // Find, else converts source now (observer: progress, cancel, skipped lines). Throws what
    // the import throws (the message names the file and the reason; Cancelled when cancelled):
    // nothing is left in the cache then.
    OpenedFile Open(const std::string& programFolder, const std::string& source,
                    const std::string& kind, const TrackOptions& options, Observer& observer) const;

  private:
    std::optional<std::string> Key(const std::string& program, const std::string& source,
                                   const std::string& kind, const TrackOptions& options) const;
    std::string Base(const std::string& key) const;
    void Trim(const std::string& keep) const;
    std::string folder_;  // ends in '/'
    std::uint64_t maxBytes_;
};

}  // namespace corvane::import
