#include "map/track_entry.h"

#include <utility>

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
    e.folders_.assign(it.base(), parentCaptions.end());
    for (const std::string& folder : e.folders_)
        e.text_.append(folder).push_back('\\');
    e.text_.append(caption).append(".").append(extension);
    e.kind_ = TrackKindOf(e.text_);
    return e;
}

}  // namespace corvane::map
