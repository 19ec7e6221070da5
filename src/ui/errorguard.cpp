#include "ui/errorguard.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QString>
#include <algorithm>
#include <utility>
#include <vector>

namespace corvane::ui {

namespace {

using Message = std::pair<MessageKind, std::string>;

MessageHook& Hook() {
    static MessageHook hook;
    return hook;
}

// The messages of deferral scopes. raised: every message a scope raised, in order (the count
// tells a scope whether its work raised any); reported: those of the last scope that raised
// any; queue: the messages waiting for the event loop.
struct Deferred {
    int depth = 0;
    std::vector<Message> raised;
    std::vector<Message> reported;
    std::vector<Message> queue;
    bool flushPosted = false;
};

Deferred& State() {
    static Deferred state;
    return state;
}

void Show(MessageKind kind, const std::string& text) {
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
}

bool Contains(const std::vector<Message>& list, const Message& m) {
    return std::find(list.begin(), list.end(), m) != list.end();
}

void Flush() noexcept {
    Deferred& d = State();
    d.flushPosted = false;
    // A box shown here may run events that queue more; those get a flush of their own.
    const std::vector<Message> shown = std::exchange(d.queue, {});
    for (const Message& m : shown) {
        try {
            Show(m.first, m.second);
        } catch (...) {
        }
    }
}

}  // namespace

MessageHook SetMessageHook(MessageHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

void ShowMessage(MessageKind kind, const std::string& text) noexcept {
    try {
        Deferred& d = State();
        if (d.depth > 0) {
            Message m(kind, text);
            d.raised.push_back(m);
            if (Contains(d.reported, m) || Contains(d.queue, m)) {
                return;
            }
            d.queue.push_back(std::move(m));
            if (!d.flushPosted && QCoreApplication::instance() != nullptr) {
                d.flushPosted = true;
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [] { Flush(); }, Qt::QueuedConnection);
            }
            return;
        }
        Show(kind, text);
    } catch (...) {
        // Nothing sensible is left to do when even the message cannot be shown.
    }
}

MessageDeferral::MessageDeferral() : raisedBefore_(State().raised.size()) {
    ++State().depth;
}

MessageDeferral::~MessageDeferral() {
    Deferred& d = State();
    --d.depth;
    if (d.depth > 0) {
        return;
    }
    // The outermost scope decides what has been reported: what it raised, or nothing.
    d.reported.assign(d.raised.begin() + static_cast<std::ptrdiff_t>(raisedBefore_),
                      d.raised.end());
    d.raised.clear();
}

bool MessagesDeferred() noexcept {
    return State().depth > 0;
}

}  // namespace corvane::ui
