// SPDX-License-Identifier: MIT
// What a screen reader says of the chart.
//
// Its name, and a description of what the picture shows, series by series, with the zoom and
// the readout under the cursor.
#pragma once

#include "chart/model/series.h"
#include "chart/render/chart_layout.h"

#include <QString>

namespace chart {

// The chart's title; per series of the chart: its name, its number of points and the span of its X
// and Y, or that it is empty or hidden; then whether the axes are zoomed (with their spans), and,
// where given, the readout's text ("Under the cursor: ..."). The readout at a node that the
// keys chose (byKeys) comes first instead ("At the node chosen by the keys: ..."). Numbers to
// seven significant digits, as the system's locale writes them.
// What the description says of one series shown: its name, its number of points and the
// spans of its X and Y ("Series1: 501 points, X from 1 to 4, Y from 2 to 8.030"), or that it is
// empty.
QString DescribeSeries(const TLineSeries& series);

QString DescribeChart(const TChart& chart, const TChartLayout& layout, bool zoomed,
                      const QString& readout, bool byKeys = false);

} // namespace chart
