// SPDX-License-Identifier: MIT
// The error shown to the user; at the end of memory, with the reserve spent for the box.
#include "window/errors/error_display.h"

#include "dialogs/focus_return.h"
#include "window/errors/error_presenter.h"
#include "window/errors/error_report.h"
#include "window/errors/error_text.h"
#include "window/errors/memory_reserve.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace window {

void ShowError(const QString& message) {
    const dialogs::TFocusReturn focus;
    PresentErrorBox(QCoreApplication::applicationName(), WithPeriod(message));
}

void ShowCurrentException() noexcept {
    // At the end of memory the reserve frees memory for the box, and is taken again once the box
    // is gone and what failed has let go of its memory.
    const bool outOfMemory = OutOfMemoryInFlight();
    if (outOfMemory) {
        SpendMemoryReserve();
    }
    try {
        ShowError(DescribeCurrentException().message);
    } catch (...) {
        // Not even the box could be shown (out of memory): the error ends here unseen, and
        // the program goes on.
    }
    if (outOfMemory) {
        RetakeMemoryReserve();
    }
}

void PostCurrentException() noexcept {
    const bool outOfMemory = OutOfMemoryInFlight();
    if (outOfMemory) {
        SpendMemoryReserve();
    }
    bool posted = false;
    try {
        const QString message = DescribeCurrentException().message;
        posted = QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [message] {
                Guarded([&] { ShowError(message); });
                RetakeMemoryReserve();
            },
            Qt::QueuedConnection);
    } catch (...) {
        // Not even the box could be posted (out of memory): the error ends here unseen.
    }
    // No box is to come that would take the reserve again afterwards.
    if (outOfMemory && !posted) {
        RetakeMemoryReserve();
    }
}

} // namespace window
