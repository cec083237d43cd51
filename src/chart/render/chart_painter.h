// SPDX-License-Identifier: MIT
// Paints the chart model with QPainter.
//
// The title, the axes, the series' lines and the legend, at the positions that the layout
// gives.
#pragma once

#include "chart/model/series.h"
#include "chart/render/axis_scale.h"
#include "chart/render/chart_layout.h"

#include <QPainter>

namespace chart {

// Paints the whole chart, the series in the picture that the layout's options leave. With a
// fineness above 1 the lines follow the points at that many positions to a pixel, one pixel wide
// (for pictures that are scaled up or printed).
void PaintChart(QPainter& painter, const TChart& chart, const TChartLayout& layout,
                int fineness = 1);

// Draws one series as a line through its points in list order, each segment in the colour
// of the point at which it ends, a segment whose ends fall on one pixel not drawn. With
// `reduce`, the points of one pixel column and one colour are drawn from the first, last,
// lowest and highest of them, which gives the same pixels.
void DrawSeriesLine(QPainter& painter, const TLineSeries& series, const TChartLayout& layout,
                    bool reduce = true);

} // namespace chart
