#include "ui/rangespinbox.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QWheelEvent>
#include <algorithm>

namespace corvane::ui {

RangeSpinBox::RangeSpinBox(QWidget* parent) : QAbstractSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    // The wheel neither steps the field nor gives it the focus.
    setFocusPolicy(Qt::StrongFocus);
    // A slightly narrower face than the window's (a condensed face where installed) keeps the
    // fields compact; their width follows from the digits they must show (WidthForDigits).
    QFont narrow = font();
    narrow.setStretch(QFont::SemiCondensed);
    setFont(narrow);
    // textEdited fires for the user's edits only, never for ShowText.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (onTextEdited) {
            onTextEdited(text.toStdString());
        }
    });
}

void RangeSpinBox::ShowText(const std::string& text) {
    const QString shown = QString::fromStdString(text);
    if (lineEdit()->text() != shown) {
        lineEdit()->setText(shown);
    }
}

std::string RangeSpinBox::Text() const {
    return lineEdit()->text().toStdString();
}

void RangeSpinBox::stepBy(int steps) {
    if (onStep) {
        onStep(steps);
    }
}

// The field takes what an integer spin edit accepts while typing: digits and signs. Whether the
// text is a usable integer is the model's business (it reads an unusable text as its minimum).
QValidator::State RangeSpinBox::validate(QString& input, int& /*pos*/) const {
    for (const QChar c : input) {
        if (!c.isDigit() && c != u'+' && c != u'-') {
            return QValidator::Invalid;
        }
    }
    return QValidator::Acceptable;
}

void RangeSpinBox::fixup(QString& /*input*/) const {}

QAbstractSpinBox::StepEnabled RangeSpinBox::stepEnabled() const {
    if (isReadOnly()) {
        return StepNone;
    }
    return StepUpEnabled | StepDownEnabled;
}

int RangeSpinBox::WidthForDigits(int digits) const {
    // Digit advances are fractional: measure whole runs of each digit.
    const QFontMetrics metrics(lineEdit()->font());
    int widest = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d) {
        widest = std::max(widest, metrics.horizontalAdvance(QString(digits, QChar(d))));
    }
    // The line edit keeps a fixed margin of 2 pixels on each side of its text and one pixel
    // for the cursor after it, besides its text margins.
    const QMargins margins = lineEdit()->textMargins();
    const int editWidth = widest + 2 * 2 + 1 + margins.left() + margins.right();
    // What the frame and the arrows take does not depend on the width: measure it once.
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    constexpr int kProbeWidth = 200;
    option.rect = QRect(0, 0, kProbeWidth, height());
    const QRect field =
        style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, this);
    return editWidth + (kProbeWidth - field.width());
}

void RangeSpinBox::focusOutEvent(QFocusEvent* event) {
    QAbstractSpinBox::focusOutEvent(event);
    switch (event->reason()) {
        case Qt::PopupFocusReason:         // a menu or popup opened over the window
        case Qt::ActiveWindowFocusReason:  // another window (a message box) became active
        case Qt::MenuBarFocusReason:       // the menu bar took the keyboard
            return;
        default:
            break;
    }
    if (onLeave) {
        onLeave();
    }
}

void RangeSpinBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            event->ignore();
            return;
        case Qt::Key_Enter:
        case Qt::Key_Return:
            QAbstractSpinBox::keyPressEvent(event);
            if (onLeave) {
                onLeave();
            }
            return;
        default:
            QAbstractSpinBox::keyPressEvent(event);
    }
}

void RangeSpinBox::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

}  // namespace corvane::ui
