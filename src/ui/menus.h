#pragma once
// The generated folder menus: Qt menus built from the viewer's MenuNode tree. A folder's menu is
// filled when it is first opened, so a folder of many files costs nothing until then.

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "viewer/viewer.h"

class QMenuBar;
class QAction;

namespace corvane::ui {

// Called with the captions of the enclosing folder entries (outermost first), the item's caption
// and its hint, all as stored in the MenuNode.
using TrackClick = std::function<void(const std::vector<std::string>& parentCaptions,
                                      const std::string& caption, const std::string& hint)>;

// The items of the folder entry named by the captions (outermost first), read when first asked
// for (viewer::Viewer::MenuItems); nullptr when there is none.
using MenuSource =
    std::function<const std::vector<viewer::MenuNode>*(const std::vector<std::string>& captions)>;

// A caption as menu text: '&' doubled, so Qt shows it instead of taking it as a mnemonic.
QString MenuText(const std::string& caption);

// Property names on every generated action: the caption as stored and, for track items, the
// hint (the track kind). The hint is also the action's data().
inline constexpr const char* kCaptionProperty = "corvaneCaption";
inline constexpr const char* kHintProperty = "corvaneHint";
// Set on the entry of a group submenu: a folder of more than kGroupSize items shows them in
// consecutive groups of kGroupSize, each captioned "first – last" by the captions of the first
// and last item it holds.
inline constexpr const char* kGroupProperty = "corvaneGroup";
inline constexpr std::size_t kGroupSize = 1000;

// Appends one entry per node to menu; track items call onClick when triggered. Folder nodes
// that hold items become submenus filled from source when they first open; visible=false hides
// the entry.
void AddMenuNodes(QMenu& menu, const std::vector<viewer::MenuNode>& nodes,
                  const std::vector<std::string>& parentCaptions, const MenuSource& source,
                  const TrackClick& onClick);

// Fills a generated folder menu now, as its first opening does; nothing when it is filled
// already or is no generated folder menu.
void FillFolderMenu(QMenu& menu);

// Fills generated folder menus a slice at a time from the event loop, so that a folder of many
// files is ready when its menu is first opened while the window answers the user meanwhile. A
// menu opened before its turn fills at once; menus destroyed meanwhile are passed over.
class BackgroundMenuFill : public QObject {
    Q_OBJECT
  public:
    explicit BackgroundMenuFill(QObject* parent = nullptr);
    // Queues the menus (and, as each is filled, its submenus) and starts working.
    void Start(const std::vector<QMenu*>& menus);
    // True when every queued menu is filled.
    bool Idle() const;

  private:
    void Step();

    QTimer timer_;
    std::deque<QPointer<QMenu>> queue_;
};

// The title of a folder's top-level menu: the folder's name, followed by " (folder)" where the
// name is that of one of the program's own menus (File, Search, Reset, Help; in any case).
QString FolderMenuTitle(const std::string& caption);

// The top-level menu of one folder node, filled when it first opens, owned by bar but not yet in
// it; its title is FolderMenuTitle.
QMenu* FolderMenu(QMenuBar& bar, const viewer::MenuNode& folder, const MenuSource& source,
                  const TrackClick& onClick);

// Appends one top-level entry per folder node to bar; returns their menus in order.
std::vector<QMenu*> AddFolderMenus(QMenuBar& bar, const std::vector<viewer::MenuNode>& folders,
                                   const MenuSource& source, const TrackClick& onClick);

}  // namespace corvane::ui
