// SPDX-License-Identifier: MIT
// The error display: the one way an error that leaves an event handler is shown to the user.
//
// Qt cannot pass a C++ exception through its own frames safely, so every handler that Qt calls
// in the program's code (a slot, an event override, an event filter) catches there, with
// Guarded, and hands the error to ShowCurrentException. The application's notify override
// does the same as a last resort.
#pragma once

#include <QString>
#include <utility>

namespace window {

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
