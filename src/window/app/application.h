// SPDX-License-Identifier: MIT
// The application object, whose notify override is the last resort of the error display.
#pragma once

#include <QApplication>

namespace window {

// The application object. Its notify override is the last resort of the error display: an
// error that escapes every handler's own boundary is shown there, and the loop goes on.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace window
