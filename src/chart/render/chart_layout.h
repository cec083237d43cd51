// SPDX-License-Identifier: MIT
// Where the parts of a chart go in a widget of a given size.
//
// The title, the legend, the plot area, and the axes with their ticks, computed once for a
// paint.
#pragma once

#include "chart/model/compared_runs.h"
#include "chart/model/kept_runs.h"
#include "chart/model/series.h"
#include "chart/model/view_options.h"
#include "chart/render/axis_scale.h"

#include <QFontMetrics>
#include <QRect>
#include <QSize>
#include <QString>
#include <cmath>
#include <cstdint>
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

// The span of the automatic axes: the least to the greatest value of all series in the
// picture that hold points, kept runs' curves included, or nothing when none does. On a
// logarithmic axis the span is of the common logarithms of the values above zero.
std::optional<TAxisSpan> AutomaticXSpan(const TChart& chart, const TViewOptions& options = {});
std::optional<TAxisSpan> AutomaticYSpan(const TChart& chart, const TViewOptions& options = {});

// Calls f(curve, run) for every curve of the kept runs (options.kept) that is in the picture,
// the oldest run first: those whose series the chart has and shows.
template <class F>
void ForEachKeptCurve(const TChart& chart, const TViewOptions& options, F f);

// A kept run's legend text: "n = 500".
QString KeptRunText(const TKeptRun& run);
// The legend row of kept run k, unique among them: "n = 500", "n = 500 (2)".
QString KeptRunText(const TKeptRuns& kept, std::size_t k);

// Calls f(curve, run) for every curve of the compared runs (options.compared) that is in the
// picture, run being the position in their list.
template <class F>
void ForEachComparedCurve(const TChart& chart, const TViewOptions& options, F f);

// The legend's rows below the series': the kept runs', oldest first, then the compared runs'.
std::size_t RunRowCount(const TViewOptions& options);
const TKeptRun& RunRowRun(const TViewOptions& options, std::size_t row);
// A row's text: "n = 500", or a compared run's "RK4, n = 10".
QString RunRowText(const TViewOptions& options, std::size_t row);

// A row of the legend: the series it names and where it stands.
struct TLegendRow {
    std::size_t series = 0;
    QRect box;
};

struct TChartLayout {
    QRect title;  // empty without a title
    QRect legend; // empty without a legend
    std::vector<TLegendRow> legendRows;
    // Below them, a row for each kept run (options.kept), oldest first, then for each compared
    // run (options.compared): RunRowRun and RunRowText of the same position.
    std::vector<QRect> keptRows;
    QRect plot; // the plot area; its edges are the axes
    // The axes' titles: below the X labels, and left of the Y labels (drawn turned); empty
    // without a title.
    QRect xTitle;
    QRect yTitle;
    bool hasData = false;
    // On a logarithmic axis, x or y maps the common logarithm of a value.
    TAxisMap x;
    TAxisMap y;
    std::vector<TTick> xTicks; // empty without data or a given span
    std::vector<TTick> yTicks;
    TViewOptions options;
    // On a logarithmic axis: some series in the picture holds a finite value not above zero
    // on it, which the picture leaves out.
    bool leftOut = false;

    // The row of Y: its logarithm's on a logarithmic axis, where Y must be above zero.
    std::int64_t YPixel(double v) const { return y.Pixel(options.logY ? std::log10(v) : v); }
    // The column of X, the same way.
    std::int64_t XPixel(double v) const { return x.Pixel(options.logX ? std::log10(v) : v); }
    // The X at a column.
    double XValue(double pixel) const {
        return options.logX ? std::pow(10.0, x.Value(pixel)) : x.Value(pixel);
    }
    // Whether the point is in the picture: finite, and on a logarithmic axis above zero.
    bool Drawable(double px, double py) const {
        return std::isfinite(px) && std::isfinite(py) && (!options.logY || py > 0) &&
               (!options.logX || px > 0);
    }
    // The series of the legend row at a point, if there is one.
    std::optional<std::size_t> LegendRowAt(QPoint at) const;
};

// Lays the chart out; `xSpan` and `ySpan` replace the automatic spans when given (on a
// logarithmic axis, of logarithms).
TChartLayout LayOut(const TChart& chart, QSize size, const QFontMetrics& metrics,
                    std::optional<TAxisSpan> xSpan = {}, std::optional<TAxisSpan> ySpan = {},
                    const TViewOptions& options = {});

template <class F>
void ForEachKeptCurve(const TChart& chart, const TViewOptions& options, F f) {
    if (!options.kept) {
        return;
    }
    for (std::size_t k = 0; k < options.kept->Count(); ++k) {
        for (const TKeptCurve& curve : options.kept->Run(k).curves) {
            if (options.Shown(chart, curve.source)) {
                f(curve, k);
            }
        }
    }
}

template <class F>
void ForEachComparedCurve(const TChart& chart, const TViewOptions& options, F f) {
    if (!options.compared) {
        return;
    }
    for (std::size_t k = 0; k < options.compared->runs.size(); ++k) {
        for (const TKeptCurve& curve : options.compared->runs[k].run.curves) {
            if (options.Shown(chart, curve.source)) {
                f(curve, k);
            }
        }
    }
}

} // namespace chart
