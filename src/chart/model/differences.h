// SPDX-License-Identifier: MIT
// The differences between series as series of their own, for the chart's error view.
//
// For the run shown now, they are its error against the exact solution at each of its nodes.
#pragma once

#include "chart/model/readout.h"
#include "chart/model/series.h"

#include <cmath>
#include <optional>
#include <vector>

namespace chart {

// Calls f(x, e, colour) at every point of the difference's minuend, in list order, whose X its
// subtrahend also has: e is the minuend's Y less the subtrahend's newest Y at that X (the
// number the readout shows), colour that of the minuend's point. Nothing for a difference
// between series that the chart does not have.
template <class F>
void ForEachDifference(const TChart& chart, const TReadoutDifference& d, F f) {
    if (d.minuend >= chart.SeriesCount() || d.subtrahend >= chart.SeriesCount()) {
        return;
    }
    const TLineSeries& subtrahend = chart.Series(d.subtrahend);
    chart.Series(d.minuend).ForEach([&](double x, double y, TColor colour) {
        TPoint exact;
        if (subtrahend.LastAt(x, exact)) {
            f(x, y - exact.y, colour);
        }
    });
}

// The difference at x, as the readout shows it there: the minuend's newest Y at x less the
// subtrahend's newest Y at x. Nothing where either has no point at x, or for a difference
// between series that the chart does not have.
std::optional<double> DifferenceAt(const TChart& chart, const TReadoutDifference& d, double x);

// The step and the largest errors of the run shown.
struct TRunErrors {
    // The distance of two neighbouring nodes: the span of X of the first node series that holds
    // points, over their number less one; nothing with fewer than two points.
    std::optional<double> step;
    // Per difference, the largest magnitude among its finite values; nothing without one.
    std::vector<std::optional<double>> largest;
};

// The step of the node series (the run shown).
std::optional<double> NodeStep(const TChart& chart, const TNodeSeries& nodes);

// The largest magnitude of each difference among the values that BuildDifferences draws.
std::vector<std::optional<double>>
LargestDifferences(const TChart& chart, const std::vector<TReadoutDifference>& differences);

// Fills `into` with one series per difference, in their order (made where missing, emptied
// where there): at every point of the minuend, in list order, whose X the subtrahend also
// has, the minuend's Y less the subtrahend's newest Y at that X (the numbers the readout
// shows), in the colour of the minuend's point; with `magnitude` their absolute values. Each
// series is titled by its difference's label ("|label|" with `magnitude`) and takes the
// colour of the minuend's first point for its legend.
void BuildDifferences(const TChart& chart, const std::vector<TReadoutDifference>& differences,
                      bool magnitude, TChart& into);

} // namespace chart
