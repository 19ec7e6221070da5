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

MenuNode TrackItem(std::string caption) {
    MenuNode item;
    item.caption = std::move(caption);
    item.hint = std::string(selection::kResultExtension);
    item.isTrack = true;
    return item;
}

}  // namespace

bool Viewer::QuickSearch(const std::string& id, genome::Colour colour) {
    if (!genomeLoaded_)
        return false;
    const auto result = selection::QuickSearchResult(genome_.geneTable, id, colour);
    if (!result) {
        host_.ShowWarning(kNotFound);
        return false;
    }
    platform::WriteFileAtomic(folders_.temp + std::string(selection::kQuickSearchFile), *result);

    // One item "temp" in the temp menu, made the first time. Only a track item of that exact
    // caption names temp/temp.posn (a file "TEMP.posn" is another file here).
    bool created = false;
    const std::size_t index = TempMenuIndex(created);
    std::vector<MenuNode>& items = folderMenus_[index].children;
    const bool present = std::any_of(items.begin(), items.end(), [](const MenuNode& n) {
        return n.isTrack && n.caption == kTempCaption && n.hint == selection::kResultExtension;
    });
    if (!present)
        items.push_back(TrackItem(kTempCaption));
    if (created || !present)
        host_.FolderMenuChanged(index, created);

    const std::string entry =
        tracks::TrackEntryFor({kTempCaption}, kTempCaption, selection::kResultExtension);
    std::erase_if(displayList_, [&](const std::string& e) { return platform::SameText(e, entry); });
    TrackMenuClick({kTempCaption}, kTempCaption, std::string(selection::kResultExtension));
    RedrawMap();
    ShowMap();
    return true;
}

bool Viewer::Search2Click() {
    if (!genomeLoaded_)
        return false;
    const std::optional<IdListRequest> request = host_.ShowIdListDialog();
    if (!request)
        return false;
    ListSearch(request->ids, request->colour, request->name);
    return true;
}

void Viewer::ListSearch(const std::string& pastedIds, genome::Colour colour,
                        const std::string& listName) {
    if (!genomeLoaded_)
        return;
    if (const auto problem = selection::ListNameProblem(listName))
        throw Error(*problem);
    const selection::IdList ids = selection::ParseIdList(pastedIds);
    const std::string result = selection::ListSearchResult(genome_.geneTable, ids, colour);
    platform::WriteFileAtomic(
        folders_.temp + listName + "." + std::string(selection::kResultExtension), result);

    // A new item at every search, also when one of that caption is there already.
    bool created = false;
    const std::size_t index = TempMenuIndex(created);
    folderMenus_[index].children.push_back(TrackItem(listName));
    host_.FolderMenuChanged(index, created);

    TrackMenuClick({kTempCaption}, listName, std::string(selection::kResultExtension));
}

}  // namespace corvane::viewer
