/*
 * A scroll area that shows and edits a listing's lines in fixed-pitch cells, with a caret
 * (cursor_) and a selection anchor (anchor_) as line and column Positions. Keys, mouse clicks,
 * drags and double clicks all work out a target Position and pass it to MoveCursor. MoveCursor
 * clamps it, scrolls it into sight, repaints, and emits the selection and cursor signals and
 * accessibility events. Geometry comes from cellWidth_, lineHeight_ and the scroll bar values, and
 * painting, hit testing and EnsureVisible all share it. Edits go through InsertText and
 * ReplaceRange.
 */
#include "ui/listingview.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>

#include "ui/listing_lines.h"
#include "ui/listingview_accessible.h"

namespace corvane::ui {

namespace {

// A key that types its text: printable characters, without Ctrl or Alt (AltGr still types).
bool IsTyping(const QKeyEvent& key) {
    const QString text = key.text();
    if (text.isEmpty() || (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0)
        return false;
    for (const QChar c : text) {
        // Surrogates are let through because a character outside the BMP arrives as a pair whose
        // halves are not printable on their own.
        if (!c.isPrint() && !c.isSurrogate())
            return false;
    }
    return true;
}

bool IsWordChar(QChar c) {
    // Combining marks count as word characters so that an accent stays in the word of its letter.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.isMark();
}

}  // namespace

bool DrawsFixedPitch(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal w = metrics.horizontalAdvance(QLatin1Char('W'));
    // A face is fixed-pitch here only if wide, narrow and punctuation glyphs advance equally; a
    // zero advance fails the test.
    return w > 0 && metrics.horizontalAdvance(QLatin1Char('i')) == w &&
           metrics.horizontalAdvance(QLatin1Char('M')) == w &&
           metrics.horizontalAdvance(QLatin1Char('.')) == w;
}

QFont ListingFont() {
    // Tried in order: Courier New, the system fixed font, then a few common monospace families;
    // all are set to 11 pixels.
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(11);
    if (DrawsFixedPitch(font))
        return font;
    // A face that only stands in for Courier New may not be fixed-pitch on this machine.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(11);
    if (DrawsFixedPitch(fixed))
        return fixed;
    for (const char* family :
         {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", "Monospace"}) {
        QFont candidate{QString::fromLatin1(family)};
        candidate.setStyleHint(QFont::Monospace);
        candidate.setPixelSize(11);
        if (DrawsFixedPitch(candidate))
            return candidate;
    }
    // If nothing passed the test, the system fixed font is used anyway.
    return fixed;
}

// --- ListingView ---------------------------------------------------------------------------------

ListingView::ListingView(QWidget* parent) : QAbstractScrollArea(parent) {
    // The static's initializer runs once per process, so the accessibility factory is installed by
    // the first ListingView built and never again.
    static const bool installed = [] {
        QAccessible::installFactory(ListingViewFactory);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::StrongFocus);
    // With the input method off, typed text arrives only through keyPressEvent's text.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    // The text state must exist before UpdateMetrics, because UpdateScrollBars reads LineCount and
    // widestCells_.
    SetText({});
    UpdateMetrics();
}

ListingView::~ListingView() = default;

void ListingView::SetCursorPosition(Position at, bool keepAnchor) {
    MoveCursor(at, keepAnchor);
}

void ListingView::selectAll() {
    anchor_ = Position{};
    // The anchor is set to the start and the caret to the end of the last line, and the vertical
    // goal cell is dropped.
    cursor_ = Clamp({LineCount() - 1, LineLength(LineCount() - 1)});
    goalCell_ = -1;
    viewport()->update();
    emit selectionChanged();
    emit cursorPositionChanged();
    NotifyAccessibility(true);
}

void ListingView::copy() const {
    if (HasSelection())
        QGuiApplication::clipboard()->setText(SelectedText());
}

void ListingView::cut() {
    if (!HasSelection())
        return;
    copy();
    // The selection is copied before InsertText with empty text takes its place.
    InsertText(QString());
}

void ListingView::paste() {
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty())
        InsertText(text);
}

// --- Geometry ------------------------------------------------------------------------------------

void ListingView::UpdateMetrics() {
    const QFontMetricsF metrics(font());
    // The advance of a long run, so that rounding in the drawing cannot add up along a line.
    cellWidth_ = std::max(1.0, metrics.horizontalAdvance(QString(100, QLatin1Char('M'))) / 100.0);
    // At least one pixel, because LinesInSight and PositionAtPoint divide by it.
    lineHeight_ = std::max(1, static_cast<int>(std::ceil(metrics.lineSpacing())));
    ascent_ = static_cast<int>(std::ceil(metrics.ascent()));
    UpdateScrollBars();
    viewport()->update();
}

int ListingView::LinesInSight() const {
    // A box shorter than a line still counts one line in sight.
    return std::max(1, viewport()->height() / lineHeight_);
}

void ListingView::UpdateScrollBars() {
    const int inSight = LinesInSight();
    // The last top line lets the final page fill the box: with 100 lines and 30 in sight, the bar
    // ends at 70. It is capped at INT_MAX because the scroll bar takes an int.
    const qsizetype lastTop = std::max<qsizetype>(0, LineCount() - inSight);
    verticalScrollBar()->setRange(0, static_cast<int>(std::min<qsizetype>(lastTop, INT_MAX)));
    verticalScrollBar()->setPageStep(inSight);
    verticalScrollBar()->setSingleStep(1);
    // Room for the caret after the widest line.
    const double width = 2.0 * kMargin + static_cast<double>(widestCells_ + 1) * cellWidth_;
    const double overhang = std::max(0.0, width - viewport()->width());
    horizontalScrollBar()->setRange(
        0, static_cast<int>(std::min<double>(std::ceil(overhang), INT_MAX)));
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
    horizontalScrollBar()->setSingleStep(std::max(1, static_cast<int>(std::lround(cellWidth_))));
}

double ListingView::ColumnX(const QString& line, qsizetype column) const {
    // The result is in viewport coordinates: the margin plus the cells before the column, minus
    // the horizontal scroll.
    return kMargin + static_cast<double>(CellsBefore(line, column)) * cellWidth_ -
           horizontalScrollBar()->value();
}

QRect ListingView::CharacterRect(Position at) const {
    at = Clamp(at);
    const QString line = Line(at.line);
    const double x = ColumnX(line, at.column);
    // At the end of a line there is no next character, so the rectangle is one cell wide.
    const double next = at.column < line.size() ? ColumnX(line, at.column + 1) : x + cellWidth_;
    const int y = static_cast<int>(at.line - verticalScrollBar()->value()) * lineHeight_;
    return QRect(QPoint(static_cast<int>(std::floor(x)), y),
                 QPoint(static_cast<int>(std::ceil(next)) - 1, y + lineHeight_ - 1));
}

ListingView::Position ListingView::PositionAtPoint(QPoint point) const {
    // This rounds down for points above the box as well: with a line height of 14, y = -1 and y =
    // -14 both give row -1 and y = -15 gives -2, where plain division would give 0 for -1.
    const int row = point.y() >= 0 ? point.y() / lineHeight_ : -1 - (-point.y() - 1) / lineHeight_;
    // During a drag past either end, the line clamps to the first or last line.
    const qsizetype line =
        std::clamp<qsizetype>(verticalScrollBar()->value() + row, 0, LineCount() - 1);
    const double cell = (point.x() + horizontalScrollBar()->value() - kMargin) / cellWidth_;
    return {line, ColumnAtCell(Line(line), cell)};
}

void ListingView::EnsureVisible(Position at) {
    at = Clamp(at);
    QScrollBar* v = verticalScrollBar();
    const int inSight = LinesInSight();
    // The view scrolls only as far as needed: a line above comes to the top row, and a line below
    // comes to the last row in sight.
    if (at.line < v->value())
        v->setValue(static_cast<int>(at.line));
    else if (at.line >= v->value() + inSight)
        v->setValue(static_cast<int>(at.line - inSight + 1));
    QScrollBar* h = horizontalScrollBar();
    const double x =
        kMargin + static_cast<double>(CellsBefore(Line(at.line), at.column)) * cellWidth_;
    // The caret's cell and one cell after it are kept in sight horizontally.
    if (x - kMargin < h->value())
        h->setValue(static_cast<int>(std::floor(x - kMargin)));
    else if (x + cellWidth_ > h->value() + viewport()->width())
        h->setValue(static_cast<int>(std::ceil(x + cellWidth_ - viewport()->width())));
}

// --- Painting ------------------------------------------------------------------------------------

void ListingView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPalette& pal = palette();
    painter.fillRect(event->rect(), pal.base());
    painter.setFont(font());

    const qsizetype top = verticalScrollBar()->value();
    const int hx = horizontalScrollBar()->value();
    // Two extra rows cover a line cut off at the bottom and a partial scroll.
    const int rows = viewport()->height() / lineHeight_ + 2;
    // Only the cells in sight are laid out: a line of any length costs its width on screen.
    const auto firstCell = static_cast<qsizetype>(std::max(0.0, (hx - kMargin) / cellWidth_ - 1));
    const auto lastCell =
        static_cast<qsizetype>((hx + viewport()->width() - kMargin) / cellWidth_ + 2);
    // The selection's start and end are ordered, whichever way it was made.
    const auto [from, to] = std::minmax(cursor_, anchor_);
    const bool selecting = from != to;

    for (int row = 0; row < rows && top + row < LineCount(); ++row) {
        const qsizetype i = top + row;
        const QString line = Line(i);
        const int y = row * lineHeight_;

        // The characters in sight, tabs drawn as the blanks that fill them.
        QString shown;
        qsizetype shownFrom = -1;
        ForEachCell(line, [&](qsizetype k, qsizetype cells, qsizetype next) {
            if (k == line.size() || cells >= lastCell)
                return false;
            // Cells left of the view are skipped, and so is a low surrogate that would open the
            // run, so that half a pair is never drawn alone.
            if (cells < firstCell || (shown.isEmpty() && line[k].isLowSurrogate()))
                return true;
            // shownFrom is the cell where the drawn run starts; textX places the run there so it
            // stays on the cell grid.
            if (shownFrom < 0)
                shownFrom = cells;
            if (line[k] == QLatin1Char('\t'))
                shown.append(QString(next - cells, QLatin1Char(' ')));
            else
                shown.append(line[k]);
            return true;
        });
        const double textX = kMargin + static_cast<double>(shownFrom) * cellWidth_ - hx;

        QRectF selected;
        if (selecting && i >= from.line && i <= to.line) {
            const double x0 = ColumnX(line, i == from.line ? from.column : 0);
            double x1 = ColumnX(line, i == to.line ? to.column : line.size());
            if (i < to.line)
                x1 += cellWidth_;  // the selected line break
            selected = QRectF(x0, y, x1 - x0, lineHeight_);
            painter.fillRect(selected, pal.highlight());
        }
        if (shownFrom >= 0) {
            painter.setPen(pal.text().color());
            painter.drawText(QPointF(textX, y + ascent_), shown);
            // The run is drawn again, clipped to the selection, in the highlighted colour, so a
            // selection that starts partway along the run colours only its own part.
            if (!selected.isEmpty()) {
                painter.save();
                painter.setClipRect(selected);
                painter.setPen(pal.highlightedText().color());
                painter.drawText(QPointF(textX, y + ascent_), shown);
                painter.restore();
            }
        }
        // The caret is drawn only while the box has focus; the focus handlers repaint when this
        // changes.
        if (i == cursor_.line && hasFocus()) {
            const double x = ColumnX(line, cursor_.column);
            painter.fillRect(QRectF(x, y, 1, lineHeight_), pal.text());
        }
    }
}

void ListingView::scrollContentsBy(int /*dx*/, int /*dy*/) {
    // Nothing is scrolled pixel by pixel, because paintEvent lays everything out from the current
    // scroll values.
    viewport()->update();
}

void ListingView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void ListingView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // A new font changes cellWidth_, lineHeight_ and ascent_, and with them the scroll ranges.
    if (event->type() == QEvent::FontChange)
        UpdateMetrics();
}

// --- Keys and mouse ------------------------------------------------------------------------------

bool ListingView::event(QEvent* event) {
    // Accepting the override sends these keys to keyPressEvent instead of letting them trigger a
    // window shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The box's own keys win over shortcuts of the window around it.
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll) ||
            key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste) ||
            key->matches(QKeySequence::Delete) || key->key() == Qt::Key_Backspace ||
            key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || IsTyping(*key)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

ListingView::Position ListingView::WordStart(Position at) const {
    const QString line = Line(at.line);
    // The column is clamped first, since a caller may pass a column past the line's end.
    qsizetype c = std::min(at.column, line.size());
    while (c > 0 && IsWordChar(line[c - 1]))
        --c;
    return {at.line, c};
}

ListingView::Position ListingView::WordEnd(Position at) const {
    const QString line = Line(at.line);
    qsizetype c = at.column;
    while (c < line.size() && IsWordChar(line[c]))
        ++c;
    return {at.line, c};
}

void ListingView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        cut();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    // Backspace counts only with no modifier but Shift. It removes the selection, or else the
    // range from PreviousCharacter(cursor_) to the caret.
    if (event->key() == Qt::Key_Backspace && (event->modifiers() & ~Qt::ShiftModifier) == 0) {
        ReplaceRange(HasSelection() ? anchor_ : PreviousCharacter(cursor_), cursor_, QString());
        return;
    }
    if (event->matches(QKeySequence::Delete)) {
        ReplaceRange(HasSelection() ? anchor_ : NextCharacter(cursor_), cursor_, QString());
        return;
    }
    // The keypad modifier is allowed so that the keypad's Enter also inserts a line break.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0) {
        InsertText(QStringLiteral("\n"));
        return;
    }
    if (IsTyping(*event)) {
        InsertText(event->text());
        return;
    }
    enum class Move {
        PrevChar,
        NextChar,
        PrevWord,
        NextWord,
        PrevLine,
        NextLine,
        PrevPage,
        NextPage,
        Home,
        LineEnd,
        Start,
        End
    };
    struct Binding {
        QKeySequence::StandardKey key;
        Move move;
        bool select;
    };
    // The first matching binding wins. The Select variants keep the anchor, so they extend the
    // selection.
    static constexpr Binding kBindings[] = {
        {QKeySequence::MoveToPreviousChar, Move::PrevChar, false},
        {QKeySequence::MoveToNextChar, Move::NextChar, false},
        {QKeySequence::MoveToPreviousWord, Move::PrevWord, false},
        {QKeySequence::MoveToNextWord, Move::NextWord, false},
        {QKeySequence::MoveToPreviousLine, Move::PrevLine, false},
        {QKeySequence::MoveToNextLine, Move::NextLine, false},
        {QKeySequence::MoveToPreviousPage, Move::PrevPage, false},
        {QKeySequence::MoveToNextPage, Move::NextPage, false},
        {QKeySequence::MoveToStartOfLine, Move::Home, false},
        {QKeySequence::MoveToEndOfLine, Move::LineEnd, false},
        {QKeySequence::MoveToStartOfDocument, Move::Start, false},
        {QKeySequence::MoveToEndOfDocument, Move::End, false},
        {QKeySequence::SelectPreviousChar, Move::PrevChar, true},
        {QKeySequence::SelectNextChar, Move::NextChar, true},
        {QKeySequence::SelectPreviousWord, Move::PrevWord, true},
        {QKeySequence::SelectNextWord, Move::NextWord, true},
        {QKeySequence::SelectPreviousLine, Move::PrevLine, true},
        {QKeySequence::SelectNextLine, Move::NextLine, true},
        {QKeySequence::SelectPreviousPage, Move::PrevPage, true},
        {QKeySequence::SelectNextPage, Move::NextPage, true},
        {QKeySequence::SelectStartOfLine, Move::Home, true},
        {QKeySequence::SelectEndOfLine, Move::LineEnd, true},
        {QKeySequence::SelectStartOfDocument, Move::Start, true},
        {QKeySequence::SelectEndOfDocument, Move::End, true},
    };
    const Binding* binding = nullptr;
    for (const Binding& b : kBindings) {
        if (event->matches(b.key)) {
            binding = &b;
            break;
        }
    }
    // An unbound key is ignored so that it reaches the parent widget.
    if (binding == nullptr) {
        event->ignore();
        return;
    }
    const bool select = binding->select;
    const auto [from, to] = std::minmax(cursor_, anchor_);
    Position at = cursor_;
    const QString line = Line(at.line);
    // The goal cell survives successive vertical moves. A caret at cell 20 that moves down onto a
    // 5-cell line lands at its end, and moving down again onto a long line brings it back to cell
    // 20.
    auto vertical = [&](qsizetype lines) {
        if (goalCell_ < 0)
            goalCell_ = static_cast<double>(CellsBefore(line, at.column));
        const qsizetype target = std::clamp<qsizetype>(at.line + lines, 0, LineCount() - 1);
        return Position{target, ColumnAtCell(Line(target), goalCell_)};
    };
    bool keepGoal = false;
    switch (binding->move) {
        case Move::PrevChar:
            // Without Shift, Left on a selection collapses it to its start instead of moving.
            if (!select && HasSelection())
                at = from;
            else if (at.column > 0)
                at.column -= at.column > 1 && line[at.column - 1].isLowSurrogate() &&
                                     line[at.column - 2].isHighSurrogate()
                                 ? 2
                                 : 1;
            else if (at.line > 0)
                at = {at.line - 1, LineLength(at.line - 1)};
            break;
        case Move::NextChar:
            if (!select && HasSelection())
                at = to;
            else if (at.column < line.size())
                at.column += at.column + 1 < line.size() && line[at.column].isHighSurrogate() &&
                                     line[at.column + 1].isLowSurrogate()
                                 ? 2
                                 : 1;
            else if (at.line + 1 < LineCount())
                at = {at.line + 1, 0};
            break;
        case Move::PrevWord:
            if (at.column == 0) {
                if (at.line > 0)
                    at = {at.line - 1, LineLength(at.line - 1)};
                break;
            }
            // Non-word characters are skipped first, so the caret lands at the start of the word
            // before them.
            while (at.column > 0 && !IsWordChar(line[at.column - 1]))
                --at.column;
            at = WordStart(at);
            break;
        case Move::NextWord:
            if (at.column >= line.size()) {
                if (at.line + 1 < LineCount())
                    at = {at.line + 1, 0};
                break;
            }
            // The caret moves to the end of the current word, then past the non-word characters to
            // the start of the next word.
            at = WordEnd(at);
            while (at.column < line.size() && !IsWordChar(line[at.column]))
                ++at.column;
            break;
        case Move::PrevLine:
            at = vertical(-1);
            keepGoal = true;
            break;
        case Move::NextLine:
            at = vertical(1);
            keepGoal = true;
            break;
        case Move::PrevPage:
        case Move::NextPage: {
            const int page = binding->move == Move::NextPage ? LinesInSight() : -LinesInSight();
            at = vertical(page);
            keepGoal = true;
            // A page move also scrolls the view by a page, and QScrollBar clamps the new value to
            // its range.
            verticalScrollBar()->setValue(verticalScrollBar()->value() + page);
            break;
        }
        case Move::Home:
            at.column = 0;
            break;
        case Move::LineEnd:
            at.column = line.size();
            break;
        case Move::Start:
            at = Position{};
            break;
        case Move::End:
            at = {LineCount() - 1, LineLength(LineCount() - 1)};
            break;
    }
    // Only vertical moves keep the goal cell; every other move drops it.
    MoveCursor(at, select, keepGoal);
}

void ListingView::MoveCursor(Position to, bool keepAnchor, bool keepGoalColumn) {
    const bool hadSelection = HasSelection();
    const Position oldCursor = cursor_;
    const Position oldAnchor = anchor_;
    // Clamp brings an out-of-range target back inside the text before anything else uses it.
    cursor_ = Clamp(to);
    if (!keepAnchor)
        anchor_ = cursor_;
    if (!keepGoalColumn)
        goalCell_ = -1;
    EnsureVisible(cursor_);
    viewport()->update();
    // selectionChanged is sent only when a selection existed before or after and one of its ends
    // moved. A plain caret move emits only cursorPositionChanged.
    const bool selectionMoved =
        (hadSelection || HasSelection()) && (oldCursor != cursor_ || oldAnchor != anchor_);
    if (selectionMoved)
        emit selectionChanged();
    if (oldCursor != cursor_)
        emit cursorPositionChanged();
    NotifyAccessibility(selectionMoved);
}

void ListingView::NotifyAccessibility(bool selectionMoved) {
    // Nothing is built while no assistive technology is listening.
    if (!QAccessible::isActive())
        return;
    // Accessibility events take int offsets, so the offsets are capped at INT_MAX.
    const int cursor = static_cast<int>(std::min<qsizetype>(OffsetOf(cursor_), INT_MAX));
    QAccessibleTextCursorEvent moved(this, cursor);
    QAccessible::updateAccessibility(&moved);
    if (selectionMoved) {
        const auto [from, to] = std::minmax(cursor_, anchor_);
        QAccessibleTextSelectionEvent selection(
            this, static_cast<int>(std::min<qsizetype>(OffsetOf(from), INT_MAX)),
            static_cast<int>(std::min<qsizetype>(OffsetOf(to), INT_MAX)));
        selection.setCursorPosition(cursor);
        QAccessible::updateAccessibility(&selection);
    }
}

void ListingView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    MoveCursor(PositionAtPoint(event->position().toPoint()),
               (event->modifiers() & Qt::ShiftModifier) != 0);
    dragging_ = true;
    dragPoint_ = event->position().toPoint();
    // The 50 ms timer drives scrolling while the drag is held outside the box.
    autoScroll_.start(50, this);
}

void ListingView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || (event->buttons() & Qt::LeftButton) == 0)
        return;
    dragPoint_ = event->position().toPoint();
    MoveCursor(PositionAtPoint(dragPoint_), true);
}

void ListingView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_)
        return;
    dragging_ = false;
    autoScroll_.stop();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Where the platform has a selection clipboard, a finished drag selection is put on it.
    if (HasSelection() && clipboard->supportsSelection())
        clipboard->setText(SelectedText(), QClipboard::Selection);
}

void ListingView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const Position at = PositionAtPoint(event->position().toPoint());
    // The anchor goes to the word's start and the caret to its end. A click between non-word
    // characters selects nothing.
    MoveCursor(WordStart(at), false);
    MoveCursor(WordEnd(at), true);
}

void ListingView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != autoScroll_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    // While the button is held outside the box, the selection goes on growing that way.
    if (dragging_ && !viewport()->rect().contains(dragPoint_))
        MoveCursor(PositionAtPoint(dragPoint_), true);
}

void ListingView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* cutAction = menu.addAction(tr("Cu&t"), this, &ListingView::cut);
    cutAction->setShortcut(QKeySequence::Cut);
    // Cut, Copy and Delete are enabled only when there is a selection, and Paste only when the
    // clipboard holds text.
    cutAction->setEnabled(HasSelection());
    QAction* copyAction = menu.addAction(tr("&Copy"), this, &ListingView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(HasSelection());
    QAction* pasteAction = menu.addAction(tr("&Paste"), this, &ListingView::paste);
    pasteAction->setShortcut(QKeySequence::Paste);
    pasteAction->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    // Delete inserts empty text in place of the selection.
    QAction* deleteAction = menu.addAction(tr("Delete"), this, [this] { InsertText(QString()); });
    deleteAction->setEnabled(HasSelection());
    menu.addSeparator();
    QAction* all = menu.addAction(tr("Select All"), this, &ListingView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}

void ListingView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // This repaints so the caret appears now that the box has focus.
    viewport()->update();
}

void ListingView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // This repaints so the caret disappears now that the box has lost focus.
    viewport()->update();
}

}  // namespace corvane::ui
