// SPDX-License-Identifier: MIT
// Where the parts of a chart go in a widget of a given size: title, legend, plot area, and the
// axes with their ticks, computed once for a paint.
#pragma once

#include "chart/axis_scale.h"
#include "chart/series.h"

#include <QFontMetrics>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

namespace chart {

// The fixed distances of the layout, in pixels.
struct TChartMargins {
    static constexpr int kOuter = 4;          // around everything
    static constexpr int kBelowTitle = 4;     // between the title and the plot or legend
    static constexpr int kTick = 4;           // length of a tick mark
    static constexpr int kTickLabelGap = 2;   // between a tick mark and its label
    static constexpr int kLegendLine = 20;    // the line beside a legend row's text
    static constexpr int kLegendPadding = 4;  // inside the legend box, left of line and text
    static constexpr int kLegendRight = 6;    // inside the legend box, right of the text
    static constexpr int kLegendRows = 6;     // above and below the legend's rows together
    static constexpr int kLegendGap = 8;      // between the plot and the legend, plus a digit
    static constexpr int kXLabelSpacing = 70; // wanted distance of two X ticks
    static constexpr int kYLabelSpacing = 30; // wanted distance of two Y ticks
    static constexpr int kXLabelGap = 8;      // least space between two X labels
};

// The span of the automatic axes: the least to the greatest value of all active series that
// hold points, or nothing when none does.
std::optional<TAxisSpan> AutomaticXSpan(const TChart& chart);
std::optional<TAxisSpan> AutomaticYSpan(const TChart& chart);

struct TChartLayout {
    QRect title;  // empty without a title
    QRect legend; // empty without a legend
    QRect plot;   // the plot area; its edges are the axes
    bool hasData = false;
    TAxisMap x;
    TAxisMap y;
    std::vector<TTick> xTicks; // empty without data or a given span
    std::vector<TTick> yTicks;
};

// Lays the chart out; `xSpan` and `ySpan` replace the automatic spans when given.
TChartLayout LayOut(const TChart& chart, QSize size, const QFontMetrics& metrics,
                    std::optional<TAxisSpan> xSpan = {}, std::optional<TAxisSpan> ySpan = {});

} // namespace chart
