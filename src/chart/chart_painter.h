// Painting of the chart model with QPainter: title, axes, series lines and legend.
#pragma once

#include "chart/series.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <optional>

namespace chart {

// The values an axis spans, least to greatest.
struct TAxisSpan {
    double min = 0;
    double max = 1;
};

// A colour value of the model as Qt shows it (the two reserved values aside).
QColor ToQColor(TColor colour);

// The span of the automatic axes: the least to the greatest value of all active series that
// hold points, or nothing when none does.
std::optional<TAxisSpan> AutomaticXSpan(const TChart& chart);
std::optional<TAxisSpan> AutomaticYSpan(const TChart& chart);

// Maps values to pixel positions: `min` of the span to `low`, `max` to `high`. An empty span
// (min == max) is widened around its value first, so such an axis still has a scale.
class TAxisMap {
public:
    TAxisMap() = default;
    TAxisMap(TAxisSpan span, int low, int high);

    const TAxisSpan& Span() const { return span_; }
    // The pixel position of v, rounded to whole pixels and kept within +-1e15.
    std::int64_t Pixel(double v) const;
    // The value at a pixel position.
    double Value(double pixel) const;

private:
    TAxisSpan span_;
    long double origin_ = 0;
    long double scale_ = 1;
    long double low_ = 0;
    // The same map in double arithmetic, used where the span's width and the scale are
    // ordinary doubles (every span but the most extreme ones).
    bool fast_ = false;
    double fastOrigin_ = 0;
    double fastScale_ = 1;
    double fastLow_ = 0;
};

TAxisSpan Widened(TAxisSpan span);

// Where everything goes in a widget of a given size.
struct TChartLayout {
    QRect title;  // empty without a title
    QRect legend; // empty without a legend
    QRect plot;   // the plot area; its edges are the axes
    bool hasData = false;
    TAxisMap x;
    TAxisMap y;
};

// Lays the chart out; `xSpan` and `ySpan` replace the automatic spans when given.
TChartLayout LayOut(const TChart& chart, QSize size, const QFontMetrics& metrics,
                    std::optional<TAxisSpan> xSpan = {}, std::optional<TAxisSpan> ySpan = {});

// Paints the whole chart.
void PaintChart(QPainter& painter, const TChart& chart, const TChartLayout& layout);

// Draws one series as a line through its points in list order, each stretch in the colour
// of the point at which it ends, a stretch whose ends fall on one pixel not drawn. With
// `reduce`, the points of one pixel column and one colour are drawn from the first, last,
// lowest and highest of them, which gives the same pixels.
void DrawSeriesLine(QPainter& painter, const TLineSeries& series, const TChartLayout& layout,
                    bool reduce = true);

} // namespace chart
