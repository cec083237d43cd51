// SPDX-License-Identifier: MIT
// The error view's series, and the step and the largest errors of the run shown.
#include "chart/model/differences.h"

#include <cmath>

namespace chart {

namespace {

// Takes -3 and then 2 to 3. NaN and infinities are passed over: a NaN once stored would stay,
// since no later value compares greater than it.
void Widen(std::optional<double>& largest, double e) {
    const double a = std::fabs(e);
    if (std::isfinite(a) && (!largest || a > *largest)) {
        largest = a;
    }
}

} // namespace

std::optional<double> DifferenceAt(const TChart& chart, const TReadoutDifference& d, double x) {
    if (d.minuend >= chart.SeriesCount() || d.subtrahend >= chart.SeriesCount()) {
        return std::nullopt;
    }
    TPoint minuend;
    TPoint subtrahend;
    if (!chart.Series(d.minuend).LastAt(x, minuend) ||
        !chart.Series(d.subtrahend).LastAt(x, subtrahend)) {
        return std::nullopt;
    }
    return minuend.y - subtrahend.y;
}

std::optional<double> NodeStep(const TChart& chart, const TNodeSeries& nodes) {
    for (const std::size_t k : nodes) {
        // The first series with points decides; if it cannot give a step, the later ones are not
        // tried.
        if (k >= chart.SeriesCount() || chart.Series(k).Count() == 0) {
            continue;
        }
        const TLineSeries& s = chart.Series(k);
        if (s.Count() < 2 || s.XRange().Empty()) {
            return std::nullopt;
        }
        // The mean distance, which is the step only for evenly spaced nodes: 11 points from 0 to 1
        // give 1 / 10 = 0.1.
        return (s.XRange().max - s.XRange().min) / static_cast<double>(s.Count() - 1);
    }
    return std::nullopt;
}

std::vector<std::optional<double>>
LargestDifferences(const TChart& chart, const std::vector<TReadoutDifference>& differences) {
    // One slot per difference, so positions match; a difference that yields no finite value keeps
    // its slot empty.
    std::vector<std::optional<double>> largest(differences.size());
    for (std::size_t k = 0; k < differences.size(); ++k) {
        ForEachDifference(chart, differences[k],
                          [&](double, double e, TColor) { Widen(largest[k], e); });
    }
    return largest;
}

void BuildDifferences(const TChart& chart, const std::vector<TReadoutDifference>& differences,
                      bool magnitude, TChart& into) {
    for (std::size_t k = 0; k < differences.size(); ++k) {
        const TReadoutDifference& d = differences[k];
        // Series are reused by position, so series k of `into` belongs to difference k across
        // rebuilds.
        TLineSeries& out = k < into.SeriesCount()
                               ? into.Series(k)
                               : into.AddSeries("Difference" + std::to_string(k + 1));
        // Emptied and titled before the check below, so a difference whose series are missing
        // still holds its place, without old points.
        out.Clear();
        out.Title = magnitude ? "|" + d.label + "|" : d.label;
        if (d.minuend >= chart.SeriesCount() || d.subtrahend >= chart.SeriesCount()) {
            continue;
        }
        const TLineSeries& minuend = chart.Series(d.minuend);
        // ValueColor(0) needs a point; an empty minuend gives its series colour instead.
        out.SeriesColor = minuend.Count() > 0 ? minuend.ValueColor(0) : minuend.SeriesColor;
        ForEachDifference(chart, d, [&](double x, double e, TColor colour) {
            out.AddPoint(x, magnitude ? std::fabs(e) : e, colour);
        });
    }
}

} // namespace chart
