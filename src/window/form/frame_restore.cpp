// SPDX-License-Identifier: MIT
// The outer frame fitted and restored to its stored position and size.
#include "window/form/frame_restore.h"

#include "window/form/frame_extents.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace window {

TFrameRestore::TFrameRestore(QWidget& window, const QRect& designedFrame)
    : window_(window), designedFrame_(designedFrame) {}

void TFrameRestore::Handle(const QEvent& event) {
    switch (event.type()) {
    case QEvent::WindowStateChange:
        // A start maximised or minimised comes back to the stored frame when restored.
        // The window manager changes its frame around the window after the change (fewer
        // borders while maximised): the frame is fitted again while it settles.
        if (restoreOnNormal_ && window_.windowState() == Qt::WindowNoState) {
            restoreOnNormal_ = false;
            restoring_.start();
            for (const int ms : {0, 100, 400, 900}) {
                QTimer::singleShot(ms, &window_, [this] { Restore(); });
            }
        }
        break;
    case QEvent::Show:
        if (!shown_) {
            shown_ = true;
            restoreOnNormal_ = window_.windowState() &
                               (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen);
        }
        FitToDesignedSize();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        FitToDesignedSize();
        if (restoring_.isValid() && window_.windowState() == Qt::WindowNoState) {
            QTimer::singleShot(0, &window_, [this] { Restore(); });
        }
        break;
    default:
        break;
    }
}

void TFrameRestore::FitToDesignedSize() {
    // The stored size is that of the outer frame. Where the window system adds a frame, its
    // size is known only once the window is on the screen; the client area then gives way
    // to it, once, unless the window has already been sized otherwise.
    if (fitted_ || !window_.isVisible() || !window_.windowHandle()) {
        return;
    }
    const QMargins frame = window_.windowHandle()->frameMargins();
    if (frame.isNull()) {
        return;
    }
    fitted_ = true;
    if (window_.size() == designedFrame_.size() && window_.windowState() == Qt::WindowNoState) {
        window_.resize(designedFrame_.size().shrunkBy(frame));
    }
}

void TFrameRestore::Restore() {
    if (!restoring_.isValid() || window_.windowState() != Qt::WindowNoState) {
        return;
    }
    if (restoring_.hasExpired(1000)) {
        restoring_.invalidate();
        return;
    }
    const QRect client = designedFrame_ - FrameExtents(window_.windowHandle());
    fitted_ = true;
    if (window_.geometry() != client) {
        window_.setGeometry(client);
    }
}

} // namespace window
