// SPDX-License-Identifier: MIT
// SIGTERM and SIGHUP turned into the end of the message loop, through a pipe.
#include "window/app/terminate_signals.h"

#include "dialogs/long_work.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace window {

namespace {

int terminateWrite = -1;

void NoteTerminate(int) {
    const char byte = 0;
    // Nothing but the write is safe in a signal handler; a full pipe has the note already.
    [[maybe_unused]] const ssize_t written = write(terminateWrite, &byte, 1);
}

} // namespace

TEndLoopOnTerminate::TEndLoopOnTerminate() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    read_ = ends[0];
    terminateWrite = ends[1];
    notifier_ = std::make_unique<QSocketNotifier>(read_, QSocketNotifier::Read);
    // Long work under way (a save, a study) stops at its next step and unwinds, its file
    // removed, before the loop can end.
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [] {
        dialogs::CancelLongWork();
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = NoteTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

TEndLoopOnTerminate::~TEndLoopOnTerminate() {
    if (read_ < 0) {
        return;
    }
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
    notifier_.reset();
    close(std::exchange(terminateWrite, -1));
    close(read_);
}

} // namespace window
