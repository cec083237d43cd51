// SPDX-License-Identifier: MIT
// The words of the error boxes.
#include "window/errors/error_text.h"

#include <QChar>
#include <QCoreApplication>

namespace window {

namespace {

// The code of the last character, a pair of surrogates taken as one.
char32_t LastCodePoint(const QString& text) {
    const qsizetype n = text.size();
    if (n >= 2 && text[n - 1].isLowSurrogate() && text[n - 2].isHighSurrogate()) {
        return QChar::surrogateToUcs4(text[n - 2], text[n - 1]);
    }
    return text[n - 1].unicode();
}

} // namespace

QString WithPeriod(const QString& message) {
    if (message.isEmpty() || LastCodePoint(message) <= U'.') {
        return message;
    }
    return message + u'.';
}

QString StartupFailureText(const TErrorReport& error, const QString& module,
                           const QString& location) {
    const QString period = error.message.isEmpty() || error.message.endsWith(u'.') ? "" : ".";
    return QCoreApplication::translate("window::ErrorDisplay",
                                       "Exception %1 in module %2 at %3.\n%4%5\n")
        .arg(error.className, module, location, error.message, period);
}

} // namespace window
