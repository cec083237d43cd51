// SPDX-License-Identifier: MIT
#include "chart/chart_layout.h"

#include <QString>
#include <algorithm>

namespace chart {

namespace {

using M = TChartMargins;

// The smallest span that holds the ranges of all active series with points along one axis: 1 to 4
// and 2 to 9 give 1 to 9. Inactive series do not stretch the axis, and nothing is returned when no
// series contributes.
std::optional<TAxisSpan> Union(const TChart& chart, bool x) {
    std::optional<TAxisSpan> span;
    for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
        const TLineSeries& s = chart.Series(i);
        if (!s.Active || s.Count() == 0) {
            continue;
        }
        const TValueRange& r = x ? s.XRange() : s.YRange();
        if (r.Empty()) {
            continue;
        }
        if (!span) {
            span = TAxisSpan{r.min, r.max};
        } else {
            span->min = std::min(span->min, r.min);
            span->max = std::max(span->max, r.max);
        }
    }
    return span;
}

} // namespace

std::optional<TAxisSpan> AutomaticXSpan(const TChart& chart) {
    return Union(chart, true);
}

std::optional<TAxisSpan> AutomaticYSpan(const TChart& chart) {
    return Union(chart, false);
}

// Each step needs the one before it. The title fixes the top and the legend the right edge; the
// plot's height then decides the Y ticks, whose widest label fixes the left edge, and only then
// can the X axis be mapped. A span passed in takes precedence over the automatic one.
TChartLayout LayOut(const TChart& chart, QSize size, const QFontMetrics& metrics,
                    std::optional<TAxisSpan> xSpan, std::optional<TAxisSpan> ySpan) {
    TChartLayout layout;
    const int lineHeight = metrics.height();
    int top = M::kOuter;
    if (chart.Title.Visible && !chart.Title.Text.empty()) {
        // One line height per entry of the title text; a hidden or empty title takes no room.
        const int h = lineHeight * static_cast<int>(chart.Title.Text.size());
        layout.title = QRect(0, top, size.width(), h);
        top += h + M::kBelowTitle;
    }

    const auto autoX = AutomaticXSpan(chart);
    const auto autoY = AutomaticYSpan(chart);
    layout.hasData = autoX.has_value() && autoY.has_value();
    // With neither a given span nor data a default span stands in, so that both maps can still be
    // built.
    const TAxisSpan xs = xSpan ? *xSpan : autoX.value_or(TAxisSpan{});
    const TAxisSpan ys = ySpan ? *ySpan : autoY.value_or(TAxisSpan{});

    int rows = 0;
    int textWidth = 0;
    for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
        const TLineSeries& s = chart.Series(i);
        // Only ShowInLegend counts here, so an inactive or empty series still gets its row.
        if (s.ShowInLegend) {
            ++rows;
            const std::string& text = s.Title.empty() ? s.Name() : s.Title;
            textWidth =
                std::max(textWidth, metrics.horizontalAdvance(QString::fromStdString(text)));
        }
    }
    int right = size.width() - M::kOuter;
    if (chart.Legend.Visible && rows > 0) {
        const int w =
            M::kLegendPadding + M::kLegendLine + M::kLegendPadding + textWidth + M::kLegendRight;
        layout.legend = QRect(right - w, top, w, rows * lineHeight + M::kLegendRows);
        // The plot ends left of the legend by the gap and the width of one digit; without a legend
        // it keeps two digits' width from the outer margin.
        right = layout.legend.left() - M::kLegendGap - metrics.horizontalAdvance(QLatin1Char('0'));
    } else {
        right -= metrics.horizontalAdvance(QStringLiteral("00"));
    }

    const int plotTop = top + lineHeight / 2;
    // However small the window, the plot stays at least two pixels from top to bottom, so the Y
    // scale is never zero.
    const int plotBottom =
        std::max(plotTop + 2, size.height() - M::kOuter - lineHeight - M::kTick - 2);
    // The bottom goes in as the low end because screen coordinates grow downwards, so larger
    // values land higher up.
    layout.y = TAxisMap(ys, plotBottom, plotTop);
    int labelWidth = 0;
    // Without data or a given span there are no labels, and the plot starts further left.
    if (layout.hasData || ySpan) {
        layout.yTicks = Ticks(
            layout.y, plotBottom - plotTop + 1, M::kYLabelSpacing,
            [lineHeight](const QString&) { return lineHeight; }, 0);
        for (const TTick& t : layout.yTicks) {
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(t.text));
        }
    }
    const int plotLeft = M::kOuter + labelWidth + M::kTick + M::kTickLabelGap;
    const int plotRight = std::max(plotLeft + 2, right);
    // A QRect made from two corners includes both, so its width is plotRight - plotLeft + 1,
    // counted like the height passed for the Y ticks: 20 to 320 is 301 pixels.
    layout.plot = QRect(QPoint(plotLeft, plotTop), QPoint(plotRight, plotBottom));
    layout.x = TAxisMap(xs, plotLeft, plotRight);
    if (layout.hasData || xSpan) {
        // A label's box is two pixels wider than its text (see the painter).
        layout.xTicks = Ticks(
            layout.x, layout.plot.width(), M::kXLabelSpacing,
            [&metrics](const QString& text) { return metrics.horizontalAdvance(text) + 2; },
            M::kXLabelGap);
    }
    return layout;
}

} // namespace chart
