// SPDX-License-Identifier: MIT
#include "chart/render/series_text.h"

namespace chart {

QString SeriesText(const TLineSeries& series) {
    return QString::fromStdString(series.DisplayName());
}

} // namespace chart
