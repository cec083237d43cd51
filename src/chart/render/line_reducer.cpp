// SPDX-License-Identifier: MIT
// Clips, reduces and batches the line segments of one series for QPainter.
#include "chart/render/line_reducer.h"

#include "chart/model/series.h"
#include "chart/render/colours.h"

#include <QPen>
#include <algorithm>
#include <cmath>

namespace chart {

// Gathers points or runs into a group while column and colour stay the same, then passes on its
// first, lowest, highest and last rows. Vertex joins each position to the previous one, Segment
// clips that line, and FlushLines paints what has been batched. Without reduction, AddPoint goes
// straight to Vertex. The previous position outlives groups and batches, so one object serves one
// series, and Finish has to come last or the final group and batch stay unpainted.
TLineReducer::TLineReducer(QPainter& painter, const QRect& plot, QColor seriesColour, bool reduce,
                           int fineness, Qt::PenStyle style)
    : painter_(painter), seriesColour_(seriesColour), reduce_(reduce), left_(plot.left() - 1),
      top_(plot.top() - 1), right_(plot.right() + 1), bottom_(plot.bottom() + 1),
      fineness_(std::max(1, fineness)), style_(style) {}

void TLineReducer::AddPoint(std::int64_t col, std::int64_t row, TColor colour) {
    if (!reduce_) {
        Vertex(col, row, colour);
        return;
    }
    // Rows 5, 9, 2, 4 in one column leave first 5, low 2, high 9 and last 4.
    if (group_ && col == col_ && colour == colour_) {
        last_ = row;
        low_ = std::min(low_, row);
        high_ = std::max(high_, row);
        return;
    }
    FlushGroup();
    Start(col, row, row, row, row, colour);
}

// Joins an open group just as AddPoint does, so a point added earlier in the same column merges
// with the run. The rows a and b may come in either order.
void TLineReducer::AddRun(std::int64_t col, std::int64_t first, std::int64_t last, std::int64_t a,
                          std::int64_t b, TColor colour) {
    if (group_ && col == col_ && colour == colour_) {
        last_ = last;
        low_ = std::min({low_, a, b});
        high_ = std::max({high_, a, b});
        return;
    }
    FlushGroup();
    Start(col, first, last, std::min(a, b), std::max(a, b), colour);
}

void TLineReducer::Finish() {
    // The group goes first, because its vertices may add lines to the batch.
    FlushGroup();
    FlushLines();
}

void TLineReducer::Start(std::int64_t col, std::int64_t first, std::int64_t last, std::int64_t low,
                         std::int64_t high, TColor colour) {
    group_ = true;
    col_ = col;
    colour_ = colour;
    first_ = first;
    last_ = last;
    low_ = low;
    high_ = high;
}

void TLineReducer::FlushGroup() {
    if (!group_) {
        return;
    }
    group_ = false;
    // Starting at the first row and ending at the last keeps the joins to the neighbouring
    // columns. Vertex drops repeats, so a group of one point yields one position.
    Vertex(col_, first_, colour_);
    Vertex(col_, low_, colour_);
    Vertex(col_, high_, colour_);
    Vertex(col_, last_, colour_);
}

void TLineReducer::Vertex(std::int64_t x, std::int64_t y, TColor colour) {
    if (havePrev_ && (x != prevX_ || y != prevY_) && colour != clNone) {
        Segment(static_cast<double>(prevX_), static_cast<double>(prevY_), static_cast<double>(x),
                static_cast<double>(y),
                colour == clTeeColor ? seriesColour_.rgb() : ToQColor(colour).rgb());
    }
    // The position moves on even when nothing is drawn: a clNone point leaves a gap before it, and
    // the next segment starts from it.
    havePrev_ = true;
    prevX_ = x;
    prevY_ = y;
}

bool TLineReducer::Inside(double x, double y) const {
    return x >= left_ && x <= right_ && y >= top_ && y <= bottom_;
}

void TLineReducer::Segment(double x0, double y0, double x1, double y1, QRgb rgb) {
    if (!Inside(x0, y0) || !Inside(x1, y1)) {
        // Liang-Barsky against the plot area widened by a pixel.
        double t0 = 0;
        double t1 = 1;
        const double dx = x1 - x0;
        const double dy = y1 - y0;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {x0 - left_, right_ - x0, y0 - top_, bottom_ - y0};
        // A negative p means the line enters across that edge and raises t0; a positive one means
        // it leaves and lowers t1. With left_ at -1, a line from x = -11 to 9 has p = -20 and q =
        // -10, so it starts at t = 0.5, x = -1. A zero p is parallel to the edge.
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                if (q[i] < 0) {
                    return;
                }
            } else {
                const double t = q[i] / p[i];
                if (p[i] < 0) {
                    t0 = std::max(t0, t);
                } else {
                    t1 = std::min(t1, t);
                }
            }
        }
        if (t0 > t1) {
            return;
        }
        // All four values come from the unclipped start, so none is assigned until all are known.
        // Rounding keeps positions whole, as FinePath's products need.
        const double nx0 = std::round(x0 + t0 * dx);
        const double ny0 = std::round(y0 + t0 * dy);
        const double nx1 = std::round(x0 + t1 * dx);
        const double ny1 = std::round(y0 + t1 * dy);
        x0 = nx0;
        y0 = ny0;
        x1 = nx1;
        y1 = ny1;
    }
    if (fineness_ > 1) {
        FinePath(x0, y0, x1, y1, rgb);
        return;
    }
    // One pen paints a whole batch, so a new colour first paints the old one.
    if (!lines_.isEmpty() && rgb != rgb_) {
        FlushLines();
    }
    rgb_ = rgb;
    lines_.append(QLine(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                        static_cast<int>(y1)));
}

void TLineReducer::FinePath(double x0, double y0, double x1, double y1, QRgb rgb) {
    const QPointF from(x0, y0);
    const QPointF to(x1, y1);
    // A segment that doesn't start where the path ends, as after a gap or clipping, begins a new
    // polyline.
    if (path_.isEmpty() || rgb != rgb_ || path_.back() != from) {
        FlushLines();
        rgb_ = rgb;
        path_.append(from);
        path_.append(to);
        return;
    }
    // A segment that goes on in the direction of the last one lengthens it. The positions are
    // whole numbers: the products are exact.
    if (path_.size() >= 2) {
        const QPointF before = path_[path_.size() - 2];
        const double ax = from.x() - before.x();
        const double ay = from.y() - before.y();
        const double bx = to.x() - from.x();
        const double by = to.y() - from.y();
        // Equal products mean parallel, a positive sum the same direction: (2, 1) then (4, 2)
        // merge. A line doubling back keeps its turning point.
        if (ax * by == ay * bx && ax * bx + ay * by > 0) {
            path_.back() = to;
            return;
        }
    }
    path_.append(to);
}

void TLineReducer::FlushLines() {
    if (!lines_.isEmpty()) {
        painter_.setPen(QPen(QColor::fromRgb(rgb_), 0, style_));
        painter_.drawLines(lines_);
        lines_.clear();
    }
    if (!path_.isEmpty()) {
        const double k = fineness_;
        for (QPointF& p : path_) {
            p /= k;
        }
        painter_.setPen(QPen(QColor::fromRgb(rgb_), 1, style_));
        painter_.drawPolyline(path_.constData(), static_cast<int>(path_.size()));
        path_.clear();
    }
}

} // namespace chart
