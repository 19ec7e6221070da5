/*
 * Implements the strips beside the map panel. The base strip builds its item list lazily in
 * Items() and keeps it, with one laid-out text per item, until ContentChanged marks it stale,
 * schedules a repaint and tells accessibility tools. The names strip builds its items from the
 * stored geometry, scroll position and strip height. The ruler strip builds its items from the
 * ticks and label positions that Recompute stores. The setters call ContentChanged only when
 * something the items depend on differs, so a repaint with nothing new only draws, and PlaceStrips
 * puts the two strips and the panel in one grid.
 */
#include "ui/mapstrips.h"

#include <QAccessible>
#include <QEvent>
#include <QGridLayout>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QToolTip>
#include <QTransform>
#include <algorithm>
#include <cstdint>

#include "ui/mapstrips_accessible.h"

namespace corvane::ui {

namespace {

// With auto-fill on, Qt fills the widget with the Window colour before each paintEvent, so the
// strips' paint code draws only text and lines.
void PaintWhite(QWidget& widget) {
    QPalette p = widget.palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    widget.setPalette(p);
    widget.setAutoFillBackground(true);
}

}  // namespace

MapStrip::MapStrip(QWidget* parent) : QWidget(parent) {
    InstallStripAccessibility();
    PaintWhite(*this);
}

// texts_ runs parallel to items_, index by index, so a recompute clears it and PaintItems lays the
// texts out again for the new items.
const std::vector<StripItem>& MapStrip::Items() const {
    if (!valid_) {
        items_ = ComputeItems();
        texts_.clear();
        valid_ = true;
    }
    return items_;
}

void MapStrip::PaintItems(QPainter& painter) const {
    const std::vector<StripItem>& items = Items();
    // After Items() has cleared texts_, the sizes differ whenever the new list has any item, which
    // forces a rebuild even when the count is unchanged.
    if (texts_.size() != items.size()) {
        // Laid out once, when first painted, and drawn from then on until the items change.
        texts_.clear();
        texts_.reserve(items.size());
        // The cache is dropped whole, not trimmed, once it holds more than kKeptTexts entries; the
        // texts of this paint then fill it again.
        if (prepared_.size() > kKeptTexts)
            prepared_.clear();
        for (const StripItem& item : items) {
            auto found = prepared_.find(item.shown);
            if (found == prepared_.end()) {
                QStaticText text(item.shown);
                text.setTextFormat(Qt::PlainText);
                text.prepare(QTransform(), font());
                found = prepared_.emplace(item.shown, std::move(text)).first;
            }
            texts_.push_back(found->second);
        }
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QRect& r = items[i].rect;
        const QSizeF size = texts_[i].size();
        // Each text is centred in its rectangle: a 14-pixel rectangle with a 12-pixel text puts
        // the text 1 pixel below the rectangle's top.
        painter.drawStaticText(QPointF(r.left(), r.top() + (r.height() - size.height()) / 2),
                               texts_[i]);
    }
}

void MapStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ContentChanged();
}

void MapStrip::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        prepared_.clear();
        ContentChanged();
    }
}

// Nothing is recomputed here; the next Items() call, from painting, a tooltip or an accessibility
// query, rebuilds the list.
void MapStrip::ContentChanged() {
    valid_ = false;
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&changed);
    }
}

// --- names -----------------------------------------------------------------------------------

NamesStrip::NamesStrip(NameOf name, QWidget* parent) : MapStrip(parent), name_(std::move(name)) {
    setObjectName(QStringLiteral("NamesStrip"));
    setAccessibleName(QStringLiteral("Chromosome names"));
    setFixedWidth(kWidth);
}

// Only the count, the lane count, the row pitch and shown decide a recompute. A change in any
// other geometry field is stored, but the old items stay until something else calls
// ContentChanged.
void NamesStrip::SetMap(const map::Geometry& geometry, bool shown) {
    const bool same = shown == shown_ && geometry.chromosomeCount == geometry_.chromosomeCount &&
                      geometry.laneCount == geometry_.laneCount &&
                      geometry.rowPitch == geometry_.rowPitch;
    geometry_ = geometry;
    shown_ = shown;
    if (!same)
        ContentChanged();
}

// Each scroll step recomputes the items, because every name's position depends on scroll_.
void NamesStrip::SetScroll(int position) {
    if (position == scroll_)
        return;
    scroll_ = position;
    ContentChanged();
}

std::vector<StripItem> NamesStrip::ComputeItems() const {
    std::vector<StripItem> items;
    const int count = geometry_.chromosomeCount;
    if (!shown_ || count < 1 || !name_)
        return items;
    // The blocks that reach the rows in view, from the geometry's rules (never the picture's
    // pixels: the picture may hold only the rows near the view).
    const std::int64_t top = scroll_;
    const std::int64_t bottom = top + height();
    // ChromosomeAtRow's answer is clamped into 1..count, so rows above the first block or past the
    // last one still give a valid range. The bottom is capped at INT32_MAX before the cast to 32
    // bits.
    const int from = std::clamp(geometry_.ChromosomeAtRow(static_cast<std::int32_t>(
                                    std::max<std::int64_t>(top, geometry_.rowPitch))),
                                1, count);
    const int to = std::clamp(geometry_.ChromosomeAtRow(static_cast<std::int32_t>(
                                  std::min<std::int64_t>(bottom, INT32_MAX))),
                              1, count);
    const QFontMetrics metrics = fontMetrics();
    const int room = width() - 2 * kMargin;
    for (int i = from; i <= to; ++i) {
        // Below the block's two-row separator, as the backbone is.
        const std::int64_t blockTop = std::int64_t{geometry_.BlockTop(i)} + 2 - scroll_;
        const std::int64_t blockBottom = std::int64_t{geometry_.BlockBottom(i)} - scroll_;
        if (blockBottom <= 0 || blockTop >= height())
            continue;
        const std::string_view bytes = name_(i);
        StripItem item;
        item.text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        // The cache is keyed by the whole name, so a name that scrolls back into view is not
        // elided again.
        auto elided = elided_.find(item.text);
        if (elided == elided_.end()) {
            if (elided_.size() > kKeptTexts)
                elided_.clear();
            elided = elided_.emplace(item.text, metrics.elidedText(item.text, Qt::ElideRight, room))
                         .first;
        }
        item.shown = elided->second;
        // Centred on the block; a block partly in view keeps its name in the part in view.
        const std::int64_t centred = blockTop + (blockBottom - blockTop - metrics.height()) / 2;
        const std::int64_t lowest =
            std::min<std::int64_t>(blockBottom, height()) - metrics.height();
        const std::int64_t highest = std::max<std::int64_t>(blockTop, 0);
        const int textTop = static_cast<int>(std::max(highest, std::min(centred, lowest)));
        item.rect = QRect(kMargin, textTop, room, metrics.height());
        // The hover area spans the whole block, even the part out of view, at the full strip
        // width.
        item.hover =
            QRect(0, static_cast<int>(blockTop), width(), static_cast<int>(blockBottom - blockTop));
        items.push_back(std::move(item));
    }
    return items;
}

void NamesStrip::resizeEvent(QResizeEvent* event) {
    // A width change alters the room for names, so the elisions are forgotten before the base
    // class recomputes the items.
    elided_.clear();
    MapStrip::resizeEvent(event);
}

void NamesStrip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        elided_.clear();
    MapStrip::changeEvent(event);
}

void NamesStrip::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    PaintItems(painter);
}

// A tooltip shows only over a name that was shortened. Otherwise any tip is hidden, and the event
// is still reported handled.
bool NamesStrip::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return MapStrip::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    for (const StripItem& item : Items()) {
        if (item.hover.contains(help->pos()) && item.shown != item.text) {
            QToolTip::showText(help->globalPos(), item.text, this, item.hover);
            return true;
        }
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}

// --- ruler -----------------------------------------------------------------------------------

RulerStrip::RulerStrip(QWidget* parent) : MapStrip(parent) {
    setObjectName(QStringLiteral("RulerStrip"));
    setAccessibleName(QStringLiteral("Ruler"));
    setFixedHeight(fontMetrics().height() + kTickLength + 4);
}

// Recompute calls ContentChanged only when the ticks or label positions differ. The base line
// depends on the width and on shown, so a change there repaints on its own.
void RulerStrip::SetMap(const map::Geometry& geometry, bool shown) {
    const bool baseLineMoves = geometry.width != geometry_.width || shown != shown_;
    geometry_ = geometry;
    shown_ = shown;
    Recompute();
    if (baseLineMoves)
        update();
}

void RulerStrip::changeEvent(QEvent* event) {
    // The base call has already cleared prepared_ and marked the items stale. The strip's height
    // then follows the new font, and the ticks are recomputed because label widths have changed.
    MapStrip::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        glyphs_.clear();
        setFixedHeight(fontMetrics().height() + kTickLength + 4);
        Recompute();
    }
}

void RulerStrip::Recompute() {
    std::vector<map::RulerTick> ticks;
    std::vector<int> lefts;
    if (shown_) {
        // Label widths are measured from the same glyph advances used to paint them, so the placed
        // labels match what is drawn.
        const map::LabelWidth width = [this](std::string_view label) { return LabelWidth(label); };
        ticks = map::RulerTicks(geometry_, width, kLabelGap);
        lefts = map::RulerLabelLefts(ticks, width, geometry_.width, kLabelGap);
    }
    if (ticks == ticks_ && lefts == lefts_)
        return;
    ticks_ = std::move(ticks);
    lefts_ = std::move(lefts);
    ContentChanged();
}

std::vector<StripItem> RulerStrip::ComputeItems() const {
    std::vector<StripItem> items;
    const QFontMetrics metrics = fontMetrics();
    for (std::size_t t = 0; t < ticks_.size(); ++t) {
        // A left of -1 marks a label that map::RulerLabelLefts left out; its tick is still drawn,
        // but it gets no item.
        if (lefts_[t] < 0)
            continue;
        StripItem item;
        item.text = QString::fromStdString(ticks_[t].label);
        item.shown = item.text;
        item.rect = QRect(lefts_[t], 1, LabelWidth(ticks_[t].label), metrics.height());
        item.hover = item.rect;
        items.push_back(std::move(item));
    }
    return items;
}

void RulerStrip::paintEvent(QPaintEvent* /*event*/) {
    if (!shown_)
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // The base line lies on the strip's bottom pixel row, and the ticks rise kTickLength rows from
    // it.
    const int base = height() - 1;
    // The base line under the map's columns, and a tick up from it at every round position.
    painter.drawLine(0, base, geometry_.width - 1, base);
    for (const map::RulerTick& tick : ticks_)
        painter.drawLine(tick.x, base - kTickLength, tick.x, base);
    // Labels character by character from glyphs laid out once: a change of range lays out
    // nothing anew.
    for (const StripItem& item : Items()) {
        double x = item.rect.left();
        // Each character is drawn from its cached glyph and x moves by that glyph's advance,
        // matching the sum in LabelWidth.
        for (const QChar c : item.text) {
            const Glyph& glyph = GlyphOf(c);
            painter.drawStaticText(QPointF(x, item.rect.top()), glyph.text);
            x += glyph.advance;
        }
    }
}

const RulerStrip::Glyph& RulerStrip::GlyphOf(QChar c) const {
    // Glyphs are keyed by UTF-16 code unit and are never trimmed; a font change clears the whole
    // cache.
    auto found = glyphs_.find(c.unicode());
    if (found == glyphs_.end()) {
        Glyph glyph;
        glyph.text = QStaticText(QString(c));
        glyph.text.setTextFormat(Qt::PlainText);
        glyph.text.prepare(QTransform(), font());
        glyph.advance = fontMetrics().horizontalAdvance(c);
        found = glyphs_.emplace(c.unicode(), std::move(glyph)).first;
    }
    return found->second;
}

int RulerStrip::LabelWidth(std::string_view label) const {
    int width = 0;
    for (const char c : label)
        width += GlyphOf(QChar(static_cast<uchar>(c))).advance;
    return width;
}

// --- placing ---------------------------------------------------------------------------------

QWidget* PlaceStrips(QWidget* parent, QWidget* panel, NamesStrip* names, RulerStrip* ruler) {
    // The ruler sits in row 0 and the names in column 0. The panel takes cell (1, 1) and, through
    // the stretch factors, all remaining space; cell (0, 0) stays empty and shows the area's
    // white.
    auto* area = new QWidget(parent);
    area->setObjectName(QStringLiteral("MapArea"));
    PaintWhite(*area);
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(ruler, 0, 1);
    grid->addWidget(names, 1, 0);
    grid->addWidget(panel, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    return area;
}

}  // namespace corvane::ui
