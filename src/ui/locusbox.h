#pragma once
// The locus box of the tool bar: a one-line field where the user types a chromosome, a stretch
// or position on one, or a gene ID and presses Enter to go there, with a label beside it that
// says why a text names no place. Ctrl+L (anywhere in its window) puts the cursor into it with
// its text selected; Escape puts the text back as it was and leaves the field.

#include <QLineEdit>
#include <QString>
#include <functional>
#include <string>

class QLabel;

namespace corvane::ui {

class LocusBox : public QLineEdit {
    Q_OBJECT
  public:
    static constexpr int kWidth = 150;
    // The least room the message keeps beside the box when the window is at its narrowest.
    static constexpr int kMessageRoom = 180;

    // The box at (left, top) of parent, kWidth wide, with its message label to its right.
    LocusBox(QWidget* parent, int left, int top, int height);

    // Enter: the text goes to onGo, which answers the problem (empty when it went there).
    std::function<std::string(const std::string&)> onGo;
    // Escape: the field is left (the window gives the focus to the map).
    std::function<void()> onLeave;

    QLabel* Message() const { return message_; }
    // The full text of the message (the label shows it elided where the room is short).
    const QString& MessageText() const { return messageText_; }
    // The message label takes the room from the box's right edge up to right (exclusive).
    void FitMessage(int right);
    // The columns the box and its message need at least, from the box's left edge.
    static int Room(int gap) { return kWidth + gap + kMessageRoom; }

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Go();
    void SetMessage(const QString& text);

    QLabel* message_;
    QString messageText_;
    QString restore_;  // the text before the user's typing; Escape puts it back
    int messageRight_ = 0;
};

}  // namespace corvane::ui
