// SPDX-License-Identifier: MIT
// The words of the error boxes: a message with its closing period.
#pragma once

#include <QString>

namespace window {

// The message as the error box shows it: with "." appended unless the message is empty or
// its last character's code is not above that of "." (so "?" gains one, "!" does not).
QString WithPeriod(const QString& message);

} // namespace window
