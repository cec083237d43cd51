// SPDX-License-Identifier: MIT
// Qt's messages held back while the window system starts, and the one line if it cannot.
#include "window/app/platform_start_guard.h"

#include "window/app/display_probe.h"
#include "window/app/startup_text.h"

#include <QByteArray>
#include <QFileInfo>
#include <QMessageLogContext>
#include <QString>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace window {

namespace {

// Collects Qt's log messages while a guard object lives and replays them when it is destroyed,
// unless a fatal one ends the process first. The constructor fills the shared state and installs
// HoldMessage, which Qt then calls for each message; the destructor restores the earlier handler
// and sends the held messages on in their order. Everything goes through one static state, because
// a Qt message handler is a plain function without a user pointer, so two guards must not overlap.
struct THeldMessage {
    QtMsgType type;
    std::string file, function, category;
    int line;
    QString text;
};

struct TGuardState {
    QtMessageHandler previous = nullptr;
    std::vector<THeldMessage> held;
    QString program;
    QStringList arguments;
};

TGuardState& State() {
    static TGuardState state;
    return state;
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    TGuardState& state = State();
    if (type == QtFatalMsg) {
        QString reason = MissingDisplay(state.arguments);
        if (reason.isEmpty()) {
            reason =
                StartupText(QT_TRANSLATE_NOOP("window::Startup",
                                              "the window system platform \"%1\" could not start"))
                    .arg(RequestedPlatforms(state.arguments).join(u';'));
        }
        const QByteArray line = (NoDisplayLine(state.program, reason) + u'\n').toLocal8Bit();
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
        std::fflush(stderr);
        // Returning from a fatal message would let Qt abort. _exit skips the flushing of streams,
        // hence the fflush before it.
        _exit(1);
    }
    state.held.push_back({type, context.file ? context.file : "",
                          context.function ? context.function : "",
                          context.category ? context.category : "", context.line, text});
}

} // namespace

TPlatformStartGuard::TPlatformStartGuard(const QStringList& arguments) {
    TGuardState& state = State();
    state.arguments = arguments;
    state.program = arguments.isEmpty() ? QStringLiteral("Euler")
                                        : QFileInfo(arguments.constFirst()).fileName();
    state.held.clear();
    state.previous = qInstallMessageHandler(HoldMessage);
}

TPlatformStartGuard::~TPlatformStartGuard() {
    TGuardState& state = State();
    // The handler is put back first: replayed while HoldMessage is installed, the messages would
    // only be stored again.
    qInstallMessageHandler(state.previous);
    for (const THeldMessage& m : std::exchange(state.held, {})) {
        const QMessageLogContext context(m.file.c_str(), m.line, m.function.c_str(),
                                         m.category.c_str());
        qt_message_output(m.type, context, m.text);
    }
}

} // namespace window
