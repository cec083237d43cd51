// SPDX-License-Identifier: MIT
// The mouse's zoom and pan: drags, the zoom rectangle and the wheel.
#include "chart/widget/zoom_pan.h"

#include <QApplication>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace chart {

namespace {

// One wheel notch (120 eighths of a degree) away from the user shows this share of the span.
constexpr long double kWheelZoom = 0.8L;

// The spans of the layout moved by the distance dragged, so that what stood under the mouse
// at the start of the drag stands under it now.
std::pair<TAxisSpan, TAxisSpan> Panned(const TChartLayout& layout, QPoint moved) {
    const QRect plot = layout.plot;
    const TAxisSpan x = layout.x.Span();
    const TAxisSpan y = layout.y.Span();
    const long double perX =
        (static_cast<long double>(x.max) - x.min) / std::max(1, plot.right() - plot.left());
    const long double perY =
        (static_cast<long double>(y.max) - y.min) / std::max(1, plot.bottom() - plot.top());
    return {Shifted(x, -moved.x() * perX), Shifted(y, moved.y() * perY)};
}

QPoint Within(QPoint p, const QRect& r) {
    return QPoint(std::clamp(p.x(), r.left(), r.right()), std::clamp(p.y(), r.top(), r.bottom()));
}

} // namespace

bool TZoomPan::Press(Qt::MouseButton button, QPoint at, const TChartLayout& layout) {
    if (drag_ != TDrag::None || (button != Qt::LeftButton && button != Qt::RightButton)) {
        return false;
    }
    drag_ = TDrag::Pending;
    button_ = button;
    start_ = now_ = at;
    layout_ = layout;
    return true;
}

TZoomPan::TOutcome TZoomPan::Move(QPoint at, TViewSpans& spans) {
    if (drag_ == TDrag::Pending) {
        // A drag once the mouse has gone the platform's drag distance, on a chart with points.
        if ((at - start_).manhattanLength() < QApplication::startDragDistance()) {
            return TOutcome::None;
        }
        drag_ = !layout_.hasData            ? TDrag::Idle
                : button_ == Qt::LeftButton ? TDrag::Zoom
                                            : TDrag::Pan;
        if (drag_ == TDrag::Zoom) {
            start_ = Within(start_, layout_.plot);
        }
    }
    switch (drag_) {
    case TDrag::Zoom:
        // The picture stays: the rectangle is drawn over it.
        now_ = Within(at, layout_.plot);
        return TOutcome::Overlay;
    case TDrag::Pan: {
        now_ = at;
        const auto [x, y] = Panned(layout_, now_ - start_);
        spans.Set(x, y);
        return TOutcome::Spans;
    }
    default:
        // A drag over a chart without points does nothing.
        return TOutcome::None;
    }
}

TZoomPan::TOutcome TZoomPan::Release(Qt::MouseButton button, QPoint at, TViewSpans& spans) {
    if (drag_ == TDrag::None || button != button_) {
        return TOutcome::None;
    }
    const TDrag was = drag_;
    drag_ = TDrag::None;
    if (was == TDrag::Zoom) {
        now_ = Within(at, layout_.plot);
        const QPoint d = now_ - start_;
        if (d.x() > 0 && d.y() > 0) {
            const TAxisMap& mx = layout_.x;
            const TAxisMap& my = layout_.y;
            const auto xs = Between(mx.Value(start_.x()), mx.Value(now_.x()));
            const auto ys = Between(my.Value(now_.y()), my.Value(start_.y()));
            if (xs && ys) {
                spans.Set(*xs, *ys);
            }
        } else if (d.x() < 0 && d.y() < 0) {
            spans.Reset();
        }
        return TOutcome::Spans;
    }
    if (was == TDrag::Pan) {
        const auto [x, y] = Panned(layout_, at - start_);
        spans.Set(x, y);
        return TOutcome::Spans;
    }
    return was == TDrag::Pending ? TOutcome::Click : TOutcome::None;
}

bool TZoomPan::Wheel(const TChartLayout& layout, int delta, QPointF at, TViewSpans& spans) {
    const QRect plot = layout.plot;
    const bool inX = at.x() >= plot.left() && at.x() <= plot.right();
    const bool inY = at.y() >= plot.top() && at.y() <= plot.bottom();
    // Over the plot both axes, over the labels of one axis that one.
    const bool zoomX = inX && (inY || at.y() > plot.bottom());
    const bool zoomY = inY && (inX || at.x() < plot.left());
    if (!layout.hasData || delta == 0 || (!zoomX && !zoomY)) {
        return false;
    }
    const long double factor = std::pow(kWheelZoom, delta / 120.0L);
    TAxisSpan x = layout.x.Span();
    TAxisSpan y = layout.y.Span();
    if (zoomX) {
        x = Scaled(x, layout.x.Value(at.x()), factor).value_or(x);
    }
    if (zoomY) {
        y = Scaled(y, layout.y.Value(at.y()), factor).value_or(y);
    }
    spans.Set(x, y);
    return true;
}

void TZoomPan::Paint(QPainter& painter) const {
    if (drag_ == TDrag::Zoom) {
        painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(start_, now_).normalized());
    }
}

} // namespace chart
