// SPDX-License-Identifier: MIT
#include "regional/decimal_separator.h"

#include <QLocale>
#include <QString>

namespace regional {

// Reduces a locale's decimal symbol, a string, to a single code point, for a given locale or the
// system's.
char32_t DecimalSeparatorOf(const QLocale& locale) {
    const QList<uint> symbol = locale.decimalPoint().toUcs4();
    // front() requires a non-empty list, so the empty symbol is settled first.
    return symbol.isEmpty() ? U'.' : static_cast<char32_t>(symbol.front());
}

char32_t SystemDecimalSeparator() {
    return DecimalSeparatorOf(QLocale::system());
}

} // namespace regional
