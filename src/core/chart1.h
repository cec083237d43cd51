// SPDX-License-Identifier: MIT
// Chart1's stored layout: the chart settings and the four series of the main window's chart.
#pragma once

#include "chart/model/readout.h"
#include "chart/model/series.h"

#include <vector>

namespace core {

// Applies the chart's stored settings to an empty chart and attaches Series1 to Series4, in
// this order, with their stored settings.
void CreateChart1(chart::TChart& chart);

// The run's errors against the exact solution, as the readout, the error view and the table of
// nodes show them: y1 − 2x (Series1 less Series3) and y2 − e^x (Series2 less Series4).
const std::vector<chart::TReadoutDifference>& Chart1Differences();

// Empties Series3 and Series4 of the points of earlier runs: at every node of the run shown
// (every point of Series1) each keeps its newest point at that X, the others go. The run shown
// is left as it is. std::bad_alloc, before anything has changed, when the memory for the points
// kept cannot be had.
void ClearEarlierPoints(chart::TChart& chart);

} // namespace core
