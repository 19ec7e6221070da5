#pragma once
// The locus box of the tool bar: a one-line field where the user types a chromosome, a stretch
// or position on one, or a gene ID and presses Enter to go there, with a label just under it
// that says why a text names no place. Ctrl+L (anywhere in its window) puts the cursor into it
// with its text selected; Escape puts the text back as it was and leaves the field.
//
// The box takes the room the tool bar has left between the control before it and the scale
// caption, up to kWidth, so it never widens the narrowest window; where less than kMinWidth is
// left (a narrow window showing an enormous scale) it is hidden until there is room again. The
// message floats under the box, over the map's empty top band, only while there is one: it goes
// when the text is edited, when the focus leaves the box and when the view goes elsewhere.
// Ctrl+D in the box adds the range in view as a region of interest (onAddRegion).

#include <QLineEdit>
#include <QString>
#include <functional>
#include <string>

class QLabel;

namespace corvane::ui {

class LocusBox : public QLineEdit {
    Q_OBJECT
  public:
    static constexpr int kWidth = 160;
    static constexpr int kMinWidth = 60;

    // The box at (left, top) of parent (the tool bar), with its message label in messageParent
    // (the widget that holds the tool bar and the map).
    LocusBox(QWidget* parent, QWidget* messageParent, int left, int top, int height);

    // Enter: the text goes to onGo, which answers the problem (empty when it went there).
    std::function<std::string(const std::string&)> onGo;
    // Escape: the field is left (the window gives the focus to the map).
    std::function<void()> onLeave;
    // Ctrl+D: the range in view becomes a region of interest on the chromosome the text names;
    // the answer (empty: added) is shown as the message.
    std::function<std::string(const std::string&)> onAddRegion;

    QLabel* Message() const { return message_; }
    // The full text of the message (the label shows it elided where the room is short).
    const QString& MessageText() const { return messageText_; }
    // The box takes the room from its left edge up to right (exclusive), at most kWidth.
    void Fit(int right);
    // The box's left edge and top in the tool bar (the tool bar wraps in a narrow window).
    void MoveTo(int left, int top) {
        left_ = left;
        move(left, top);
    }
    // The message goes (the view went elsewhere: what it said is past).
    void ClearMessage() { SetMessage({}); }

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Go();
    void SetMessage(const QString& text);
    void PlaceMessage();

    QLabel* message_;
    QString messageText_;
    QString restore_;  // the text before the user's typing; Escape puts it back
    int left_ = 0;
};

}  // namespace corvane::ui
