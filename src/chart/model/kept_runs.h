// SPDX-License-Identifier: MIT
// Earlier runs that a view keeps beside its chart, drawn paler: copies of a run's series.
//
// They are the view's, not series of the chart: the chart's list stays as it is. A kept curve
// holds the X and Y of its points as a series holds them, in arrays of just their size, without
// colours or labels; its colour is a shade of the line it copies, paler the older the run.
#pragma once

#include "chart/model/series.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace chart {

// One curve of a kept run: the copy, and the series of the chart that it copies.
struct TKeptCurve {
    std::size_t source = 0;              // position in the chart's list
    TColor colour = 0;                   // of the line it copies
    std::unique_ptr<TLineSeries> series; // its points in clTeeColor, its SeriesColor a shade
};

struct TKeptRun {
    std::size_t steps = 0; // n: the points of its first curve, less one
    std::vector<TKeptCurve> curves;
};

class TKeptRuns {
public:
    static constexpr std::size_t kMost = 8;

    // Copies the series at the given positions of the chart, those that hold points, as the
    // candidate: the run shown now, which Keep takes once the next run begins. Without any such
    // series there is no candidate. std::bad_alloc when memory runs out; there is then no
    // candidate and the kept runs stay as they were.
    void Hold(const TChart& chart, const std::vector<std::size_t>& series);
    bool Holding() const { return candidate_ != nullptr; }
    // The candidate becomes the newest kept run; with kMost runs kept, the oldest goes first.
    void Keep();
    // Drops every kept run and the candidate.
    void Clear();

    std::size_t Count() const { return runs_.size(); }
    // Oldest first.
    const TKeptRun& Run(std::size_t i) const { return *runs_.at(i); }
    // How many of the runs up to i (i included) made the same steps as run i: 1 for the
    // first of an n, 2 for the second, so that each kept run has a name of its own.
    std::size_t Ordinal(std::size_t i) const;
    // "n = 500", or "n = 500 (2)" for the second run of 500 steps kept.
    std::string Label(std::size_t i) const;

    // The shade of a line's colour for the run at position i of `count` kept runs: towards
    // white, the more the older the run.
    static TColor Shade(TColor colour, std::size_t i, std::size_t count);

private:
    void Recolour();

    std::deque<std::unique_ptr<TKeptRun>> runs_;
    std::unique_ptr<TKeptRun> candidate_;
};

} // namespace chart
