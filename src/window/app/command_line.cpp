// SPDX-License-Identifier: MIT
// The program's own options read from the command line.
#include "window/app/command_line.h"

#include "window/app/startup_text.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <string_view>

namespace window {

// Turns the command line into a TStartRequest and, as a separate step, takes Qt's own options out
// of a list of arguments. WithoutQtOptions leaves words it does not know in place, so that
// ReadCommandLine can refuse them. ReadCommandLine prints nothing and does not exit: it returns
// the texts and the exit code for its caller to act on. Its checks run in a fixed order, the first
// that applies decides, and a request that passes them all keeps run true.
TStartRequest ReadCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(StartupText(QT_TRANSLATE_NOOP(
        "window::Startup",
        "Integrates y1' = e^x*y1/(x*y2), y2' = 2*y1 + y2 - 4*x by the explicit Euler method and "
        "draws the solution.\n"
        "Keys: from a button, the arrow keys lead to the chart, and there the Menu key or "
        "Shift+F10 opens its menu (exports, the convergence study, the table of nodes).")));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption maximized(
        QStringLiteral("maximized"),
        StartupText(QT_TRANSLATE_NOOP("window::Startup", "Open the window maximised.")));
    const QCommandLineOption minimized(
        QStringLiteral("minimized"),
        StartupText(QT_TRANSLATE_NOOP("window::Startup", "Start minimised to the taskbar.")));
    parser.addOption(maximized);
    parser.addOption(minimized);

    TStartRequest request;
    // A refusal names the command, as the usage line does; --version names the title.
    const QString command = arguments.isEmpty() || arguments.constFirst().isEmpty()
                                ? QCoreApplication::applicationName()
                                : QFileInfo(arguments.constFirst()).fileName();
    // Fills the shared request and returns a copy of it, so a check can end the function with one
    // return. Both texts go into a single arg call, which replaces the markers in one pass: a "%1"
    // typed by the user and quoted in why stays as typed, where chained calls would replace it.
    const auto refuse = [&](const QString& why) {
        request.run = false;
        request.exitCode = 2;
        request.standardError =
            StartupText(QT_TRANSLATE_NOOP("window::Startup",
                                          "%1: %2\nTry '%1 --help' for more information.\n"))
                .arg(command, why);
        return request;
    };
    // parse, unlike process, neither prints nor ends the program on an error, so the refusal can
    // take the form of a request.
    if (!parser.parse(arguments)) {
        return refuse(parser.errorText());
    }
    // This comes before the help and version options: "--help file" is refused with exit code 2
    // and shows no help.
    if (!parser.positionalArguments().isEmpty()) {
        return refuse(StartupText(QT_TRANSLATE_NOOP("window::Startup", "unexpected argument '%1'."))
                          .arg(parser.positionalArguments().constFirst()));
    }
    if (parser.isSet(helpOption)) {
        request.run = false;
        // The usage line names the program by its file name, not by the path it was started
        // with (the manual page is made from this text); the words around it are Qt's, in
        // the language of its translation.
        request.standardOutput = parser.helpText();
        // Qt builds the usage line from the application object's arguments, not from the list
        // passed in here, so the text to look for comes from there too. value(0) gives an empty
        // text when there are none.
        const QString started = QCoreApplication::arguments().value(0);
        const qsizetype lineEnd = request.standardOutput.indexOf(u'\n');
        const qsizetype at = request.standardOutput.indexOf(u' ' + started + u' ');
        // The name must stand between blanks on the first line, so the description below is not
        // touched. In "Usage: /usr/bin/euler-ode [options]" the blank is found at 6, and the path
        // from 7 on becomes "euler-ode". If nothing is found, the text stays as Qt made it.
        if (!started.isEmpty() && at >= 0 && at < lineEnd) {
            request.standardOutput.replace(at + 1, started.size(), QFileInfo(started).fileName());
        }
        return request;
    }
    // With both --help and --version given, the help has already been returned.
    if (parser.isSet(versionOption)) {
        request.run = false;
        request.standardOutput = QStringLiteral("%1 %2\n").arg(
            QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
        return request;
    }
    if (parser.isSet(maximized) && parser.isSet(minimized)) {
        return refuse(StartupText(QT_TRANSLATE_NOOP(
            "window::Startup", "--maximized and --minimized exclude each other.")));
    }
    if (parser.isSet(maximized)) {
        request.state = Qt::WindowMaximized;
    } else if (parser.isSet(minimized)) {
        request.state = Qt::WindowMinimized;
    }
    return request;
}

namespace {

// Qt's own options of a widgets application on Linux: those that take a value, then those that
// take none.
constexpr const char* kQtValueOptions[] = {"platform",
                                           "platformpluginpath",
                                           "platformtheme",
                                           "plugin",
                                           "qwindowgeometry",
                                           "geometry",
                                           "qwindowtitle",
                                           "title",
                                           "qwindowicon",
                                           "icon",
                                           "display",
                                           "session",
                                           "style",
                                           "stylesheet",
                                           "name",
                                           "visual",
                                           "ncols",
                                           "cmap",
                                           "fn",
                                           "font",
                                           "bg",
                                           "background",
                                           "fg",
                                           "foreground",
                                           "btn",
                                           "button",
                                           "im",
                                           "inputstyle",
                                           "qmljsdebugger"};
constexpr const char* kQtFlagOptions[] = {"reverse", "widgetcount", "testability", "nograb",
                                          "dograb",  "sync",        "noxim"};

} // namespace

// Walks by index because an option may take the next word with it: "euler-ode -platform xcb
// --minimized" becomes "euler-ode --minimized". The order of the kept words does not change.
QStringList WithoutQtOptions(const QStringList& arguments) {
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // The program's name stays whatever it begins with, since ReadCommandLine expects it
        // first. Words without a dash that are reached here are not values of a Qt option, as
        // those are skipped below.
        if (i == 0 || !argument.startsWith(u'-') || argument == QLatin1String("--")) {
            kept << argument;
            if (argument == QLatin1String("--")) {
                // Everything after it is the program's.
                kept << arguments.mid(i + 1);
                break;
            }
            continue;
        }
        // One dash or two lead to the same name: "-style=fusion" and "--style=fusion" both become
        // "style" once the part from "=" on is cut off.
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(u'=');
        const bool joined = equals >= 0;
        if (joined) {
            name.truncate(equals);
        }
        bool taken = false;
        for (const char* option : kQtValueOptions) {
            if (name == QLatin1String(option)) {
                taken = true;
                // A joined value is part of this word, so the next word must stay. qmljsdebugger
                // takes its value only in the joined form, so nothing is skipped for it. The
                // string_view makes this a comparison of characters, not of pointers. If the
                // option is the last word, i moves past the end and the loop stops.
                if (!joined && option != std::string_view("qmljsdebugger")) {
                    ++i; // its value
                }
                break;
            }
        }
        // A flag counts only without "=": "-reverse=1" is kept and left to the program's own
        // parser.
        for (const char* option : kQtFlagOptions) {
            taken = taken || (!joined && name == QLatin1String(option));
        }
        if (!taken) {
            kept << argument;
        }
    }
    return kept;
}

} // namespace window
