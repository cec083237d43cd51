// SPDX-License-Identifier: MIT
// The program on the accessibility bus whether or not a screen reader ran when it started.
#include "window/app/accessibility.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace window {

void KeepAccessibilityOn() {
    if (qEnvironmentVariable("EULER_ACCESSIBILITY") == QLatin1String("0")) {
        return;
    }
    // Qt asks only whether the variable is set.
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) {
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", QByteArrayLiteral("1"));
    }
}

} // namespace window
