// SPDX-License-Identifier: MIT
// Number texts turned into the locale's decimal point and minus sign.
#include "chart/render/locale_number.h"

#include <QLocale>

namespace chart {

QString Localised(const std::string& text) {
    const QLocale locale;
    QString out;
    for (const char c : text) {
        if (c == '.') {
            out += locale.decimalPoint();
        } else if (c == '-') {
            out += locale.negativeSign();
        } else {
            out += QLatin1Char(c);
        }
    }
    return out;
}

} // namespace chart
