// SPDX-License-Identifier: MIT
// Chart1's stored layout: the chart settings and the four series of the main window's chart.
#pragma once

#include "chart/model/series.h"

namespace core {

// Applies the chart's stored settings to an empty chart and attaches Series1 to Series4, in
// this order, with their stored settings.
void CreateChart1(chart::TChart& chart);

} // namespace core
