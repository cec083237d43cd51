// SPDX-License-Identifier: MIT
// Whether a graphical display is there to show the window on.
// Asked before Qt would abort on its absence: the platforms that Qt would try, and why none of
// them can start.
#pragma once

#include <QString>
#include <QStringList>

namespace window {

// The window system platforms that Qt would try for these arguments and this environment,
// in order: the -platform option, else QT_QPA_PLATFORM, else Wayland and then X11 where
// WAYLAND_DISPLAY is set or the session is a Wayland one, else X11.
QStringList RequestedPlatforms(const QStringList& arguments);

// The folders in which Qt looks for its window system platforms.
QStringList PlatformPluginFolders();

// Whether one of folders holds Qt's Wayland platform (Debian qt6-wayland).
bool HasWaylandPlatform(const QStringList& folders);

// Why no window can be opened with these arguments, or an empty text when one of the
// platforms may start: the X11 platform needs a display it can connect to (the -display
// option, else DISPLAY), the Wayland platform a compositor's socket and Qt's Wayland platform
// in one of pluginFolders (where it is missing, the text names the package to install). Other
// platforms are taken to start. TPlatformStartGuard gives it as the reason when Qt could start
// none.
QString MissingDisplay(const QStringList& arguments,
                       const QStringList& pluginFolders = PlatformPluginFolders());

// The one line that says the program cannot start without a graphical display.
QString NoDisplayLine(const QString& program, const QString& reason);

} // namespace window
