// SPDX-License-Identifier: MIT
// The window's outer frame kept at its stored position and its size for the screen.
// The client area gives way to the window system's frame once that frame is known, and a
// window started maximised or minimised comes back to the stored frame when it is restored.
#pragma once

#include <QElapsedTimer>
#include <QRect>

class QEvent;
class QWidget;

namespace window {

class TFrameRestore {
public:
    // designedFrame: the outer frame in the normal state, in Qt's logical pixels.
    TFrameRestore(QWidget& window, const QRect& designedFrame);

    // Called by the window after its own handling of each event.
    void Handle(const QEvent& event);

private:
    void FitToDesignedSize();
    void Restore();

    QWidget& window_;
    QRect designedFrame_;
    bool fitted_ = false;
    bool shown_ = false;
    bool restoreOnNormal_ = false;
    QElapsedTimer restoring_; // running while the frame settles after the first restore
};

} // namespace window
