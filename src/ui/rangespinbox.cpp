#include "ui/rangespinbox.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace corvane::ui {

RangeSpinBox::RangeSpinBox(QWidget* parent) : QAbstractSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    // Eight digits must fit the design width of 75 pixels next to the arrows: a slightly
    // narrower face than the window's (a condensed face where installed).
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

void RangeSpinBox::focusOutEvent(QFocusEvent* event) {
    QAbstractSpinBox::focusOutEvent(event);
    if (onLeave) {
        onLeave();
    }
}

}  // namespace corvane::ui
