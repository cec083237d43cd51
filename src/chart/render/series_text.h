// SPDX-License-Identifier: MIT
// A series' name as the legend, the readout and the chart's menu show it.
#pragma once

#include "chart/model/series.h"

#include <QString>

namespace chart {

// The series' title, or its name where the title is empty.
QString SeriesText(const TLineSeries& series);

} // namespace chart
