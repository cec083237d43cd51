// SPDX-License-Identifier: MIT
// The application object: the error display's last resort in notify.
#include "window/app/application.h"

#include "window/errors/error_display.h"

#include <QEvent>

namespace window {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // No box's loop may run inside painting: the box then comes up afterwards.
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint || type == QEvent::UpdateRequest || type == QEvent::UpdateLater) {
            PostCurrentException();
        } else {
            ShowCurrentException();
        }
        return false;
    }
}

} // namespace window
