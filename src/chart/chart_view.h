// SPDX-License-Identifier: MIT
// The widget that shows a chart model. It paints the model into a cached picture whenever the
// model, the size or the spans change, and draws what follows the mouse over that picture.
//
// Mouse, on a chart that shows points (a drag starts once the mouse has moved the platform's
// drag distance; anything shorter is a click):
// - left drag towards the lower right: zooms into the rectangle dragged;
// - left drag towards the upper left, or a double click: back to the automatic axes;
// - right drag: pans by the distance dragged;
// - wheel: zooms in (away from the user) or out around the value under the cursor; over the
//   labels of one axis, that axis alone;
// - hovering the plot: a readout beside the cursor with its X and, at the node nearest to it,
//   the value of each series that has one there and the chosen differences; a thin vertical
//   line marks the node.
// A right click without a drag, the Menu key or Shift+F10 opens the context menu: copy the
// picture, save it as PNG or SVG, save the points as CSV, reset the zoom. Whenever the model
// changes (every solve run), the view returns to the automatic axes. While zoomed, a small
// mark in the plot says so. The view never leaves the finite doubles.
//
// Errors of saving leave the handlers as EWriteError, for whoever guards them to show.
//
// It never takes the focus by a click or Tab; when it has the focus it shows the platform's
// focus frame, takes the arrow keys for itself and does nothing with them, opens the menu by
// its keys, and passes every other key on.
#pragma once

#include "chart/chart_painter.h"
#include "chart/readout.h"
#include "chart/series.h"
#include "chart/view_spans.h"

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QMenu;

namespace chart {
// Left, Right, Up or Down (Qt::Key).
bool IsArrowKey(int key);
} // namespace chart

class TChartView : public QWidget {
    Q_OBJECT

public:
    explicit TChartView(QWidget* parent = nullptr);
    ~TChartView() override;

    // Shows this chart (not owned; nullptr shows nothing).
    void setChart(chart::TChart* chart);
    chart::TChart* chart() const { return chart_; }

    // Whether the user's zoom or pan fixes the axes.
    bool isZoomed() const { return spans_.Zoomed(); }
    // Back to the automatic axes.
    void resetZoom();

    // Where things are at the current size and spans.
    chart::TChartLayout chartLayout() const;

    // The differences that the readout shows, between series at given positions.
    void setReadoutDifferences(std::vector<chart::TReadoutDifference> differences);
    // What the readout shows now: nothing while the cursor is not over the plot of a chart
    // with points, or while a drag goes on.
    std::optional<chart::TReadout> readout() const;
    // The X under the readout's cursor.
    std::optional<double> readoutX() const;

    // The chart as it stands, without what follows the mouse, at the widget's size.
    QImage picture() const;
    // The picture onto the clipboard.
    void copyPicture() const;
    // Writes the picture as PNG, or as SVG where the file name ends in ".svg". EWriteError
    // when the file cannot be written; the file is then left as it was.
    void savePicture(const QString& path) const;
    // Writes the points as CSV (chart::CsvText); EWriteError as above.
    void saveData(const QString& path) const;

    // Asks the user for the file to save into: the dialog's title, its filter, and the file
    // name it proposes. An empty answer saves nothing. By default chart::AskSaveFileName.
    using PathChooser = std::function<QString(const QString& title, const QString& filter,
                                              const QString& proposed)>;
    void setPathChooser(PathChooser chooser);

    // The entries of the context menu, in their order; each entry's action carries its value
    // as the action's data.
    enum MenuEntry { CopyPicture, SavePng, SaveSvg, SaveData, ResetZoom };
    // Opens the context menu at a place in the widget and does what the user picks.
    void openContextMenu(QPoint at);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void Invalidated();
    void SpansChanged();
    const chart::TChart& Model() const;
    void PaintPicture(QPainter& painter) const;
    void PaintOverlay(QPainter& painter, const chart::TChartLayout& layout);
    void PaintReadout(QPainter& painter, const chart::TChartLayout& layout);
    void Hover(QPoint at);
    void SavePicture(const QString& path, bool svg) const;
    void SaveAs(const QString& title, const QString& filter, const QString& suffix,
                const std::function<void(const QString&)>& save) const;

    chart::TChart* chart_ = nullptr;
    bool updatePending_ = false;

    chart::TViewSpans spans_;

    // The picture of the chart, painted again only when it has changed.
    QPixmap cache_;
    bool cacheValid_ = false;

    // Pending: a button is down but the mouse has not gone the drag distance yet. Idle: a drag
    // over a chart without points.
    enum class Drag { None, Pending, Idle, Zoom, Pan };
    Drag drag_ = Drag::None;
    Qt::MouseButton dragButton_ = Qt::NoButton;
    QPoint dragStart_;
    QPoint dragNow_;
    chart::TChartLayout dragLayout_;

    std::optional<QPoint> hover_;
    std::vector<chart::TReadoutDifference> differences_;
    PathChooser chooser_;
};
