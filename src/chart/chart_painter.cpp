// SPDX-License-Identifier: MIT
#include "chart/chart_painter.h"

#include <QPen>
#include <QString>
#include <QStringList>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace chart {

namespace {

using M = TChartMargins;

// Draws a chart through a QPainter from a model and a layout computed beforehand. PaintChart lays
// down background, axes, series lines, title and legend in that order, so a later part covers an
// earlier one. Values become pixels through the layout's two axis maps. Both ways of drawing a
// series, point by point or one summary per pixel column, feed a TLineReducer, which is ended with
// Finish. Labels are measured with the painter's current font, so that font has to match the one
// the layout was made with.
const QColor kPanel(0xF0, 0xF0, 0xF0);

// One NaN or infinite coordinate rejects the point. The point-by-point passes then go on with the
// next one.
bool Drawable(double x, double y) {
    return std::isfinite(x) && std::isfinite(y);
}

// A series of one colour in a sorted list, pixel column by pixel column from X = from on, each
// column drawn from the summary of its points: its first, lowest, highest and last. The points
// beyond the last column that the clip shows are summarised as one, whose first point is where
// the line leaves the plot.
void DrawColumns(TLineReducer& line, const TLineSeries& series, const TChartLayout& layout,
                 double from, std::int64_t lastColumn, TColor colour) {
    const TAxisMap& mx = layout.x;
    const TAxisMap& my = layout.y;
    // The value at the left edge can overflow to minus infinity on an extreme span; the first edge
    // is kept finite.
    const double start = std::max(from, -DBL_MAX);
    // Capped at lastColumn, so the difference cast to an unsigned size below is not negative. With
    // columns 48 to 451 there are 406 edges: the start, 404 column limits and infinity.
    const std::int64_t firstColumn = std::min(mx.Pixel(start), lastColumn);
    std::vector<double> edges;
    edges.reserve(static_cast<std::size_t>(lastColumn - firstColumn) + 3);
    edges.push_back(start);
    for (std::int64_t col = firstColumn + 1; col <= lastColumn + 1; ++col) {
        // Rounding or the cap above could put a column's limit left of the start; this keeps each
        // edge at or right of it.
        edges.push_back(std::max(start, mx.FirstValueAt(col)));
    }
    edges.push_back(std::numeric_limits<double>::infinity());
    // Each summary lies between two neighbouring edges, so there is one fewer of them.
    std::vector<TPointSummary> columns(edges.size() - 1);
    series.Summarise(edges, columns);
    for (const TPointSummary& s : columns) {
        if (!s.empty) {
            // The column is that of the first point. In the last summary the points may spread
            // over many columns, but they lie beyond the clip, so only the stretch leading to them
            // can show.
            line.AddRun(mx.Pixel(s.first.x), my.Pixel(s.first.y), my.Pixel(s.last.y),
                        my.Pixel(s.lowest), my.Pixel(s.highest), colour);
        }
    }
}

void DrawLines(QPainter& painter, const TChart& chart, const TChartLayout& layout) {
    painter.save();
    // One pixel wider to the right and below than the plot. DrawSeriesLine's lastColumn, right() +
    // 1, has to agree with this.
    painter.setClipRect(layout.plot.adjusted(0, 0, 1, 1));
    for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
        const TLineSeries& s = chart.Series(i);
        // Active decides about the line only; the legend goes by ShowInLegend.
        if (s.Active) {
            DrawSeriesLine(painter, s, layout);
        }
    }
    painter.restore();
}

void DrawAxes(QPainter& painter, const TChartLayout& layout) {
    const QRect plot = layout.plot;
    const QFontMetrics metrics = painter.fontMetrics();
    const int lineHeight = metrics.height();
    // Width 0 is Qt's cosmetic pen: one pixel wide under any scaling.
    painter.setPen(QPen(Qt::black, 0));
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    if (!layout.hasData) {
        return;
    }
    for (const TTick& t : layout.xTicks) {
        // Tested before the cast to int, so a position far outside the plot is not truncated into
        // it.
        if (t.pixel < plot.left() || t.pixel > plot.right()) {
            continue;
        }
        const int px = static_cast<int>(t.pixel);
        painter.drawLine(px, plot.bottom(), px, plot.bottom() + M::kTick);
        const int w = metrics.horizontalAdvance(t.text);
        // One spare pixel on each side of the text: a label 30 wide at pixel 100 gets a box 32
        // wide from 84.
        painter.drawText(QRect(px - w / 2 - 1, plot.bottom() + M::kTick + 1, w + 2, lineHeight),
                         Qt::AlignCenter, t.text);
    }
    for (const TTick& t : layout.yTicks) {
        if (t.pixel < plot.top() || t.pixel > plot.bottom()) {
            continue;
        }
        const int py = static_cast<int>(t.pixel);
        painter.drawLine(plot.left() - M::kTick, py, plot.left(), py);
        // The box runs from the widget's left edge to six pixels before the axis, and right
        // alignment lines the labels up there.
        painter.drawText(
            QRect(0, py - lineHeight / 2, plot.left() - M::kTick - M::kTickLabelGap, lineHeight),
            Qt::AlignRight | Qt::AlignVCenter, t.text);
    }
}

void DrawTitle(QPainter& painter, const TChart& chart, const TChartLayout& layout) {
    if (layout.title.isEmpty()) {
        return;
    }
    QStringList lines;
    for (const std::string& line : chart.Title.Text) {
        lines << QString::fromStdString(line);
    }
    painter.setPen(QPen(Qt::black, 0));
    painter.drawText(layout.title, Qt::AlignHCenter | Qt::AlignTop, lines.join('\n'));
}

void DrawLegend(QPainter& painter, const TChart& chart, const TChartLayout& layout) {
    if (layout.legend.isEmpty()) {
        return;
    }
    const int lineHeight = painter.fontMetrics().height();
    const QRect box = layout.legend;
    painter.fillRect(box, Qt::white);
    painter.setPen(QPen(Qt::black, 0));
    // A one-pixel outline reaches one pixel past its rectangle at the right and bottom, hence the
    // -1.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    int row = 0;
    for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
        const TLineSeries& s = chart.Series(i);
        if (!s.ShowInLegend) {
            continue;
        }
        const int top = box.top() + M::kLegendRows / 2 + row * lineHeight;
        const int mid = top + lineHeight / 2;
        painter.fillRect(QRect(box.left() + M::kLegendPadding, mid - 1, M::kLegendLine, 2),
                         ToQColor(s.SeriesColor));
        painter.setPen(QPen(Qt::black, 0));
        const std::string& text = s.Title.empty() ? s.Name() : s.Title;
        const int textLeft = box.left() + M::kLegendPadding + M::kLegendLine + M::kLegendPadding;
        painter.drawText(QRect(textLeft, top, box.right() - textLeft, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(text));
        ++row;
    }
}

} // namespace

void DrawSeriesLine(QPainter& painter, const TLineSeries& series, const TChartLayout& layout,
                    bool reduce) {
    if (series.Count() == 0) {
        return;
    }
    TLineReducer line(painter, layout.plot, ToQColor(series.SeriesColor), reduce);
    const TAxisMap& mx = layout.x;
    const TAxisMap& my = layout.y;
    if (!series.Sorted()) {
        // The list as a whole is not in X order: every point, in list order.
        series.ForEach([&](double x, double y, TColor colour) {
            if (Drawable(x, y)) {
                line.AddPoint(mx.Pixel(x), my.Pixel(y), colour);
            }
        });
        line.Finish();
        return;
    }
    // Only what the X span shows: the points from two pixel columns left of the plot on, up
    // to the first one beyond the last column that the clip shows, and the last point before
    // them for the line that enters.
    const double from = mx.Value(layout.plot.left() - 2);
    const std::int64_t lastColumn = layout.plot.right() + 1;
    TPoint entering;
    // Added before the visible points, as the line is built in the order of the calls.
    if (series.LastBefore(from, entering)) {
        line.AddPoint(mx.Pixel(entering.x), my.Pixel(entering.y), entering.colour);
    }
    TColor colour = 0;
    // Each stretch takes the colour of its end point, so a column can be drawn as one run only
    // when the series has a single colour.
    if (reduce && series.UniformColour(colour)) {
        DrawColumns(line, series, layout, from, lastColumn, colour);
    } else {
        series.VisitFrom(from, [&](double x, double y, TColor c) {
            if (!Drawable(x, y)) {
                return true;
            }
            const std::int64_t col = mx.Pixel(x);
            line.AddPoint(col, my.Pixel(y), c);
            // Tested after adding, so the first point beyond the clip still draws the line out to
            // the edge. Returning false ends the visit.
            return col <= lastColumn;
        });
    }
    line.Finish();
}

void PaintChart(QPainter& painter, const TChart& chart, const TChartLayout& layout) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(painter.window(), kPanel);
    // With a clear brush the panel colour stays visible behind the plot.
    if (chart.BackWall.Brush.Style != bsClear) {
        painter.fillRect(layout.plot, ToQColor(chart.BackWall.Brush.Color));
    }
    DrawAxes(painter, layout);
    DrawLines(painter, chart, layout);
    DrawTitle(painter, chart, layout);
    DrawLegend(painter, chart, layout);
}

} // namespace chart
