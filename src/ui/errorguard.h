#pragma once
// The one place where errors of event handlers end. Every slot and event override of the
// windows runs its work through Guarded: a corvane::Error (or any other exception) is shown in
// an error box and the program goes on; nothing propagates into Qt's event loop.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "platform/error.h"

namespace corvane::ui {

enum class MessageKind { Error, Warning };

// How messages reach the user. The default shows a modal message box with one OK button; tests
// install a hook that records the messages instead, so that no modal box can block them.
using MessageHook = std::function<void(MessageKind kind, const std::string& text)>;
// Installs hook (an empty hook restores the message boxes) and returns the previous one.
MessageHook SetMessageHook(MessageHook hook);

// Shows text in an error or warning box with one OK button. Never throws. While a
// MessageDeferral lives, the message is queued instead and shown from the event loop.
void ShowMessage(MessageKind kind, const std::string& text) noexcept;

// For the lifetime of the scope no message box opens: a modal box runs an event loop of its own,
// and one opened in the middle of a geometry pass (a resize handler) lets the layout run again
// underneath the handler that is still laying out. Messages raised in the scope are shown once
// control is back in the event loop, each text once. A scope whose work raises the same
// messages as the last scope that raised any shows nothing again (a failing redraw repeated at
// every step of a resize is reported once); a scope that raises none forgets them.
class MessageDeferral {
  public:
    MessageDeferral();
    ~MessageDeferral();
    MessageDeferral(const MessageDeferral&) = delete;
    MessageDeferral& operator=(const MessageDeferral&) = delete;

  private:
    std::size_t raisedBefore_;
};

// True while a MessageDeferral lives.
bool MessagesDeferred() noexcept;

// Runs work; an exception leaving it is shown as an error message and swallowed.
template <class Work>
void Guarded(Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
    } catch (const corvane::Error& e) {
        ShowMessage(MessageKind::Error, e.what());
    } catch (const std::exception& e) {
        ShowMessage(MessageKind::Error, e.what());
    } catch (...) {
        ShowMessage(MessageKind::Error, "An unexpected error occurred.");
    }
}

}  // namespace corvane::ui
