// SPDX-License-Identifier: MIT
// The focus given back to the control that had it, once a dialog or a box of the program closes.
// Where no window manager hands the keyboard back when such a window closes, it would otherwise
// stay with the root window, and no key would reach the program until it is clicked.
#pragma once

#include <QPointer>
#include <QWidget>

namespace dialogs {

// The control that has the focus: the application's focus widget, or, while no window of the
// program is active (the window system has not given it the keyboard back yet), the control
// that a visible window keeps as its focus.
QWidget* FocusedControl();

// Takes FocusedControl() when it is made and gives the focus back to it when it ends: the
// control's window is activated and the control takes the focus.
class TFocusReturn {
public:
    TFocusReturn();
    ~TFocusReturn();
    TFocusReturn(const TFocusReturn&) = delete;
    TFocusReturn& operator=(const TFocusReturn&) = delete;

private:
    QPointer<QWidget> control_;
};

} // namespace dialogs
