// SPDX-License-Identifier: MIT
#include "chart/readout.h"

#include <cmath>
#include <limits>

namespace chart {

// Finds one X shared by the chart's active series and collects what they hold there. ReadOut takes
// the node from NearestNode, then visits the active series from that X. Each Y found is kept under
// its series' position, which the differences then use as their index. Without a node there is no
// readout.
std::optional<double> NearestNode(const TChart& chart, double x) {
    if (std::isnan(x)) {
        return std::nullopt;
    }
    std::optional<double> best;
    long double bestDistance = 0;
    const auto consider = [&](double candidate) {
        if (!std::isfinite(candidate)) {
            return;
        }
        const long double d = std::fabs(static_cast<long double>(candidate) - x);
        // For x = 2 with neighbours 3 and 1, 3 is considered first at distance 1; 1 then ties and
        // replaces it, being smaller, so series order does not matter.
        if (!best || d < bestDistance || (d == bestDistance && candidate < *best)) {
            best = candidate;
            bestDistance = d;
        }
    };
    for (std::size_t k = 0; k < chart.SeriesCount(); ++k) {
        const TLineSeries& s = chart.Series(k);
        if (!s.Active || s.Count() == 0) {
            continue;
        }
        // The neighbours on both sides.
        consider(s.FirstXAtOrAfter(x));
        TPoint before;
        if (s.LastBefore(x, before)) {
            consider(before.x);
        }
    }
    return best;
}

std::optional<TReadout> ReadOut(const TChart& chart, double x,
                                const std::vector<TReadoutDifference>& differences) {
    const std::optional<double> node = NearestNode(chart, x);
    if (!node) {
        return std::nullopt;
    }
    TReadout readout;
    readout.node = *node;
    // A slot stays empty for an inactive series or one without a point at the node.
    std::vector<std::optional<double>> ys(chart.SeriesCount());
    for (std::size_t k = 0; k < chart.SeriesCount(); ++k) {
        const TLineSeries& s = chart.Series(k);
        if (!s.Active) {
            continue;
        }
        // The newest point at the node: the last of those with its X.
        std::optional<TReadoutValue> at;
        s.VisitFrom(*node, [&](double px, double py, TColor colour) {
            // Exact comparison works because the node is a copy of a stored X, never a computed
            // one.
            if (px != *node) {
                return false;
            }
            at = TReadoutValue{k, py, colour};
            return true;
        });
        if (at) {
            ys[k] = at->y;
            readout.values.push_back(*at);
        }
    }
    for (const TReadoutDifference& d : differences) {
        // The range checks must precede the indexing; a difference lacking either side is left
        // out.
        if (d.minuend < ys.size() && d.subtrahend < ys.size() && ys[d.minuend] &&
            ys[d.subtrahend]) {
            readout.deltas.push_back(TReadoutDelta{d.label, *ys[d.minuend] - *ys[d.subtrahend]});
        }
    }
    return readout;
}

} // namespace chart
