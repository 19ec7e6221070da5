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

LocusBox::LocusBox(QWidget* parent, QWidget* messageParent, int left, int top, int height)
    : QLineEdit(parent), message_(new QLabel(messageParent)), left_(left) {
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
    warning.setColor(QPalette::Window, warning.color(QPalette::ToolTipBase));
    message_->setPalette(warning);
    message_->setAutoFillBackground(true);
    message_->setFrameShape(QFrame::Box);
    message_->setMargin(2);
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

void LocusBox::focusOutEvent(QFocusEvent* event) {
    // The field's own context menu keeps the message; anywhere else the message would stand over
    // the map long after the user turned away from the box.
    if (event->reason() != Qt::PopupFocusReason) {
        SetMessage({});
    }
    QLineEdit::focusOutEvent(event);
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
    if (event->key() == Qt::Key_D && event->modifiers() == Qt::ControlModifier) {
        if (onAddRegion) {
            SetMessage(QString::fromStdString(onAddRegion(text().toStdString())));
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
    PlaceMessage();
}

void LocusBox::Fit(int right) {
    const int width = std::min(right - left_, kWidth);
    setGeometry(left_, y(), std::max(width, 0), height());
    setVisible(width >= kMinWidth);
    PlaceMessage();
}

void LocusBox::PlaceMessage() {
    QWidget* area = message_->parentWidget();
    if (messageText_.isEmpty() || isHidden() || area == nullptr) {
        message_->hide();
        message_->clear();
        return;
    }
    // Under the box, as wide as its text; moved left where the window ends first, and cut
    // short only where the whole window is too narrow for it.
    const QPoint under = mapTo(area, QPoint(0, height() + 2));
    const QMargins frame = message_->contentsMargins();
    const int extra = 2 * message_->margin() + frame.left() + frame.right() + 2;
    const int most = std::max(area->width(), 0);
    const QString shown =
        message_->fontMetrics().elidedText(messageText_, Qt::ElideRight, std::max(most - extra, 0));
    message_->setText(shown);
    const int width = std::min(message_->fontMetrics().horizontalAdvance(shown) + extra, most);
    const int left = std::max(std::min(under.x(), area->width() - width), 0);
    message_->setGeometry(left, under.y(), width, message_->sizeHint().height());
    message_->setVisible(true);
    message_->raise();
}

}  // namespace corvane::ui
