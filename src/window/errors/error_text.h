// SPDX-License-Identifier: MIT
// The words of the error boxes.
// A message with its closing period, and the text of the box that reports a main window that
// could not be created.
#pragma once

#include "window/errors/error_report.h"

#include <QString>

namespace window {

// The message as the error box shows it: with "." appended unless the message is empty or
// its last character's code is not above that of "." (so "?" gains one, "!" does not).
QString WithPeriod(const QString& message);

// The text of the "Application Error" box: two lines, each ended by a line break,
// "Exception <class> in module <module> at <location>." and the message, with "." appended
// when the message is not empty and does not end in one.
QString StartupFailureText(const TErrorReport& error, const QString& module,
                           const QString& location);

} // namespace window
