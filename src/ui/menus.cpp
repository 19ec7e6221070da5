#include "ui/menus.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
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
class MenuFiller : public QObject {
  public:
    static constexpr const char* kName = "corvaneMenuFiller";

    MenuFiller(QMenu& menu, std::vector<std::string> captions, MenuSource source,
               TrackClick onClick)
        : QObject(&menu),
          menu_(menu),
          captions_(std::make_shared<const std::vector<std::string>>(std::move(captions))),
          source_(std::move(source)),
          onClick_(std::move(onClick)) {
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

    // Puts in up to count more items; true when the menu is complete.
    bool FillSome(std::size_t count) {
        if (complete_) {
            return true;
        }
        const std::vector<viewer::MenuNode>* items = source_ ? source_(*captions_) : nullptr;
        const std::size_t total = items != nullptr ? items->size() : 0;
        while (count-- > 0 && added_ < total) {
            ++added_;
            front_ = AddNode(menu_, front_, (*items)[total - added_], captions_, source_, onClick_);
        }
        complete_ = added_ >= total;
        return complete_;
    }

  private:
    QMenu& menu_;
    std::shared_ptr<const std::vector<std::string>> captions_;
    MenuSource source_;
    TrackClick onClick_;
    std::size_t added_ = 0;     // items put in, counted from the last
    QAction* front_ = nullptr;  // the item put in last, first in the menu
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
        std::vector<std::string> chain = *parentCaptions;
        chain.push_back(node.caption);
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

QMenu* FolderMenu(QMenuBar& bar, const viewer::MenuNode& folder, const MenuSource& source,
                  const TrackClick& onClick) {
    auto* menu = new QMenu(MenuText(folder.caption), &bar);
    Describe(*menu->menuAction(), folder);
    new MenuFiller(*menu, {folder.caption}, source, onClick);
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
