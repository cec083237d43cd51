// SPDX-License-Identifier: MIT
// The chart of a convergence study: the largest errors against the step, for a log-log view.
#pragma once

#include "chart/model/series.h"
#include "study/study.h"

#include <string>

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
// max |y1 - 2x| (red) and max |y2 - e^x| (blue) against |h| for the rows with that M above
// zero, and a dashed black line of slope 1 across the span of |h| through the middle of the
// points (the geometric mean of M / |h|). Values beyond the doubles are left out.
void BuildStudyChart(const study::TStudy& study, const TStudyChartTexts& texts,
                     chart::TChart& into);

} // namespace study_windows
