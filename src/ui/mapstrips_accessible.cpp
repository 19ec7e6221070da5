/*
 * Exposes each MapStrip widget to assistive tools as a list whose children are the strip's current
 * items. A factory installed once gives every MapStrip a list interface, which registers one item
 * interface per position when that position is first asked for and keeps their ids until the list
 * interface is destroyed. An item interface holds only the strip and its index, and reads the
 * strip's items afresh on each query.
 */
#include "ui/mapstrips_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QStringList>
#include <QWindow>
#include <optional>
#include <vector>

#include "ui/mapstrips.h"

namespace corvane::ui {

namespace {

// One item of a strip, read from the strip each time it is asked (the items follow the map).
class StripItemAccessible : public QAccessibleInterface {
  public:
    StripItemAccessible(MapStrip* strip, int index) : strip_(strip), index_(index) {}

    // Invalid once the strip is destroyed, because the QPointer then reads as null.
    bool isValid() const override { return strip_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return strip_ != nullptr ? strip_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return strip_ != nullptr ? QAccessible::queryAccessibleInterface(strip_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        const auto item = Item();
        if (!item)
            return {};
        if (t == QAccessible::Name)
            return item->text;
        // The description appears only when the shown text differs from the full text.
        if (t == QAccessible::Description && item->shown != item->text)
            return QStringLiteral("Shown as ") + item->shown;
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const auto item = Item();
        if (!item)
            return {};
        // The item's rect is in strip coordinates; accessibility rects are global, so only the
        // corner is mapped.
        return QRect(strip_->mapToGlobal(item->rect.topLeft()), item->rect.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        // An index past the current item count, such as 5 when the strip now holds 3 items,
        // reports invisible rather than invalid.
        s.invisible = !Item().has_value();
        return s;
    }

  private:
    // Copies the strip's whole item list on every call and gives nullopt when the strip is gone or
    // the index is past the end.
    std::optional<StripItem> Item() const {
        const MapStrip* strip = strip_.data();
        if (strip == nullptr)
            return std::nullopt;
        std::vector<StripItem> items = strip->Items();
        if (index_ >= static_cast<int>(items.size()))
            return std::nullopt;
        return std::move(items[static_cast<std::size_t>(index_)]);
    }

    QPointer<MapStrip> strip_;
    int index_;
};

// The strip as a list of its items in view; its value is their texts, one a line.
class MapStripAccessible : public QAccessibleWidget {
  public:
    explicit MapStripAccessible(MapStrip* strip) : QAccessibleWidget(strip, QAccessible::List) {}
    // Registered interfaces are deleted here, since nothing else owns them.
    ~MapStripAccessible() override {
        for (const QAccessible::Id id : ids_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return static_cast<int>(Strip()->Items().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        // One interface per place in the list, made when first asked for and kept while the
        // strip lives: it reads whatever item stands at its place.
        while (static_cast<int>(ids_.size()) <= index)
            ids_.push_back(QAccessible::registerAccessibleInterface(
                new StripItemAccessible(Strip(), static_cast<int>(ids_.size()))));
        // Ids past the current count are kept: if the count drops from 5 to 3, places 3 and 4 keep
        // their interfaces and report invisible.
        return QAccessible::accessibleInterface(ids_[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const int count = childCount();
        // Limited to the current count, so a kept interface beyond it gives -1.
        for (int i = 0; i < count && i < static_cast<int>(ids_.size()); ++i)
            if (QAccessible::accessibleInterface(ids_[static_cast<std::size_t>(i)]) == child)
                return i;
        return -1;
    }
    // x and y are screen coordinates; the hit test uses each item's hover area, not its drawn
    // rect.
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = Strip()->mapFromGlobal(QPoint(x, y));
        const std::vector<StripItem> items = Strip()->Items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].hover.contains(local))
                return child(static_cast<int>(i));
        return nullptr;
    }
    QString text(QAccessible::Text t) const override {
        // Value and Description both give the item texts joined by newlines, so two items "a" and
        // "b" give "a\nb".
        if (t == QAccessible::Value || t == QAccessible::Description) {
            QStringList texts;
            for (const StripItem& item : Strip()->Items())
                texts << item.text;
            return texts.join(QLatin1Char('\n'));
        }
        return QAccessibleWidget::text(t);
    }

  private:
    // The cast holds because the factory creates this class only for a MapStrip.
    MapStrip* Strip() const { return static_cast<MapStrip*>(widget()); }
    mutable std::vector<QAccessible::Id> ids_;
};

QAccessibleInterface* StripFactory(const QString& /*className*/, QObject* object) {
    // Any other object gets nullptr, so Qt falls back to its other factories and default
    // interfaces.
    if (auto* strip = qobject_cast<MapStrip*>(object))
        return new MapStripAccessible(strip);
    return nullptr;
}

}  // namespace

void InstallStripAccessibility() {
    // A function-local static is initialised once, so only the first call installs the factory.
    static const bool installed = [] {
        QAccessible::installFactory(StripFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace corvane::ui
