// Track files opened as they are: their conversion, made or found, and the entry that shows it.

#include "viewer/opened_tracks.h"

#include <filesystem>

#include "import/opened_files.h"
#include "platform/error.h"

namespace corvane::viewer {

namespace {

// A relative path is joined to the current directory and normalised lexically, without touching
// the disk, so "./a" and "a" give one path for the cache and the entry.
std::string Absolute(const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_relative())
        p = std::filesystem::current_path() / p;
    return p.lexically_normal().string();
}

// An observer that drops every line problem, so reading chromosome names for the advice reports
// nothing to the caller's observer.
class Quiet : public import::Observer {
  public:
    void Problem(const import::LineProblem&) override {}
};

}  // namespace

// Makes the path absolute, then asks the cache taken from the environment to open the file for
// default names (the empty string) and the given options, which converts it or finds an earlier
// conversion. The entry names the absolute path and draws from the opened track and its kind. A
// message is built only for a conversion made now.
OpenedTrack OpenTrackFile(const std::string& programFolder, const std::string& path,
                          const import::TrackOptions& options, import::Observer& observer) {
    const std::string absolute = Absolute(path);
    const import::OpenedFiles cache = import::OpenedFiles::FromEnvironment();
    const import::OpenedFile opened = cache.Open(programFolder, absolute, "", options, observer);
    OpenedTrack track;
    track.entry = map::TrackEntry::FromFile(absolute).WithConversion(
        opened.track, map::TrackKindNamed(opened.kind));
    track.converted = opened.converted;
    if (opened.converted) {
        const std::string name = track.entry.Caption();
        track.message = name + ": " + opened.result.Summary();
        // Name advice is sought only when some rows matched no chromosome; an empty advice adds no
        // line.
        if (opened.result.unknownRows > 0) {
            Quiet quiet;
            const import::NameAdvice advice = import::AdviseOnNames(
                opened.result, import::ChromosomeNamesOf(programFolder, quiet));
            if (const std::string said = advice.Message(); !said.empty())
                track.message += "\n" + said;
        }
    }
    return track;
}

std::optional<map::TrackEntry> CachedTrackFile(const std::string& programFolder,
                                               const map::TrackEntry& entry) {
    // Entries that are not files have no conversion to find.
    if (!entry.IsFile())
        return std::nullopt;
    // A failed cache lookup is taken as no conversion rather than passed on.
    try {
        const import::OpenedFiles cache = import::OpenedFiles::FromEnvironment();
        const auto found = cache.Find(programFolder, entry.Text(), "", {});
        if (!found)
            return std::nullopt;
        return map::TrackEntry::FromFile(entry.Text())
            .WithConversion(found->track, map::TrackKindNamed(found->kind));
    } catch (const Error&) {
        return std::nullopt;
    }
}

}  // namespace corvane::viewer
