#pragma once
// The generated folder menus: Qt menus built from the viewer's MenuNode tree.

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "viewer/viewer.h"

class QMenu;
class QMenuBar;
class QAction;

namespace corvane::ui {

// Called with the captions of the enclosing folder entries (outermost first), the item's caption
// and its hint, all as stored in the MenuNode.
using TrackClick = std::function<void(const std::vector<std::string>& parentCaptions,
                                      const std::string& caption, const std::string& hint)>;

// A caption as menu text: '&' doubled, so Qt shows it instead of taking it as a mnemonic.
QString MenuText(const std::string& caption);

// Property names on every generated action: the caption as stored and, for track items, the
// hint (the track kind). The hint is also the action's data().
inline constexpr const char* kCaptionProperty = "corvaneCaption";
inline constexpr const char* kHintProperty = "corvaneHint";

// Appends one entry per node to menu, recursively; track items call onClick when triggered.
// Nodes with children become submenus; visible=false hides the entry.
void AddMenuNodes(QMenu& menu, const std::vector<viewer::MenuNode>& nodes,
                  const std::vector<std::string>& parentCaptions, const TrackClick& onClick);

// The top-level menu of one folder node, filled by AddMenuNodes, owned by bar but not yet in it.
QMenu* FolderMenu(QMenuBar& bar, const viewer::MenuNode& folder, const TrackClick& onClick);

// Appends one top-level entry per folder node to bar; returns their menus in order.
std::vector<QMenu*> AddFolderMenus(QMenuBar& bar, const std::vector<viewer::MenuNode>& folders,
                                   const TrackClick& onClick);

}  // namespace corvane::ui
