// The gene ID searches of the main window: the quick search and the list search.

#include <algorithm>

#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "selection/search.h"
#include "viewer/viewer.h"

namespace corvane::viewer {

namespace {

constexpr const char* kNotFound = "Could not find this fusarium ID!";
constexpr const char* kTempCaption = "temp";

}  // namespace

// Returns false with no genome loaded, or after a warning when the ID is not found. Otherwise the
// result is written to the temp folder, the "temp" menu item is made if needed, the track is shown
// and the map is redrawn.
bool Viewer::QuickSearch(const std::string& id, genome::Colour colour) {
    if (!genomeLoaded_)
        return false;
    const auto result = selection::QuickSearchResult(genome_.geneTable, id, colour, Genes());
    if (!result) {
        host_.ShowWarning(kNotFound);
        return false;
    }
    platform::WriteFileAtomic(folders_.temp + std::string(selection::kQuickSearchFile), *result);

    // One item "temp" in the temp menu, made the first time: it names temp/temp.posn.
    menus_.AddTempItemOnce(kTempCaption, std::string(selection::kResultExtension));

    const map::TrackEntry entry =
        map::TrackEntry::FromMenu({kTempCaption}, kTempCaption, selection::kResultExtension);
    // Drops any listed track whose text matches the new entry's, by SameText, before the new
    // result is shown.
    std::erase_if(displayList_, [&](const map::TrackEntry& e) {
        return platform::SameText(e.Text(), entry.Text());
    });
    ShowTrack(entry);
    RedrawMap();
    ShowMap();
    return true;
}

// Returns false with no genome loaded or when the dialog gives no request; ListSearch may still
// throw Error for a bad list name.
bool Viewer::Search2Click() {
    if (!genomeLoaded_)
        return false;
    const std::optional<IdListRequest> request = host_.ShowIdListDialog();
    if (!request)
        return false;
    ListSearch(request->ids, request->colour, request->name);
    return true;
}

// Runs the list search with colour 0 only to fill the counts; the result text is dropped and
// nothing is written. With no genome loaded, the counts stay as constructed.
selection::ListSearchCounts Viewer::CountListSearch(const std::string& pastedIds) const {
    selection::ListSearchCounts counts;
    if (genomeLoaded_) {
        selection::ListSearchResult(genome_.geneTable, selection::ParseIdList(pastedIds), 0,
                                    Genes(), &counts);
    }
    return counts;
}

selection::ListSearchCounts Viewer::ListSearch(const std::string& pastedIds, genome::Colour colour,
                                               const std::string& listName) {
    selection::ListSearchCounts counts;
    if (!genomeLoaded_)
        return counts;
    // The name is checked before any file is written, and a problem is thrown as Error.
    if (const auto problem = selection::ListNameProblem(listName))
        throw Error(*problem);
    const selection::IdList ids = selection::ParseIdList(pastedIds);
    const std::string result =
        selection::ListSearchResult(genome_.geneTable, ids, colour, Genes(), &counts);
    // Writes to listName plus the result extension in the temp folder, so a second search with the
    // same name replaces that file.
    platform::WriteFileAtomic(
        folders_.temp + listName + "." + std::string(selection::kResultExtension), result);

    // A new item at every search, also when one of that caption is there already.
    menus_.AddTempItem(listName, std::string(selection::kResultExtension));

    ShowTrack(map::TrackEntry::FromMenu({kTempCaption}, listName, selection::kResultExtension));
    return counts;
}

}  // namespace corvane::viewer
