// SPDX-License-Identifier: MIT
// The margins of the window manager's frame around a window's client area.
#pragma once

#include <QMargins>

class QWindow;

namespace window {

// The frame's margins in Qt's logical pixels. On X11 they are read afresh from the window
// manager's _NET_FRAME_EXTENTS, which changes with the window's state (a maximised window
// has fewer borders) while Qt keeps the first margins it learnt; elsewhere Qt's own.
QMargins FrameExtents(QWindow* window);

} // namespace window
