// SPDX-License-Identifier: MIT
// The run of the program once the application object exists.
// The main window is created and shown, and the message loop runs until it is closed.
#pragma once

#include <QString>
#include <Qt>
#include <functional>
#include <memory>

class QWidget;

namespace window {

using TMainWindowFactory = std::function<std::unique_ptr<QWidget>()>;

// Everything after the application object exists and has its name (the application title):
// gives it its icon, creates the main window with create, shows it in the given state (its
// taskbar entry named with the title), asks the window system to give it the keyboard unless
// it starts minimised, and runs the message loop until the window is closed or
// the program is told to end (TEndLoopOnTerminate); gives the loop's exit code, 0 after a normal
// close. When create throws, the "Application Error" box names the error's class, the module,
// location (where the window was being created) and its message, and the result is 1.
int RunApplication(const TMainWindowFactory& create, const QString& location,
                   Qt::WindowState state = Qt::WindowNoState);

} // namespace window
