// SPDX-License-Identifier: MIT
// What a screen reader says of the chart.
//
// Its name, and a description of what the picture shows, series by series, with the zoom and
// the readout under the cursor.
#pragma once

#include "chart/model/differences.h"
#include "chart/model/series.h"
#include "chart/render/chart_layout.h"

#include <QString>
#include <vector>

namespace chart {

// The step and the largest errors of the run shown as one line, numbers to seven significant
// digits as the locale writes them: "h = 0,006; max |y1 − 2x| = 0,03011963; ...". Empty when
// there is nothing to say.
QString RunErrorsText(const TRunErrors& errors, const std::vector<TReadoutDifference>& differences);

// The chart's title; where given, the run shown (RunErrorsText); per series of the chart: its
// name, its number of points and the span of its X and Y, or that it is empty or hidden; the
// kept runs (their n, oldest first); then whether the axes are zoomed (with their spans), and,
// where given, the readout's text. Numbers to seven significant digits, as the system's locale
// writes them.
QString DescribeChart(const TChart& chart, const TChartLayout& layout, bool zoomed,
                      const QString& readout, const QString& run = {});

} // namespace chart
