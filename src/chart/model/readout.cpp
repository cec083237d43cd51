// SPDX-License-Identifier: MIT
#include "chart/model/readout.h"

#include <cmath>
#include <limits>

namespace chart {

namespace {

// The nearest X to x among the points of the series that `take` accepts.
template <class Take>
std::optional<double> Nearest(const TChart& chart, double x, Take take) {
    // An empty best means no candidate has been accepted yet; bestDistance has no meaning until
    // best is set, so the test below checks best first.
    std::optional<double> best;
    long double bestDistance = 0;
    const auto consider = [&](double candidate) {
        // A search that finds no point may hand back a value that is not finite; such a value must
        // not become a node.
        if (!std::isfinite(candidate)) {
            return;
        }
        // The difference is taken in long double, so where that type is wider than double, two
        // close distances are not rounded into a false tie.
        const long double d = std::fabs(static_cast<long double>(candidate) - x);
        // The tie rule makes the result independent of series order: for x = 2.5, candidate 3 is
        // taken at distance 0.5, then 2 replaces it at the same distance.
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

// The series whose points are the nodes that the keys step along (see StepNode).
const TLineSeries* NodeSource(const TChart& chart, const TViewOptions& options,
                              const TNodeSeries& nodeSeries) {
    // The range test must come first, as positions from nodeSeries may lie past the end of the
    // chart's list. The finite first X is what lets FirstNode return its search result unchecked.
    const auto usable = [&](std::size_t k) {
        return k < chart.SeriesCount() && options.Shown(chart, k) && chart.Series(k).Count() > 0 &&
               std::isfinite(
                   chart.Series(k).FirstXAtOrAfter(-std::numeric_limits<double>::infinity()));
    };
    for (const std::size_t k : nodeSeries) {
        if (usable(k)) {
            return &chart.Series(k);
        }
    }
    // The fallback goes by chart order, whereas the loop above goes by the order of nodeSeries.
    for (std::size_t k = 0; k < chart.SeriesCount(); ++k) {
        if (usable(k)) {
            return &chart.Series(k);
        }
    }
    return nullptr;
}

// The next finite X after x, or nothing.
std::optional<double> After(const TLineSeries& s, double x) {
    // Searching from the next representable double turns "at or after" into "strictly after", so
    // points that share an X are passed in one step: from 1 in 1, 1, 2 the result is 2.
    const double next =
        s.FirstXAtOrAfter(std::nextafter(x, std::numeric_limits<double>::infinity()));
    return std::isfinite(next) ? std::optional(next) : std::nullopt;
}

// The last finite X before x, or nothing.
std::optional<double> Before(const TLineSeries& s, double x) {
    // The X of the last point before x, whatever its Y.
    const std::size_t at = s.LowerBound(x);
    // Places below this one are not read; without this bound, a step back from the first node
    // would land on one of them.
    const std::size_t first = s.LowerBound(-std::numeric_limits<double>::infinity());
    if (at <= first) {
        return std::nullopt;
    }
    const double previous = s.XValue(at - 1);
    return std::isfinite(previous) ? std::optional(previous) : std::nullopt;
}

} // namespace

std::optional<double> FirstNode(const TChart& chart, const TViewOptions& options,
                                const TNodeSeries& nodeSeries) {
    const TLineSeries* s = NodeSource(chart, options, nodeSeries);
    return s ? std::optional(s->FirstXAtOrAfter(-std::numeric_limits<double>::infinity()))
             : std::nullopt;
}

std::optional<double> LastNode(const TChart& chart, const TViewOptions& options,
                               const TNodeSeries& nodeSeries) {
    const TLineSeries* s = NodeSource(chart, options, nodeSeries);
    // The lower bound of +infinity lies just past the last finite X, so Before returns that X.
    return s ? Before(*s, std::numeric_limits<double>::infinity()) : std::nullopt;
}

std::optional<double> StepNode(const TChart& chart, double node, long long steps,
                               const TViewOptions& options, const TNodeSeries& nodeSeries) {
    const TLineSeries* s = NodeSource(chart, options, nodeSeries);
    if (!s || std::isnan(node)) {
        return std::nullopt;
    }
    // Zero steps count as forward. The count is kept unsigned and built as -(steps + 1) + 1, since
    // negating the least long long would overflow; -3 gives 2 + 1 = 3.
    const bool forward = steps >= 0;
    const bool onNode = s->FirstXAtOrAfter(node) == node;
    // From an X that is no node, the neighbour in the direction of the steps is the first.
    unsigned long long left = forward ? static_cast<unsigned long long>(steps)
                                      : static_cast<unsigned long long>(-(steps + 1)) + 1;
    // Zero steps from between two nodes still have to end on a node: with nodes 1, 2, 3, the value
    // 1.5 goes to 2.
    if (!onNode && left == 0) {
        left = 1;
    }
    double at = node;
    bool moved = false;
    for (; left > 0; --left) {
        const std::optional<double> next = forward ? After(*s, at) : Before(*s, at);
        // Stopping at the end bounds the loop by the number of distinct X, however large steps is.
        if (!next) {
            break;
        }
        at = *next;
        moved = true;
    }
    // With nodes 1, 2, 3, one step forward from 5 finds nothing after it and gives 3. A start on
    // an end node skips this and is returned as it is.
    if (!onNode && !moved) {
        // Beyond the last node (or before the first): the one at that end.
        return forward ? LastNode(chart, options, nodeSeries)
                       : FirstNode(chart, options, nodeSeries);
    }
    return at;
}

std::size_t NodePointCount(const TChart& chart, const TViewOptions& options,
                           const TNodeSeries& nodeSeries) {
    const TLineSeries* s = NodeSource(chart, options, nodeSeries);
    // This counts points, not distinct X, so it can exceed the number of steps from the first node
    // to the last.
    return s ? s->Count() - s->LowerBound(-std::numeric_limits<double>::infinity()) : 0;
}

std::optional<double> NearestNode(const TChart& chart, double x, const TViewOptions& options,
                                  const TNodeSeries& nodeSeries) {
    if (std::isnan(x)) {
        return std::nullopt;
    }
    const auto shown = [&](std::size_t k) { return options.Shown(chart, k); };
    // Unlike NodeSource, which settles on one series, this search weighs the points of all shown
    // node series together.
    const std::optional<double> node = Nearest(chart, x, [&](std::size_t k) {
        for (const std::size_t n : nodeSeries) {
            if (n == k) {
                return shown(k);
            }
        }
        return false;
    });
    // The wider search runs only when the node series gave nothing; a closer point in another
    // series does not displace a node already found.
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
    // Indexed by series position, with an empty entry where a series has no point at the node, so
    // the differences can look up both sides directly.
    std::vector<std::optional<TPoint>> at(chart.SeriesCount());
    for (std::size_t k = 0; k < chart.SeriesCount(); ++k) {
        const TLineSeries& s = chart.Series(k);
        // The newest point at the node: the last of those with its X.
        TPoint p;
        // The match is on the node's exact X, without interpolation: at node 2, a series with
        // points at 1 and 3 only is left out.
        if (!s.Active || !s.LastAt(*node, p)) {
            continue;
        }
        // Stored before the Shown test, so that a hidden series can still serve in a difference.
        at[k] = p;
        if (options.Shown(chart, k)) {
            readout.values.push_back(TReadoutValue{k, p.y, p.colour});
        }
    }
    for (const TReadoutDifference& d : differences) {
        // The range tests guard the lookups after them. A difference that lacks either side is
        // dropped, so deltas can be shorter than differences and must be matched by label, not by
        // index.
        if (d.minuend < at.size() && d.subtrahend < at.size() && at[d.minuend] &&
            at[d.subtrahend]) {
            readout.deltas.push_back(TReadoutDelta{d.label, at[d.minuend]->y - at[d.subtrahend]->y,
                                                   at[d.minuend]->colour});
        }
    }
    return readout;
}

} // namespace chart
