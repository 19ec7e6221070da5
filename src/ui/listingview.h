#pragma once
// ListingView: a read-only text box over a large listing. It keeps the listing's bytes and the
// start of every line, and decodes and draws only the lines in sight, so a listing of millions
// of lines opens at once and takes little more memory than its text.
//
// A line that is valid UTF-8 is shown as UTF-8; any other line is shown with its bytes read as
// Latin-1, so no byte is ever replaced. The face is fixed-pitch, lines never wrap, tab stops lie
// every kTabCells columns. The user selects with the mouse or Shift and the movement keys, copies
// with Ctrl+C (or the context menu), selects all with Ctrl+A and scrolls both ways; the text is
// readable through the accessibility interface.

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace corvane::ui {

class ListingView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    static constexpr int kTabCells = 8;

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

    // Replaces the whole text. Every line is followed by '\n'; a break at the very end closes
    // the last line and starts no line of its own. The selection is cleared and the view goes
    // to the top.
    void SetText(std::string text);
    // The bytes exactly as given to SetText.
    const std::string& Text() const { return text_; }

    // At least one line (an empty text is one empty line).
    qsizetype LineCount() const { return static_cast<qsizetype>(lineBytes_.size()); }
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

  public slots:
    void selectAll();
    // Puts the selection on the clipboard; nothing when nothing is selected.
    void copy() const;

  signals:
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

    std::string text_;
    // The first byte of every line; and the first character in toPlainText() (lines joined by
    // '\n') of every kStride-th line, from which the lines between are counted when needed.
    static constexpr qsizetype kStride = 64;
    std::vector<std::size_t> lineBytes_;
    std::vector<qsizetype> strideOffsets_;
    std::size_t contentSize_ = 0;  // the bytes of the lines, without a break at the very end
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
