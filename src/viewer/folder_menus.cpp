#include "viewer/folder_menus.h"

#include <algorithm>
#include <utility>

#include "map/track_entry.h"
#include "platform/fs.h"
#include "platform/locale.h"

namespace corvane::viewer {

namespace {

bool SkippedName(const std::string& name) {
    return name.empty() || name[0] == '.' || name[0] == '_';
}

// The order of menu entries: ignoring letter case, then by bytes.
bool MenuOrder(const std::string& a, const std::string& b) {
    const int c = platform::CompareText(a, b);
    return c != 0 ? c < 0 : a < b;
}

// Sorted ignoring letter case; of names that are equal ignoring case only the first in byte
// order is kept, so the result does not depend on the order of the folder listing.
void SortUnique(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), MenuOrder);
    names.erase(std::unique(names.begin(), names.end(),
                            [](const std::string& a, const std::string& b) {
                                return platform::SameText(a, b);
                            }),
                names.end());
}

// A folder entry's name is one name, not a path: ':' and '\' are ordinary characters in it,
// so the path functions (which split at them) do not apply. Its extension is the text after its
// last '.', its base name the text before that dot.
struct NameParts {
    std::string_view base;
    std::string_view extension;
};

NameParts SplitName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

using FolderId = std::pair<unsigned long long, unsigned long long>;

void FillTrackMenu(const std::string& folder, MenuNode& parent, std::vector<FolderId>& chain) {
    const auto id = platform::FolderIdentity(folder);
    if (!id)
        return;  // not a folder (a plain file): no children
    if (std::find(chain.begin(), chain.end(), *id) != chain.end())
        return;  // a link loop
    chain.push_back(*id);
    // Only the names are needed here: whether a name is a folder is asked only of names that
    // are no track files.
    std::vector<std::string> names = platform::ListFolderNames(folder);
    std::erase_if(names, [](const std::string& name) { return SkippedName(name); });
    SortUnique(names);
    parent.children.reserve(names.size());
    for (const auto& name : names) {
        MenuNode item;
        const NameParts parts = SplitName(name);
        const std::string kind = platform::LowerCase(parts.extension);
        if (map::TrackKindNamed(kind) != map::TrackKind::Unknown) {
            item.caption = std::string(parts.base);
            item.hint = kind;
            item.isTrack = true;
        } else {
            item.caption = name;
            FillTrackMenu(folder + name + "/", item, chain);
            item.visible = !item.children.empty();
        }
        parent.children.push_back(std::move(item));
    }
    chain.pop_back();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Menus

std::vector<MenuNode> BuildMainMenu(const std::string& programFolder) {
    std::vector<std::string> names;
    for (auto& e : platform::ListFolder(programFolder)) {
        if (e.plainDirectory && !SkippedName(e.name))
            names.push_back(std::move(e.name));
    }
    SortUnique(names);
    // The program folder heads every chain, so a folder linking back to it is not entered.
    std::vector<FolderId> chain;
    if (const auto id = platform::FolderIdentity(programFolder))
        chain.push_back(*id);
    std::vector<MenuNode> menus;
    for (const auto& name : names) {
        MenuNode entry;
        entry.caption = name;
        FillTrackMenu(programFolder + name + "/", entry, chain);
        menus.push_back(std::move(entry));
    }
    return menus;
}

void BuildTrackMenu(const std::string& folder, MenuNode& parent) {
    std::vector<FolderId> chain;
    FillTrackMenu(folder, parent, chain);
}

const std::vector<MenuNode>* FolderMenuTree::MenuItems(
    const std::vector<std::string>& captions) const {
    const std::vector<MenuNode>* level = &folderMenus_;
    for (const std::string& caption : captions) {
        const auto it = std::find_if(level->begin(), level->end(), [&](const MenuNode& n) {
            return !n.isTrack && n.caption == caption;
        });
        if (it == level->end())
            return nullptr;
        level = &it->children;
    }
    return captions.empty() ? nullptr : level;
}

std::size_t FolderMenuTree::TempMenuIndex(bool& created) {
    // The entry must name the folder the searches write to: on this file system "Temp" is
    // another folder, so only the exact caption counts.
    const std::string temp = "temp";
    created = false;
    for (std::size_t i = 0; i < folderMenus_.size(); ++i) {
        if (folderMenus_[i].caption == temp)
            return i;
    }
    // The temp folder was created after the menus were built: its entry goes where the menu
    // builder would have put it.
    const auto at = std::find_if(folderMenus_.begin(), folderMenus_.end(),
                                 [&](const MenuNode& n) { return MenuOrder(temp, n.caption); });
    MenuNode entry;
    entry.caption = temp;
    const auto index = static_cast<std::size_t>(at - folderMenus_.begin());
    folderMenus_.insert(at, std::move(entry));
    created = true;
    return index;
}

void FolderMenuTree::Refresh(const std::string& topFolder) {
    MenuNode entry;
    entry.caption = topFolder;
    BuildTrackMenu(programFolder_ + topFolder + "/", entry);
    const auto same = std::find_if(folderMenus_.begin(), folderMenus_.end(),
                                   [&](const MenuNode& n) { return n.caption == topFolder; });
    if (same != folderMenus_.end()) {
        *same = std::move(entry);
        host_.FolderMenuChanged(static_cast<std::size_t>(same - folderMenus_.begin()), false);
        return;
    }
    const auto at = std::find_if(folderMenus_.begin(), folderMenus_.end(), [&](const MenuNode& n) {
        return MenuOrder(topFolder, n.caption);
    });
    const auto index = static_cast<std::size_t>(at - folderMenus_.begin());
    folderMenus_.insert(at, std::move(entry));
    host_.FolderMenuChanged(index, true);
}

FolderMenuTree::FolderMenuTree(ViewerHost& host, const std::string& programFolder)
    : host_(host), programFolder_(programFolder) {}

void FolderMenuTree::Build() {
    folderMenus_ = BuildMainMenu(programFolder_);
}

namespace {

MenuNode TrackItem(std::string caption, const std::string& kind) {
    MenuNode item;
    item.caption = std::move(caption);
    item.hint = kind;
    item.isTrack = true;
    return item;
}

}  // namespace

void FolderMenuTree::AddTempItemOnce(const std::string& caption, const std::string& kind) {
    // Only a track item of that exact caption names the file (a file "TEMP.posn" is another
    // file here).
    bool created = false;
    const std::size_t index = TempMenuIndex(created);
    std::vector<MenuNode>& items = folderMenus_[index].children;
    const bool present = std::any_of(items.begin(), items.end(), [&](const MenuNode& n) {
        return n.isTrack && n.caption == caption && n.hint == kind;
    });
    if (!present)
        items.push_back(TrackItem(caption, kind));
    if (created || !present)
        host_.FolderMenuChanged(index, created);
}

void FolderMenuTree::AddTempItem(const std::string& caption, const std::string& kind) {
    bool created = false;
    const std::size_t index = TempMenuIndex(created);
    folderMenus_[index].children.push_back(TrackItem(caption, kind));
    host_.FolderMenuChanged(index, created);
}

}  // namespace corvane::viewer
