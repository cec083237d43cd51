// SPDX-License-Identifier: MIT
// The frame's margins, read from _NET_FRAME_EXTENTS on X11.
#include "window/form/frame_extents.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace window {

// Asks the X server for the window's frame property and converts its four numbers to logical
// pixels. Without a window the margins are empty; where a later step yields nothing usable, Qt's
// own margins are returned.
QMargins FrameExtents(QWindow* window) {
    if (!window) {
        return {};
    }
    const QMargins fallback = window->frameMargins();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window->handle()) {
        return fallback;
    }
    static constexpr char kName[] = "_NET_FRAME_EXTENTS";
    // The 1 asks for the atom only if it already exists, so an unknown name comes back as
    // XCB_ATOM_NONE and is not created.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::strlen(kName), kName), nullptr);
    if (!atom) {
        return fallback;
    }
    const xcb_atom_t name = atom->atom;
    std::free(atom);
    if (name == XCB_ATOM_NONE) {
        return fallback;
    }
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window->winId()), name,
                         XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    QMargins margins = fallback;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        // left, right, top, bottom in screen pixels
        const auto* v = static_cast<const quint32*>(xcb_get_property_value(reply));
        const double ratio = window->devicePixelRatio();
        // QMargins takes left, top, right, bottom, hence v[2] before v[1]: at ratio 2 the values
        // 4, 4, 60, 8 become margins 2, 30, 2, 4.
        margins = QMargins(qRound(v[0] / ratio), qRound(v[2] / ratio), qRound(v[1] / ratio),
                           qRound(v[3] / ratio));
    }
    std::free(reply);
    return margins;
}

} // namespace window
