// SPDX-License-Identifier: MIT
// Runs of other methods that a view draws beside the run shown, from the same four texts.
//
// Like the kept runs they are the view's copies, not series of the chart: each run holds its
// curves as a kept run does (TKeptRun), with the method's name for its legend row ("RK4,
// n = 10"), each curve in a colour of its own and dashed. A method whose run failed has no
// curves; its name and the error stand in the list of those left out.
#pragma once

#include "chart/model/kept_runs.h"
#include "chart/model/readout.h"
#include "chart/model/series.h"

#include <cstddef>
#include <string>
#include <vector>

namespace chart {

struct TComparedRun {
    std::string name; // the method's ("RK4")
    TKeptRun run;
};

// A method left out of the comparison, and why ("Floating point overflow").
struct TLeftOutRun {
    std::string name;
    std::string why;
};

struct TComparedRuns {
    std::vector<TComparedRun> runs;
    std::vector<TLeftOutRun> leftOut;

    // Adds a run of `steps` steps, without curves yet.
    TComparedRun& AddRun(std::string name, std::size_t steps);
    // Adds an empty curve to a run: beside the chart's series at `source`, in `colour`, dashed.
    TLineSeries& AddCurve(TComparedRun& run, std::size_t source, TColor colour);
    void Clear() {
        runs.clear();
        leftOut.clear();
    }
    bool Empty() const { return runs.empty() && leftOut.empty(); }
};

// The runs' errors as the error view draws the run's (BuildDifferences): for every run, for
// each difference whose minuend one of its curves stands beside, that curve's Y less the
// subtrahend's newest Y at its X (the magnitude with `magnitude`), a curve beside the error
// view's series of that difference (its position among the differences), in the curve's
// colour. The list of those left out is copied.
void BuildComparedDifferences(const TChart& chart,
                              const std::vector<TReadoutDifference>& differences, bool magnitude,
                              const TComparedRuns& runs, TComparedRuns& into);

} // namespace chart
