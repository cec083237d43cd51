// SPDX-License-Identifier: MIT
// A window minimised at its first frame on the screen.
#include "window/app/minimise_on_map.h"

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>

namespace window {

namespace {

// Minimises its window at the window's first frame on the screen, then ends.
class TMinimiseAtFirstFrame : public QObject {
public:
    explicit TMinimiseAtFirstFrame(QWidget& window) : QObject(&window), window_(window) {
        window_.winId(); // the native window, whose frames are watched
        window_.windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && window_.windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            window_.setWindowState(window_.windowState() | Qt::WindowMinimized);
            deleteLater();
        }
        return false;
    }

private:
    QWidget& window_;
};

} // namespace

void MinimiseOnceMapped(QWidget& window) {
    new TMinimiseAtFirstFrame(window);
}

} // namespace window
