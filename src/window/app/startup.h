// SPDX-License-Identifier: MIT
// What happens before the main window exists: the program's options, and the check that a
// graphical display is there to show the window on.
#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

namespace window {

// What the command line asks for. Either the window starts in the given state, or the
// program ends at once with exitCode after writing standardOutput and standardError.
struct StartRequest {
    bool run = true;
    Qt::WindowState state = Qt::WindowNoState;
    int exitCode = 0;
    QString standardOutput;
    QString standardError;
};

// Reads the program's own options from arguments (the program's name first, Qt's own
// options already taken out by the application object): --maximized, --minimized, --help
// and --version. Anything else, a value or an unknown option, ends the program with exit
// code 2 and a message; --help and --version end it with exit code 0. Needs the application
// name and version to be set.
StartRequest ReadCommandLine(const QStringList& arguments);

// The window system platforms that Qt would try for these arguments and this environment,
// in order: the -platform option, else QT_QPA_PLATFORM, else Wayland and then X11 where
// WAYLAND_DISPLAY is set or the session is a Wayland one, else X11.
QStringList RequestedPlatforms(const QStringList& arguments);

// Why no window can be opened with these arguments, or an empty text when one of the
// platforms may start: the X11 platform needs a display it can connect to (the -display
// option, else DISPLAY), the Wayland platform a compositor's socket. Other platforms are
// taken to start. PlatformStartGuard gives it as the reason when Qt could start none.
QString MissingDisplay(const QStringList& arguments);

// The one line that says the program cannot start without a graphical display.
QString NoDisplayLine(const QString& program, const QString& reason);

// While it lives, Qt's messages are held back instead of written; a fatal one (the platform
// could not start) ends the process with exit code 1 and NoDisplayLine on stderr instead of
// Qt's abort. Afterwards the held messages go to the previous handler.
class PlatformStartGuard {
public:
    explicit PlatformStartGuard(const QStringList& arguments);
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};

} // namespace window
