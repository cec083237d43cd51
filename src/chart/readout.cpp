#include "chart/readout.h"

#include <cmath>
#include <limits>

namespace chart {

namespace {

// The first position whose X is not less than x (the X stand in ascending order).
std::size_t FirstNotBelow(const TLineSeries& s, double x) {
    std::size_t lo = 0;
    std::size_t hi = s.Count();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (s.XValue(mid) < x) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

// The last point at exactly x, the newest of equal X.
std::optional<std::size_t> PointAt(const TLineSeries& s, double x) {
    const std::size_t after =
        FirstNotBelow(s, std::nextafter(x, std::numeric_limits<double>::infinity()));
    if (after == 0 || s.XValue(after - 1) != x) {
        return std::nullopt;
    }
    return after - 1;
}

} // namespace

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
        const std::size_t i = FirstNotBelow(s, x);
        // The neighbours on both sides, stepping over X that are no numbers.
        for (std::size_t j = i; j < s.Count(); ++j) {
            if (std::isfinite(s.XValue(j))) {
                consider(s.XValue(j));
                break;
            }
        }
        for (std::size_t j = i; j > 0; --j) {
            if (std::isfinite(s.XValue(j - 1))) {
                consider(s.XValue(j - 1));
                break;
            }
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
    std::vector<std::optional<double>> ys(chart.SeriesCount());
    for (std::size_t k = 0; k < chart.SeriesCount(); ++k) {
        const TLineSeries& s = chart.Series(k);
        if (!s.Active) {
            continue;
        }
        if (const std::optional<std::size_t> i = PointAt(s, *node)) {
            ys[k] = s.YValue(*i);
            readout.values.push_back(TReadoutValue{k, s.YValue(*i), s.ValueColor(*i)});
        }
    }
    for (const TReadoutDifference& d : differences) {
        if (d.minuend < ys.size() && d.subtrahend < ys.size() && ys[d.minuend] &&
            ys[d.subtrahend]) {
            readout.deltas.push_back(TReadoutDelta{d.label, *ys[d.minuend] - *ys[d.subtrahend]});
        }
    }
    return readout;
}

} // namespace chart
