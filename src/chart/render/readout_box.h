// SPDX-License-Identifier: MIT
// The readout as the user sees it.
//
// Its rows of text in a box beside the cursor, and the thin line that shows the node in the
// plot.
#pragma once

#include "chart/model/readout.h"
#include "chart/render/chart_layout.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <optional>
#include <vector>

namespace chart {

struct TReadoutRow {
    QColor swatch; // the colour of the row's line; invalid for X and the node
    QString label;
    QString value;
};

// The rows of the readout at the cursor's column `column` and its X: X to the digits that
// tell neighbouring pixels apart, then (where there is a node) the node, each series' value
// and each difference, every number as the system's locale writes it.
std::vector<TReadoutRow> ReadoutRows(const TChart& chart, const TChartLayout& layout, int column,
                                     double x, const std::optional<TReadout>& readout);

// The rows as one line of text: "label value" pairs joined by "; ".
QString ReadoutText(const std::vector<TReadoutRow>& rows);

// Draws the line at the node (where it is inside the plot) and the box of rows beside the
// cursor `at`, kept within `bounds`.
void PaintReadout(QPainter& painter, const TChartLayout& layout,
                  const std::optional<TReadout>& readout, const std::vector<TReadoutRow>& rows,
                  QPoint at, const QRect& bounds, const QFontMetrics& metrics);

} // namespace chart
