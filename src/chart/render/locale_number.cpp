// SPDX-License-Identifier: MIT
// Number texts turned into the locale's decimal point and minus sign.
#include "chart/render/locale_number.h"

#include "chart/model/number_text.h"

#include <QLocale>
#include <cmath>

namespace chart {

// Replaces characters one by one, so an exponent's minus sign changes as well; other characters
// pass through as Latin-1.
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

QString SevenDigits(double v) {
    // The tolerance is relative, about 2.7e-6 for 54.59815. Infinity and NaN get 0, since scaling
    // them would give no finite tolerance.
    return Localised(TextWithin(v, std::isfinite(v) ? std::fabs(v) * 5e-8 : 0));
}

QString ListSeparator() {
    return QLocale().decimalPoint() == QStringLiteral(",") ? QStringLiteral("; ")
                                                           : QStringLiteral(", ");
}

} // namespace chart
