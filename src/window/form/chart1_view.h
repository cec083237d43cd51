// SPDX-License-Identifier: MIT
// TChart1View, the chart control Chart1 of the main window, and TGuardedChartView, the chart
// view of every window of the program.
// TGuardedChartView is the chart view with its handlers guarded, so that nothing it throws
// passes into Qt (an unwritable file chosen from its menu shows the error box). An error of
// painting is shown once the paint is over. Its file dialog opens only when there is memory
// for it (WithRoomForDialog). TChart1View's readout compares the numerical solution with the
// exact one: y1 − 2x and y2 − e^x.
#pragma once

#include "chart/widget/chart_view.h"
#include "core/chart1.h"
#include "dialogs/file_dialog.h"
#include "window/errors/error_display.h"
#include "window/errors/memory_reserve.h"

namespace window {

class TGuardedChartView : public chart::TChartView {
    Q_OBJECT

public:
    explicit TGuardedChartView(QWidget* parent = nullptr) : chart::TChartView(parent) {
        setPathChooser(
            [this](const QString& title, const QString& filter, const QString& proposed) {
                return WithRoomForDialog(
                    [&] { return dialogs::AskSaveFileName(this, title, filter, proposed); });
            });
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        GuardedLater([&] { chart::TChartView::paintEvent(event); });
    }
    void mousePressEvent(QMouseEvent* event) override {
        Guarded([&] { chart::TChartView::mousePressEvent(event); });
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        Guarded([&] { chart::TChartView::mouseMoveEvent(event); });
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        Guarded([&] { chart::TChartView::mouseReleaseEvent(event); });
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        Guarded([&] { chart::TChartView::mouseDoubleClickEvent(event); });
    }
    void enterEvent(QEnterEvent* event) override {
        Guarded([&] { chart::TChartView::enterEvent(event); });
    }
    void wheelEvent(QWheelEvent* event) override {
        Guarded([&] { chart::TChartView::wheelEvent(event); });
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        Guarded([&] { chart::TChartView::contextMenuEvent(event); });
    }
    void keyPressEvent(QKeyEvent* event) override {
        Guarded([&] { chart::TChartView::keyPressEvent(event); });
    }
};

class TChart1View : public TGuardedChartView {
    Q_OBJECT

public:
    explicit TChart1View(QWidget* parent = nullptr) : TGuardedChartView(parent) {
        setReadoutDifferences(core::Chart1Differences());
        // Series1 and Series2 hold the run shown now.
        setReadoutNodeSeries({0, 1});
    }
};

} // namespace window
