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
    // Up/down buttons, arrow keys, page keys or the wheel: signed number of increments.
    std::function<void(int steps)> onStep;
    // The field lost the keyboard focus.
    std::function<void()> onLeave;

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
};

}  // namespace corvane::ui
