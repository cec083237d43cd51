// SPDX-License-Identifier: MIT
// What a screen reader says of the chart.
//
// Its name, and a description of what the picture shows, series by series, with the zoom and
// the readout under the cursor.
#pragma once

#include "chart/model/differences.h"
#include "chart/model/readout.h"
#include "chart/model/series.h"
#include "chart/render/chart_layout.h"

#include <QString>
#include <vector>

namespace chart {

// What the description says of one series shown: its name, its number of points and the
// spans of its X and Y ("Series1: 501 points, X from 1 to 4, Y from 2 to 8.030"), or that it is
// empty.
QString DescribeSeries(const TLineSeries& series);

// The step and the largest errors of the run shown as one line, numbers to seven significant
// digits as the locale writes them: "h = 0,006; max |y1 − 2x| = 0,03011963; ...". Empty when
// there is nothing to say.
QString RunErrorsText(const TRunErrors& errors, const std::vector<TReadoutDifference>& differences);

// The chart's title; where given, the run shown (RunErrorsText); per series of the chart: its
// name, its number of points and the span of its X and Y, or that it is empty or hidden; the
// kept runs (their n, oldest first); then whether the axes are zoomed (with their spans), and,
// where given, the readout's text ("Under the cursor: ..."). The readout at a node that the
// keys chose (byKeys) comes first instead ("At the node chosen by the keys: ..."). Numbers to
// seven significant digits, as the system's locale writes them. `keys`, where given, ends it:
// how to reach the chart and what its keys do.
QString DescribeChart(const TChart& chart, const TChartLayout& layout, bool zoomed,
                      const QString& readout, bool byKeys = false, const QString& run = {},
                      const QString& keys = {});

// The readout at a node, briefly, as a screen reader speaks it on each key that steps it: the
// node's X, the value of each of `series` (the run shown; every series of the readout when
// empty) and the differences, seven significant digits each: "X 1; Series1 2; Series2
// 2.718282; y1 − 2x 0; y2 − e^x 0".
QString BriefReadout(const TChart& chart, const TReadout& readout,
                     const std::vector<std::size_t>& series = {});

} // namespace chart
