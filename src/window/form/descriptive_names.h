// SPDX-License-Identifier: MIT
// The names of Chart1 for a report: descriptive ones on demand, the stored ones by default.
//
// On, the legend reads "y1 (Euler)", "y2 (Euler)", "2x (exact)" and "e^x (exact)", the axes are
// titled "x" and "y", and the title names the run ("Euler, n = 500, h = 0.006"); off, the chart
// has its stored title "TChart", untitled series (Series1 to Series4) and untitled axes. The
// choice is kept in the user's settings.
#pragma once

#include "chart/model/series.h"

#include <QString>
#include <optional>

namespace window {

// The run shown as the title names it: the node count it took and its step.
struct TRunNames {
    std::optional<unsigned> n;
    std::optional<double> h;
};

// "Euler, n = 500, h = 0.006" (h to seven significant digits in the locale's form); "Euler"
// before any run.
QString RunTitle(const TRunNames& run);

// Gives Chart1's chart its descriptive names, or its stored ones.
void ApplyChartNames(chart::TChart& chart, bool descriptive, const TRunNames& run);

// The choice as the settings keep it (off where nothing is kept), and keeping it.
bool StoredDescriptiveNames();
void StoreDescriptiveNames(bool on);

} // namespace window
