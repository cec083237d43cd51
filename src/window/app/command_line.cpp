// SPDX-License-Identifier: MIT
// The program's own options read from the command line.
#include "window/app/command_line.h"

#include "window/app/startup_text.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace window {

TStartRequest ReadCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(StartupText(QT_TRANSLATE_NOOP(
        "window::Startup",
        "Integrates y1' = e^x*y1/(x*y2), y2' = 2*y1 + y2 - 4*x by the explicit Euler method and "
        "draws the solution.")));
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
    const auto refuse = [&](const QString& why) {
        request.run = false;
        request.exitCode = 2;
        request.standardError =
            StartupText(QT_TRANSLATE_NOOP("window::Startup",
                                          "%1: %2\nTry '%1 --help' for more information.\n"))
                .arg(command, why);
        return request;
    };
    if (!parser.parse(arguments)) {
        return refuse(parser.errorText());
    }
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
        const QString started = QCoreApplication::arguments().value(0);
        const qsizetype lineEnd = request.standardOutput.indexOf(u'\n');
        const qsizetype at = request.standardOutput.indexOf(u' ' + started + u' ');
        if (!started.isEmpty() && at >= 0 && at < lineEnd) {
            request.standardOutput.replace(at + 1, started.size(), QFileInfo(started).fileName());
        }
        return request;
    }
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

} // namespace window
