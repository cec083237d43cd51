// SPDX-License-Identifier: MIT
// The size of the chart's texts: normal, large (1.5 times) or larger (2 times), for a figure
// shown to a room.
//
// It scales the font of the title, the legend, the tick labels, the notes and the readout; the
// layout follows the font. The choice is kept in the user's settings (QSettings, key
// "chart/textSize") and is the same for every chart of the program.
#pragma once

#include <QFont>

namespace chart {

enum TTextSize { tsNormal, tsLarge, tsLarger };

// 1, 1.5 or 2.
double TextScale(TTextSize size);

// The stored choice (normal where none is stored or it is not one of the three), and storing
// one.
TTextSize StoredTextSize();
void StoreTextSize(TTextSize size);

// The font at the size: at normal the font itself, else its pixel size times the scale,
// rounded.
QFont ScaledFont(const QFont& font, TTextSize size);

} // namespace chart
