#include "chart/chart_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

namespace {

bool IsArrow(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Drags shorter than this are clicks.
constexpr int kMinDrag = 3;

} // namespace

TChartView::TChartView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TChartView::~TChartView() = default;

void TChartView::setChart(chart::TChart* chart) {
    if (chart_ == chart) {
        return;
    }
    if (chart_) {
        chart_->SetInvalidateHandler(nullptr);
    }
    chart_ = chart;
    if (chart_) {
        // The chart may outlive the view: the handler checks that the view still exists.
        QPointer<TChartView> self(this);
        chart_->SetInvalidateHandler([self] {
            if (self) {
                self->Invalidated();
            }
        });
    }
    update();
}

void TChartView::Invalidated() {
    // A run marks the chart once per point: only the first mark asks for a repaint.
    if (!updatePending_) {
        updatePending_ = true;
        update();
    }
}

void TChartView::resetZoom() {
    xSpan_.reset();
    ySpan_.reset();
    update();
}

chart::TChartLayout TChartView::chartLayout() const {
    static const chart::TChart empty;
    return chart::LayOut(chart_ ? *chart_ : empty, size(), fontMetrics(), xSpan_, ySpan_);
}

QSize TChartView::sizeHint() const {
    return QSize(400, 250);
}

void TChartView::paintEvent(QPaintEvent*) {
    updatePending_ = false;
    QPainter painter(this);
    static const chart::TChart empty;
    const chart::TChart& model = chart_ ? *chart_ : empty;
    chart::PaintChart(painter, model, chartLayout());
    if (drag_ == Drag::Zoom) {
        painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(dragStart_, dragNow_).normalized());
    }
}

void TChartView::mousePressEvent(QMouseEvent* event) {
    if (drag_ != Drag::None) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        drag_ = Drag::Zoom;
    } else if (event->button() == Qt::RightButton) {
        drag_ = Drag::Pan;
    } else {
        QWidget::mousePressEvent(event);
        return;
    }
    dragStart_ = dragNow_ = event->position().toPoint();
    dragLayout_ = chartLayout();
    event->accept();
}

void TChartView::mouseMoveEvent(QMouseEvent* event) {
    if (drag_ == Drag::None) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    dragNow_ = event->position().toPoint();
    if (drag_ == Drag::Pan) {
        // The spans of the drag's start, moved by the distance dragged.
        const QPoint d = dragNow_ - dragStart_;
        const chart::TAxisMap& mx = dragLayout_.x;
        const chart::TAxisMap& my = dragLayout_.y;
        const QRect plot = dragLayout_.plot;
        xSpan_ = chart::TAxisSpan{mx.Value(plot.left() - d.x()), mx.Value(plot.right() - d.x())};
        ySpan_ = chart::TAxisSpan{my.Value(plot.bottom() - d.y()), my.Value(plot.top() - d.y())};
    }
    update();
    event->accept();
}

void TChartView::mouseReleaseEvent(QMouseEvent* event) {
    const bool zoom = drag_ == Drag::Zoom && event->button() == Qt::LeftButton;
    const bool pan = drag_ == Drag::Pan && event->button() == Qt::RightButton;
    if (!zoom && !pan) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragNow_ = event->position().toPoint();
    drag_ = Drag::None;
    if (zoom) {
        const QPoint d = dragNow_ - dragStart_;
        if (d.x() >= kMinDrag && d.y() >= kMinDrag) {
            const chart::TAxisMap& mx = dragLayout_.x;
            const chart::TAxisMap& my = dragLayout_.y;
            const chart::TAxisSpan xs{mx.Value(dragStart_.x()), mx.Value(dragNow_.x())};
            const chart::TAxisSpan ys{my.Value(dragNow_.y()), my.Value(dragStart_.y())};
            if (xs.min < xs.max && ys.min < ys.max) {
                xSpan_ = xs;
                ySpan_ = ys;
            }
        } else if (d.x() < 0 && d.y() < 0) {
            xSpan_.reset();
            ySpan_.reset();
        }
    }
    update();
    event->accept();
}

void TChartView::keyPressEvent(QKeyEvent* event) {
    if (IsArrow(event->key())) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TChartView::keyReleaseEvent(QKeyEvent* event) {
    if (IsArrow(event->key())) {
        event->accept();
    } else {
        event->ignore();
    }
}
