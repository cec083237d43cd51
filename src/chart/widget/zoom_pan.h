// SPDX-License-Identifier: MIT
// Zoom and pan by the mouse: the drag that a button starts, and the wheel.
//
// A drag starts once the mouse has gone the platform's drag distance, on a chart that shows
// points; anything shorter is a click.
// - left drag towards the lower right: zooms into the rectangle dragged;
// - left drag towards the upper left: back to the automatic axes;
// - right drag: pans by the distance dragged;
// - wheel: zooms in (away from the user) or out around the value under the cursor; over the
//   labels of one axis, that axis alone.
#pragma once

#include "chart/render/chart_layout.h"
#include "chart/widget/view_spans.h"

#include <QPainter>
#include <QPoint>

namespace chart {

class TZoomPan {
public:
    // What an event asks of the view.
    enum class TOutcome {
        None,    // nothing to do
        Overlay, // what is drawn over the picture changed
        Spans,   // the spans changed: a new picture
        Click,   // a click without a drag (the button's, at the point given)
    };

    // Whether a button is down (a drag or what may become one).
    bool Pressed() const { return drag_ != TDrag::None; }
    // Whether a zoom or pan goes on: the readout stays away meanwhile.
    bool Dragging() const { return drag_ == TDrag::Zoom || drag_ == TDrag::Pan; }
    Qt::MouseButton Button() const { return button_; }

    // A press of the left or right button over the picture laid out so; false for other
    // buttons and while one is down already.
    bool Press(Qt::MouseButton button, QPoint at, const TChartLayout& layout);
    TOutcome Move(QPoint at, TViewSpans& spans);
    TOutcome Release(Qt::MouseButton button, QPoint at, TViewSpans& spans);
    // A wheel turn of `delta` eighths of a degree at a point; false where it zooms nothing.
    static bool Wheel(const TChartLayout& layout, int delta, QPointF at, TViewSpans& spans);
    // Ends a drag without effect (new data).
    void Cancel() { drag_ = TDrag::None; }

    // The rectangle of a zoom drag.
    void Paint(QPainter& painter) const;

private:
    // Pending: a button is down but the mouse has not gone the drag distance yet. Idle: a drag
    // over a chart without points.
    enum class TDrag { None, Pending, Idle, Zoom, Pan };
    TDrag drag_ = TDrag::None;
    Qt::MouseButton button_ = Qt::NoButton;
    QPoint start_;
    QPoint now_;
    TChartLayout layout_;
};

} // namespace chart
