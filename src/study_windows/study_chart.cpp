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
    // The sign is dropped, so a step of -0.1 is drawn at 0.1 on the logarithmic axis.
    const long double a = std::fabs(v);
    // Written as a negation so that NaN is refused along with zero. Values below DBL_MIN are
    // refused too, although a double could still hold some of them with fewer digits.
    if (!(a > 0) || a > static_cast<long double>(DBL_MAX) ||
        a < static_cast<long double>(DBL_MIN)) {
        return false;
    }
    out = static_cast<double>(a);
    return true;
}

chart::TLineSeries& SeriesAt(chart::TChart& chart, std::size_t i, const char* name) {
    // Adds series until index i exists. The name goes to added series only; one that is already
    // there keeps its own, so callers set title, colour and style themselves. They also keep
    // earlier references while later series are added, which AddSeries must leave valid.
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
    slope.Pointer.Visible = false;
    // Each row's point marked (a circle for M1, a square for M2, told apart also in grey).
    m1.Pointer.Visible = true;
    m1.Pointer.Style = chart::psCircle;
    m2.Pointer.Visible = true;
    m2.Pointer.Style = chart::psRectangle;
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
        // A row that failed has no point to draw and does not count as undrawn.
        if (!row.ok) {
            continue;
        }
        if (!ToPositiveDouble(row.h, h)) {
            // An h of exactly 0 is passed over silently; one that is not 0 but outside the range
            // sets the note in the title.
            undrawn = undrawn || row.h != 0;
            continue;
        }
        for (const auto& [m, series] : {std::pair{row.m1, &m1}, std::pair{row.m2, &m2}}) {
            double v = 0;
            // The same distinction for the errors: an error of exactly 0 has no place on a
            // logarithmic axis and raises no note, one too small or too large for a double does.
            undrawn = undrawn || (m != 0 && !ToPositiveDouble(m, v));
            if (ToPositiveDouble(m, v)) {
                series->AddPoint(h, v, series->SeriesColor);
                hMin = std::min(hMin, h);
                hMax = std::max(hMax, h);
                // Sums ln(v / h) over the points of both curves, so that M1 and M2 share one
                // reference line.
                logSum += std::log(static_cast<long double>(v)) - std::log(h);
                ++logCount;
            }
        }
    }
    if (undrawn && !texts.undrawn.empty()) {
        into.Title.Text.push_back(texts.undrawn);
    }
    // A line needs two different h; with no points, or with one h alone, the slope series stays
    // empty.
    if (logCount > 0 && hMin < hMax) {
        // The geometric mean of v / h, which puts the line of slope 1 amid the points. Points
        // (0.1, 0.2) and (0.01, 0.02) both have the ratio 2, so c = 2 and the line runs from
        // (0.01, 0.02) to (0.1, 0.2).
        const long double c = std::exp(logSum / logCount);
        double from = 0, to = 0;
        // Both ends are tested before either is added, so the series never holds half a line.
        if (ToPositiveDouble(c * hMin, from) && ToPositiveDouble(c * hMax, to)) {
            slope.AddPoint(hMin, from, chart::clBlack);
            slope.AddPoint(hMax, to, chart::clBlack);
        }
    }
}

chart::TColor CombinationColour(std::size_t k) {
    static constexpr chart::TColor kColours[] = {
        chart::clRed, chart::clBlue, chart::clGreen, chart::clFuchsia, 0x0080FF, 0x808000,
        0x800080,     0x000080,      0x008080,       0x800000,         0x40A040, 0x606060};
    // Starts over after the twelve colours: k = 12 is red again, like k = 0.
    return kColours[k % std::size(kColours)];
}

chart::TColor SlopeColour(int order) {
    // The higher the order, the lighter the line: black up to order 1, a dark grey for 2, a
    // lighter one above.
    return order <= 1 ? chart::clBlack : order == 2 ? 0x505050 : 0x909090;
}

namespace {

// Leaves the series from index `from` on empty and out of the legend.
void HideFrom(chart::TChart& into, std::size_t from) {
    // Series that an earlier, larger choice of studies left in the chart are emptied and kept,
    // ready for SeriesAt to hand out again.
    for (std::size_t i = from; i < into.SeriesCount(); ++i) {
        into.Series(i).Clear();
        into.Series(i).ShowInLegend = false;
    }
}

} // namespace

void BuildStudiesChart(const std::vector<study::TStudy>& studies, const TStudyChartTexts& single,
                       const TStudiesChartTexts& texts, chart::TChart& into) {
    // One Euler study in extended arithmetic gets the simpler chart, with its own texts and its
    // note on undrawn points.
    if (studies.size() == 1 && studies[0].method == methods::TMethod::Euler &&
        studies[0].arithmetic == methods::TArithmetic::Extended) {
        BuildStudyChart(studies[0], single, into);
        // BuildStudyChart does not set the legend flags or the pens of M1 and M2, so what an
        // earlier chart of several studies left there, such as a dashed second series, is put
        // right here.
        for (std::size_t i = 0; i < 3; ++i) {
            into.Series(i).ShowInLegend = true;
        }
        into.Series(0).LinePen.Style = chart::psSolid;
        into.Series(1).LinePen.Style = chart::psSolid;
        HideFrom(into, 3);
        return;
    }
    into.Title.Text = {texts.title};
    into.BackWall.Brush.Style = chart::bsClear;
    const chart::TChart::TRepaintBatch batch(into);
    // The index of the next series to fill: two for each study, then one for each order in use.
    // Two studies of orders 1 and 4 take 0 to 3 for their curves and 4 and 5 for the slopes, and
    // HideFrom starts at 6.
    std::size_t next = 0;
    // Per order: the span of |h| and the sum of ln(M / |h|^order) of its methods' points.
    struct TSlope {
        double hMin = DBL_MAX, hMax = 0;
        long double logSum = 0;
        int count = 0;
    };
    // Indexed by the order itself, so a method's order must lie between 0 and 4; a higher one
    // needs a larger array and an entry in the loop over the orders below.
    TSlope slopes[5];
    for (std::size_t k = 0; k < studies.size(); ++k) {
        const study::TStudy& s = studies[k];
        const int order = methods::MethodOrder(s.method);
        for (int component = 1; component <= 2; ++component) {
            chart::TLineSeries& series = SeriesAt(into, next, component == 1 ? "M1" : "M2");
            ++next;
            series.Title = texts.curve(s, component);
            series.SeriesColor = CombinationColour(k);
            series.LinePen.Style = component == 1 ? chart::psSolid : chart::psDash;
            // Each row's point marked, a circle for M1 and a square for M2.
            series.Pointer.Visible = true;
            series.Pointer.Style = component == 1 ? chart::psCircle : chart::psRectangle;
            series.ShowInLegend = true;
            series.Clear();
            for (const study::TStudyRow& row : s.rows) {
                double h = 0, v = 0;
                if (!row.ok || !ToPositiveDouble(row.h, h) ||
                    !ToPositiveDouble(component == 1 ? row.m1 : row.m2, v)) {
                    continue;
                }
                series.AddPoint(h, v, series.SeriesColor);
                // Methods of the same order add to one entry, and so share one reference line.
                TSlope& slope = slopes[order];
                slope.hMin = std::min(slope.hMin, h);
                slope.hMax = std::max(slope.hMax, h);
                slope.logSum += std::log(static_cast<long double>(v)) -
                                order * std::log(static_cast<long double>(h));
                ++slope.count;
            }
        }
    }
    for (int order : {1, 2, 4}) {
        const TSlope& slope = slopes[order];
        bool chosen = false;
        for (const study::TStudy& s : studies) {
            chosen = chosen || methods::MethodOrder(s.method) == order;
        }
        // An order that no study has takes no series, so next stays put and no empty entry appears
        // in the legend.
        if (!chosen) {
            continue;
        }
        chart::TLineSeries& line = SeriesAt(into, next, "Slope");
        ++next;
        line.Title = texts.slope(order);
        line.SeriesColor = SlopeColour(order);
        line.LinePen.Style = chart::psDot;
        line.Pointer.Visible = false;
        line.ShowInLegend = true;
        line.Clear();
        if (slope.count > 0 && slope.hMin < slope.hMax) {
            // The geometric mean of v / |h|^order. For order 2, the points (0.1, 0.03) and (0.01,
            // 0.0003) both give 3, so the line is 3h² between those two h.
            const long double c = std::exp(slope.logSum / slope.count);
            double from = 0, to = 0;
            if (ToPositiveDouble(c * std::pow(static_cast<long double>(slope.hMin), order), from) &&
                ToPositiveDouble(c * std::pow(static_cast<long double>(slope.hMax), order), to)) {
                line.AddPoint(slope.hMin, from, line.SeriesColor);
                line.AddPoint(slope.hMax, to, line.SeriesColor);
            }
        }
    }
    // Comes last, when next has passed the curves and the slopes; earlier it would hide series
    // still to be filled.
    HideFrom(into, next);
}

} // namespace study_windows
