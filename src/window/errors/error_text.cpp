// SPDX-License-Identifier: MIT
#include "window/errors/error_text.h"

#include <QChar>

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

} // namespace window
