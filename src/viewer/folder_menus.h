#pragma once
// The folder menus: one top-level entry per folder of the program folder, each holding the
// folders and track files below it, and the "temp" entry the gene ID searches add to.

#include <cstddef>
#include <string>
#include <vector>

#include "viewer/host.h"

namespace corvane::viewer {

// One item of the generated folder menus.
struct MenuNode {
    std::string caption;
    // The track file's extension in lower case, one that names a kind (map::TrackKindNamed);
    // empty for folders and other files.
    std::string hint;
    bool visible = true;
    bool isTrack = false;
    std::vector<MenuNode> children;
};

// One top-level entry per qualifying folder of programFolder, sorted ignoring case, each filled
// by BuildTrackMenu. Folders that cannot be listed give nothing.
std::vector<MenuNode> BuildMainMenu(const std::string& programFolder);
// Fills parent from folder (native, ending in '/'), recursively. A folder reached again through a
// link inside its own chain is not entered a second time.
void BuildTrackMenu(const std::string& folder, MenuNode& parent);

// The menus the window shows, built from the program folder at start-up and kept in step with
// what the program writes there (imports, search results). Each change is told to the host
// (ViewerHost::FolderMenuChanged).
class FolderMenuTree {
  public:
    FolderMenuTree(ViewerHost& host, const std::string& programFolder);

    const std::vector<MenuNode>& Entries() const { return folderMenus_; }
    // Builds every entry from the disk again (start-up); the host is not told.
    void Build();
    // The items of the folder entry named by captions (the top-level entry's caption, then the
    // captions of the folders inside it); nullptr when there is no such folder entry.
    const std::vector<MenuNode>* MenuItems(const std::vector<std::string>& captions) const;
    // A folder below the program folder gained a track file (an import): its top-level entry is
    // built again from the disk, or made in its sorted place, and the host told.
    void Refresh(const std::string& topFolder);
    // The "temp" entry gains a track item of caption and kind unless one of that exact caption
    // and kind is there (the quick search's one item).
    void AddTempItemOnce(const std::string& caption, const std::string& kind);
    // The "temp" entry gains a track item of caption and kind, also when one of that caption is
    // there already (a list search's item at every search).
    void AddTempItem(const std::string& caption, const std::string& kind);

  private:
    // Index of the top-level entry of the temp folder in folderMenus_; when there is none, an
    // empty one is inserted at its sorted place and created is set.
    std::size_t TempMenuIndex(bool& created);

    ViewerHost& host_;
    const std::string& programFolder_;
    std::vector<MenuNode> folderMenus_;
};

}  // namespace corvane::viewer
