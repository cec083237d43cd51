// The chart control of the main window: the chart view with its handlers guarded, so that
// nothing it throws passes into Qt. An error of painting is shown once the paint is over.
#pragma once

#include "chart/chart_view.h"
#include "window/error_display.h"

namespace window {

class TChart1View : public TChartView {
    Q_OBJECT

public:
    using TChartView::TChartView;

protected:
    void paintEvent(QPaintEvent* event) override {
        GuardedLater([&] { TChartView::paintEvent(event); });
    }
    void mousePressEvent(QMouseEvent* event) override {
        Guarded([&] { TChartView::mousePressEvent(event); });
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        Guarded([&] { TChartView::mouseMoveEvent(event); });
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        Guarded([&] { TChartView::mouseReleaseEvent(event); });
    }
    void keyPressEvent(QKeyEvent* event) override {
        Guarded([&] { TChartView::keyPressEvent(event); });
    }
};

} // namespace window
