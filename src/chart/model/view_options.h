// SPDX-License-Identifier: MIT
// How a view shows its chart, beyond the chart's own settings.
//
// The options say which series the user hid, whether the view draws a logarithmic Y axis, a grid
// and a zero line, and which earlier runs it keeps. None of it changes the model: a hidden series
// stays active and keeps its points.
#pragma once

#include "chart/model/series.h"

#include <cstddef>
#include <vector>

namespace chart {

class TKeptRuns;
struct TComparedRuns;

struct TViewOptions {
    // By position in the chart's list; a series beyond the end is not hidden.
    std::vector<bool> hidden;
    // Y drawn on a logarithmic scale; points whose Y is not above zero are left out.
    bool logY = false;
    // The same for X (for short series such as a convergence study's: the lines are then
    // drawn point by point).
    bool logX = false;
    // Light lines across the plot at the ticks.
    bool grid = false;
    // A line across the plot at Y = 0 (on a linear Y axis).
    bool zeroLine = false;
    // Earlier runs drawn under the series, paler, each with a legend row below theirs (not
    // owned; nullptr: none). A kept curve is in the picture while the series it copies is.
    const TKeptRuns* kept = nullptr;
    // Runs of other methods from the run's texts, drawn dashed over the series, each with a
    // legend row below the kept runs' (not owned; nullptr: none). A compared curve is in the
    // picture while the series it stands beside is.
    const TComparedRuns* compared = nullptr;

    bool Hidden(std::size_t series) const { return series < hidden.size() && hidden[series]; }
    void SetHidden(std::size_t series, bool hide) {
        if (series >= hidden.size()) {
            hidden.resize(series + 1, false);
        }
        hidden[series] = hide;
    }
    // Whether the series at that position is in the picture: active and not hidden.
    bool Shown(const TChart& chart, std::size_t series) const {
        return series < chart.SeriesCount() && chart.Series(series).Active && !Hidden(series);
    }
};

} // namespace chart
