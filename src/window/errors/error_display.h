// SPDX-License-Identifier: MIT
// The application-level error display: the one place where an error that leaves an event
// handler is shown to the user.
//
// Qt cannot pass a C++ exception through its own frames safely, so every place where Qt calls
// the program's code (a slot, an event override, an event filter) catches there, with
// Guarded, and hands the error to ShowCurrentException. The application's notify override
// does the same as a last resort.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace window {

// What the error boxes say of an error: its class name and its message.
struct ErrorReport {
    QString className;
    QString message;
};

// Describes the exception in flight; call it only inside a catch block. The program's own
// errors give their class name and message; out of memory, any other C++ exception and
// anything else thrown give a plain message.
ErrorReport DescribeCurrentException();

// The message as the error box shows it: with "." appended unless the message is empty or
// its last character's code is not above that of "." (so "?" gains one, "!" does not).
QString WithPeriod(const QString& message);

// Shows a box with the title and the text and returns when the user has dismissed it.
using ErrorPresenter = std::function<void(const QString& title, const QString& text)>;

// The box of the default presenter: owned by the window of SetErrorBoxOwner (none before the
// main window exists), modal for the whole application, the critical icon and one OK button.
std::unique_ptr<QMessageBox> MakeErrorBox(const QString& title, const QString& text);

// The window over which the error boxes stand (the main window), so that every window system
// places them over it; a null pointer, or the window's end, leaves them without an owner.
void SetErrorBoxOwner(QWidget* window);

// Runs MakeErrorBox's box until it is dismissed.
void ExecErrorBox(const QString& title, const QString& text);

// Replaces the presenter (an empty one restores ExecErrorBox) and gives back the one that was
// in place, so that tests can look at the boxes instead of waiting on them.
ErrorPresenter SetErrorPresenter(ErrorPresenter presenter);

// Shows a box through the current presenter.
void PresentErrorBox(const QString& title, const QString& text);

// The error box: titled with the application name (the application title), the message with
// its period. When it is dismissed, the focus goes back to the control that had it.
void ShowError(const QString& message);

// Shows the exception in flight; call it only inside a catch block. Never throws.
void ShowCurrentException() noexcept;

// The same for a handler that must not run a box's loop inside itself (painting): the box
// comes up once the handler has returned to the event loop.
void PostCurrentException() noexcept;

// Runs handler and shows whatever it throws; the error ends there.
template <class Handler>
void Guarded(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ShowCurrentException();
    }
}

// The same for a handler with a result: what it returns, or fallback after an error.
template <class Result, class Handler>
Result Guarded(Result fallback, Handler&& handler) noexcept {
    try {
        return std::forward<Handler>(handler)();
    } catch (...) {
        ShowCurrentException();
        return fallback;
    }
}

// Runs handler and shows whatever it throws after the handler has returned.
template <class Handler>
void GuardedLater(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        PostCurrentException();
    }
}

} // namespace window
