#pragma once
// ListingView: an editable text box over a large listing. It keeps the listing's bytes untouched
// and one record per line, and decodes and draws only the lines in sight, so a listing of
// millions of lines opens at once and takes little more memory than its text. A line the user
// edits points at its own UTF-8 text kept beside the listing instead of at the listing's bytes.
//
// A line that is valid UTF-8 is shown as UTF-8; any other line is shown with its bytes read as
// Latin-1, so no byte is ever replaced. The face is fixed-pitch, lines never wrap, tab stops lie
// every kTabCells columns. The user selects with the mouse or Shift and the movement keys, copies
// with Ctrl+C (or the context menu), selects all with Ctrl+A and scrolls both ways; the text is
// readable through the accessibility interface. Typing replaces the selection; Backspace and
// Delete remove a character or the selection, Enter splits the line, Ctrl+X cuts and Ctrl+V
// pastes plain text of any number of lines.

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/listing_lines.h"

namespace corvane::ui {

class ListingView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    static constexpr int kTabCells = kListingTabCells;

    // A place between two characters: a line and a column counted in UTF-16 units of the line
    // as shown.
    struct Position {
        qsizetype line = 0;
        qsizetype column = 0;
        friend bool operator==(const Position&, const Position&) = default;
        friend auto operator<=>(const Position&, const Position&) = default;
    };

    explicit ListingView(QWidget* parent = nullptr);
    ~ListingView() override;

    // Replaces the whole text and drops every edit. Every line is followed by '\n'; a break at
    // the very end closes the last line and starts no line of its own. The selection is cleared
    // and the view goes to the top.
    void SetText(std::string text);
    // The current text: the lines joined by '\n' (with a final break where the original text
    // had one). Lines the user never touched keep their original bytes, so an unedited view
    // gives back exactly the bytes given to SetText; edited lines are UTF-8.
    std::string Text() const;
    // The bytes exactly as given to SetText, whatever was edited since.
    const std::string& OriginalText() const { return text_; }
    // True once the user changed the text since the last SetText.
    bool IsEdited() const { return edited_; }

    // At least one line (an empty text is one empty line).
    qsizetype LineCount() const { return static_cast<qsizetype>(lines_.size()); }
    // Line i as shown (without its break).
    QString Line(qsizetype i) const;
    // The lines as shown, joined by '\n'.
    QString toPlainText() const;
    // The number of UTF-16 units of toPlainText(), without building it.
    qsizetype CharacterCount() const;
    // toPlainText().mid(start, end - start), without building the whole text.
    QString TextBetween(qsizetype start, qsizetype end) const;

    Position CursorPosition() const { return cursor_; }
    Position AnchorPosition() const { return anchor_; }
    bool HasSelection() const { return cursor_ != anchor_; }
    QString SelectedText() const;
    // Moves the cursor to at (clamped into the text); keepAnchor extends the selection.
    void SetCursorPosition(Position at, bool keepAnchor = false);
    // The offset of a position in toPlainText() and back.
    qsizetype OffsetOf(Position at) const;
    Position PositionAt(qsizetype offset) const;

    // The rectangle of the character after at, in viewport coordinates.
    QRect CharacterRect(Position at) const;
    // The nearest position to a point in viewport coordinates.
    Position PositionAtPoint(QPoint point) const;
    // Scrolls so that at is in sight.
    void EnsureVisible(Position at);

    // Replaces the text between two positions (in either order) by text, whose '\n' (or
    // "\r\n") start new lines, and puts the cursor after it, as typing or pasting does.
    void ReplaceRange(Position from, Position to, const QString& text);
    // Replaces the selection by text (inserts it at the cursor when nothing is selected).
    void InsertText(const QString& text) { ReplaceRange(anchor_, cursor_, text); }

  public slots:
    void selectAll();
    // Puts the selection on the clipboard; nothing when nothing is selected.
    void copy() const;
    // Copies the selection and removes it.
    void cut();
    // Replaces the selection by the clipboard's text.
    void paste();

  signals:
    void textChanged();
    void selectionChanged();
    void cursorPositionChanged();

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    // A line: a span of the listing's bytes, or (kEdited set in size) the index of its text in
    // edits_. 16 bytes a line, so that inserting or erasing lines moves little memory.
    struct LineRecord {
        std::uint64_t start = 0;
        std::uint64_t size = 0;
    };
    static constexpr std::uint64_t kEdited = std::uint64_t{1} << 63;

    // The bytes of line i, without its break.
    std::string_view LineBytes(qsizetype i) const;
    qsizetype LineLength(qsizetype i) const;  // UTF-16 units as shown
    qsizetype LineOffset(qsizetype i) const;  // its first character in toPlainText()
    void UpdateMetrics();
    void UpdateScrollBars();
    int LinesInSight() const;
    double ColumnX(const QString& line, qsizetype column) const;
    Position Clamp(Position at) const;
    void MoveCursor(Position to, bool keepAnchor, bool keepGoalColumn = false);
    Position WordStart(Position at) const;
    Position WordEnd(Position at) const;
    void NotifyAccessibility(bool selectionChanged);
    Position PreviousCharacter(Position at) const;
    Position NextCharacter(Position at) const;
    // The record of a new line whose text is shown: the span of the original bytes when they
    // decode to exactly that text, else a new entry in edits_.
    LineRecord MakeRecord(const QString& shown, const LineRecord* span);
    // Frees the edits_ entries of lines [first, last).
    void ReleaseEdits(qsizetype first, qsizetype last);
    // After lines [first, changedEnd) were rewritten and addedLines lines added (negative:
    // removed) with addedChars characters more, brings the stride offsets up to date.
    void Reindex(qsizetype first, qsizetype changedEnd, qsizetype addedLines, qsizetype addedChars);

    std::string text_;
    // The first byte of every line; and the first character in toPlainText() (lines joined by
    // '\n') of every kStride-th line, from which the lines between are counted when needed.
    static constexpr qsizetype kStride = 64;
    std::vector<LineRecord> lines_;
    std::vector<qsizetype> strideOffsets_;
    bool finalBreak_ = false;  // the original text ended with '\n'
    // The text of edited lines, UTF-8; entries no line points at any more are reused.
    std::vector<std::string> edits_;
    std::vector<std::uint64_t> freeEdits_;
    bool edited_ = false;
    qsizetype characterCount_ = 0;
    qsizetype widestCells_ = 0;  // the widest line in character cells, tabs expanded

    Position cursor_;
    Position anchor_;
    double goalCell_ = -1;  // the column up and down keep, in cells; -1 when none
    bool dragging_ = false;
    QPoint dragPoint_;
    QBasicTimer autoScroll_;

    double cellWidth_ = 7;
    int lineHeight_ = 13;
    int ascent_ = 10;
    static constexpr int kMargin = 4;
};

// The listing's face: "Courier New" at 11 pixels where it really is fixed-pitch on this machine
// (every character as wide as the next), otherwise the system's fixed-pitch face at that size.
QFont ListingFont();
// True when "i", "W", "M" and "." are drawn equally wide in font.
bool DrawsFixedPitch(const QFont& font);

}  // namespace corvane::ui
