// SPDX-License-Identifier: MIT
#include "chart/model/readout.h"

#include <cmath>
#include <limits>

namespace chart {

namespace {

// The nearest X to x among the points of the series that `take` accepts.
template <class Take>
std::optional<double> Nearest(const TChart& chart, double x, Take take) {
    std::optional<double> best;
    long double bestDistance = 0;
    const auto consider = [&](double candidate) {
        if (!std::isfinite(candidate)) {
            return;
        }
        const long double d = std::fabs(static_cast<long double>(candidate) - x);
        if (!best || d < bestDistance || (d == bestDistance && candidate < *best)) {
            best = candidate;
            bestDistance = d;
        }
    };
    for (std::size_t k = 0; k < chart.SeriesCount(); ++k) {
        const TLineSeries& s = chart.Series(k);
        if (!take(k) || s.Count() == 0) {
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

} // namespace

std::optional<double> NearestNode(const TChart& chart, double x, const TViewOptions& options,
                                  const TNodeSeries& nodeSeries) {
    if (std::isnan(x)) {
        return std::nullopt;
    }
    const auto shown = [&](std::size_t k) { return options.Shown(chart, k); };
    const std::optional<double> node = Nearest(chart, x, [&](std::size_t k) {
        for (const std::size_t n : nodeSeries) {
            if (n == k) {
                return shown(k);
            }
        }
        return false;
    });
    return node ? node : Nearest(chart, x, shown);
}

std::optional<TReadout> ReadOut(const TChart& chart, double x,
                                const std::vector<TReadoutDifference>& differences,
                                const TViewOptions& options, const TNodeSeries& nodeSeries) {
    const std::optional<double> node = NearestNode(chart, x, options, nodeSeries);
    if (!node) {
        return std::nullopt;
    }
    TReadout readout;
    readout.node = *node;
    std::vector<std::optional<TPoint>> at(chart.SeriesCount());
    for (std::size_t k = 0; k < chart.SeriesCount(); ++k) {
        const TLineSeries& s = chart.Series(k);
        // The newest point at the node: the last of those with its X.
        TPoint p;
        if (!s.Active || !s.LastAt(*node, p)) {
            continue;
        }
        at[k] = p;
        if (options.Shown(chart, k)) {
            readout.values.push_back(TReadoutValue{k, p.y, p.colour});
        }
    }
    for (const TReadoutDifference& d : differences) {
        if (d.minuend < at.size() && d.subtrahend < at.size() && at[d.minuend] &&
            at[d.subtrahend]) {
            readout.deltas.push_back(TReadoutDelta{d.label, at[d.minuend]->y - at[d.subtrahend]->y,
                                                   at[d.minuend]->colour});
        }
    }
    return readout;
}

} // namespace chart
