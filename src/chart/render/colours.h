// SPDX-License-Identifier: MIT
// The model's colour values as Qt shows them.
#pragma once

#include "chart/model/series.h"

#include <QColor>

namespace chart {

// A colour value of the model as Qt shows it; the two reserved values (clNone and clTeeColor)
// show as black.
QColor ToQColor(TColor colour);

} // namespace chart
