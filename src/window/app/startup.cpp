// SPDX-License-Identifier: MIT
#include "window/app/startup.h"

#include "window/app/translations.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageLogContext>
#include <QMessageLogger>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

namespace window {

namespace {

// The program's own texts of the start, in the language of the installed translations: also
// while the application object is being built.
QString Text(const char* source) {
    // The context has to match the one in the QT_TRANSLATE_NOOP marks, since a translation is
    // looked up by context and source text together.
    return Translated("window::Startup", source);
}

} // namespace

// The checks run in a fixed order: parse errors, stray arguments, help, version, then the clash of
// the two window options. So --help with a stray argument is refused, while --help with both
// window options still prints the help.
StartRequest ReadCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(Text(QT_TRANSLATE_NOOP(
        "window::Startup",
        "Integrates y1' = e^x*y1/(x*y2), y2' = 2*y1 + y2 - 4*x by the explicit Euler method and "
        "draws the solution.")));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption maximized(
        QStringLiteral("maximized"),
        Text(QT_TRANSLATE_NOOP("window::Startup", "Open the window maximised.")));
    const QCommandLineOption minimized(
        QStringLiteral("minimized"),
        Text(QT_TRANSLATE_NOOP("window::Startup", "Start minimised to the taskbar.")));
    parser.addOption(maximized);
    parser.addOption(minimized);

    StartRequest request;
    const QString program = QCoreApplication::applicationName();
    // Fills the shared request and returns a copy of it. Both values go into one arg call, so that
    // a %1 inside why, which may quote the user's input, is not replaced in turn.
    const auto refuse = [&](const QString& why) {
        request.run = false;
        request.exitCode = 2;
        request.standardError =
            Text(QT_TRANSLATE_NOOP("window::Startup",
                                   "%1: %2\nTry '%1 --help' for more information.\n"))
                .arg(program, why);
        return request;
    };
    // parse only reports what it found, where process would print and exit by itself; errors, help
    // and version are therefore handed back in the request.
    if (!parser.parse(arguments)) {
        return refuse(parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty()) {
        return refuse(Text(QT_TRANSLATE_NOOP("window::Startup", "unexpected argument '%1'."))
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
        // Only a match in the first line counts. For /usr/bin/euler that line starts "Usage:
        // /usr/bin/euler ", the match is at 6, and replacing from 7 leaves "Usage: euler ". An
        // empty name would match any two spaces, so it is excluded.
        if (!started.isEmpty() && at >= 0 && at < lineEnd) {
            request.standardOutput.replace(at + 1, started.size(), QFileInfo(started).fileName());
        }
        return request;
    }
    if (parser.isSet(versionOption)) {
        request.run = false;
        request.standardOutput =
            QStringLiteral("%1 %2\n").arg(program, QCoreApplication::applicationVersion());
        return request;
    }
    if (parser.isSet(maximized) && parser.isSet(minimized)) {
        return refuse(Text(QT_TRANSLATE_NOOP("window::Startup",
                                             "--maximized and --minimized exclude each other.")));
    }
    if (parser.isSet(maximized)) {
        request.state = Qt::WindowMaximized;
    } else if (parser.isSet(minimized)) {
        request.state = Qt::WindowMinimized;
    }
    return request;
}

namespace {

// The value of Qt's own option name (-name or --name) in arguments, or a null text.
QString QtOptionValue(const QStringList& arguments, const QString& name) {
    // Starts at 1 to pass over the program's name and stops one short of the end, so that a match
    // has a value after it: an option given last counts as absent. The first match wins.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == u'-' + name || arg == QStringLiteral("--") + name) {
            return arguments[i + 1];
        }
    }
    return QString();
}

QString XcbProblem(const QStringList& arguments) {
    QString display = QtOptionValue(arguments, QStringLiteral("display"));
    if (display.isNull()) {
        display = qEnvironmentVariable("DISPLAY");
    }
    if (display.isEmpty()) {
        return Text(QT_TRANSLATE_NOOP("window::Startup", "DISPLAY is not set"));
    }
    const QByteArray name = display.toLocal8Bit();
    // A real connection is the test. xcb_connect returns an object even when it fails, so the
    // error is read from it, and it is disconnected in either case to free it.
    xcb_connection_t* connection = xcb_connect(name.constData(), nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return error
               ? Text(QT_TRANSLATE_NOOP("window::Startup", "the X display \"%1\" cannot be opened"))
                     .arg(display)
               : QString();
}

QString WaylandProblem() {
    QString socket = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    // A plain name is relative to XDG_RUNTIME_DIR: wayland-0 with /run/user/1000 gives
    // /run/user/1000/wayland-0. Only the existence of that path is checked; no connection is made.
    if (!socket.startsWith(u'/')) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) {
            return Text(QT_TRANSLATE_NOOP("window::Startup",
                                          "XDG_RUNTIME_DIR is not set for the Wayland display"));
        }
        socket = runtime + u'/' + socket;
    }
    return QFileInfo::exists(socket)
               ? QString()
               : Text(QT_TRANSLATE_NOOP("window::Startup",
                                        "no Wayland compositor listens at \"%1\""))
                     .arg(socket);
}

} // namespace

QStringList RequestedPlatforms(const QStringList& arguments) {
    QString platforms = QtOptionValue(arguments, QStringLiteral("platform"));
    if (platforms.isNull()) {
        platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    }
    // An empty option or variable leads to the default just as an absent one does.
    if (platforms.isEmpty()) {
        const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                             qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland";
        platforms = wayland ? QStringLiteral("wayland;xcb") : QStringLiteral("xcb");
    }
    QStringList names;
    // Empty parts are dropped, so a text of semicolons alone gives an empty list, for which
    // MissingDisplay has its own message.
    for (const QString& entry : platforms.split(u';', Qt::SkipEmptyParts)) {
        names.append(entry.section(u':', 0, 0)); // without its options
    }
    return names;
}

// One platform without a known problem is enough for an empty result; the reasons are joined only
// when every platform has one. With wayland;xcb and none of the variables set, the text is
// "XDG_RUNTIME_DIR is not set for the Wayland display, and DISPLAY is not set".
QString MissingDisplay(const QStringList& arguments) {
    QStringList problems;
    for (const QString& platform : RequestedPlatforms(arguments)) {
        QString problem;
        if (platform == u"xcb") {
            problem = XcbProblem(arguments);
        } else if (platform.startsWith(QStringLiteral("wayland"))) {
            problem = WaylandProblem();
        }
        // Also true for a platform that was not probed, such as offscreen.
        if (problem.isEmpty()) {
            return QString();
        }
        problems.append(problem);
    }
    return problems.isEmpty()
               ? Text(QT_TRANSLATE_NOOP("window::Startup", "no window system platform was named"))
               : problems.join(Text(QT_TRANSLATE_NOOP("window::Startup", ", and ")));
}

// The sentence brings its own full stop, so reason must be a clause without one. The line break is
// left to the caller.
QString NoDisplayLine(const QString& program, const QString& reason) {
    return Text(QT_TRANSLATE_NOOP("window::Startup",
                                  "%1: cannot open the window: the program needs a graphical "
                                  "display, and %2."))
        .arg(program, reason);
}

namespace {

// Owns copies of the texts, because the pointers in a QMessageLogContext need not stay valid once
// the handler has returned.
struct HeldMessage {
    QtMsgType type;
    std::string file, function, category;
    int line;
    QString text;
};

// Shared by the guard and HoldMessage, which Qt calls without any pointer to the guard. There is
// one for the process, so guards must not overlap.
struct GuardState {
    QtMessageHandler previous = nullptr;
    std::vector<HeldMessage> held;
    QString program;
    QStringList arguments;
};

GuardState& State() {
    static GuardState state;
    return state;
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    GuardState& state = State();
    if (type == QtFatalMsg) {
        QString reason = MissingDisplay(state.arguments);
        // The probe found an obstacle for none or not all of the platforms, yet Qt failed; the
        // line then names those that were requested.
        if (reason.isEmpty()) {
            reason = Text(QT_TRANSLATE_NOOP("window::Startup",
                                            "the window system platform \"%1\" could not start"))
                         .arg(RequestedPlatforms(state.arguments).join(u';'));
        }
        const QByteArray line = (NoDisplayLine(state.program, reason) + u'\n').toLocal8Bit();
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
        std::fflush(stderr);
        // Ends the process before Qt can abort, without running static destructors or flushing
        // streams; stderr is flushed above for that reason.
        _exit(1);
    }
    // The context's pointers may be null, and a std::string must not be built from a null pointer.
    state.held.push_back({type, context.file ? context.file : "",
                          context.function ? context.function : "",
                          context.category ? context.category : "", context.line, text});
}

} // namespace

PlatformStartGuard::PlatformStartGuard(const QStringList& arguments) {
    GuardState& state = State();
    state.arguments = arguments;
    state.program = arguments.isEmpty() ? QStringLiteral("Euler")
                                        : QFileInfo(arguments.constFirst()).fileName();
    state.held.clear();
    // Installed last, since HoldMessage can be called from here on and reads the arguments and the
    // program's name.
    state.previous = qInstallMessageHandler(HoldMessage);
}

PlatformStartGuard::~PlatformStartGuard() {
    GuardState& state = State();
    // Restored before the replay, so that qt_message_output reaches the earlier handler and not
    // HoldMessage, which would store the messages again.
    qInstallMessageHandler(state.previous);
    for (const HeldMessage& m : std::exchange(state.held, {})) {
        const QMessageLogContext context(m.file.c_str(), m.line, m.function.c_str(),
                                         m.category.c_str());
        qt_message_output(m.type, context, m.text);
    }
}

} // namespace window
