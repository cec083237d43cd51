// SPDX-License-Identifier: MIT
// The chart of a convergence study: the largest errors against the step, for a log-log view.
#pragma once

#include "chart/model/series.h"
#include "study/study.h"

#include <functional>
#include <string>
#include <vector>

namespace study_windows {

// The texts that the chart shows, in the language of the window.
struct TStudyChartTexts {
    std::string title;
    std::string m1;
    std::string m2;
    std::string slope;
    // Under the title where a row's M that ran cannot be drawn (beyond the doubles).
    std::string undrawn;
};

// Fills the chart (emptied, its series made where missing) from the rows that ran with h != 0:
// max |y1 - 2x| (red, each point marked by a circle) and max |y2 - e^x| (blue, by a square)
// against |h| for the rows with that M above zero, and a dashed black line of slope 1 across the
// span of |h| through the middle of the points (the geometric mean of M / |h|). Values beyond the
// doubles are left out.
void BuildStudyChart(const study::TStudy& study, const TStudyChartTexts& texts,
                     chart::TChart& into);

// The texts of a chart of several studies: a curve's legend row ("RK4, single, M1") and a
// reference line's ("slope 2").
struct TStudiesChartTexts {
    std::string title;
    std::function<std::string(const study::TStudy& study, int component)> curve;
    std::function<std::string(int order)> slope;
};

// The colour of the k-th combination of a study (red, blue, green, fuchsia and then eight
// more), and the grey of the reference line of an order (black for 1, greys for 2 and 4).
chart::TColor CombinationColour(std::size_t k);
chart::TColor SlopeColour(int order);

// Fills the chart from several studies: for each, in order, M1 (solid) and M2 (dashed) in
// its combination's colour, taken as BuildStudyChart takes them; then a dotted reference line
// for each order of the studies' methods (1, 2, 4, in that order) across the span of |h| of
// those methods' points, through their middle (the geometric mean of M / |h|^order). A series
// the chart has beyond these is emptied and left out of the legend. One study of Euler in
// extended is drawn as BuildStudyChart draws it, with its texts.
void BuildStudiesChart(const std::vector<study::TStudy>& studies, const TStudyChartTexts& single,
                       const TStudiesChartTexts& texts, chart::TChart& into);

} // namespace study_windows
