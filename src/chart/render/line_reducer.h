// SPDX-License-Identifier: MIT
// Turns the points of one series into the line segments that QPainter draws.
//
// The points come as pixel positions in list order. Each segment is drawn in the colour of the
// point at which it ends; a segment whose ends fall on one pixel is left out; every segment is
// clipped to the plot area widened by a pixel; and the lines are drawn in batches of one
// colour.
//
// With reduction, consecutive points of one pixel column and one colour are collected and
// drawn through the first, the lowest, the highest and the last of them: the same pixels as
// every segment between them.
#pragma once

#include "chart/model/point_store.h"

#include <QColor>
#include <QLine>
#include <QPainter>
#include <QRect>
#include <QVector>
#include <cstdint>

namespace chart {

class TLineReducer {
public:
    // seriesColour stands in for clTeeColor. With a fineness above 1 the points are in
    // units of 1/fineness of the painter's pixels (plot too), and the lines are drawn at those
    // positions, one of the painter's pixels wide, as polylines whose straight runs of
    // segments are one line each (a drawing stays small).
    // style is the pen's: solid, dashed or dotted.
    TLineReducer(QPainter& painter, const QRect& plot, QColor seriesColour, bool reduce,
                 int fineness = 1, Qt::PenStyle style = Qt::SolidLine);

    // The next point.
    void AddPoint(std::int64_t col, std::int64_t row, TColor colour);
    // The next points, all in one column and colour: the rows of the first and the last, and
    // two rows between which all of them lie.
    void AddRun(std::int64_t col, std::int64_t first, std::int64_t last, std::int64_t a,
                std::int64_t b, TColor colour);
    // Draws what is still collected.
    void Finish();

private:
    void Start(std::int64_t col, std::int64_t first, std::int64_t last, std::int64_t low,
               std::int64_t high, TColor colour);
    void FlushGroup();
    void Vertex(std::int64_t x, std::int64_t y, TColor colour);
    bool Inside(double x, double y) const;
    void Segment(double x0, double y0, double x1, double y1, QRgb rgb);
    void FinePath(double x0, double y0, double x1, double y1, QRgb rgb);
    void FlushLines();

    QPainter& painter_;
    QColor seriesColour_;
    bool reduce_;
    double left_, top_, right_, bottom_;

    bool havePrev_ = false;
    std::int64_t prevX_ = 0;
    std::int64_t prevY_ = 0;

    bool group_ = false;
    std::int64_t col_ = 0;
    TColor colour_ = 0;
    std::int64_t first_ = 0, last_ = 0, low_ = 0, high_ = 0;

    int fineness_;
    Qt::PenStyle style_;
    QVector<QLine> lines_;
    // The polyline drawn at a fineness above 1, in its units.
    QVector<QPointF> path_;
    QRgb rgb_ = 0;
};

} // namespace chart
