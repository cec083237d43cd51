// SPDX-License-Identifier: MIT
// The model's colour values turned into QColor.
#include "chart/render/colours.h"

namespace chart {

QColor ToQColor(TColor colour) {
    if (colour == clNone || colour == clTeeColor) {
        return QColor(Qt::black);
    }
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

} // namespace chart
