// SPDX-License-Identifier: MIT
// What the chart reads out under the cursor: the node nearest to an X, the value of every
// series that has a point there, and chosen differences between two series at that node.
// Reads the series through their reading interface: the first X at or after a value, the last
// point before it, and a visit from it.
#pragma once

#include "chart/series.h"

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
};

struct TReadout {
    double node = 0;                   // X of the node
    std::vector<TReadoutValue> values; // series order, only those with a point at the node
    std::vector<TReadoutDelta> deltas; // those whose two series both have a point there
};

// The X among the points of all active series that is nearest to x (the smaller one of two
// at the same distance), or nothing when no active series holds a point with a finite X.
// Points before the last NaN X that a series was given are not looked at.
std::optional<double> NearestNode(const TChart& chart, double x);

// The readout at the node nearest to x.
std::optional<TReadout> ReadOut(const TChart& chart, double x,
                                const std::vector<TReadoutDifference>& differences);

} // namespace chart
