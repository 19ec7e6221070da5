#include "ui/errorguard.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace corvane::ui {

namespace {

MessageHook& Hook() {
    static MessageHook hook;
    return hook;
}

}  // namespace

MessageHook SetMessageHook(MessageHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

void ShowMessage(MessageKind kind, const std::string& text) noexcept {
    try {
        if (Hook()) {
            Hook()(kind, text);
            return;
        }
        QWidget* parent = QApplication::activeWindow();
        const QString message = QString::fromStdString(text);
        if (kind == MessageKind::Error) {
            QMessageBox::critical(parent, QStringLiteral("Error"), message, QMessageBox::Ok);
        } else {
            QMessageBox::warning(parent, QStringLiteral("Warning"), message, QMessageBox::Ok);
        }
    } catch (...) {
        // Nothing sensible is left to do when even the message cannot be shown.
    }
}

}  // namespace corvane::ui
