#include "ui/menus.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace corvane::ui {

namespace {

// The text an item shows: its caption, or for a track whose name is only its extension (a
// list searched under an empty name gives "temp/.posn"), that file name, so that the item can
// be seen and chosen.
QString ShownText(const viewer::MenuNode& node) {
    if (node.isTrack && node.caption.empty()) {
        return MenuText("." + node.hint);
    }
    return MenuText(node.caption);
}

void Describe(QAction& action, const viewer::MenuNode& node) {
    action.setProperty(kCaptionProperty, QString::fromStdString(node.caption));
    action.setVisible(node.visible);
}

QAction* AddNode(QMenu& parent, QAction* before, const viewer::MenuNode& node,
                 const std::shared_ptr<const std::vector<std::string>>& parentCaptions,
                 const MenuSource& source, const TrackClick& onClick);

// Lives in a folder menu and fills it from its MenuSource: all at once when the menu is about
// to show, or a part at a time (BackgroundMenuFill). Items are put in from the last to the
// first, each in front of the one put in before: a widget checks its whole list of actions at
// every insertion, and inserting at the front spares it a second pass.
//
// A folder of more than kGroupSize items would make one menu too long to open promptly (a menu
// lays out every item each time it shows), so its items are shown in consecutive groups of
// kGroupSize, each a submenu captioned by the first and last item it holds and filled when it
// opens. This is only how a huge folder is presented: the items, their order, captions, hints and
// clicks are those of the folder itself, and a click names the folder, never the group.
class MenuFiller : public QObject {
  public:
    static constexpr const char* kName = "corvaneMenuFiller";

    // Fills menu with the folder's items [first, last); the whole folder when last is SIZE_MAX.
    MenuFiller(QMenu& menu, std::shared_ptr<const std::vector<std::string>> captions,
               MenuSource source, TrackClick onClick, std::size_t first = 0,
               std::size_t last = SIZE_MAX)
        : QObject(&menu),
          menu_(menu),
          captions_(std::move(captions)),
          source_(std::move(source)),
          onClick_(std::move(onClick)),
          first_(first),
          last_(last) {
        setObjectName(QString::fromLatin1(kName));
        QObject::connect(&menu, &QMenu::aboutToShow, this, [this] { Fill(); });
    }

    static MenuFiller* Of(const QMenu& menu) {
        // Only MenuFiller objects carry this name.
        return static_cast<MenuFiller*>(
            menu.findChild<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly));
    }

    bool Complete() const { return complete_; }
    void Fill() { FillSome(SIZE_MAX); }

    // Puts in up to count more entries (items or groups); true when the menu is complete.
    bool FillSome(std::size_t count) {
        if (complete_) {
            return true;
        }
        const std::vector<viewer::MenuNode>* items = source_ ? source_(*captions_) : nullptr;
        const std::size_t total = items != nullptr ? items->size() : 0;
        const std::size_t last = std::min(last_, total);
        const std::size_t first = std::min(first_, last);
        // Only a whole folder is split into groups, never a group again.
        const bool grouped = last_ == SIZE_MAX && total > kGroupSize;
        const std::size_t entries = grouped ? (total + kGroupSize - 1) / kGroupSize : last - first;
        while (count-- > 0 && added_ < entries) {
            ++added_;
            const std::size_t index = entries - added_;
            front_ = grouped ? AddGroup(*items, index * kGroupSize,
                                        std::min(total, (index + 1) * kGroupSize))
                             : AddNode(menu_, front_, (*items)[first + index], captions_, source_,
                                       onClick_);
        }
        complete_ = added_ >= entries;
        return complete_;
    }

  private:
    // The submenu of the folder's items [first, last), in front of the entry put in last.
    QAction* AddGroup(const std::vector<viewer::MenuNode>& items, std::size_t first,
                      std::size_t last) {
        // Captioned by the first and last item that can be seen; a group of hidden items only
        // is hidden like its items.
        const viewer::MenuNode* shownFirst = nullptr;
        const viewer::MenuNode* shownLast = nullptr;
        for (std::size_t i = first; i < last; ++i) {
            if (items[i].visible) {
                shownFirst = shownFirst != nullptr ? shownFirst : &items[i];
                shownLast = &items[i];
            }
        }
        const QString text =
            shownFirst != nullptr
                ? ShownText(*shownFirst) + QStringLiteral(" \u2013 ") + ShownText(*shownLast)
                : ShownText(items[first]);
        auto* group = new QMenu(text, &menu_);
        menu_.insertMenu(front_, group);
        group->menuAction()->setProperty(kGroupProperty, true);
        group->menuAction()->setVisible(shownFirst != nullptr);
        new MenuFiller(*group, captions_, source_, onClick_, first, last);
        return group->menuAction();
    }

    QMenu& menu_;
    std::shared_ptr<const std::vector<std::string>> captions_;
    MenuSource source_;
    TrackClick onClick_;
    std::size_t first_;
    std::size_t last_;
    std::size_t added_ = 0;     // entries put in, counted from the last
    QAction* front_ = nullptr;  // the entry put in last, first in the menu
    bool complete_ = false;
};

// A node with children becomes a submenu of parent, filled when it opens; any other an action.
// Either goes in front of before (at the end when before is nullptr); returns its action.
QAction* AddNode(QMenu& parent, QAction* before, const viewer::MenuNode& node,
                 const std::shared_ptr<const std::vector<std::string>>& parentCaptions,
                 const MenuSource& source, const TrackClick& onClick) {
    if (!node.children.empty()) {
        auto* sub = new QMenu(ShownText(node), &parent);
        parent.insertMenu(before, sub);
        Describe(*sub->menuAction(), node);
        auto chain = std::make_shared<std::vector<std::string>>(*parentCaptions);
        chain->push_back(node.caption);
        new MenuFiller(*sub, std::move(chain), source, onClick);
        return sub->menuAction();
    }
    auto* action = new QAction(ShownText(node), &parent);
    Describe(*action, node);
    if (node.isTrack) {
        const QString hint = QString::fromStdString(node.hint);
        action->setData(hint);
        action->setProperty(kHintProperty, hint);
        QObject::connect(action, &QAction::triggered, action,
                         [onClick, parentCaptions, caption = node.caption, hint = node.hint] {
                             if (onClick) {
                                 onClick(*parentCaptions, caption, hint);
                             }
                         });
    }
    parent.insertAction(before, action);
    return action;
}

}  // namespace

QString MenuText(const std::string& caption) {
    QString text = QString::fromStdString(caption);
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

void AddMenuNodes(QMenu& menu, const std::vector<viewer::MenuNode>& nodes,
                  const std::vector<std::string>& parentCaptions, const MenuSource& source,
                  const TrackClick& onClick) {
    // One copy of the chain serves every item of the menu.
    const auto chain = std::make_shared<const std::vector<std::string>>(parentCaptions);
    for (const viewer::MenuNode& node : nodes) {
        AddNode(menu, nullptr, node, chain, source, onClick);
    }
}

void FillFolderMenu(QMenu& menu) {
    if (MenuFiller* filler = MenuFiller::Of(menu)) {
        filler->Fill();
    }
}

BackgroundMenuFill::BackgroundMenuFill(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
}

void BackgroundMenuFill::Start(const std::vector<QMenu*>& menus) {
    for (QMenu* menu : menus) {
        queue_.emplace_back(menu);
    }
    timer_.start(0);
}

bool BackgroundMenuFill::Idle() const {
    return queue_.empty();
}

void BackgroundMenuFill::Step() {
    // A slice of work short enough that the window answers the user between slices.
    constexpr std::size_t kItemsPerCheck = 64;
    constexpr qint64 kSliceMs = 15;
    QElapsedTimer slice;
    slice.start();
    while (!queue_.empty() && slice.elapsed() < kSliceMs) {
        QMenu* menu = queue_.front();
        MenuFiller* filler = menu != nullptr ? MenuFiller::Of(*menu) : nullptr;
        if (filler == nullptr || filler->FillSome(kItemsPerCheck)) {
            queue_.pop_front();
            // Its submenus come next.
            if (menu != nullptr) {
                for (QMenu* sub : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
                    queue_.emplace_back(sub);
                }
            }
        }
    }
    if (!queue_.empty()) {
        timer_.start(0);
    }
}

QString FolderMenuTitle(const std::string& caption) {
    // The program's own top-level menus. A folder of the same name gets a menu of its own that
    // says it is a folder, so the menu bar never shows two menus of one name (the program's
    // Help stays the last menu, as the user expects it).
    static const char* const kProgramMenus[] = {"File", "Search", "Reset", "Help"};
    const QString text = MenuText(caption);
    for (const char* name : kProgramMenus) {
        if (QString::fromStdString(caption).compare(QLatin1String(name), Qt::CaseInsensitive) ==
            0) {
            return text + QStringLiteral(" (folder)");
        }
    }
    return text;
}

QMenu* FolderMenu(QMenuBar& bar, const viewer::MenuNode& folder, const MenuSource& source,
                  const TrackClick& onClick) {
    auto* menu = new QMenu(FolderMenuTitle(folder.caption), &bar);
    Describe(*menu->menuAction(), folder);
    new MenuFiller(
        *menu,
        std::make_shared<const std::vector<std::string>>(std::vector<std::string>{folder.caption}),
        source, onClick);
    return menu;
}

std::vector<QMenu*> AddFolderMenus(QMenuBar& bar, const std::vector<viewer::MenuNode>& folders,
                                   const MenuSource& source, const TrackClick& onClick) {
    // Every folder gets a top-level menu, also an empty one.
    std::vector<QMenu*> menus;
    for (const viewer::MenuNode& node : folders) {
        QMenu* menu = FolderMenu(bar, node, source, onClick);
        bar.addMenu(menu);
        menus.push_back(menu);
    }
    return menus;
}

}  // namespace corvane::ui
