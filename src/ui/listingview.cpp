#include "ui/listingview.h"

#include <QAccessible>
#include <QAccessibleWidget>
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
#include <QTextBoundaryFinder>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

namespace corvane::ui {

namespace {

// The length of the well-formed UTF-8 sequence at p (n bytes left, p[0] >= 0x80), or 0 when
// the bytes there are no well-formed sequence (a stray continuation byte, an overlong form, a
// surrogate, a value above U+10FFFF or a cut sequence).
int Utf8SequenceLength(const unsigned char* p, std::size_t n) {
    const unsigned c = p[0];
    auto tail = [&](std::size_t i, unsigned lo, unsigned hi) {
        return i < n && p[i] >= lo && p[i] <= hi;
    };
    if (c >= 0xC2 && c <= 0xDF)
        return tail(1, 0x80, 0xBF) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned lo = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = c == 0xED ? 0x9F : 0xBF;
        return tail(1, lo, hi) && tail(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned lo = c == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = c == 0xF4 ? 0x8F : 0xBF;
        return tail(1, lo, hi) && tail(2, 0x80, 0xBF) && tail(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

qsizetype NextTab(qsizetype cells) {
    return (cells / ListingView::kTabCells + 1) * ListingView::kTabCells;
}

struct LineScan {
    bool utf8;
    qsizetype units;  // UTF-16 units as shown
    qsizetype cells;  // character cells, tabs expanded
};

LineScan ScanLatin1(std::string_view bytes) {
    qsizetype cells = 0;
    for (const char c : bytes)
        cells = c == '\t' ? NextTab(cells) : cells + 1;
    return {false, static_cast<qsizetype>(bytes.size()), cells};
}

// How one line is shown: as UTF-8 when it is well-formed, else as Latin-1.
LineScan ScanLine(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    qsizetype units = 0;
    qsizetype cells = 0;
    std::size_t i = 0;
    while (i < n) {
        const unsigned c = p[i];
        if (c < 0x80) {
            cells = c == '\t' ? NextTab(cells) : cells + 1;
            ++units;
            ++i;
            continue;
        }
        const int length = Utf8SequenceLength(p + i, n - i);
        if (length == 0)
            return ScanLatin1(bytes);
        units += length == 4 ? 2 : 1;
        ++cells;
        i += static_cast<std::size_t>(length);
    }
    return {true, units, cells};
}

QString DecodeLine(std::string_view bytes) {
    const auto size = static_cast<qsizetype>(bytes.size());
    return ScanLine(bytes).utf8 ? QString::fromUtf8(bytes.data(), size)
                                : QString::fromLatin1(bytes.data(), size);
}

// The bytes of the first `units` UTF-16 units of a line as shown.
std::size_t BytesOfPrefix(std::string_view bytes, qsizetype units) {
    if (!ScanLine(bytes).utf8)
        return static_cast<std::size_t>(units);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    while (units > 0 && i < bytes.size()) {
        const int length = p[i] < 0x80 ? 1 : Utf8SequenceLength(p + i, bytes.size() - i);
        units -= length == 4 ? 2 : 1;
        i += static_cast<std::size_t>(std::max(length, 1));
    }
    return i;
}

// A key that types its text: printable characters, without Ctrl or Alt (AltGr still types).
bool IsTyping(const QKeyEvent& key) {
    const QString text = key.text();
    if (text.isEmpty() || (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0)
        return false;
    for (const QChar c : text) {
        if (!c.isPrint() && !c.isSurrogate())
            return false;
    }
    return true;
}

bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.isMark();
}

// The cells before each column of a shown line follow from its characters: a tab moves to the
// next tab stop, a surrogate pair takes one cell, every other character one.
template <class F>
void ForEachCell(const QString& line, F&& f) {
    qsizetype cells = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        qsizetype next = cells;
        if (c == QLatin1Char('\t'))
            next = NextTab(cells);
        else if (!c.isLowSurrogate() || i == 0 || !line[i - 1].isHighSurrogate())
            next = cells + 1;
        if (!f(i, cells, next))
            return;
        cells = next;
    }
    f(line.size(), cells, cells);
}

qsizetype CellsBefore(const QString& line, qsizetype column) {
    qsizetype result = 0;
    ForEachCell(line, [&](qsizetype i, qsizetype cells, qsizetype) {
        result = cells;
        return i < column;
    });
    return result;
}

// The column whose left edge lies nearest to the cell position.
qsizetype ColumnAtCell(const QString& line, double cell) {
    qsizetype result = line.size();
    ForEachCell(line, [&](qsizetype i, qsizetype cells, qsizetype next) {
        if (i == line.size() || cell < (cells + next) / 2.0) {
            result = i;
            return false;
        }
        return true;
    });
    if (result > 0 && result < line.size() && line[result].isLowSurrogate() &&
        line[result - 1].isHighSurrogate())
        --result;
    return result;
}

// --- Accessibility -------------------------------------------------------------------------------

class ListingViewAccessible : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
  public:
    explicit ListingViewAccessible(ListingView* view)
        : QAccessibleWidget(view, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = false;
        s.editable = true;
        s.multiLine = true;
        s.selectableText = true;
        s.focusable = true;
        return s;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return View()->toPlainText();
        return QAccessibleWidget::text(t);
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
        const ListingView* v = View();
        if (selectionIndex != 0 || !v->HasSelection())
            return;
        const ListingView::Position cursor = v->CursorPosition();
        const ListingView::Position anchor = v->AnchorPosition();
        const auto [from, to] = std::minmax(cursor, anchor);  // references to the two
        *startOffset = Int(v->OffsetOf(from));
        *endOffset = Int(v->OffsetOf(to));
    }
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
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0)
            View()->SetCursorPosition(View()->CursorPosition());
    }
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
    QRect characterRect(int offset) const override {
        const QRect r = View()->CharacterRect(View()->PositionAt(offset));
        return r.translated(View()->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = View()->viewport()->mapFromGlobal(point);
        if (!View()->viewport()->rect().contains(local))
            return -1;
        return Int(View()->OffsetOf(View()->PositionAtPoint(local)));
    }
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
    static int Int(qsizetype v) { return static_cast<int>(std::min<qsizetype>(v, INT_MAX)); }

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
        finder.setPosition(at.column + 1);
        const qsizetype before = finder.toPreviousBoundary();
        finder.setPosition(at.column);
        const qsizetype after = finder.toNextBoundary();
        return {lineStart + static_cast<int>(std::max<qsizetype>(before, 0)),
                lineStart + static_cast<int>(after < 0 ? line.size() : after)};
    }
};

QAccessibleInterface* ListingViewFactory(const QString& key, QObject* object) {
    if (key == QLatin1String(ListingView::staticMetaObject.className()))
        if (auto* view = qobject_cast<ListingView*>(object))
            return new ListingViewAccessible(view);
    return nullptr;
}

}  // namespace

bool DrawsFixedPitch(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal w = metrics.horizontalAdvance(QLatin1Char('W'));
    return w > 0 && metrics.horizontalAdvance(QLatin1Char('i')) == w &&
           metrics.horizontalAdvance(QLatin1Char('M')) == w &&
           metrics.horizontalAdvance(QLatin1Char('.')) == w;
}

QFont ListingFont() {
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
    return fixed;
}

// --- ListingView ---------------------------------------------------------------------------------

ListingView::ListingView(QWidget* parent) : QAbstractScrollArea(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(ListingViewFactory);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    SetText({});
    UpdateMetrics();
}

ListingView::~ListingView() = default;

void ListingView::SetText(std::string text) {
    text_ = std::move(text);
    std::string_view all = text_;
    finalBreak_ = !all.empty() && all.back() == '\n';
    if (finalBreak_)
        all.remove_suffix(1);
    const std::size_t count =
        static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) + 1;
    lines_.clear();
    strideOffsets_.clear();
    edits_.clear();
    freeEdits_.clear();
    lines_.shrink_to_fit();
    strideOffsets_.shrink_to_fit();
    edits_.shrink_to_fit();
    freeEdits_.shrink_to_fit();
    edited_ = false;
    lines_.reserve(count);
    strideOffsets_.reserve(count / static_cast<std::size_t>(kStride) + 1);
    widestCells_ = 0;
    qsizetype offset = 0;
    std::size_t start = 0;
    while (true) {
        const void* found = std::memchr(all.data() + start, '\n', all.size() - start);
        const std::size_t end =
            found != nullptr
                ? static_cast<std::size_t>(static_cast<const char*>(found) - all.data())
                : all.size();
        const LineScan scan = ScanLine(all.substr(start, end - start));
        if (lines_.size() % static_cast<std::size_t>(kStride) == 0)
            strideOffsets_.push_back(offset);
        lines_.push_back({start, end - start});
        widestCells_ = std::max(widestCells_, scan.cells);
        offset += scan.units;
        if (found == nullptr)
            break;
        ++offset;  // the line break
        start = end + 1;
    }
    characterCount_ = offset;
    cursor_ = anchor_ = Position{};
    goalCell_ = -1;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    UpdateScrollBars();
    viewport()->update();
    emit selectionChanged();
    emit cursorPositionChanged();
    emit textChanged();
    NotifyAccessibility(true);
}

std::string ListingView::Text() const {
    if (!edited_)
        return text_;
    std::size_t size = finalBreak_ ? 1 : 0;
    for (qsizetype i = 0; i < LineCount(); ++i)
        size += LineBytes(i).size() + (i > 0 ? 1 : 0);
    std::string out;
    out.reserve(size);
    for (qsizetype i = 0; i < LineCount(); ++i) {
        if (i > 0)
            out += '\n';
        out += LineBytes(i);
    }
    if (finalBreak_)
        out += '\n';
    return out;
}

std::string_view ListingView::LineBytes(qsizetype i) const {
    const LineRecord& r = lines_[static_cast<std::size_t>(i)];
    if ((r.size & kEdited) != 0)
        return edits_[r.start];
    return std::string_view(text_).substr(r.start, r.size);
}

qsizetype ListingView::LineLength(qsizetype i) const {
    return ScanLine(LineBytes(i)).units;
}

qsizetype ListingView::LineOffset(qsizetype i) const {
    qsizetype line = i / kStride * kStride;
    qsizetype offset = strideOffsets_[static_cast<std::size_t>(i / kStride)];
    for (; line < i; ++line)
        offset += LineLength(line) + 1;
    return offset;
}

QString ListingView::Line(qsizetype i) const {
    if (i < 0 || i >= LineCount())
        return QString();
    return DecodeLine(LineBytes(i));
}

qsizetype ListingView::CharacterCount() const {
    return characterCount_;
}

QString ListingView::TextBetween(qsizetype start, qsizetype end) const {
    start = std::clamp<qsizetype>(start, 0, characterCount_);
    end = std::clamp<qsizetype>(end, start, characterCount_);
    QString out;
    out.reserve(end - start);
    Position at = PositionAt(start);
    qsizetype left = end - start;
    while (left > 0) {
        const QString line = Line(at.line);
        const qsizetype take = std::min(left, line.size() - at.column);
        out.append(QStringView(line).mid(at.column, take));
        left -= take;
        if (left > 0) {
            out.append(QLatin1Char('\n'));
            --left;
        }
        at = {at.line + 1, 0};
    }
    return out;
}

QString ListingView::toPlainText() const {
    return TextBetween(0, characterCount_);
}

QString ListingView::SelectedText() const {
    const auto [from, to] = std::minmax(cursor_, anchor_);
    return TextBetween(OffsetOf(from), OffsetOf(to));
}

qsizetype ListingView::OffsetOf(Position at) const {
    at = Clamp(at);
    return LineOffset(at.line) + at.column;
}

ListingView::Position ListingView::PositionAt(qsizetype offset) const {
    offset = std::clamp<qsizetype>(offset, 0, characterCount_);
    const auto stride = std::upper_bound(strideOffsets_.begin(), strideOffsets_.end(), offset) - 1;
    qsizetype line = static_cast<qsizetype>(stride - strideOffsets_.begin()) * kStride;
    qsizetype start = *stride;
    // A line's break belongs to it: offsets start .. start + length lie on the line.
    for (;; ++line) {
        const qsizetype length = LineLength(line);
        if (offset <= start + length || line + 1 == LineCount())
            return Clamp({line, offset - start});
        start += length + 1;
    }
}

ListingView::Position ListingView::Clamp(Position at) const {
    at.line = std::clamp<qsizetype>(at.line, 0, LineCount() - 1);
    at.column = std::clamp<qsizetype>(at.column, 0, LineLength(at.line));
    return at;
}

void ListingView::SetCursorPosition(Position at, bool keepAnchor) {
    MoveCursor(at, keepAnchor);
}

void ListingView::selectAll() {
    anchor_ = Position{};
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
    InsertText(QString());
}

void ListingView::paste() {
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty())
        InsertText(text);
}

// --- Editing -------------------------------------------------------------------------------------

ListingView::Position ListingView::PreviousCharacter(Position at) const {
    at = Clamp(at);
    if (at.column == 0)
        return at.line > 0 ? Position{at.line - 1, LineLength(at.line - 1)} : at;
    const QString line = Line(at.line);
    const bool pair = at.column > 1 && line[at.column - 1].isLowSurrogate() &&
                      line[at.column - 2].isHighSurrogate();
    return {at.line, at.column - (pair ? 2 : 1)};
}

ListingView::Position ListingView::NextCharacter(Position at) const {
    at = Clamp(at);
    const QString line = Line(at.line);
    if (at.column >= line.size())
        return at.line + 1 < LineCount() ? Position{at.line + 1, 0} : at;
    const bool pair = at.column + 1 < line.size() && line[at.column].isHighSurrogate() &&
                      line[at.column + 1].isLowSurrogate();
    return {at.line, at.column + (pair ? 2 : 1)};
}

ListingView::LineRecord ListingView::MakeRecord(const QString& shown, const LineRecord* span) {
    // Text that the original bytes already show keeps them: an untouched piece of a line stays
    // byte for byte what the listing holds, Latin-1 or not.
    if (span != nullptr &&
        DecodeLine(std::string_view(text_).substr(span->start, span->size)) == shown)
        return *span;
    std::uint64_t slot = 0;
    if (freeEdits_.empty()) {
        slot = edits_.size();
        edits_.push_back(shown.toStdString());
    } else {
        slot = freeEdits_.back();
        freeEdits_.pop_back();
        edits_[slot] = shown.toStdString();
    }
    return {slot, kEdited};
}

void ListingView::ReleaseEdits(qsizetype first, qsizetype last) {
    for (qsizetype i = first; i < last; ++i) {
        const LineRecord& r = lines_[static_cast<std::size_t>(i)];
        if ((r.size & kEdited) != 0) {
            edits_[r.start] = std::string();
            freeEdits_.push_back(r.start);
        }
    }
}

void ListingView::ReplaceRange(Position from, Position to, const QString& text) {
    from = Clamp(from);
    to = Clamp(to);
    if (to < from)
        std::swap(from, to);
    QString inserted = text;
    inserted.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (from == to && inserted.isEmpty())
        return;
    const qsizetype start = OffsetOf(from);
    const qsizetype removedChars = OffsetOf(to) - start;
    const QString removed =
        QAccessible::isActive() ? TextBetween(start, start + removedChars) : QString();
    const QString firstLine = Line(from.line);
    const QString lastLine = from.line == to.line ? firstLine : Line(to.line);
    const QString head = firstLine.left(from.column);
    const QString tail = lastLine.mid(to.column);
    const QStringList pieces = (head + inserted + tail).split(QLatin1Char('\n'));

    // Where the first piece is the untouched start of its line, or the last piece the untouched
    // end of its line, they may keep the original bytes.
    const LineRecord firstRecord = lines_[static_cast<std::size_t>(from.line)];
    const LineRecord lastRecord = lines_[static_cast<std::size_t>(to.line)];
    std::optional<LineRecord> headSpan;
    std::optional<LineRecord> tailSpan;
    if ((firstRecord.size & kEdited) == 0) {
        const std::size_t bytes = BytesOfPrefix(LineBytes(from.line), from.column);
        headSpan = LineRecord{firstRecord.start, bytes};
    }
    if ((lastRecord.size & kEdited) == 0) {
        const std::size_t bytes = BytesOfPrefix(LineBytes(to.line), to.column);
        tailSpan = LineRecord{lastRecord.start + bytes, lastRecord.size - bytes};
    }
    ReleaseEdits(from.line, to.line + 1);
    std::vector<LineRecord> fresh;
    fresh.reserve(static_cast<std::size_t>(pieces.size()));
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        const LineRecord* span = nullptr;
        if (k == 0 && headSpan && pieces[k] == head)
            span = &*headSpan;
        else if (k + 1 == pieces.size() && tailSpan && pieces[k] == tail)
            span = &*tailSpan;
        else if (pieces.size() == 1 && (firstRecord.size & kEdited) == 0 && from.line == to.line &&
                 pieces[k] == firstLine)
            span = &firstRecord;
        fresh.push_back(MakeRecord(pieces[k], span));
        widestCells_ = std::max(widestCells_, CellsBefore(pieces[k], pieces[k].size()));
    }

    const auto oldCount = to.line - from.line + 1;
    const auto newCount = static_cast<qsizetype>(fresh.size());
    const auto at = lines_.begin() + from.line;
    const qsizetype common = std::min(oldCount, newCount);
    std::copy(fresh.begin(), fresh.begin() + common, at);
    if (newCount > oldCount)
        lines_.insert(at + common, fresh.begin() + common, fresh.end());
    else if (newCount < oldCount)
        lines_.erase(at + common, at + oldCount);

    const qsizetype insertedChars = inserted.size();
    Reindex(from.line, from.line + newCount, newCount - oldCount, insertedChars - removedChars);
    edited_ = true;

    const Position after{from.line + newCount - 1, pieces.back().size() - tail.size()};
    UpdateScrollBars();
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent update(
            this, static_cast<int>(std::min<qsizetype>(start, INT_MAX)), removed, inserted);
        QAccessible::updateAccessibility(&update);
    }
    emit textChanged();
    const bool hadSelection = HasSelection();
    cursor_ = anchor_ = from;  // so that the move below reports a cleared selection
    MoveCursor(after, false);
    if (hadSelection)
        emit selectionChanged();
    viewport()->update();
}

void ListingView::Reindex(qsizetype first, qsizetype changedEnd, qsizetype addedLines,
                          qsizetype addedChars) {
    // The stride that holds the first changed line starts at or before it: its offset stands.
    const qsizetype base = first / kStride;
    const std::vector<qsizetype> old = std::move(strideOffsets_);
    const auto oldStrides = static_cast<qsizetype>(old.size());
    const qsizetype strides = (LineCount() + kStride - 1) / kStride;
    strideOffsets_.clear();
    strideOffsets_.reserve(static_cast<std::size_t>(strides));
    strideOffsets_.assign(old.begin(), old.begin() + base + 1);
    // The lines after the change are the old ones moved by addedLines: a stride that starts
    // there starts where its line started before, plus the characters added. That start is
    // counted from the nearer old stride on the same side of the change, so one typed line
    // break costs a line or two per stride, not the whole text.
    const qsizetype oldChangedEnd = changedEnd - addedLines;
    auto oldLength = [&](qsizetype m) { return LineLength(m + addedLines) + 1; };
    for (qsizetype k = base + 1; k < strides; ++k) {
        const qsizetype start = k * kStride;
        qsizetype offset = 0;
        bool known = false;
        if (start >= changedEnd) {
            const qsizetype j = start - addedLines;  // the same line before the change
            const qsizetype q = j / kStride;
            const qsizetype r = j % kStride;
            const bool backward = q * kStride >= oldChangedEnd && q < oldStrides;
            const bool forward = q + 1 < oldStrides;
            if (backward && (r <= kStride / 2 || !forward)) {
                offset = old[static_cast<std::size_t>(q)];
                for (qsizetype m = q * kStride; m < j; ++m)
                    offset += oldLength(m);
                known = true;
            } else if (forward) {
                offset = old[static_cast<std::size_t>(q + 1)];
                for (qsizetype m = j; m < (q + 1) * kStride; ++m)
                    offset -= oldLength(m);
                known = true;
            }
            offset += addedChars;
        }
        if (!known) {  // among or just after the rewritten lines: counted line by line
            offset = strideOffsets_.back();
            for (qsizetype m = start - kStride; m < start; ++m)
                offset += LineLength(m) + 1;
        }
        strideOffsets_.push_back(offset);
    }
    characterCount_ += addedChars;
}

// --- Geometry ------------------------------------------------------------------------------------

void ListingView::UpdateMetrics() {
    const QFontMetricsF metrics(font());
    // The advance of a long run, so that rounding in the drawing cannot add up along a line.
    cellWidth_ = std::max(1.0, metrics.horizontalAdvance(QString(100, QLatin1Char('M'))) / 100.0);
    lineHeight_ = std::max(1, static_cast<int>(std::ceil(metrics.lineSpacing())));
    ascent_ = static_cast<int>(std::ceil(metrics.ascent()));
    UpdateScrollBars();
    viewport()->update();
}

int ListingView::LinesInSight() const {
    return std::max(1, viewport()->height() / lineHeight_);
}

void ListingView::UpdateScrollBars() {
    const int inSight = LinesInSight();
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
    return kMargin + static_cast<double>(CellsBefore(line, column)) * cellWidth_ -
           horizontalScrollBar()->value();
}

QRect ListingView::CharacterRect(Position at) const {
    at = Clamp(at);
    const QString line = Line(at.line);
    const double x = ColumnX(line, at.column);
    const double next = at.column < line.size() ? ColumnX(line, at.column + 1) : x + cellWidth_;
    const int y = static_cast<int>(at.line - verticalScrollBar()->value()) * lineHeight_;
    return QRect(QPoint(static_cast<int>(std::floor(x)), y),
                 QPoint(static_cast<int>(std::ceil(next)) - 1, y + lineHeight_ - 1));
}

ListingView::Position ListingView::PositionAtPoint(QPoint point) const {
    const int row = point.y() >= 0 ? point.y() / lineHeight_ : -1 - (-point.y() - 1) / lineHeight_;
    const qsizetype line =
        std::clamp<qsizetype>(verticalScrollBar()->value() + row, 0, LineCount() - 1);
    const double cell = (point.x() + horizontalScrollBar()->value() - kMargin) / cellWidth_;
    return {line, ColumnAtCell(Line(line), cell)};
}

void ListingView::EnsureVisible(Position at) {
    at = Clamp(at);
    QScrollBar* v = verticalScrollBar();
    const int inSight = LinesInSight();
    if (at.line < v->value())
        v->setValue(static_cast<int>(at.line));
    else if (at.line >= v->value() + inSight)
        v->setValue(static_cast<int>(at.line - inSight + 1));
    QScrollBar* h = horizontalScrollBar();
    const double x =
        kMargin + static_cast<double>(CellsBefore(Line(at.line), at.column)) * cellWidth_;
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
    const int rows = viewport()->height() / lineHeight_ + 2;
    // Only the cells in sight are laid out: a line of any length costs its width on screen.
    const auto firstCell = static_cast<qsizetype>(std::max(0.0, (hx - kMargin) / cellWidth_ - 1));
    const auto lastCell =
        static_cast<qsizetype>((hx + viewport()->width() - kMargin) / cellWidth_ + 2);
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
            if (cells < firstCell || (shown.isEmpty() && line[k].isLowSurrogate()))
                return true;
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
            if (!selected.isEmpty()) {
                painter.save();
                painter.setClipRect(selected);
                painter.setPen(pal.highlightedText().color());
                painter.drawText(QPointF(textX, y + ascent_), shown);
                painter.restore();
            }
        }
        if (i == cursor_.line && hasFocus()) {
            const double x = ColumnX(line, cursor_.column);
            painter.fillRect(QRectF(x, y, 1, lineHeight_), pal.text());
        }
    }
}

void ListingView::scrollContentsBy(int /*dx*/, int /*dy*/) {
    viewport()->update();
}

void ListingView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void ListingView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        UpdateMetrics();
}

// --- Keys and mouse ------------------------------------------------------------------------------

bool ListingView::event(QEvent* event) {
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
    if (event->key() == Qt::Key_Backspace && (event->modifiers() & ~Qt::ShiftModifier) == 0) {
        ReplaceRange(HasSelection() ? anchor_ : PreviousCharacter(cursor_), cursor_, QString());
        return;
    }
    if (event->matches(QKeySequence::Delete)) {
        ReplaceRange(HasSelection() ? anchor_ : NextCharacter(cursor_), cursor_, QString());
        return;
    }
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
    if (binding == nullptr) {
        event->ignore();
        return;
    }
    const bool select = binding->select;
    const auto [from, to] = std::minmax(cursor_, anchor_);
    Position at = cursor_;
    const QString line = Line(at.line);
    auto vertical = [&](qsizetype lines) {
        if (goalCell_ < 0)
            goalCell_ = static_cast<double>(CellsBefore(line, at.column));
        const qsizetype target = std::clamp<qsizetype>(at.line + lines, 0, LineCount() - 1);
        return Position{target, ColumnAtCell(Line(target), goalCell_)};
    };
    bool keepGoal = false;
    switch (binding->move) {
        case Move::PrevChar:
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
    MoveCursor(at, select, keepGoal);
}

void ListingView::MoveCursor(Position to, bool keepAnchor, bool keepGoalColumn) {
    const bool hadSelection = HasSelection();
    const Position oldCursor = cursor_;
    const Position oldAnchor = anchor_;
    cursor_ = Clamp(to);
    if (!keepAnchor)
        anchor_ = cursor_;
    if (!keepGoalColumn)
        goalCell_ = -1;
    EnsureVisible(cursor_);
    viewport()->update();
    const bool selectionMoved =
        (hadSelection || HasSelection()) && (oldCursor != cursor_ || oldAnchor != anchor_);
    if (selectionMoved)
        emit selectionChanged();
    if (oldCursor != cursor_)
        emit cursorPositionChanged();
    NotifyAccessibility(selectionMoved);
}

void ListingView::NotifyAccessibility(bool selectionMoved) {
    if (!QAccessible::isActive())
        return;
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
    if (HasSelection() && clipboard->supportsSelection())
        clipboard->setText(SelectedText(), QClipboard::Selection);
}

void ListingView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const Position at = PositionAtPoint(event->position().toPoint());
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
    cutAction->setEnabled(HasSelection());
    QAction* copyAction = menu.addAction(tr("&Copy"), this, &ListingView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(HasSelection());
    QAction* pasteAction = menu.addAction(tr("&Paste"), this, &ListingView::paste);
    pasteAction->setShortcut(QKeySequence::Paste);
    pasteAction->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    QAction* deleteAction = menu.addAction(tr("Delete"), this, [this] { InsertText(QString()); });
    deleteAction->setEnabled(HasSelection());
    menu.addSeparator();
    QAction* all = menu.addAction(tr("Select All"), this, &ListingView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}

void ListingView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ListingView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

}  // namespace corvane::ui
