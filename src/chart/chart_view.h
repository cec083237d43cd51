// The widget that shows a chart model. It paints the model on every repaint; the model marks
// it for repainting through the chart's invalidate handler. The user zooms by dragging a
// rectangle with the left button towards the lower right, returns to the automatic axes by
// dragging towards the upper left, and pans by dragging with the right button.
//
// It never takes the focus by a click or Tab; when it has the focus it takes the arrow keys
// for itself and does nothing with them, and passes every other key on.
#pragma once

#include "chart/chart_painter.h"
#include "chart/series.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <optional>

class TChartView : public QWidget {
    Q_OBJECT

public:
    explicit TChartView(QWidget* parent = nullptr);
    ~TChartView() override;

    // Shows this chart (not owned; nullptr shows nothing).
    void setChart(chart::TChart* chart);
    chart::TChart* chart() const { return chart_; }

    // Whether the user's zoom or pan fixes the axes.
    bool isZoomed() const { return xSpan_.has_value(); }
    // Back to the automatic axes.
    void resetZoom();

    // Where things are at the current size and spans.
    chart::TChartLayout chartLayout() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void Invalidated();

    chart::TChart* chart_ = nullptr;
    bool updatePending_ = false;

    std::optional<chart::TAxisSpan> xSpan_;
    std::optional<chart::TAxisSpan> ySpan_;

    enum class Drag { None, Zoom, Pan };
    Drag drag_ = Drag::None;
    QPoint dragStart_;
    QPoint dragNow_;
    chart::TChartLayout dragLayout_;
};
