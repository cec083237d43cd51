// SPDX-License-Identifier: MIT
// The program's frame: the application object, the start-up of the main window, the message
// loop, and the box that reports a main window that could not be created.
#pragma once

#include "window/errors/error_report.h"

#include <QApplication>
#include <QString>
#include <functional>
#include <memory>

class QSocketNotifier;
class QWidget;

namespace window {

// The application object. Its notify override is the last resort of the error display: an
// error that escapes every handler's own boundary is shown there, and the loop goes on.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The text of the "Application Error" box: two lines, each ended by a line break,
// "Exception <class> in module <module> at <location>." and the message, with "." appended
// when the message is not empty and does not end in one.
QString StartupFailureText(const ErrorReport& error, const QString& module,
                           const QString& location);

// Asks Qt for whole device pixel ratios only (a screen of 120 or 144 pixels per inch gets the
// ratio 1, one of 192 the ratio 2), so that the window's own scaling rule does the rest on
// whole pixels. Call it before the application object is created.
void UseWholeDevicePixelRatios();

// While it lives, SIGTERM and SIGHUP (the session ending, a service manager stopping the
// program) end the message loop as a close does, with exit code 0, instead of killing the
// process: the window and everything it owns are destroyed as after a close. Afterwards the
// signals kill again.
class EndLoopOnTerminate {
public:
    EndLoopOnTerminate();
    ~EndLoopOnTerminate();
    EndLoopOnTerminate(const EndLoopOnTerminate&) = delete;
    EndLoopOnTerminate& operator=(const EndLoopOnTerminate&) = delete;

private:
    int read_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// Minimises window once it has shown its first frame: for a window system that ignores the
// state asked for before (Wayland). Call it before the window is shown.
void MinimiseOnceMapped(QWidget& window);

using MainWindowFactory = std::function<std::unique_ptr<QWidget>()>;

// Everything after the application object exists: names the application after its file
// (ApplicationTitle), gives it its icon, creates the main window with create, shows it in the
// given state (its taskbar entry named with the title), asks the window system to give it the
// keyboard unless it starts minimised, and runs the message loop until the window is closed or
// the program is told to end (EndLoopOnTerminate); gives the loop's exit code, 0 after a normal
// close. When create throws, the "Application Error" box names the error's class, the module,
// location (where the window was being created) and its message, and the result is 1.
int RunApplication(const MainWindowFactory& create, const QString& location,
                   Qt::WindowState state = Qt::WindowNoState);

} // namespace window
