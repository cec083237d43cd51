// SPDX-License-Identifier: MIT
// The chart widget chart::TChartView, which shows a chart model.
//
// It paints the model into a cached picture whenever the model, the size, the spans or the way
// it is shown change, and draws what follows the mouse over that picture; the layout of the
// picture is computed once and serves every hover.
//
// Mouse, on a chart that shows points: zoom and pan (zoom_pan.h), a double click back to the
// automatic axes, and:
// - hovering the plot: a readout beside the cursor with its X and, at the node nearest to it
//   among the points of the run shown now (setReadoutNodeSeries), the newest value of each
//   series in the picture that has one there and the chosen differences, each row in the
//   colour of its line; a thin vertical line shows the node.
// - a click on a legend row hides that series from the picture, or shows it again; a hidden
//   row is drawn grey and struck through. The axes and the readout follow the series shown.
// A right click without a drag, the Menu key or Shift+F10 opens the context menu
// (chart_menu.h): copy the picture, save it as PNG (1x, 2x, 4x), SVG or PDF
// (picture_export.h), save the points as CSV, show the errors of the run, a logarithmic Y
// axis, a grid, keep the earlier runs, the series shown, reset the zoom, after them the
// entries that the view's owner adds (addMenuEntry), and last, where the owner computes them,
// compare methods (setMethodComparer). Whenever the model changes (every solve
// run), the view returns to the automatic axes; what is hidden, the error view, the log axis
// and the grid stay. While zoomed, a small note in the plot says so. The view never leaves the
// finite doubles.
//
// The error view shows, in place of the model, the chosen differences at the nodes of the run
// shown now (differences.h), with its own axes, a zero line and a legend of its own.
//
// Errors of saving leave the handlers as EWriteError, for whoever guards them to show.
//
// For screen readers it is named "Chart" and describes what it shows (chart_description.h):
// after each run, each change of the way it shows the chart, and while the cursor moves over
// the plot.
//
// It never takes the focus by a click or Tab; when it has the focus it shows the platform's
// focus frame, takes the arrow keys for itself and does nothing with them, opens the menu by
// its keys, hides or shows the series of the picture by the digits 1 to 9, steps a readout
// along the nodes of the run shown by Home (the first node), End (the last), Page Down and
// Page Up (the next and the previous node) and Ctrl+Page Down and Ctrl+Page Up (a tenth of
// the run's nodes on; the first Page Down or Page Up without a readout goes to the first or
// the last node), and passes every other key on. The readout box and the accessible
// description follow that node until the mouse moves over the chart or the focus leaves it.
#pragma once

#include "chart/model/compared_runs.h"
#include "chart/model/differences.h"
#include "chart/model/kept_runs.h"
#include "chart/model/readout.h"
#include "chart/model/series.h"
#include "chart/model/view_options.h"
#include "chart/render/chart_layout.h"
#include "chart/widget/chart_menu.h"
#include "chart/widget/picture_export.h"
#include "chart/widget/text_size.h"
#include "chart/widget/view_spans.h"
#include "chart/widget/zoom_pan.h"

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;

namespace chart {

class TAnnouncer;

class TChartView : public QWidget {
    Q_OBJECT

public:
    explicit TChartView(QWidget* parent = nullptr);
    ~TChartView() override;

    // Shows this chart (not owned; nullptr shows nothing).
    void setChart(TChart* chart);
    TChart* chart() const { return chart_; }
    // What the picture shows now: the chart, or in the error view the differences.
    const TChart& shownChart() const;

    // Whether the user's zoom or pan fixes the axes.
    bool isZoomed() const { return spans_.Zoomed(); }
    // Back to the automatic axes.
    void resetZoom();

    // Where things are at the current size, spans and options; valid until the next change.
    const TChartLayout& chartLayout() const;

    // The differences that the readout shows and the error view draws, between series at
    // given positions.
    void setReadoutDifferences(std::vector<TReadoutDifference> differences);
    // The series whose points are the nodes of the readout (the run shown now).
    void setReadoutNodeSeries(TNodeSeries series);
    // What the readout shows now: nothing while the cursor is not over the plot of a chart
    // with points, or while a drag goes on.
    std::optional<TReadout> readout() const;
    // The X under the readout's cursor, or of the node that the keys chose.
    std::optional<double> readoutX() const;
    // The node that the keys chose, while they lead the readout.
    std::optional<double> keyNode() const { return keyNode_; }
    // The readout's rows as one line of text; empty without a readout.
    QString readoutText() const;
    // The step and the largest errors (the readout's differences) of the run shown, as the
    // error view's title and the accessible description give them: "h = 0,006; max |y1 − 2x|
    // = 0,03011963; ...". Empty before any run.
    QString runErrorsText() const;

    // The way the chart is shown. Each stays across runs until changed; a change of the error
    // view or of the Y axis returns to the automatic axes.
    bool isSeriesHidden(std::size_t series) const;
    // Hides or shows a series of the picture now shown (the chart's, or the error view's).
    void setSeriesHidden(std::size_t series, bool hidden);
    bool errorView() const { return errorView_; }
    void setErrorView(bool on);
    bool logarithmicY() const { return options_.logY; }
    void setLogarithmicY(bool on);
    bool grid() const { return options_.grid; }
    void setGrid(bool on);
    // A logarithmic X axis, for the owner to set (the menu has no entry for it); it stays
    // until changed and returns to the automatic axes.
    bool logarithmicX() const { return options_.logX; }
    void setLogarithmicX(bool on);

    // The size of the texts of the picture (text_size.h): the stored one at first. The menu's
    // choice stores it and sets it in every chart view of the program.
    TTextSize textSize() const { return textSize_; }
    void setTextSize(TTextSize size);

    // Adds an entry of the owner's at the end of the context menu: its text, asked for each
    // time the menu opens (so that it follows the language), and what choosing it does.
    // With `checked`, the entry is checkable and shows the tick that it gives.
    void addMenuEntry(std::function<QString()> text, std::function<void()> chosen,
                      std::function<bool()> checked = {});

    // How a keyboard user reaches the chart in the owner's window ("From a button, the arrow
    // keys lead to the chart."), asked for each time the description is made, so that it
    // follows the language; the description ends with it and the chart's own keys.
    void setWayIn(std::function<QString()> text);

    // While on, the curves of the node series (setReadoutNodeSeries) of earlier runs stay in
    // the picture, paler, each run with a legend row ("n = 500") and in the exports, up to
    // TKeptRuns::kMost of them, the oldest going first. A run is kept once the next one
    // changes the chart. Off by default; turning it off drops them.
    bool keepRuns() const { return options_.kept != nullptr; }
    void setKeepRuns(bool on);
    const TKeptRuns& keptRuns() const { return kept_; }
    // The chart's settings (its title, the series' titles, the axes' titles) have changed: the
    // picture and the description are made again.
    void chartSettingsChanged();
    // Whether the menu offers "Show errors" and "Keep earlier runs" (on by default): off for a
    // chart whose series are no runs of the solver.
    void setRunEntries(bool on) { runEntries_ = on; }
    // Drops the kept runs; "Keep earlier runs" stays as it is.
    void clearKeptRuns();

    // What the view's owner knows of the run shown: the node count it took, and a note on it
    // (that its interval holds a point where the system is not defined, say). The error view's
    // title names the count ("Error of the run shown, n = 500") and the note, the description
    // gives the note after the run's errors. Kept until set again.
    struct TRunShown {
        std::optional<unsigned> n;
        QString note;
    };
    void setRunShown(TRunShown run);
    const TRunShown& runShown() const { return runShown_; }

    // The runs of other methods beside the run shown (compared_runs.h), which the view's owner
    // computes: `comparer` fills an empty list with them. With a comparer the menu has the
    // checkable entry "Compare methods"; while it is ticked (off by default) the view asks
    // for the runs when it is turned on and once each new run has ended, draws them dashed
    // over the series, a legend row each ("RK4, n = 10"), in the exports and the CSV, and
    // the error view shows their errors beside the run's. Turning it off drops them.
    using TMethodComparer = std::function<void(TComparedRuns& into)>;
    void setMethodComparer(TMethodComparer comparer);
    bool compareMethods() const { return options_.compared != nullptr; }
    void setCompareMethods(bool on);
    const TComparedRuns& comparedRuns() const { return compared_; }

    // The chart as it stands, without what follows the mouse, at the widget's size times
    // `scale` in pixels (the lines then follow the points at that resolution).
    QImage picture(int scale = 1) const;
    // The picture onto the clipboard.
    void copyPicture() const;
    // Writes the picture as PNG at a scale of 1, 2 or 4, or as SVG or PDF where the file name
    // ends in ".svg" or ".pdf". EWriteError when the file cannot be written; the file is then
    // left as it was.
    //
    // Both saves are long work (dialogs::RunLongWork): after half a second a progress dialog
    // modal to the window shows, with Cancel, while the window goes on painting. Cancel (or
    // SIGTERM) leaves the file as it was and returns false; true once the file is written.
    bool savePicture(const QString& path, int scale = 1) const;
    // Writes the points as CSV (CsvText, chart_export.h); EWriteError and Cancel as above.
    bool saveData(const QString& path) const;

    // Asks the user for the file to save into: the dialog's title, its filter, and the file
    // name it proposes. An empty answer saves nothing. By default AskSaveFileName
    // (file_dialog.h).
    using TPathChooser = std::function<QString(const QString& title, const QString& filter,
                                               const QString& proposed)>;
    void setPathChooser(TPathChooser chooser);

    // Opens the context menu (chart_menu.h) at a point in the widget and does what the user
    // picks.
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
    // The chart's handler: new points, or series emptied.
    void invalidated();
    // Back to the automatic axes, a drag given up: new data, or other quantities on an axis.
    void automaticAxes();
    // A new layout and picture at the next paint.
    void pictureChanged();
    // The options of the picture shown now (the error view has its own hidden series).
    TViewOptions shownOptions() const;
    void paintPicture(QPainter& painter, int fineness = 1) const;
    // What follows the mouse, drawn over the picture: the zoom note, the zoom rectangle, the
    // readout and the focus frame.
    void paintOverlay(QPainter& painter);
    void hover(QPoint at);
    // Where the readout stands: the node that the keys chose, on the middle of the plot, or
    // the cursor over the plot; nothing without a readout.
    std::optional<QPoint> readoutAt() const;
    // The readout key (Home, End, Page Up, Page Down) steps: true when key is one.
    bool stepReadout(const QKeyEvent& key);
    bool isReadoutKey(const QKeyEvent& key) const;
    void toggleSeries(std::size_t series);
    // The series of the picture that a digit key without modifiers names (1 the first).
    std::optional<std::size_t> seriesKey(const QKeyEvent& key) const;
    // The run shown now becomes the candidate to keep, now or once the events at hand are
    // handled (the run has ended by then).
    void holdRun();
    void holdRunLater();
    // The compared runs made again for the run shown, now or once the events at hand are
    // handled.
    void compareRuns();
    void compareRunsLater();
    // The accessible description now, or once the events at hand are handled.
    void describe();
    void describeLater();
    // What the menu shows now, and what its entries do.
    TMenuState menuState() const;
    void choose(TMenuEntry entry);
    bool writePicture(const QString& path, TPictureFormat format, int scale) const;
    // Asks for the file (with the chooser) and hands its path to `save`, the suffix added
    // where the user gave none.
    void saveAs(const QString& title, const QString& filter, const QString& suffix,
                const std::function<void(const QString&)>& save) const;

    TChart* chart_ = nullptr;
    bool updatePending_ = false;
    bool describePending_ = false;
    bool holdPending_ = false;
    TKeptRuns kept_;

    TViewSpans spans_;
    TViewOptions options_;     // hidden: of the chart's series
    TViewOptions errorHiding_; // hidden only: of the error view's series
    bool errorView_ = false;
    // The error view's chart, made again at its first use after the model changed.
    mutable std::unique_ptr<TChart> errors_;
    mutable bool errorsValid_ = false;
    // The step and the largest errors of the run shown, found again after the model changed.
    const TRunErrors& runErrors() const;
    mutable std::optional<TRunErrors> runErrors_;

    // The layout of the picture and the picture, made again only when they have changed.
    mutable TChartLayout layout_;
    mutable bool layoutValid_ = false;
    QPixmap cache_;
    bool cacheValid_ = false;

    TZoomPan zoomPan_;
    std::optional<QPoint> hover_;
    std::optional<double> keyNode_;
    std::vector<TReadoutDifference> differences_;
    TNodeSeries nodeSeries_;
    TPathChooser chooser_;
    struct TOwnerEntry {
        std::function<QString()> text;
        std::function<void()> chosen;
        std::function<bool()> checked;
    };
    std::vector<TOwnerEntry> ownerEntries_;
    std::function<QString()> wayIn_;
    // Speaks the node that the keys chose (announcer.h).
    TAnnouncer* announcer_ = nullptr;
    TTextSize textSize_ = tsNormal;
    // The font of the picture's texts, at the text size.
    QFont textFont() const { return ScaledFont(font(), textSize_); }
    TRunShown runShown_;
    bool runEntries_ = true;
    TMethodComparer comparer_;
    TComparedRuns compared_;
    bool comparePending_ = false;
    // The compared runs' errors, made again with the error view's chart.
    mutable TComparedRuns comparedErrors_;
};

} // namespace chart
