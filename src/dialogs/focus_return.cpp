// SPDX-License-Identifier: MIT
// The focused control taken when a dialog opens, and the focus given back to it.
#include "dialogs/focus_return.h"

#include <QApplication>

namespace dialogs {

QWidget* FocusedControl() {
    if (QWidget* focus = QApplication::focusWidget()) {
        return focus;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !(window->windowType() == Qt::Popup) && window->focusWidget()) {
            return window->focusWidget();
        }
    }
    return nullptr;
}

TFocusReturn::TFocusReturn() : control_(FocusedControl()) {}

TFocusReturn::~TFocusReturn() {
    if (!control_) {
        return;
    }
    if (QWidget* window = control_->window(); window->isVisible()) {
        window->activateWindow();
    }
    control_->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace dialogs
