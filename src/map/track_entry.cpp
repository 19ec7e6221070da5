/*
 * Maps the five track extensions to kinds through one table, and builds track entries from a menu
 * click, from a saved text form, or from a file opened from anywhere. Menu and text entries take
 * their kind from the extension of their text; opened files take theirs from the caller.
 * WithConversion later adds the cached track file. ResolveTrackFile and EntryMessagePath use
 * IsFile to choose between that cached file and the file below the program folder.
 */
#include "map/track_entry.h"

#include <utility>

#include "platform/fs.h"
#include "text/fields.h"

namespace corvane::map {

namespace {

struct KindName {
    TrackKind kind;
    std::string_view extension;
};

// The one table of track kinds and the extensions that name them.
constexpr KindName kKinds[] = {{TrackKind::Posn, "posn"},
                               {TrackKind::Blast, "blast"},
                               {TrackKind::Freq, "freq"},
                               {TrackKind::Expr, "expr"},
                               {TrackKind::Graph, "graph"}};

}  // namespace

TrackKind TrackKindNamed(std::string_view extension) {
    for (const KindName& k : kKinds) {
        if (k.extension == extension)
            return k.kind;
    }
    // Matching is exact, so "POSN" or an empty extension gives Unknown.
    return TrackKind::Unknown;
}

std::string_view ExtensionOf(TrackKind kind) {
    for (const KindName& k : kKinds) {
        if (k.kind == kind)
            return k.extension;
    }
    return {};
}

TrackKind TrackKindOf(std::string_view entry) {
    return TrackKindNamed(text::PathExtension(entry));
}

TrackEntry TrackEntry::FromMenu(const std::vector<std::string>& parentCaptions,
                                std::string_view caption, std::string_view extension) {
    TrackEntry e;
    e.caption_ = std::string(caption);
    e.extension_ = std::string(extension);
    // Walk outwards from the innermost parent; an empty caption (the menu root) ends the walk.
    auto it = parentCaptions.rbegin();
    while (it != parentCaptions.rend() && !it->empty())
        ++it;
    // it.base() is the caption after the empty one, or the first caption when none is empty. For
    // example, parents {"", "expression", "leaf"} with "day3" and "expr" give the folders
    // expression and leaf and the text "expression\leaf\day3.expr".
    e.folders_.assign(it.base(), parentCaptions.end());
    for (const std::string& folder : e.folders_)
        e.text_.append(folder).push_back('\\');
    e.text_.append(caption).append(".").append(extension);
    e.kind_ = TrackKindOf(e.text_);
    return e;
}

TrackEntry TrackEntry::FromText(std::string_view text) {
    TrackEntry e;
    e.text_ = std::string(text);
    std::size_t from = 0;
    // A leading or doubled '\' gives an empty folder.
    for (std::size_t at = text.find('\\'); at != std::string_view::npos;
         at = text.find('\\', from)) {
        e.folders_.emplace_back(text.substr(from, at - from));
        from = at + 1;
    }
    const std::string_view name = text.substr(from);
    // Without a dot, substr(0, npos) keeps the whole name as the caption and leaves no extension;
    // "a.b.expr" gives the caption "a.b".
    const std::size_t dot = name.rfind('.');
    e.caption_ = std::string(name.substr(0, dot));
    if (dot != std::string_view::npos)
        e.extension_ = std::string(name.substr(dot + 1));
    e.kind_ = TrackKindOf(e.text_);
    return e;
}

TrackEntry TrackEntry::FromFile(std::string_view path, TrackKind kind) {
    TrackEntry e;
    e.isFile_ = true;
    e.text_ = std::string(path);
    // Only '/' separates folders here, and the caption keeps the extension: "/data/run.tsv" gives
    // the caption "run.tsv" and the extension "tsv".
    const std::size_t slash = path.rfind('/');
    e.caption_ = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
    const std::size_t dot = e.caption_.rfind('.');
    if (dot != std::string::npos)
        e.extension_ = e.caption_.substr(dot + 1);
    e.kind_ = kind;
    return e;
}

TrackEntry TrackEntry::WithConversion(std::string trackFile, TrackKind kind) const {
    // isFile_ and text_ are kept, so the result still compares equal to this entry.
    TrackEntry e = *this;
    e.trackFile_ = std::move(trackFile);
    e.kind_ = kind;
    return e;
}

std::optional<std::string> ResolveTrackFile(const std::string& programFolder,
                                            const TrackEntry& entry) {
    if (entry.IsFile()) {
        // An opened file is found only through its conversion, never at the path it was opened
        // from.
        if (entry.TrackFile().empty() || !platform::FileExists(entry.TrackFile()))
            return std::nullopt;
        return entry.TrackFile();
    }
    return platform::ResolveParts(programFolder, entry.PathParts());
}

std::string EntryMessagePath(const std::string& programFolder, const TrackEntry& entry) {
    return entry.IsFile() ? entry.Text() : platform::EntryPath(programFolder, entry.Text());
}

std::vector<std::string> TrackEntry::PathParts() const {
    // The text is the folders, each followed by a backslash, then the file name.
    std::vector<std::string> parts = folders_;
    std::size_t skip = 0;
    for (const std::string& folder : folders_)
        skip += folder.size() + 1;
    // The rest of the text is the file name, e.g. "day3.expr". An opened file has no folders, so
    // its one part is its whole path.
    parts.push_back(text_.substr(skip));
    return parts;
}

std::vector<TrackEntry> TrackEntriesOf(const std::vector<std::string>& texts) {
    std::vector<TrackEntry> entries;
    entries.reserve(texts.size());
    // Entries made here are never opened files, even when they come from texts that TextsOf wrote
    // for such entries.
    for (const std::string& t : texts)
        entries.push_back(TrackEntry::FromText(t));
    return entries;
}

std::vector<std::string> TextsOf(const std::vector<TrackEntry>& entries) {
    std::vector<std::string> texts;
    texts.reserve(entries.size());
    for (const TrackEntry& e : entries)
        texts.push_back(e.Text());
    return texts;
}

}  // namespace corvane::map
