// SPDX-License-Identifier: MIT
// What the chart reads out under the cursor, at the node nearest to an X.
//
// The readout holds that node, the value of every series that has a point there, and chosen
// differences between two series at that node. It reads the series through their reading interface:
// the first X at or after a value, the last point before it, and a visit from it.
#pragma once

#include "chart/model/series.h"
#include "chart/model/view_options.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace chart {

// A difference to read out: the Y of the series at position `minuend` less the Y of the one
// at `subtrahend`, both at the node ("y1 − 2x" for the numerical y1 against the exact 2x).
struct TReadoutDifference {
    std::string label;
    std::size_t minuend = 0;
    std::size_t subtrahend = 0;
};

struct TReadoutValue {
    std::size_t series = 0; // position in the chart's list
    double y = 0;
    TColor colour = 0; // the colour of the point: that of the line that ends there
};

struct TReadoutDelta {
    std::string label;
    double value = 0;
    TColor colour = 0; // the colour of the minuend's point
};

struct TReadout {
    double node = 0;                   // X of the node
    std::vector<TReadoutValue> values; // series order, only those with a point at the node
    std::vector<TReadoutDelta> deltas; // those whose two series both have a point there
};

// Where the readout takes its nodes: the series at these positions that are in the picture
// and hold points (the run shown now); where none does, every series in the picture.
using TNodeSeries = std::vector<std::size_t>;

// The X among the points of the node series that is nearest to x (the smaller one of two at
// the same distance), or nothing when none holds a point with a finite X. Points before the
// last NaN X that a series was given are not looked at.
std::optional<double> NearestNode(const TChart& chart, double x, const TViewOptions& options = {},
                                  const TNodeSeries& nodeSeries = {});

// The nodes that the keys step along: the points of the first node series that is in the
// picture and holds points, or, where none does, of the first series in the picture that
// does. Points before the last NaN X that the series was given are not looked at.
// The first node (steps < 0 from -infinity gives nothing: use First), the last, and the node
// `steps` distinct X after node (before it when steps is negative), stopping at the first and
// the last; node need not be one of them (the next one after it counts as the first step).
// Nothing when there are no nodes.
std::optional<double> FirstNode(const TChart& chart, const TViewOptions& options = {},
                                const TNodeSeries& nodeSeries = {});
std::optional<double> LastNode(const TChart& chart, const TViewOptions& options = {},
                               const TNodeSeries& nodeSeries = {});
std::optional<double> StepNode(const TChart& chart, double node, long long steps,
                               const TViewOptions& options = {},
                               const TNodeSeries& nodeSeries = {});
// How many points the series of the nodes holds (0 without nodes).
std::size_t NodePointCount(const TChart& chart, const TViewOptions& options = {},
                           const TNodeSeries& nodeSeries = {});

// The readout at the node nearest to x: every series in the picture with its newest point at
// that X, and every difference whose two series both have one there (hidden or not).
std::optional<TReadout> ReadOut(const TChart& chart, double x,
                                const std::vector<TReadoutDifference>& differences,
                                const TViewOptions& options = {},
                                const TNodeSeries& nodeSeries = {});

} // namespace chart
