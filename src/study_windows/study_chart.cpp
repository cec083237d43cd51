// SPDX-License-Identifier: MIT
// Builds the log-log chart of a convergence study.
#include "study_windows/study_chart.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace study_windows {

namespace {

// A positive value as a double, or nothing beyond the doubles' range.
bool ToPositiveDouble(long double v, double& out) {
    const long double a = std::fabs(v);
    if (!(a > 0) || a > static_cast<long double>(DBL_MAX) ||
        a < static_cast<long double>(DBL_MIN)) {
        return false;
    }
    out = static_cast<double>(a);
    return true;
}

chart::TLineSeries& SeriesAt(chart::TChart& chart, std::size_t i, const char* name) {
    while (chart.SeriesCount() <= i) {
        chart.AddSeries(name);
    }
    return chart.Series(i);
}

} // namespace

void BuildStudyChart(const study::TStudy& study, const TStudyChartTexts& texts,
                     chart::TChart& into) {
    into.Title.Text = {texts.title};
    into.BackWall.Brush.Style = chart::bsClear;
    chart::TLineSeries& m1 = SeriesAt(into, 0, "M1");
    chart::TLineSeries& m2 = SeriesAt(into, 1, "M2");
    chart::TLineSeries& slope = SeriesAt(into, 2, "Slope1");
    m1.Title = texts.m1;
    m1.SeriesColor = chart::clRed;
    m2.Title = texts.m2;
    m2.SeriesColor = chart::clBlue;
    slope.Title = texts.slope;
    slope.SeriesColor = chart::clBlack;
    slope.LinePen.Style = chart::psDash;
    const chart::TChart::TRepaintBatch batch(into);
    m1.Clear();
    m2.Clear();
    slope.Clear();

    bool undrawn = false;
    double hMin = DBL_MAX, hMax = 0;
    long double logSum = 0;
    int logCount = 0;
    for (const study::TStudyRow& row : study.rows) {
        double h = 0;
        if (!row.ok) {
            continue;
        }
        if (!ToPositiveDouble(row.h, h)) {
            undrawn = undrawn || row.h != 0;
            continue;
        }
        for (const auto& [m, series] : {std::pair{row.m1, &m1}, std::pair{row.m2, &m2}}) {
            double v = 0;
            undrawn = undrawn || (m != 0 && !ToPositiveDouble(m, v));
            if (ToPositiveDouble(m, v)) {
                series->AddPoint(h, v, series->SeriesColor);
                hMin = std::min(hMin, h);
                hMax = std::max(hMax, h);
                logSum += std::log(static_cast<long double>(v)) - std::log(h);
                ++logCount;
            }
        }
    }
    if (undrawn && !texts.undrawn.empty()) {
        into.Title.Text.push_back(texts.undrawn);
    }
    if (logCount > 0 && hMin < hMax) {
        const long double c = std::exp(logSum / logCount);
        double from = 0, to = 0;
        if (ToPositiveDouble(c * hMin, from) && ToPositiveDouble(c * hMax, to)) {
            slope.AddPoint(hMin, from, chart::clBlack);
            slope.AddPoint(hMax, to, chart::clBlack);
        }
    }
}

} // namespace study_windows
