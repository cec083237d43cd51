// SPDX-License-Identifier: MIT
#include "core/chart1.h"

#include "core/plot_node.h"

#include <cassert>

namespace core {

namespace {

// `position` is the series' place in the chart, from 0, and indexes kColours without a check here.
void ApplySeriesSettings(chart::TLineSeries& s, chart::TColor colour, std::size_t position) {
    s.Marks.ArrowLength = 8;
    s.Marks.Visible = false;
    s.Pointer.InflateMargins = true;
    s.Pointer.Style = chart::psRectangle;
    s.Pointer.Visible = false;
    s.XValues = chart::TChartValueList{"X", 1.0, chart::loAscending, false};
    s.YValues = chart::TChartValueList{"Y", 1.0, chart::loNone, false};
    s.SeriesColor = colour;
    // Not stored: the colour of the points that PlotNode gives the series, which its legend
    // row shows before the first run as after it.
    s.PointColour = TPlotNode::kColours[position];
}

} // namespace

void CreateChart1(chart::TChart& chart) {
    // Chart1Differences and ClearEarlierPoints find the series by index, so Series1 has to land at
    // 0 and Series4 at 3.
    assert(chart.SeriesCount() == 0);
    chart.BackWall.Brush.Color = chart::clWhite;
    chart.BackWall.Brush.Style = chart::bsClear;
    chart.Title.Text = {"TChart"};
    chart.View3D = false;
    ApplySeriesSettings(chart.AddSeries("Series1"), chart::clRed, 0);
    ApplySeriesSettings(chart.AddSeries("Series2"), chart::clGreen, 1);
    ApplySeriesSettings(chart.AddSeries("Series3"), chart::clYellow, 2);
    ApplySeriesSettings(chart.AddSeries("Series4"), chart::clBlue, 3);
}

// The numbers are series positions in the order CreateChart1 adds them. The list is built on the
// first call, and the reference stays valid afterwards.
const std::vector<chart::TReadoutDifference>& Chart1Differences() {
    static const std::vector<chart::TReadoutDifference> differences{{"y1 \u2212 2x", 0, 2},
                                                                    {"y2 \u2212 e^x", 1, 3}};
    return differences;
}

// Works in two passes: the first only reads the chart and copies the points to keep, the second
// empties and refills Series3 and Series4 from the copies.
void ClearEarlierPoints(chart::TChart& chart) {
    const chart::TLineSeries& nodes = chart.Series(0);
    std::vector<chart::TPoint> kept[2];
    for (std::size_t k = 0; k < 2; ++k) {
        // Each node yields at most one point per series, so push_back stays within this
        // reservation.
        kept[k].reserve(nodes.Count());
        const chart::TLineSeries& s = chart.Series(2 + k);
        nodes.ForEach([&](double x, double, chart::TColor) {
            chart::TPoint p;
            // A node without a point at its X adds nothing. With nodes at 0, 0.5 and 1, a point at
            // 0.25 is never asked for and so goes.
            if (s.LastAt(x, p)) {
                kept[k].push_back(p);
            }
        });
    }
    // Lives to the end of the function, so it spans the refilling of both series.
    const chart::TChart::TRepaintBatch batch(chart);
    for (std::size_t k = 0; k < 2; ++k) {
        chart::TLineSeries& s = chart.Series(2 + k);
        s.Clear();
        s.Reserve(kept[k].size());
        for (const chart::TPoint& p : kept[k]) {
            s.AddPoint(p.x, p.y, p.colour);
        }
    }
}

} // namespace core
