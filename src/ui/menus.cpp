#include "ui/menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace corvane::ui {

namespace {

void Describe(QAction& action, const viewer::MenuNode& node) {
    action.setProperty(kCaptionProperty, QString::fromStdString(node.caption));
    action.setVisible(node.visible);
}

// A node with children becomes a submenu of parent.
void AddNode(QMenu& parent, const viewer::MenuNode& node,
             const std::vector<std::string>& parentCaptions, const TrackClick& onClick) {
    if (!node.children.empty()) {
        QMenu* sub = parent.addMenu(MenuText(node.caption));
        Describe(*sub->menuAction(), node);
        std::vector<std::string> chain = parentCaptions;
        chain.push_back(node.caption);
        AddMenuNodes(*sub, node.children, chain, onClick);
        return;
    }
    QAction* action = parent.addAction(MenuText(node.caption));
    Describe(*action, node);
    if (node.isTrack) {
        const QString hint = QString::fromStdString(node.hint);
        action->setData(hint);
        action->setProperty(kHintProperty, hint);
        QObject::connect(action, &QAction::triggered, action,
                         [onClick, parentCaptions, caption = node.caption, hint = node.hint] {
                             if (onClick) {
                                 onClick(parentCaptions, caption, hint);
                             }
                         });
    }
}

}  // namespace

QString MenuText(const std::string& caption) {
    QString text = QString::fromStdString(caption);
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

void AddMenuNodes(QMenu& menu, const std::vector<viewer::MenuNode>& nodes,
                  const std::vector<std::string>& parentCaptions, const TrackClick& onClick) {
    for (const viewer::MenuNode& node : nodes) {
        AddNode(menu, node, parentCaptions, onClick);
    }
}

QMenu* FolderMenu(QMenuBar& bar, const viewer::MenuNode& folder, const TrackClick& onClick) {
    auto* menu = new QMenu(MenuText(folder.caption), &bar);
    Describe(*menu->menuAction(), folder);
    AddMenuNodes(*menu, folder.children, {folder.caption}, onClick);
    return menu;
}

std::vector<QMenu*> AddFolderMenus(QMenuBar& bar, const std::vector<viewer::MenuNode>& folders,
                                   const TrackClick& onClick) {
    // Every folder gets a top-level menu, also an empty (hidden) one.
    std::vector<QMenu*> menus;
    for (const viewer::MenuNode& node : folders) {
        QMenu* menu = FolderMenu(bar, node, onClick);
        bar.addMenu(menu);
        menus.push_back(menu);
    }
    return menus;
}

}  // namespace corvane::ui
