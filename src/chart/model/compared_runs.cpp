// SPDX-License-Identifier: MIT
// The compared runs: their curves, and their errors for the error view.
#include "chart/model/compared_runs.h"

#include <cmath>
#include <memory>
#include <utility>

namespace chart {

// The reference returned points into the vector of runs, so it holds only until the next AddRun;
// BuildComparedDifferences finishes one run before adding another.
TComparedRun& TComparedRuns::AddRun(std::string name, std::size_t steps) {
    TComparedRun& run = runs.emplace_back();
    run.name = std::move(name);
    run.run.steps = steps;
    return run;
}

// The series lives on the heap behind a unique_ptr, so the reference returned stays good while
// further curves move the vector's elements.
TLineSeries& TComparedRuns::AddCurve(TComparedRun& run, std::size_t source, TColor colour) {
    TKeptCurve curve;
    curve.source = source;
    curve.colour = colour;
    curve.series = std::make_unique<TLineSeries>(run.name);
    curve.series->SeriesColor = colour;
    curve.series->LinePen.Style = psDash;
    run.run.curves.push_back(std::move(curve));
    return *run.run.curves.back().series;
}

void BuildComparedDifferences(const TChart& chart,
                              const std::vector<TReadoutDifference>& differences, bool magnitude,
                              const TComparedRuns& runs, TComparedRuns& into) {
    // Cleared before `runs` is read, so `into` must be a different object.
    into.Clear();
    into.leftOut = runs.leftOut;
    for (const TComparedRun& from : runs.runs) {
        TComparedRun& to = into.AddRun(from.name, from.run.steps);
        for (std::size_t k = 0; k < differences.size(); ++k) {
            const TReadoutDifference& d = differences[k];
            // Only the subtrahend is read from the chart; the minuend's position is just matched
            // against each curve's source.
            if (d.subtrahend >= chart.SeriesCount()) {
                continue;
            }
            const TLineSeries& subtrahend = chart.Series(d.subtrahend);
            for (const TKeptCurve& curve : from.run.curves) {
                if (curve.source != d.minuend) {
                    continue;
                }
                TLineSeries& out = into.AddCurve(to, k, curve.colour);
                out.Reserve(curve.series->Count());
                curve.series->ForEach([&](double x, double y, TColor) {
                    TPoint exact;
                    // A point whose X the subtrahend lacks is left out, so the curve can be
                    // shorter than its source. With y = 1.25 and exact.y = 1.5, e is -0.25, drawn
                    // as 0.25 with `magnitude`.
                    if (subtrahend.LastAt(x, exact)) {
                        const double e = y - exact.y;
                        out.AddPoint(x, magnitude ? std::fabs(e) : e, clTeeColor);
                    }
                });
            }
        }
    }
}

} // namespace chart
