// SPDX-License-Identifier: MIT
// The least and greatest finite values of a series' X or Y, and where a logarithmic axis starts.
#pragma once

#include <cmath>
#include <limits>

namespace chart {

// Least and greatest of the finite values met.
struct TValueRange {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();

    // The least value above zero, +infinity when there is none: where a logarithmic axis
    // starts.
    double leastPositive = std::numeric_limits<double>::infinity();

    bool Empty() const { return !(min <= max); }
    void Add(double v) {
        if (std::isfinite(v)) {
            min = v < min ? v : min;
            max = v > max ? v : max;
            leastPositive = v > 0 && v < leastPositive ? v : leastPositive;
        }
    }
    // Takes in the values of another range.
    void Join(const TValueRange& other) {
        min = other.min < min ? other.min : min;
        max = other.max > max ? other.max : max;
        leastPositive = other.leastPositive < leastPositive ? other.leastPositive : leastPositive;
    }
};

} // namespace chart
