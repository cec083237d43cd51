// SPDX-License-Identifier: MIT
// A series' name for the screen.
#include "chart/render/series_text.h"

namespace chart {

QString SeriesText(const TLineSeries& series) {
    return QString::fromStdString(series.DisplayName());
}

} // namespace chart
