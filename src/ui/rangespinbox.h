#pragma once
// An integer spin edit whose text and value rules live in a viewer::SpinModel. The widget only
// forwards what the user does (typing, stepping, leaving the field) and shows the model's text
// when told to.

#include <QAbstractSpinBox>
#include <functional>
#include <string>

namespace corvane::ui {

class RangeSpinBox : public QAbstractSpinBox {
    Q_OBJECT
  public:
    explicit RangeSpinBox(QWidget* parent = nullptr);

    // The user typed: the whole new text.
    std::function<void(const std::string& text)> onTextEdited;
    // Up/down buttons and arrow keys: signed number of increments. The mouse wheel and the page
    // keys do not step the field: a wheel turned over the tool bar, or a page key meant for the
    // map, must not move the view.
    std::function<void(int steps)> onStep;
    // The user left the field for another control of the window (Tab, a click elsewhere) or
    // pressed Enter. A menu or popup opening, or another window becoming active, is no leaving:
    // a half-typed value stays as it is.
    std::function<void()> onLeave;

    // The width at which the field shows a text of this many digits in full beside its arrows.
    int WidthForDigits(int digits) const;

    // Shows text unless it is already shown (so typing keeps its cursor position). Raises none
    // of the callbacks.
    void ShowText(const std::string& text);
    std::string Text() const;

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

  protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

}  // namespace corvane::ui
