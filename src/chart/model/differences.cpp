// SPDX-License-Identifier: MIT
#include "chart/model/differences.h"

#include <cmath>

namespace chart {

void BuildDifferences(const TChart& chart, const std::vector<TReadoutDifference>& differences,
                      bool magnitude, TChart& into) {
    for (std::size_t k = 0; k < differences.size(); ++k) {
        const TReadoutDifference& d = differences[k];
        TLineSeries& out = k < into.SeriesCount()
                               ? into.Series(k)
                               : into.AddSeries("Difference" + std::to_string(k + 1));
        out.Clear();
        out.Title = magnitude ? "|" + d.label + "|" : d.label;
        if (d.minuend >= chart.SeriesCount() || d.subtrahend >= chart.SeriesCount()) {
            continue;
        }
        const TLineSeries& minuend = chart.Series(d.minuend);
        const TLineSeries& subtrahend = chart.Series(d.subtrahend);
        out.SeriesColor = minuend.Count() > 0 ? minuend.ValueColor(0) : minuend.SeriesColor;
        minuend.ForEach([&](double x, double y, TColor colour) {
            TPoint exact;
            if (subtrahend.LastAt(x, exact)) {
                const double e = y - exact.y;
                out.AddPoint(x, magnitude ? std::fabs(e) : e, colour);
            }
        });
    }
}

} // namespace chart
