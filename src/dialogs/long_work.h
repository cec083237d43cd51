// SPDX-License-Identifier: MIT
// Long work of a window in the open: a progress dialog after half a second, with Cancel, while
// the window goes on painting and answering.
//
// Work that can take longer than about half a second (a save of millions of points, a large
// study, a copy of many rows) is handed to RunLongWork or RunLongWorkInThread as a function of
// an rt::TProgress (runtime/progress.h), on which it calls Step every few milliseconds. From
// kProgressDelayMs on, a progress dialog over the window shows how far it is, with a Cancel
// button (Escape and the dialog's close do the same). From the start to the end of the work the
// window takes no clicks, keys or wheel, as under a modal dialog, so nothing changes what the
// work reads; it goes on painting and the hover goes on. Cancel, a close of the window, or
// SIGTERM and SIGHUP (through CancelLongWork) make the next Step throw rt::ECancelled: the
// work unwinds (a file that is being written is removed by chart::WriteFile) and the call
// returns false. Work that ends sooner never shows a dialog. The other windows of the program
// stay usable: they must not change what the work reads.
#pragma once

#include "runtime/progress.h"

#include <QString>
#include <functional>

class QWidget;

namespace dialogs {

// The time after which the progress dialog shows.
inline constexpr int kProgressDelayMs = 500;

// The work: its steps reported to (and its stop learnt from) the progress it is given.
using TLongWork = std::function<void(rt::TProgress& progress)>;

// Runs the work on this thread, the window's: at its steps (at most every 25 ms) the events of
// the program are processed. True when the work has ended, false when it was cancelled;
// whatever else it throws leaves as it is. `label` says what the work does ("Saving the
// data…"); `window` is the window the dialog is modal to.
bool RunLongWork(QWidget* window, const QString& label, const TLongWork& work);

// The same with the work in a thread of its own, while this thread processes the program's
// events (the other windows stay fully usable): for work that reads nothing the window can
// change. The work sets up what its thread needs (such as the floating-point environment) and
// hands results to the window by queued calls (QMetaObject::invokeMethod with
// Qt::QueuedConnection), which arrive in order while it runs. On cancel the call waits for the
// work to unwind at its next Step.
bool RunLongWorkInThread(QWidget* window, const QString& label, const TLongWork& work);

// Asks every long work under way to stop at its next Step (the program is to end).
void CancelLongWork();

// Whether some long work is under way now (its dialog, shown or not yet, is the window's).
bool LongWorkRunning();

} // namespace dialogs
