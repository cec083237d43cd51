// SPDX-License-Identifier: MIT
// SIGTERM and SIGHUP end the message loop as a close does, instead of killing the process.
#pragma once

#include <memory>

class QSocketNotifier;

namespace window {

// While it lives, SIGTERM and SIGHUP (the session ending, a service manager stopping the
// program) end the message loop as a close does, with exit code 0, instead of killing the
// process: the window and everything it owns are destroyed as after a close. Long work under
// way (dialogs::RunLongWork) is cancelled first. Afterwards the signals kill again.
class TEndLoopOnTerminate {
public:
    TEndLoopOnTerminate();
    ~TEndLoopOnTerminate();
    TEndLoopOnTerminate(const TEndLoopOnTerminate&) = delete;
    TEndLoopOnTerminate& operator=(const TEndLoopOnTerminate&) = delete;

private:
    int read_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace window
