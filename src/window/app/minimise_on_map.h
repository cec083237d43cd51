// SPDX-License-Identifier: MIT
// A window minimised once it is on the screen.
// For a window system that ignores the state asked for before the window's first frame
// (Wayland).
#pragma once

class QWidget;

namespace window {

// Minimises window once it has shown its first frame: for a window system that ignores the
// state asked for before (Wayland). Call it before the window is shown.
void MinimiseOnceMapped(QWidget& window);

} // namespace window
