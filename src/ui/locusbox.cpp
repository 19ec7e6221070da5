#include "ui/locusbox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QShortcut>
#include <algorithm>

namespace corvane::ui {

namespace {

constexpr int kGap = 6;

}  // namespace

LocusBox::LocusBox(QWidget* parent, int left, int top, int height)
    : QLineEdit(parent), message_(new QLabel(parent)) {
    setObjectName(QStringLiteral("edLocus"));
    setGeometry(left, top, kWidth, height);
    setPlaceholderText(QStringLiteral("Go to locus (Ctrl+L)"));
    setAccessibleName(QStringLiteral("Locus"));
    setToolTip(
        QStringLiteral("A chromosome (II), a stretch (II:100,000-120,000), a position "
                       "(II:150000) or a gene ID; Enter goes there"));
    setClearButtonEnabled(false);
    message_->setObjectName(QStringLiteral("labLocus"));
    message_->setAccessibleName(QStringLiteral("Locus message"));
    QPalette warning = message_->palette();
    warning.setColor(QPalette::WindowText, QColor(0xA0, 0x00, 0x00));
    message_->setPalette(warning);
    message_->hide();
    connect(this, &QLineEdit::returnPressed, this, [this] { Go(); });
    // The message spoke of the text as it was.
    connect(this, &QLineEdit::textEdited, this, [this] { SetMessage({}); });
    auto* reach = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    reach->setContext(Qt::WindowShortcut);
    connect(reach, &QShortcut::activated, this, [this] {
        setFocus(Qt::ShortcutFocusReason);
        selectAll();
    });
}

void LocusBox::focusInEvent(QFocusEvent* event) {
    restore_ = text();
    QLineEdit::focusInEvent(event);
}

void LocusBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        setText(restore_);
        SetMessage({});
        if (onLeave) {
            onLeave();
        }
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void LocusBox::Go() {
    if (!onGo) {
        return;
    }
    const std::string problem = onGo(text().toStdString());
    SetMessage(QString::fromStdString(problem));
    if (problem.empty()) {
        restore_ = text();
    }
}

void LocusBox::SetMessage(const QString& text) {
    messageText_ = text;
    message_->setToolTip(text);
    message_->setAccessibleDescription(text);
    FitMessage(messageRight_);
}

void LocusBox::FitMessage(int right) {
    messageRight_ = right;
    const int left = geometry().right() + 1 + kGap;
    const int width = std::max(right - left, 0);
    const QString shown = message_->fontMetrics().elidedText(messageText_, Qt::ElideRight, width);
    message_->setText(shown);
    message_->setGeometry(left, y(), width, height());
    message_->setVisible(!shown.isEmpty());
}

}  // namespace corvane::ui
