// SPDX-License-Identifier: MIT
// The program's own options: what the command line asks for, before the main window exists.
#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

namespace window {

// What the command line asks for. Either the window starts in the given state, or the
// program ends at once with exitCode after writing standardOutput and standardError.
struct TStartRequest {
    bool run = true;
    Qt::WindowState state = Qt::WindowNoState;
    int exitCode = 0;
    QString standardOutput;
    QString standardError;
};

// Reads the program's own options from arguments (the program's name first, Qt's own
// options already taken out by the application object): --maximized, --minimized, --help
// and --version. Anything else, a value or an unknown option, ends the program with exit
// code 2 and a message that names the command (the file name of the first argument); --help
// and --version end it with exit code 0, the version named with the application title. Needs
// the application name and version to be set.
TStartRequest ReadCommandLine(const QStringList& arguments);

// The arguments without the options that Qt's application object takes for itself (-platform
// NAME, -display NAME, -style NAME or -style=NAME, -reverse, ...; with one dash or two), so that
// the program's own can be read before any window system is looked at.
QStringList WithoutQtOptions(const QStringList& arguments);

} // namespace window
