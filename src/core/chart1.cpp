// SPDX-License-Identifier: MIT
#include "core/chart1.h"

#include <cassert>

namespace core {

namespace {

void ApplySeriesSettings(chart::TLineSeries& s, chart::TColor colour) {
    s.Marks.ArrowLength = 8;
    s.Marks.Visible = false;
    s.Pointer.InflateMargins = true;
    s.Pointer.Style = chart::psRectangle;
    s.Pointer.Visible = false;
    s.XValues = chart::TChartValueList{"X", 1.0, chart::loAscending, false};
    s.YValues = chart::TChartValueList{"Y", 1.0, chart::loNone, false};
    s.SeriesColor = colour;
}

} // namespace

void CreateChart1(chart::TChart& chart) {
    assert(chart.SeriesCount() == 0);
    chart.BackWall.Brush.Color = chart::clWhite;
    chart.BackWall.Brush.Style = chart::bsClear;
    chart.Title.Text = {"TChart"};
    chart.View3D = false;
    ApplySeriesSettings(chart.AddSeries("Series1"), chart::clRed);
    ApplySeriesSettings(chart.AddSeries("Series2"), chart::clGreen);
    ApplySeriesSettings(chart.AddSeries("Series3"), chart::clYellow);
    ApplySeriesSettings(chart.AddSeries("Series4"), chart::clBlue);
}

} // namespace core
