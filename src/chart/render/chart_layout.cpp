// SPDX-License-Identifier: MIT
// The automatic spans of the axes, and where the title, legend, plot and ticks go.
#include "chart/render/chart_layout.h"

#include <QCoreApplication>
#include <QString>
#include <algorithm>

namespace chart {

namespace {

using M = TChartMargins;

// Widens the span by the values of a series in the picture.
void Widen(std::optional<TAxisSpan>& span, const TLineSeries& s, const TViewOptions& options,
           bool x) {
    if (s.Count() == 0) {
        return;
    }
    const TValueRange r = x ? s.XRange() : s.YRange();
    TAxisSpan add{r.min, r.max};
    // On a logarithmic axis the span starts at the least value above zero, since `min` may be zero
    // or negative: values from -5 to 1000 with 0.01 the least positive give -2 to 3. The negated
    // test also turns away a NaN.
    if (x ? options.logX : options.logY) {
        if (!(r.leastPositive <= r.max)) {
            return;
        }
        add = TAxisSpan{std::log10(r.leastPositive), std::log10(r.max)};
    } else if (r.Empty()) {
        return;
    }
    // The first series sets the span outright. Starting from a default TAxisSpan would pull 0 and
    // 1 into every axis.
    if (!span) {
        span = add;
    } else {
        span->min = std::min(span->min, add.min);
        span->max = std::max(span->max, add.max);
    }
}

// Takes in the chart's shown series, then the curves of the kept and the compared runs, so that
// the automatic axes have room for all that is drawn. Stays empty when none of them adds a range.
std::optional<TAxisSpan> Union(const TChart& chart, const TViewOptions& options, bool x) {
    std::optional<TAxisSpan> span;
    for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
        if (options.Shown(chart, i)) {
            Widen(span, chart.Series(i), options, x);
        }
    }
    ForEachKeptCurve(chart, options, [&](const TKeptCurve& curve, std::size_t) {
        Widen(span, *curve.series, options, x);
    });
    ForEachComparedCurve(chart, options, [&](const TKeptCurve& curve, std::size_t) {
        Widen(span, *curve.series, options, x);
    });
    return span;
}

// Whether the series holds a finite Y (or X) not above zero.
bool NotPositive(const TLineSeries& s, bool x) {
    // The least value alone decides: if it is above zero, so are all the others in the range.
    const TValueRange r = x ? s.XRange() : s.YRange();
    return s.Count() != 0 && !r.Empty() && r.min <= 0;
}

// Whether a series in the picture, or a kept run's curve, holds a finite Y (or X) not above
// zero.
bool AnyNotPositive(const TChart& chart, const TViewOptions& options, bool x) {
    for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
        if (options.Shown(chart, i) && NotPositive(chart.Series(i), x)) {
            return true;
        }
    }
    // The callbacks cannot end the walk early, so `any` keeps the first hit and spares the test
    // for the curves after it.
    bool any = false;
    ForEachKeptCurve(chart, options, [&](const TKeptCurve& curve, std::size_t) {
        any = any || NotPositive(*curve.series, x);
    });
    ForEachComparedCurve(chart, options, [&](const TKeptCurve& curve, std::size_t) {
        any = any || NotPositive(*curve.series, x);
    });
    return any;
}

} // namespace

std::optional<TAxisSpan> AutomaticXSpan(const TChart& chart, const TViewOptions& options) {
    return Union(chart, options, true);
}

std::optional<TAxisSpan> AutomaticYSpan(const TChart& chart, const TViewOptions& options) {
    return Union(chart, options, false);
}

QString KeptRunText(const TKeptRun& run) {
    return QCoreApplication::translate("chart", "n = %1").arg(run.steps);
}

QString KeptRunText(const TKeptRuns& kept, std::size_t k) {
    // Only a repeat gets its ordinal: a second run of 500 steps reads "n = 500 (2)", the first
    // just "n = 500".
    const std::size_t ordinal = kept.Ordinal(k);
    const QString text = KeptRunText(kept.Run(k));
    return ordinal > 1 ? QStringLiteral("%1 (%2)").arg(text).arg(ordinal) : text;
}

std::size_t RunRowCount(const TViewOptions& options) {
    // Either list may be absent and then counts as no rows. The row numbers of RunRowRun and
    // RunRowText run from 0 to one below this sum.
    return (options.kept ? options.kept->Count() : 0) +
           (options.compared ? options.compared->runs.size() : 0);
}

const TKeptRun& RunRowRun(const TViewOptions& options, std::size_t row) {
    const std::size_t kept = options.kept ? options.kept->Count() : 0;
    // Without kept runs `kept` is 0, so the first branch, which uses options.kept, is never taken
    // then. Any other row needs options.compared to be set. The result refers to a run held by the
    // options, not to a copy.
    return row < kept ? options.kept->Run(row) : options.compared->runs.at(row - kept).run;
}

QString RunRowText(const TViewOptions& options, std::size_t row) {
    const std::size_t kept = options.kept ? options.kept->Count() : 0;
    if (row < kept) {
        return KeptRunText(*options.kept, row);
    }
    const TComparedRun& run = options.compared->runs.at(row - kept);
    return QCoreApplication::translate("chart", "%1, n = %2")
        .arg(QString::fromStdString(run.name))
        .arg(run.run.steps);
}

std::optional<std::size_t> TChartLayout::LegendRowAt(QPoint at) const {
    // Only series rows are searched; a point on a kept or compared run's row gives nothing.
    for (const TLegendRow& row : legendRows) {
        if (row.box.contains(at)) {
            return row.series;
        }
    }
    return std::nullopt;
}

// Works from the top down and from the outside in: title, legend, the plot's top and bottom, the Y
// ticks, and only then the plot's left edge and the X axis. The order matters, because the width
// of the Y labels decides where the plot begins, and with it the X map.
TChartLayout LayOut(const TChart& chart, QSize size, const QFontMetrics& metrics,
                    std::optional<TAxisSpan> xSpan, std::optional<TAxisSpan> ySpan,
                    const TViewOptions& options) {
    TChartLayout layout;
    // The layout keeps the options because YPixel, XPixel, XValue and Drawable ask them whether an
    // axis is logarithmic.
    layout.options = options;
    layout.leftOut = (options.logY && AnyNotPositive(chart, options, false)) ||
                     (options.logX && AnyNotPositive(chart, options, true));
    const int lineHeight = metrics.height();
    int top = M::kOuter;
    if (chart.Title.Visible && !chart.Title.Text.empty()) {
        const int h = lineHeight * static_cast<int>(chart.Title.Text.size());
        layout.title = QRect(0, top, size.width(), h);
        top += h + M::kBelowTitle;
    }

    const auto autoX = AutomaticXSpan(chart, options);
    const auto autoY = AutomaticYSpan(chart, options);
    layout.hasData = autoX.has_value() && autoY.has_value();
    // A given span goes before the automatic one; with neither, the axis spans 0 to 1.
    const TAxisSpan xs = xSpan ? *xSpan : autoX.value_or(TAxisSpan{});
    const TAxisSpan ys = ySpan ? *ySpan : autoY.value_or(TAxisSpan{});

    int rows = 0;
    int textWidth = 0;
    for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
        const TLineSeries& s = chart.Series(i);
        if (s.ShowInLegend) {
            ++rows;
            textWidth = std::max(
                textWidth, metrics.horizontalAdvance(QString::fromStdString(s.DisplayName())));
        }
    }
    const std::size_t kept = RunRowCount(options);
    // The run rows share the legend's width with the series rows, so their texts are measured too.
    for (std::size_t k = 0; k < kept; ++k) {
        textWidth = std::max(textWidth, metrics.horizontalAdvance(RunRowText(options, k)));
    }
    int right = size.width() - M::kOuter;
    // Run rows alone do not open a legend: without a series row, `legend`, `legendRows` and
    // `keptRows` all stay empty.
    if (chart.Legend.Visible && rows > 0) {
        // For a widest text of 50 pixels this is 4 + 20 + 4 + 50 + 6 = 84.
        const int w =
            M::kLegendPadding + M::kLegendLine + M::kLegendPadding + textWidth + M::kLegendRight;
        layout.legend =
            QRect(right - w, top, w, (rows + static_cast<int>(kept)) * lineHeight + M::kLegendRows);
        int row = 0;
        for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
            if (chart.Series(i).ShowInLegend) {
                // Half of kLegendRows lies above the first row and half below the last: with lines
                // of 15 pixels, row 2 starts 3 + 30 = 33 pixels below the legend's top.
                const int rowTop = top + M::kLegendRows / 2 + row * lineHeight;
                layout.legendRows.push_back(
                    {i, QRect(layout.legend.left() + 1, rowTop, w - 2, lineHeight)});
                ++row;
            }
        }
        // `row` runs on from the series rows, so the run rows follow directly below them. Position
        // k in keptRows matches row k of RunRowText.
        for (std::size_t k = 0; k < kept; ++k, ++row) {
            const int rowTop = top + M::kLegendRows / 2 + row * lineHeight;
            layout.keptRows.push_back(QRect(layout.legend.left() + 1, rowTop, w - 2, lineHeight));
        }
        // From here on `right` is the limit of the plot, no longer that of the legend.
        right = layout.legend.left() - M::kLegendGap - metrics.horizontalAdvance(QLatin1Char('0'));
    } else {
        right -= metrics.horizontalAdvance(QStringLiteral("00"));
    }

    const int plotTop = top + lineHeight / 2;
    // An axis title takes a line below the X labels, or a column left of the Y labels.
    const int xTitleHeight = chart.BottomAxisTitle.Caption.empty() ? 0 : lineHeight;
    const int yTitleWidth = chart.LeftAxisTitle.Caption.empty() ? 0 : lineHeight + M::kTickLabelGap;
    // Leaves room below for the tick marks, the X labels and the axis title: a height of 300 with
    // lines of 15 and no title gives 300 - 4 - 15 - 4 - 2 = 275. The lower bound keeps the bottom
    // edge under the top one in a very small widget.
    const int plotBottom =
        std::max(plotTop + 2, size.height() - M::kOuter - lineHeight - M::kTick - 2 - xTitleHeight);
    // Pixel rows count downwards, so the least value goes to the bottom edge. This makes low
    // greater than high, and FirstValueAt must not be used on this map.
    layout.y = TAxisMap(ys, plotBottom, plotTop);
    int labelWidth = 0;
    // A given span gets ticks even without data, so a zoomed axis keeps its labels.
    if (layout.hasData || ySpan) {
        layout.yTicks = options.logY
                            ? LogTicks(layout.y, plotBottom - plotTop + 1, M::kYLabelSpacing)
                            : Ticks(
                                  layout.y, plotBottom - plotTop + 1, M::kYLabelSpacing,
                                  [lineHeight](const QString&) { return lineHeight; }, 0);
        for (const TTick& t : layout.yTicks) {
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(t.text));
        }
    }
    // With labels 30 pixels wide and no axis title the plot starts at 4 + 0 + 30 + 4 + 2 = 40.
    const int plotLeft = M::kOuter + yTitleWidth + labelWidth + M::kTick + M::kTickLabelGap;
    const int plotRight = std::max(plotLeft + 2, right);
    // A QRect made from two corners includes both, so its height is plotBottom - plotTop + 1, the
    // length given to the Y ticks above.
    layout.plot = QRect(QPoint(plotLeft, plotTop), QPoint(plotRight, plotBottom));
    if (xTitleHeight > 0) {
        // Starts one line below the X labels' top, in the space that plotBottom set aside through
        // xTitleHeight.
        layout.xTitle = QRect(plotLeft, plotBottom + M::kTick + 2 + lineHeight,
                              plotRight - plotLeft, lineHeight);
    }
    if (yTitleWidth > 0) {
        layout.yTitle = QRect(M::kOuter, plotTop, lineHeight, plotBottom - plotTop + 1);
    }
    layout.x = TAxisMap(xs, plotLeft, plotRight);
    // Unlike the Y labels, whose extent is the line height, X labels lie along their axis, so the
    // step depends on the width of each text.
    if (layout.hasData || xSpan) {
        // A label's box is two pixels wider than its text (see the painter).
        layout.xTicks = options.logX ? LogTicks(layout.x, layout.plot.width(), M::kXLabelSpacing)
                                     : Ticks(
                                           layout.x, layout.plot.width(), M::kXLabelSpacing,
                                           [&metrics](const QString& text) {
                                               return metrics.horizontalAdvance(text) + 2;
                                           },
                                           M::kXLabelGap);
    }
    return layout;
}

} // namespace chart
