// SPDX-License-Identifier: MIT
// The readout's rows of text, and the box and node line that show them.
#include "chart/render/readout_box.h"

#include "chart/model/number_text.h"
#include "chart/render/colours.h"
#include "chart/render/locale_number.h"
#include "chart/render/series_text.h"

#include <QCoreApplication>
#include <QPen>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace chart {

// Turns a readout into rows of label and value, and shows such rows either as one line of text or
// as a painted box. ReadoutRows fixes the order and the number format; ReadoutText and
// PaintReadout take the rows as they come, so text and box agree when both get the same rows.
// Without a readout there is just the X row, and PaintReadout then leaves out the node's line but
// still draws the box. A row whose colour is invalid gets no swatch, yet its label keeps the same
// indent.
std::vector<TReadoutRow> ReadoutRows(const TChart& chart, const TChartLayout& layout, int column,
                                     double x, const std::optional<TReadout>& readout) {
    std::vector<TReadoutRow> rows;
    // Half a pixel's width in X, measured at this very column: on a logarithmic axis a pixel spans
    // a different width in each place. The sign is dropped because it serves as a tolerance.
    const double pixel = std::fabs(layout.XValue(column + 0.5) - layout.XValue(column));
    rows.push_back({QColor(), QStringLiteral("X"), Localised(TextWithin(x, pixel))});
    if (!readout) {
        return rows;
    }
    rows.push_back({QColor(), QCoreApplication::translate("chart", "node"),
                    Localised(ShortestText(readout->node))});
    for (const TReadoutValue& v : readout->values) {
        rows.push_back(
            {ToQColor(v.colour), SeriesText(chart.Series(v.series)), Localised(ShortestText(v.y))});
    }
    for (const TReadoutDelta& d : readout->deltas) {
        rows.push_back({ToQColor(d.colour), QString::fromStdString(d.label),
                        Localised(ShortestText(d.value))});
    }
    return rows;
}

QString ReadoutText(const std::vector<TReadoutRow>& rows) {
    QStringList parts;
    for (const TReadoutRow& row : rows) {
        parts << row.label + QLatin1Char(' ') + row.value;
    }
    return parts.join(QStringLiteral("; "));
}

void PaintReadout(QPainter& painter, const TChartLayout& layout,
                  const std::optional<TReadout>& readout, const std::vector<TReadoutRow>& rows,
                  QPoint at, const QRect& bounds, const QFontMetrics& metrics) {
    const QRect plot = layout.plot;
    if (readout) {
        // The column stays in 64 bits until it is known to lie inside the plot; a node far outside
        // a zoomed view may have a column too large for an int.
        const std::int64_t column = layout.XPixel(readout->node);
        if (column >= plot.left() && column <= plot.right()) {
            painter.setPen(QPen(QColor(0, 0, 0, 110), 0));
            const int c = static_cast<int>(column);
            painter.drawLine(c, plot.top(), c, plot.bottom());
        }
    }
    const int swatch = 12;
    int labelWidth = 0;
    int valueWidth = 0;
    for (const TReadoutRow& row : rows) {
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(row.label));
        valueWidth = std::max(valueWidth, metrics.horizontalAdvance(row.value));
    }
    const int pad = 4;
    // With labels 40 and values 50 pixels wide this gives 4 + 12 + 4 + 40 + 10 + 50 + 4 = 124.
    const int w = pad + swatch + 4 + labelWidth + 10 + valueWidth + pad;
    const int h = pad * 2 + static_cast<int>(rows.size()) * metrics.height();
    int left = at.x() + 16;
    int top = at.y() + 16;
    // QRect::right() is the last column inside, so the edge just past it is right() + 1. A box
    // that would cross it goes to the other side of the cursor.
    if (left + w > bounds.right() + 1) {
        left = at.x() - 16 - w;
    }
    if (top + h > bounds.bottom() + 1) {
        top = at.y() - 16 - h;
    }
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
    // not allow. With bounds from 0 to 99 and a box 124 wide, the limit would be -24; it becomes 0
    // and the box starts at the left edge.
    left = std::clamp(left, bounds.left(), std::max(bounds.left(), bounds.right() + 1 - w));
    top = std::clamp(top, bounds.top(), std::max(bounds.top(), bounds.bottom() + 1 - h));
    const QRect box(left, top, w, h);
    painter.fillRect(box, QColor(255, 255, 255, 235));
    painter.setPen(QPen(QColor(120, 120, 120), 0));
    // An outline reaches one pixel past its rectangle's width and height, so the rectangle is made
    // smaller to keep the frame on the filled box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    int y = top + pad;
    for (const TReadoutRow& row : rows) {
        if (row.swatch.isValid()) {
            painter.fillRect(QRect(left + pad, y + metrics.height() / 2 - 1, swatch, 3),
                             row.swatch);
        }
        painter.setPen(Qt::black);
        painter.drawText(QRect(left + pad + swatch + 4, y, labelWidth, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, row.label);
        painter.drawText(QRect(left + w - pad - valueWidth, y, valueWidth, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, row.value);
        y += metrics.height();
    }
}

} // namespace chart
