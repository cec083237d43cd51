// SPDX-License-Identifier: MIT
// The program on the accessibility bus whether or not a screen reader ran when it started.
#pragma once

namespace window {

// Keeps Qt's accessibility bridge on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON), so that a screen
// reader started after the program finds its window and reads it without a restart. Qt 6.4
// joins the bus only when a reader is running at its start and does not follow the bus's
// enabled state afterwards. EULER_ACCESSIBILITY=0 leaves the bridge to Qt's own choice (as
// do the platforms that have no such bus). Called before the application object is made.
void KeepAccessibilityOn();

} // namespace window
