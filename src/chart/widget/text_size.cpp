// SPDX-License-Identifier: MIT
// The size of the chart's texts, its scale and its place in the settings.
#include "chart/widget/text_size.h"

#include <QFontInfo>
#include <QSettings>
#include <QString>
#include <cmath>

namespace chart {

namespace {

const char* const kKey = "chart/textSize";

// StoreTextSize writes these words and StoredTextSize compares against them, so a changed word
// makes a choice stored earlier read back as normal.
const char* Name(TTextSize size) {
    switch (size) {
    case tsLarge:
        return "large";
    case tsLarger:
        return "larger";
    default:
        return "normal";
    }
}

} // namespace

double TextScale(TTextSize size) {
    switch (size) {
    case tsLarge:
        return 1.5;
    case tsLarger:
        return 2.0;
    default:
        return 1.0;
    }
}

TTextSize StoredTextSize() {
    const QString stored = QSettings().value(QLatin1String(kKey)).toString();
    // Normal needs no try of its own: "normal", a missing key and an unknown word all fall through
    // to the return below.
    for (TTextSize size : {tsLarge, tsLarger}) {
        if (stored == QLatin1String(Name(size))) {
            return size;
        }
    }
    return tsNormal;
}

void StoreTextSize(TTextSize size) {
    QSettings settings;
    settings.setValue(QLatin1String(kKey), QLatin1String(Name(size)));
}

QFont ScaledFont(const QFont& font, TTextSize size) {
    if (size == tsNormal) {
        return font;
    }
    QFont scaled = font;
    // QFontInfo gives a pixel size even for a font set in points, where QFont::pixelSize() is -1.
    // At large, 13 pixels become 19.5, rounded to 20.
    scaled.setPixelSize(
        static_cast<int>(std::lround(QFontInfo(font).pixelSize() * TextScale(size))));
    return scaled;
}

} // namespace chart
