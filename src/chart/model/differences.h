// SPDX-License-Identifier: MIT
// The differences between series as series of their own, for the chart's error view.
//
// For the run shown now, they are its error against the exact solution at each of its nodes.
#pragma once

#include "chart/model/readout.h"
#include "chart/model/series.h"

#include <vector>

namespace chart {

// Fills `into` with one series per difference, in their order (made where missing, emptied
// where there): at every point of the minuend, in list order, whose X the subtrahend also
// has, the minuend's Y less the subtrahend's newest Y at that X (the numbers the readout
// shows), in the colour of the minuend's point; with `magnitude` their absolute values. Each
// series is titled by its difference's label ("|label|" with `magnitude`) and takes the
// colour of the minuend's first point for its legend.
void BuildDifferences(const TChart& chart, const std::vector<TReadoutDifference>& differences,
                      bool magnitude, TChart& into);

} // namespace chart
