#pragma once
// The strips beside the map panel: the chromosome names at its left, each level with its block
// and scrolling with the map, and a ruler of the shown range above it. Both take the map's
// geometry as it was when the picture was put on screen, so they always describe the picture
// shown, and both paint only what is in view: a genome of 50,000 contigs costs no more than
// one of four chromosomes. Screen readers see each name and each tick label as an item of a
// list (see mapstrips_accessible.cpp).

#include <QRect>
#include <QStaticText>
#include <QString>
#include <QWidget>

class QPainter;
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "map/layout.h"
#include "map/ruler.h"

namespace corvane::ui {

// One name or tick label in view, in the strip's own coordinates.
struct StripItem {
    QString text;   // the whole name, or the tick's label
    QString shown;  // what is painted: the name elided to the strip's width
    QRect rect;     // where it is painted
    QRect hover;    // where the pointer shows its tooltip (the block's rows, full width)
    friend bool operator==(const StripItem&, const StripItem&) = default;
};

// A strip whose content is a list of items; the accessibility bus reads them. The items and
// their laid-out texts are kept until the content changes, so a repaint only draws them.
class MapStrip : public QWidget {
    Q_OBJECT
  public:
    explicit MapStrip(QWidget* parent = nullptr);
    // The items in view, in reading order (top to bottom, left to right).
    const std::vector<StripItem>& Items() const;

  protected:
    // The most texts kept laid out or elided: many views' worth of names, never a whole
    // genome's thousands of contigs.
    static constexpr std::size_t kKeptTexts = 4096;
    virtual std::vector<StripItem> ComputeItems() const = 0;
    // Forgets the items, repaints and tells assistive tools that the items changed.
    void ContentChanged();
    // Draws every item's shown text in its rectangle.
    void PaintItems(QPainter& painter) const;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    mutable bool valid_ = false;
    mutable std::vector<StripItem> items_;
    mutable std::vector<QStaticText> texts_;
    // Texts laid out in the strip's font, by text: a scroll step lays out only the names that
    // come into view. Forgotten when the font changes.
    mutable std::unordered_map<QString, QStaticText> prepared_;
};

// The names of the chromosomes whose blocks are in view, left-aligned in a fixed width.
class NamesStrip : public MapStrip {
    Q_OBJECT
  public:
    // 100 pixels take a name of about 14 characters in the window's 8-point face (chr1,
    // chromosome_12, scaffold_1234, Supercontig_3.12) and cost a 1920-pixel map 5% of its
    // columns; longer names end in "..." with the whole name as tooltip.
    static constexpr int kWidth = 100;
    static constexpr int kMargin = 4;  // blank columns each side of a name

    // name(i): chromosome i's name, for 1 <= i <= C, as the window's genome holds it.
    using NameOf = std::function<std::string_view(int i)>;
    explicit NamesStrip(NameOf name, QWidget* parent = nullptr);

    // The map as put on screen: its blocks' rows and count; shown is false when no picture is
    // on screen (nothing is named then).
    void SetMap(const map::Geometry& geometry, bool shown);
    // The map panel's scroll position: map row y lies at row y - position of the strip.
    void SetScroll(int position);
    int Scroll() const { return scroll_; }

  protected:
    std::vector<StripItem> ComputeItems() const override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // The names as shown (elided to the strip's width in its font), by name. Forgotten when the
    // width or the font changes.
    mutable std::unordered_map<QString, QString> elided_;
    NameOf name_;
    map::Geometry geometry_;
    bool shown_ = false;
    int scroll_ = 0;
};

// Round coordinates of the shown range over the map's columns: labels above, ticks below, each
// tick at the column of its nucleotide (map::RulerTicks).
class RulerStrip : public MapStrip {
    Q_OBJECT
  public:
    static constexpr int kTickLength = 6;
    static constexpr int kLabelGap = 12;  // the least room between two labels

    explicit RulerStrip(QWidget* parent = nullptr);

    void SetMap(const map::Geometry& geometry, bool shown);
    const std::vector<map::RulerTick>& Ticks() const { return ticks_; }
    // Where each tick's label starts, -1 for one left out (see map::RulerLabelLefts).
    const std::vector<int>& LabelLefts() const { return lefts_; }

  protected:
    std::vector<StripItem> ComputeItems() const override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // A character of the labels (digits, separators, units), laid out once for the font.
    struct Glyph {
        QStaticText text;
        int advance = 0;
    };
    const Glyph& GlyphOf(QChar c) const;
    // A label's width: the sum of its characters' advances, as it is drawn.
    int LabelWidth(std::string_view label) const;
    void Recompute();

    mutable std::unordered_map<char16_t, Glyph> glyphs_;

    map::Geometry geometry_;
    bool shown_ = false;
    std::vector<map::RulerTick> ticks_;
    std::vector<int> lefts_;
};

// A white widget holding the panel with the ruler above it and the names at its left, and a
// blank corner between them. The panel keeps its own size rules: it is what remains.
QWidget* PlaceStrips(QWidget* parent, QWidget* panel, NamesStrip* names, RulerStrip* ruler);

}  // namespace corvane::ui
