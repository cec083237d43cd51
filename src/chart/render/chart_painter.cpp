// SPDX-License-Identifier: MIT
// Paints the title, axes, grid, series lines and legend of a chart with QPainter.
#include "chart/render/chart_painter.h"

#include "chart/render/colours.h"
#include "chart/render/line_reducer.h"
#include "chart/render/series_text.h"

#include <QCoreApplication>
#include <QPen>
#include <QString>
#include <QStringList>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace chart {

namespace {

using M = TChartMargins;

const QColor kPanel(0xF0, 0xF0, 0xF0);

Qt::PenStyle PenStyle(TPenStyle style) {
    switch (style) {
    case psDash:
        return Qt::DashLine;
    case psDot:
        return Qt::DotLine;
    default:
        return Qt::SolidLine;
    }
}

void DrawLinesOf(QPainter& painter, const TLineSeries& series, const TChartLayout& layout,
                 bool reduce, int fineness);

// The edges of the pixel columns from X = start to the column after lastColumn: start, the
// first X of every column after the first, and +infinity. Every series of a frame reads the
// same ones, and so do the frames of a view whose X span stays: the last ones are kept.
const std::vector<double>& ColumnEdges(const TAxisMap& mx, double start, std::int64_t lastColumn) {
    thread_local struct {
        TAxisMap map;
        std::uint64_t start = 0;
        std::int64_t lastColumn = 0;
        std::vector<double> edges;
    } kept;
    const auto startBits = std::bit_cast<std::uint64_t>(start);
    if (!kept.edges.empty() && kept.start == startBits && kept.lastColumn == lastColumn &&
        kept.map == mx) {
        return kept.edges;
    }
    std::vector<double>& edges = kept.edges;
    edges.clear();
    const std::int64_t firstColumn = std::min(mx.Pixel(start), lastColumn);
    // Room for all of them: should there be no memory, nothing is kept, and once there is
    // none of the additions below can fail.
    edges.reserve(static_cast<std::size_t>(lastColumn - firstColumn) + 3);
    edges.push_back(start);
    for (std::int64_t col = firstColumn + 1; col <= lastColumn + 1; ++col) {
        edges.push_back(std::max(start, mx.FirstValueAt(col)));
    }
    edges.push_back(std::numeric_limits<double>::infinity());
    kept.map = mx;
    kept.start = startBits;
    kept.lastColumn = lastColumn;
    return edges;
}

// A series of one colour in a sorted list, pixel column by pixel column from X = from on, each
// column drawn from the summary of its points: its first, lowest, highest and last. The points
// beyond the last column that the clip shows are summarised as one, whose first point is where
// the line leaves the plot. On a logarithmic axis a column whose lowest point is not above
// zero is drawn point by point, without those points.
void DrawColumns(TLineReducer& line, const TLineSeries& series, const TChartLayout& layout,
                 double from, std::int64_t lastColumn, TColor colour) {
    const TAxisMap& mx = layout.x;
    const double start = std::max(from, -DBL_MAX);
    const std::vector<double>& edges = ColumnEdges(mx, start, lastColumn);
    std::vector<TPointSummary> columns(edges.size() - 1);
    series.Summarise(edges, columns);
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const TPointSummary& s = columns[k];
        if (s.empty) {
            continue;
        }
        if (layout.options.logY && !(s.lowest > 0)) {
            const double to = edges[k + 1];
            series.VisitFrom(edges[k], [&](double x, double y, TColor c) {
                if (!(x < to)) {
                    return false;
                }
                if (layout.Drawable(x, y)) {
                    line.AddPoint(layout.XPixel(x), layout.YPixel(y), c);
                }
                return true;
            });
            continue;
        }
        line.AddRun(mx.Pixel(s.first.x), layout.YPixel(s.first.y), layout.YPixel(s.last.y),
                    layout.YPixel(s.lowest), layout.YPixel(s.highest), colour);
    }
}

// The layout of the lines at a finer resolution: `fineness` positions to a pixel.
TChartLayout Finer(const TChartLayout& layout, int fineness) {
    TChartLayout fine = layout;
    const QRect p = layout.plot;
    fine.plot = QRect(QPoint(p.left() * fineness, p.top() * fineness),
                      QPoint(p.right() * fineness, p.bottom() * fineness));
    fine.x = TAxisMap(layout.x.Span(), fine.plot.left(), fine.plot.right());
    fine.y = TAxisMap(layout.y.Span(), fine.plot.bottom(), fine.plot.top());
    return fine;
}

// The size of a point marker, in pixels (at a fineness of 1).
constexpr double kMarker = 5;

// One marker centred at a point of the device, of the pointer's style.
void DrawMarker(QPainter& painter, TSeriesPointerStyle style, QPointF at, const QColor& colour) {
    const QRectF box(at.x() - kMarker / 2, at.y() - kMarker / 2, kMarker, kMarker);
    if (style == psCircle) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(box);
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.fillRect(box, colour);
    }
}

// The point markers of a series whose pointer is visible, over its line: each drawable point
// in the plot, in the colour of the point. The layout may be a finer one (`fineness` positions
// to a pixel of the painter).
void DrawMarkersOf(QPainter& painter, const TLineSeries& series, const TChartLayout& layout,
                   int fineness) {
    if (!series.Pointer.Visible || series.Count() == 0) {
        return;
    }
    const int size = static_cast<int>(kMarker) * fineness;
    const QRect plot = layout.plot.adjusted(-size, -size, size, size);
    const auto draw = [&](double x, double y, TColor c) {
        if (!layout.Drawable(x, y)) {
            return true;
        }
        const std::int64_t col = layout.XPixel(x);
        const std::int64_t row = layout.YPixel(y);
        if (col >= plot.left() && col <= plot.right() && row >= plot.top() &&
            row <= plot.bottom()) {
            const double k = fineness;
            DrawMarker(painter, series.Pointer.Style,
                       QPointF(static_cast<double>(col) / k + (fineness > 1 ? 0 : 0.5),
                               static_cast<double>(row) / k + (fineness > 1 ? 0 : 0.5)),
                       ToQColor(c == clTeeColor ? series.SeriesColor : c));
        }
        return true;
    };
    if (series.Sorted()) {
        series.VisitFrom(-std::numeric_limits<double>::infinity(), draw);
    } else {
        series.ForEach(draw);
    }
}

void DrawLines(QPainter& painter, const TChart& chart, const TChartLayout& layout, int fineness) {
    painter.save();
    painter.setClipRect(layout.plot.adjusted(0, 0, 1, 1));
    const TChartLayout fine = fineness > 1 ? Finer(layout, fineness) : TChartLayout();
    // The kept runs first, under the series, the oldest lowest.
    ForEachKeptCurve(chart, layout.options, [&](const TKeptCurve& curve, std::size_t) {
        DrawLinesOf(painter, *curve.series, fineness > 1 ? fine : layout, true, fineness);
    });
    for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
        if (layout.options.Shown(chart, i)) {
            DrawLinesOf(painter, chart.Series(i), fineness > 1 ? fine : layout, true, fineness);
        }
    }
    // The compared runs over the series, dashed, so that a curve on the exact one shows.
    ForEachComparedCurve(chart, layout.options, [&](const TKeptCurve& curve, std::size_t) {
        DrawLinesOf(painter, *curve.series, fineness > 1 ? fine : layout, true, fineness);
    });
    for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
        if (layout.options.Shown(chart, i)) {
            DrawMarkersOf(painter, chart.Series(i), fineness > 1 ? fine : layout, fineness);
        }
    }
    painter.restore();
}

const QColor kGrid(0xDC, 0xDC, 0xDC);
const QColor kZero(0x80, 0x80, 0x80);

// Light lines at the ticks and, where asked, the line of Y = 0, under the series.
void DrawGrid(QPainter& painter, const TChartLayout& layout) {
    const QRect plot = layout.plot;
    if (!layout.hasData) {
        return;
    }
    if (layout.options.grid) {
        painter.setPen(QPen(kGrid, 0));
        for (const TTick& t : layout.xTicks) {
            if (t.pixel > plot.left() && t.pixel <= plot.right()) {
                const int px = static_cast<int>(t.pixel);
                painter.drawLine(px, plot.top(), px, plot.bottom() - 1);
            }
        }
        for (const TTick& t : layout.yTicks) {
            if (t.pixel >= plot.top() && t.pixel < plot.bottom()) {
                const int py = static_cast<int>(t.pixel);
                painter.drawLine(plot.left() + 1, py, plot.right(), py);
            }
        }
    }
    if (layout.options.zeroLine && !layout.options.logY) {
        const std::int64_t zero = layout.y.Pixel(0.0);
        if (zero >= plot.top() && zero < plot.bottom()) {
            painter.setPen(QPen(QBrush(kZero), 0, Qt::DashLine, Qt::FlatCap));
            const int py = static_cast<int>(zero);
            painter.drawLine(plot.left() + 1, py, plot.right(), py);
        }
    }
}

// On a logarithmic axis, what the picture leaves out.
void DrawLeftOutNote(QPainter& painter, const TChartLayout& layout) {
    if (!layout.leftOut) {
        return;
    }
    const QString text = QCoreApplication::translate("chart", "Values \u2264 0 are not shown");
    const QFontMetrics m = painter.fontMetrics();
    const QRect plot = layout.plot;
    const QRect box(plot.left() + 3, plot.bottom() - 3 - m.height(), m.horizontalAdvance(text) + 8,
                    m.height());
    painter.fillRect(box, QColor(255, 255, 255, 220));
    painter.setPen(QPen(QColor(90, 90, 90), 0));
    painter.drawText(box, Qt::AlignCenter, text);
}

void DrawAxes(QPainter& painter, const TChartLayout& layout) {
    const QRect plot = layout.plot;
    const QFontMetrics metrics = painter.fontMetrics();
    const int lineHeight = metrics.height();
    painter.setPen(QPen(Qt::black, 0));
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    if (!layout.hasData) {
        return;
    }
    for (const TTick& t : layout.xTicks) {
        if (t.pixel < plot.left() || t.pixel > plot.right()) {
            continue;
        }
        const int px = static_cast<int>(t.pixel);
        painter.drawLine(px, plot.bottom(), px, plot.bottom() + M::kTick);
        const int w = metrics.horizontalAdvance(t.text);
        painter.drawText(QRect(px - w / 2 - 1, plot.bottom() + M::kTick + 1, w + 2, lineHeight),
                         Qt::AlignCenter, t.text);
    }
    for (const TTick& t : layout.yTicks) {
        if (t.pixel < plot.top() || t.pixel > plot.bottom()) {
            continue;
        }
        const int py = static_cast<int>(t.pixel);
        painter.drawLine(plot.left() - M::kTick, py, plot.left(), py);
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

void DrawAxisTitles(QPainter& painter, const TChart& chart, const TChartLayout& layout) {
    painter.setPen(QPen(Qt::black, 0));
    if (!layout.xTitle.isEmpty()) {
        painter.drawText(layout.xTitle, Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromStdString(chart.BottomAxisTitle.Caption));
    }
    if (!layout.yTitle.isEmpty()) {
        // Turned a quarter to the left, read from the bottom up.
        const QRect r = layout.yTitle;
        painter.save();
        painter.translate(r.left(), r.bottom() + 1);
        painter.rotate(-90);
        painter.drawText(QRect(0, 0, r.height(), r.width()), Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromStdString(chart.LeftAxisTitle.Caption));
        painter.restore();
    }
}

const QColor kHiddenText(0x90, 0x90, 0x90);

void DrawLegend(QPainter& painter, const TChart& chart, const TChartLayout& layout) {
    if (layout.legend.isEmpty()) {
        return;
    }
    const int lineHeight = painter.fontMetrics().height();
    const QRect box = layout.legend;
    painter.fillRect(box, Qt::white);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    for (const TLegendRow& row : layout.legendRows) {
        const TLineSeries& s = chart.Series(row.series);
        const bool hidden = layout.options.Hidden(row.series);
        const int top = row.box.top();
        const int mid = top + lineHeight / 2;
        // The colour of the series' drawn line. A hidden series' row: its line pale, its name
        // grey and struck through.
        QColor colour = ToQColor(s.LineColour());
        if (hidden) {
            colour.setAlpha(70);
        }
        if (s.LinePen.Style == psSolid) {
            painter.fillRect(QRect(box.left() + M::kLegendPadding, mid - 1, M::kLegendLine, 2),
                             colour);
        } else {
            painter.setPen(QPen(colour, 2, PenStyle(s.LinePen.Style), Qt::FlatCap));
            painter.drawLine(box.left() + M::kLegendPadding, mid,
                             box.left() + M::kLegendPadding + M::kLegendLine, mid);
        }
        if (s.Pointer.Visible) {
            DrawMarker(painter, s.Pointer.Style,
                       QPointF(box.left() + M::kLegendPadding + M::kLegendLine / 2 + 0.5, mid),
                       colour);
        }
        const QString text = SeriesText(s);
        const int textLeft = box.left() + M::kLegendPadding + M::kLegendLine + M::kLegendPadding;
        const QRect textBox(textLeft, top, box.right() - textLeft, lineHeight);
        painter.setPen(QPen(hidden ? kHiddenText : QColor(Qt::black), 0));
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text);
        if (hidden) {
            const int w = painter.fontMetrics().horizontalAdvance(text);
            painter.drawLine(textLeft, mid, textLeft + w, mid);
        }
    }
    // A kept or compared run's row: the colours of its curves side by side, and its n.
    for (std::size_t k = 0; k < layout.keptRows.size(); ++k) {
        const TKeptRun& run = RunRowRun(layout.options, k);
        const QRect row = layout.keptRows[k];
        const int mid = row.top() + lineHeight / 2;
        const int curves = static_cast<int>(run.curves.size());
        for (int c = 0; c < curves; ++c) {
            const int from = c * M::kLegendLine / curves;
            const int to = (c + 1) * M::kLegendLine / curves;
            const TLineSeries& s = *run.curves[static_cast<std::size_t>(c)].series;
            painter.fillRect(QRect(box.left() + M::kLegendPadding + from, mid - 1, to - from, 2),
                             ToQColor(s.SeriesColor));
        }
        const int textLeft = box.left() + M::kLegendPadding + M::kLegendLine + M::kLegendPadding;
        painter.setPen(QPen(QColor(Qt::black), 0));
        painter.drawText(QRect(textLeft, row.top(), box.right() - textLeft, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, RunRowText(layout.options, k));
    }
}

} // namespace

void DrawSeriesLine(QPainter& painter, const TLineSeries& series, const TChartLayout& layout,
                    bool reduce) {
    DrawLinesOf(painter, series, layout, reduce, 1);
}

namespace {

void DrawLinesOf(QPainter& painter, const TLineSeries& series, const TChartLayout& layout,
                 bool reduce, int fineness) {
    if (series.Count() == 0) {
        return;
    }
    TLineReducer line(painter, layout.plot, ToQColor(series.SeriesColor), reduce, fineness,
                      PenStyle(series.LinePen.Style));
    if (!series.Sorted()) {
        // The list as a whole is not in X order: every point, in list order.
        series.ForEach([&](double x, double y, TColor colour) {
            if (layout.Drawable(x, y)) {
                line.AddPoint(layout.XPixel(x), layout.YPixel(y), colour);
            }
        });
        line.Finish();
        return;
    }
    // Only what the X span shows: the points from two pixel columns left of the plot on, up
    // to the first one beyond the last column that the clip shows, and the last point before
    // them for the line that enters.
    const double from = layout.XValue(layout.plot.left() - 2);
    const std::int64_t lastColumn = layout.plot.right() + 1;
    TPoint entering;
    if (series.LastBefore(from, entering) && layout.Drawable(entering.x, entering.y)) {
        line.AddPoint(layout.XPixel(entering.x), layout.YPixel(entering.y), entering.colour);
    }
    TColor colour = 0;
    // The columns' edges are values of a linear axis; a logarithmic one goes point by point.
    if (reduce && !layout.options.logX && series.UniformColour(colour)) {
        DrawColumns(line, series, layout, from, lastColumn, colour);
    } else {
        series.VisitFrom(from, [&](double x, double y, TColor c) {
            if (!layout.Drawable(x, y)) {
                return true;
            }
            const std::int64_t col = layout.XPixel(x);
            line.AddPoint(col, layout.YPixel(y), c);
            return col <= lastColumn;
        });
    }
    line.Finish();
}

} // namespace

void PaintChart(QPainter& painter, const TChart& chart, const TChartLayout& layout, int fineness) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(painter.window(), kPanel);
    if (chart.BackWall.Brush.Style != bsClear) {
        painter.fillRect(layout.plot, ToQColor(chart.BackWall.Brush.Color));
    }
    DrawGrid(painter, layout);
    DrawAxes(painter, layout);
    DrawLines(painter, chart, layout, std::max(1, fineness));
    DrawLeftOutNote(painter, layout);
    DrawTitle(painter, chart, layout);
    DrawAxisTitles(painter, chart, layout);
    DrawLegend(painter, chart, layout);
}

} // namespace chart
