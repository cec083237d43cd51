// SPDX-License-Identifier: MIT
// The guard of Qt's messages while the window system starts.
// Where no display can be had, the program ends with one line instead of Qt's abort.
#pragma once

#include <QStringList>

namespace window {

// While it lives, Qt's messages are held back instead of written; a fatal one (the platform
// could not start) ends the process with exit code 1 and NoDisplayLine on stderr instead of
// Qt's abort. Afterwards the held messages go to the previous handler.
class TPlatformStartGuard {
public:
    explicit TPlatformStartGuard(const QStringList& arguments);
    ~TPlatformStartGuard();
    TPlatformStartGuard(const TPlatformStartGuard&) = delete;
    TPlatformStartGuard& operator=(const TPlatformStartGuard&) = delete;
};

} // namespace window
