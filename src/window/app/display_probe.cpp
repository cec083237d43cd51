// SPDX-License-Identifier: MIT
// The check for a graphical display: the X display and the Wayland compositor's socket.
#include "window/app/display_probe.h"

#include "window/app/startup_text.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QtGlobal>
#include <xcb/xcb.h>

namespace window {

namespace {

// The value of Qt's own option name (-name or --name) in arguments, or a null text.
QString QtOptionValue(const QStringList& arguments, const QString& name) {
    // Starts at 1 to pass over the program's name and stops one short of the end, because the
    // value is the following word. An option in the last place has none and counts as not given.
    // The first match wins.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == u'-' + name || arg == QStringLiteral("--") + name) {
            return arguments[i + 1];
        }
    }
    return QString();
}

// Tests the display by really connecting to it; an empty result means that it opened. The -display
// option goes before the DISPLAY variable.
QString XcbProblem(const QStringList& arguments) {
    QString display = QtOptionValue(arguments, QStringLiteral("display"));
    if (display.isNull()) {
        display = qEnvironmentVariable("DISPLAY");
    }
    if (display.isEmpty()) {
        return StartupText(QT_TRANSLATE_NOOP("window::Startup", "DISPLAY is not set"));
    }
    const QByteArray name = display.toLocal8Bit();
    xcb_connection_t* connection = xcb_connect(name.constData(), nullptr);
    // xcb_connect returns an object even when it fails, so the error is asked of the connection.
    // It has to be read before xcb_disconnect, which frees the object and is needed after a
    // failure too.
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return error ? StartupText(QT_TRANSLATE_NOOP("window::Startup",
                                                 "the X display \"%1\" cannot be opened"))
                       .arg(display)
                 : QString();
}

QString WaylandProblem(const QStringList& pluginFolders) {
    QString socket = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    // An absolute path is used as it stands and needs no runtime folder. With WAYLAND_DISPLAY
    // unset and XDG_RUNTIME_DIR at /run/user/1000, the socket is /run/user/1000/wayland-0.
    if (!socket.startsWith(u'/')) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) {
            return StartupText(QT_TRANSLATE_NOOP(
                "window::Startup", "XDG_RUNTIME_DIR is not set for the Wayland display"));
        }
        socket = runtime + u'/' + socket;
    }
    if (!QFileInfo::exists(socket)) {
        return StartupText(
                   QT_TRANSLATE_NOOP("window::Startup", "no Wayland compositor listens at \"%1\""))
            .arg(socket);
    }
    // The plugin is looked for last, so the advice to install a package appears only once a socket
    // has been found.
    return HasWaylandPlatform(pluginFolders)
               ? QString()
               : StartupText(QT_TRANSLATE_NOOP("window::Startup",
                                               "Qt's Wayland platform is not installed (install "
                                               "the package qt6-wayland)"));
}

} // namespace

// The -platform option goes before QT_QPA_PLATFORM, and the session is consulted only if these
// leave no text. The order of the names is the order of trying.
QStringList RequestedPlatforms(const QStringList& arguments) {
    QString platforms = QtOptionValue(arguments, QStringLiteral("platform"));
    if (platforms.isNull()) {
        platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    }
    if (platforms.isEmpty()) {
        // Either sign of a Wayland session is enough. xcb stays second in the list, so an X
        // display can still serve when Wayland has a problem.
        const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                             qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland";
        platforms = wayland ? QStringLiteral("wayland;xcb") : QStringLiteral("xcb");
    }
    QStringList names;
    // "xcb:a=1;wayland" gives "xcb" and "wayland". A text of semicolons alone gives an empty list,
    // which MissingDisplay reports separately.
    for (const QString& entry : platforms.split(u';', Qt::SkipEmptyParts)) {
        names.append(entry.section(u':', 0, 0)); // without its options
    }
    return names;
}

QStringList PlatformPluginFolders() {
    // Where Qt looks for its platforms: QT_QPA_PLATFORM_PLUGIN_PATH, then the platforms folder
    // of each plugin folder (QT_PLUGIN_PATH, Qt's own).
    QStringList folders;
    for (const QString& folder : qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH")
                                     .split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        folders.append(folder);
    }
    QStringList plugins =
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    // Qt's own folder is added even when QT_PLUGIN_PATH is unset, so the list returned is not
    // empty.
    plugins.append(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    for (const QString& folder : plugins) {
        folders.append(folder + QStringLiteral("/platforms"));
    }
    return folders;
}

bool HasWaylandPlatform(const QStringList& folders) {
    // Debian's qt6-wayland: libqwayland-generic.so, libqwayland-egl.so, ...
    for (const QString& folder : folders) {
        // A folder that does not exist lists no files, so it is passed over without a check of its
        // own.
        if (!QDir(folder).entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty()) {
            return true;
        }
    }
    return false;
}

// One platform without a problem is enough, and an empty text then says that a display was found.
// Names other than xcb and wayland, such as offscreen, are not probed and count as having no
// problem.
QString MissingDisplay(const QStringList& arguments, const QStringList& pluginFolders) {
    QStringList problems;
    for (const QString& platform : RequestedPlatforms(arguments)) {
        QString problem;
        if (platform == u"xcb") {
            problem = XcbProblem(arguments);
        } else if (platform.startsWith(QStringLiteral("wayland"))) {
            problem = WaylandProblem(pluginFolders);
        }
        if (problem.isEmpty()) {
            return QString();
        }
        problems.append(problem);
    }
    // The problems are joined in the order of trying, with ", and " between them. With no platform
    // named, the loop has not run, and that gets a text of its own.
    return problems.isEmpty()
               ? StartupText(
                     QT_TRANSLATE_NOOP("window::Startup", "no window system platform was named"))
               : problems.join(StartupText(QT_TRANSLATE_NOOP("window::Startup", ", and ")));
}

// Both texts go in by one arg call, so a "%1" inside program or reason is not replaced again.
QString NoDisplayLine(const QString& program, const QString& reason) {
    return StartupText(
               QT_TRANSLATE_NOOP("window::Startup",
                                 "%1: cannot open the window: the program needs a graphical "
                                 "display, and %2."))
        .arg(program, reason);
}

} // namespace window
