/*
 * Exposes a ListingView to assistive technology as one editable multi-line text, translating
 * between the flat UTF-16 offsets the accessibility interface speaks and the view's line and
 * column positions through OffsetOf and PositionAt. Reads go to the view's shown text; edits,
 * selection and cursor moves go back through ReplaceRange and SetCursorPosition, so they behave
 * like the user's own typing and emit the view's signals. Boundary queries decode only the line
 * that holds the offset. ListingViewFactory creates the interface for ListingView objects and
 * returns nullptr for everything else.
 */
#include "ui/listingview_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <climits>
#include <utility>

#include "ui/listingview.h"

namespace corvane::ui {

namespace {

// --- Accessibility -------------------------------------------------------------------------------

class ListingViewAccessible : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
  public:
    explicit ListingViewAccessible(ListingView* view)
        : QAccessibleWidget(view, QAccessible::EditableText) {}

    // This one object implements both text interfaces, so those requests return this object cast
    // to the matching base; any other type is left to the widget base.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The base state is kept, and these flags are forced on so the view is always presented as
    // selectable, editable multi-line text.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = false;
        s.editable = true;
        s.multiLine = true;
        s.selectableText = true;
        s.focusable = true;
        return s;
    }

    // Value builds the whole shown text, so its cost grows with the listing.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return View()->toPlainText();
        return QAccessibleWidget::text(t);
    }

    // At most one selection exists; index 0 reports it as ordered offsets, and any other index or
    // an empty selection reports 0 to 0.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
        const ListingView* v = View();
        if (selectionIndex != 0 || !v->HasSelection())
            return;
        // std::minmax returns references, so cursor and anchor are held in locals first; called on
        // the temporaries from the getters, from and to would dangle.
        const ListingView::Position cursor = v->CursorPosition();
        const ListingView::Position anchor = v->AnchorPosition();
        const auto [from, to] = std::minmax(cursor, anchor);  // references to the two
        *startOffset = Int(v->OffsetOf(from));
        *endOffset = Int(v->OffsetOf(to));
    }
    // Deleting and inserting both go through replaceText, so every edit takes the single
    // ReplaceRange path.
    void deleteText(int startOffset, int endOffset) override {
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        View()->ReplaceRange(View()->PositionAt(startOffset), View()->PositionAt(endOffset), text);
    }
    int selectionCount() const override { return View()->HasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    // Moving the cursor onto itself without keepAnchor pulls the anchor onto it, which empties the
    // selection.
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0)
            View()->SetCursorPosition(View()->CursorPosition());
    }
    // The first call puts both ends at startOffset and the second moves only the cursor, so the
    // anchor stays at startOffset even when endOffset lies before it.
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex != 0)
            return;
        View()->SetCursorPosition(View()->PositionAt(startOffset));
        View()->SetCursorPosition(View()->PositionAt(endOffset), true);
    }
    int cursorPosition() const override { return Int(View()->OffsetOf(View()->CursorPosition())); }
    void setCursorPosition(int position) override {
        View()->SetCursorPosition(View()->PositionAt(position));
    }
    QString text(int startOffset, int endOffset) const override {
        return View()->TextBetween(startOffset, endOffset);
    }
    int characterCount() const override { return Int(View()->CharacterCount()); }
    // The view gives viewport coordinates; the interface expects screen coordinates, hence the
    // shift by the viewport's global origin.
    QRect characterRect(int offset) const override {
        const QRect r = View()->CharacterRect(View()->PositionAt(offset));
        return r.translated(View()->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    // The point arrives in screen coordinates; points outside the viewport yield -1.
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = View()->viewport()->mapFromGlobal(point);
        if (!View()->viewport()->rect().contains(local))
            return -1;
        return Int(View()->OffsetOf(View()->PositionAtPoint(local)));
    }
    // Only the start is brought into sight; the end offset is ignored.
    void scrollToSubstring(int startIndex, int /*endIndex*/) override {
        View()->EnsureVisible(View()->PositionAt(startIndex));
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = offset;
        *endOffset = offset;
        return QString();
    }

    // The boundary queries work on the line that holds the offset, never on the whole text.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override {
        const auto [s, e] = Segment(offset, type);
        *startOffset = s;
        *endOffset = e;
        return text(s, e);
    }
    // Steps one unit before the start of the segment holding offset and returns the segment there;
    // nothing precedes offset 0.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override {
        const int at = Segment(offset, type).first;
        if (at <= 0) {
            *startOffset = *endOffset = 0;
            return QString();
        }
        return textAtOffset(at - 1, type, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override {
        const int at = Segment(offset, type).second;
        if (at >= characterCount()) {
            *startOffset = *endOffset = characterCount();
            return QString();
        }
        return textAtOffset(at, type, startOffset, endOffset);
    }

  private:
    ListingView* View() const { return static_cast<ListingView*>(widget()); }
    // The interface counts in int, so larger offsets saturate at INT_MAX instead of wrapping
    // negative.
    static int Int(qsizetype v) { return static_cast<int>(std::min<qsizetype>(v, INT_MAX)); }

    // Offsets are clamped into [0, count]. For lines "ab" and "cd" (count 5), offset 4 with
    // LineBoundary gives [3, 5): the line plus its break, capped because the last line has none.
    // Offset 2 with a character boundary lands on the break and gives [2, 3).
    std::pair<int, int> Segment(int offset, QAccessible::TextBoundaryType type) const {
        const ListingView* v = View();
        const int count = characterCount();
        offset = std::clamp(offset, 0, count);
        if (type == QAccessible::NoBoundary)
            return {0, count};
        const ListingView::Position at = v->PositionAt(offset);
        const int lineStart = Int(v->OffsetOf({at.line, 0}));
        const QString line = v->Line(at.line);
        const int lineEnd = lineStart + static_cast<int>(line.size());
        if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary)
            return {lineStart, std::min(lineEnd + 1, count)};
        if (at.column >= line.size())  // the line break
            return {lineEnd, std::min(lineEnd + 1, count)};
        QTextBoundaryFinder::BoundaryType kind = QTextBoundaryFinder::Grapheme;
        if (type == QAccessible::WordBoundary)
            kind = QTextBoundaryFinder::Word;
        else if (type == QAccessible::SentenceBoundary)
            kind = QTextBoundaryFinder::Sentence;
        QTextBoundaryFinder finder(kind, line);
        // Starting one past the column and going back finds the segment's start, and going forward
        // from the column finds its end. For "foo bar" at column 5 with Word, this gives 4 and 7,
        // so [4, 7) is "bar". A negative result means no boundary was found, so the line start or
        // end is used instead.
        finder.setPosition(at.column + 1);
        const qsizetype before = finder.toPreviousBoundary();
        finder.setPosition(at.column);
        const qsizetype after = finder.toNextBoundary();
        return {lineStart + static_cast<int>(std::max<qsizetype>(before, 0)),
                lineStart + static_cast<int>(after < 0 ? line.size() : after)};
    }
};

}  // namespace

// The key must name ListingView and qobject_cast must confirm the object's type; otherwise nullptr
// leaves the object to other factories.
QAccessibleInterface* ListingViewFactory(const QString& key, QObject* object) {
    if (key == QLatin1String(ListingView::staticMetaObject.className()))
        if (auto* view = qobject_cast<ListingView*>(object))
            return new ListingViewAccessible(view);
    return nullptr;
}

}  // namespace corvane::ui
