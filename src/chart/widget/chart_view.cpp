// SPDX-License-Identifier: MIT
// The chart widget: painting, mouse and keys, the menu's entries and the files it saves.
#include "chart/widget/chart_view.h"

#include "chart/io/chart_export.h"
#include "chart/model/differences.h"
#include "chart/render/chart_description.h"
#include "chart/render/chart_painter.h"
#include "chart/render/readout_box.h"
#include "chart/render/series_text.h"
#include "chart/widget/announcer.h"
#include "dialogs/file_dialog.h"
#include "dialogs/long_work.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QFileInfo>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>
#include <algorithm>
#include <new>
#include <utility>

namespace chart {

namespace {

// Shows a chart, answers mouse and keys, and writes the picture and the data out. Changes mostly
// just mark the layout, the cached picture or the error chart as stale; the getters and paintEvent
// make them anew when needed. The readout and other passing marks are drawn over the cached
// picture, so a mouse move does not redraw the chart. Work that can wait is queued to the event
// loop, with a flag that merges repeated requests. In the error view, shownChart and shownOptions
// stand in for the chart and its options, and painting, readout, keys and exports go through them.
bool IsMenuKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                          Qt::AltModifier | Qt::MetaModifier);
    return (key.key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
           (key.key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

// The arrow keys, which the chart takes for itself.
bool IsArrow(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

} // namespace

TChartView::TChartView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Qt no longer clears the background before painting, so what paintEvent draws has to cover
    // the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves would arrive only while a button is held, and the readout could not
    // follow the cursor.
    setMouseTracking(true);
    setAccessibleName(QCoreApplication::translate("chart", "Chart"));
    announcer_ = new TAnnouncer(this);
    textSize_ = StoredTextSize();
    describe();
}

// Choosing a size in the menu calls this on every chart view, the one that already has the size
// included; the early return spares such a view a new picture.
void TChartView::setTextSize(TTextSize size) {
    if (size == textSize_) {
        return;
    }
    textSize_ = size;
    pictureChanged();
}

// The chart's handler holds a guarded pointer to the view: the chart may outlive the view, and
// the view its chart.
TChartView::~TChartView() = default;

// Takes the view's handler off the old chart and puts one on the new. What was derived from the
// old chart goes with it: kept and compared runs, zoom, errors. A null chart is allowed, and an
// empty one is then shown.
void TChartView::setChart(TChart* chart) {
    if (chart_ == chart) {
        return;
    }
    if (chart_) {
        // The chart left behind would otherwise go on reporting its changes to this view.
        chart_->SetInvalidateHandler(nullptr);
    }
    chart_ = chart;
    // Runs of another chart are not kept; the comparison is made again for it.
    kept_.Clear();
    compared_.Clear();
    if (compareMethods()) {
        compareRunsLater();
    }
    if (chart_) {
        // The chart may outlive the view: the handler checks that the view still exists.
        QPointer<TChartView> self(this);
        chart_->SetInvalidateHandler([self] {
            if (self) {
                self->invalidated();
            }
        });
    }
    automaticAxes();
    errorsValid_ = false;
    runErrors_.reset();
    pictureChanged();
}

// The chart that the view draws now: its own, an empty one where it has none, or in the error view
// a chart of the differences. The last is built on demand and reused while errorsValid_ holds, so
// whatever changes the data, the differences, the titles or the Y scale must clear that flag.
const TChart& TChartView::shownChart() const {
    static const TChart empty;
    if (!errorView_) {
        return chart_ ? *chart_ : empty;
    }
    // Made anew when there are fewer differences than it has series.
    if (!errors_ || errors_->SeriesCount() > differences_.size()) {
        errors_ = std::make_unique<TChart>();
        // The plot on the panel, as the chart's own.
        errors_->BackWall.Brush.Style = bsClear;
        errorsValid_ = false;
    }
    if (!errorsValid_) {
        const TChart& from = chart_ ? *chart_ : empty;
        BuildDifferences(from, differences_, options_.logY, *errors_);
        // Emptied even when methods are not compared, so that no errors of an earlier comparison
        // stay behind.
        comparedErrors_.Clear();
        if (compareMethods()) {
            BuildComparedDifferences(from, differences_, options_.logY, compared_, comparedErrors_);
        }
        // Titled axes where the chart has them: x, and the error.
        const bool titled =
            !from.BottomAxisTitle.Caption.empty() || !from.LeftAxisTitle.Caption.empty();
        errors_->BottomAxisTitle.Caption = titled ? from.BottomAxisTitle.Caption : std::string();
        errors_->LeftAxisTitle.Caption =
            titled ? QCoreApplication::translate("chart", "error").toStdString() : std::string();
        // Below the title, the step and the largest errors, and the owner's note.
        errors_->Title.Text = {
            (runShown_.n ? QCoreApplication::translate("chart", "Error of the run shown, n = %1")
                               .arg(*runShown_.n)
                         : QCoreApplication::translate("chart", "Error of the run shown"))
                .toStdString()};
        const QString run = runErrorsText();
        if (!run.isEmpty()) {
            errors_->Title.Text.push_back(run.toStdString());
        }
        if (!runShown_.note.isEmpty()) {
            errors_->Title.Text.push_back(runShown_.note.toStdString());
        }
        errorsValid_ = true;
    }
    return *errors_;
}

// Computed from the view's own chart in either view, not from the chart of errors, and kept until
// the data, the differences or the node series change. The error chart's title uses it while that
// chart is being built.
const TRunErrors& TChartView::runErrors() const {
    if (!runErrors_) {
        static const TChart empty;
        const TChart& from = chart_ ? *chart_ : empty;
        runErrors_ =
            TRunErrors{NodeStep(from, nodeSeries_), LargestDifferences(from, differences_)};
    }
    return *runErrors_;
}

QString TChartView::runErrorsText() const {
    return RunErrorsText(runErrors(), differences_);
}

void TChartView::invalidated() {
    // New data: the automatic axes again, and a drag begun on the old picture ends. A run
    // calls this once (see chart::TChart::TRepaintBatch); other changes once per point added or
    // series emptied: it stays cheap, and only the first call asks for a repaint.
    automaticAxes();
    // Marking things stale costs next to nothing, which matters when this runs for each point of a
    // long series.
    errorsValid_ = false;
    runErrors_.reset();
    layoutValid_ = false;
    cacheValid_ = false;
    // The keys' node belongs to the run before: the readout goes back to the mouse (or to
    // none) until a key picks a node of the new one.
    keyNode_.reset();
    if (keepRuns()) {
        // A new run begins: the one shown until now is kept, and the new one is held once it
        // has ended.
        kept_.Keep();
        holdRunLater();
    }
    if (compareMethods()) {
        compareRunsLater();
    }
    // paintEvent clears the flag. If 1000 points arrive before the next paint, the first asks for
    // the repaint and the other 999 skip this block.
    if (!updatePending_) {
        updatePending_ = true;
        update();
        describeLater();
    }
}

// The note and the step stand in the error chart's title, so that chart goes stale even while it
// is not shown. The repaint is needed only when it is; the description holds the note in either
// view.
void TChartView::setRunShown(TRunShown run) {
    runShown_ = std::move(run);
    errorsValid_ = false;
    if (errorView_) {
        layoutValid_ = false;
        cacheValid_ = false;
        update();
    }
    describeLater();
}

// The usual last step of a change that alters the drawing. It leaves errorsValid_ alone, so a
// caller whose change also affects the error chart has to clear that flag itself.
void TChartView::pictureChanged() {
    layoutValid_ = false;
    cacheValid_ = false;
    update();
    describeLater();
}

// A queued call runs when control is back in the event loop, after the code that is adding points
// has returned to it. The flag lets many changes share one call, and Qt drops the call if the view
// is destroyed first.
void TChartView::holdRunLater() {
    if (!holdPending_) {
        holdPending_ = true;
        QMetaObject::invokeMethod(this, &TChartView::holdRun, Qt::QueuedConnection);
    }
}

void TChartView::holdRun() {
    holdPending_ = false;
    // Asked again because keeping may have been switched off, or the chart taken away, between the
    // request and this call.
    if (!keepRuns() || !chart_) {
        return;
    }
    try {
        kept_.Hold(*chart_, nodeSeries_);
    } catch (const std::bad_alloc&) {
        // Without the memory for a copy, the run is not kept; nothing else changes.
    }
}

// Works like holdRunLater: one queued comparison serves all the changes made before it runs.
void TChartView::compareRunsLater() {
    if (!comparePending_) {
        comparePending_ = true;
        QMetaObject::invokeMethod(this, &TChartView::compareRuns, Qt::QueuedConnection);
    }
}

// Empties the compared runs and, where comparison is on, has the comparer fill them again. With
// comparison off it just empties them, which is how setCompareMethods switches it off.
void TChartView::compareRuns() {
    comparePending_ = false;
    compared_.Clear();
    if (compareMethods() && comparer_) {
        try {
            comparer_(compared_);
        } catch (const std::bad_alloc&) {
            // Without the memory for the runs, nothing is compared; nothing else changes.
            compared_.Clear();
        }
    }
    // The compared runs' errors are built together with the error chart, so that chart has to
    // follow.
    errorsValid_ = false;
    pictureChanged();
}

// Queued and merged like the other delayed work, so a mouse that crosses many pixels does not
// cause a new description for each.
void TChartView::describeLater() {
    if (!describePending_) {
        describePending_ = true;
        QMetaObject::invokeMethod(this, &TChartView::describe, Qt::QueuedConnection);
    }
}

// The function is kept rather than its text: describe calls it each time, so the answer may change
// later.
void TChartView::setWayIn(std::function<QString()> text) {
    wayIn_ = std::move(text);
    describeLater();
}

// Rebuilds the text that screen readers get as the widget's description. It runs from the queue,
// and directly in the constructor and on focus. The flag is cleared first, so a change that comes
// while the text is built can queue another call.
void TChartView::describe() {
    describePending_ = false;
    // How to reach the chart and what its keys do.
    QString keys = QCoreApplication::translate(
        "chart", "Keys: Home, End, Page Down and Page Up read the nodes of the run; the Menu key "
                 "or Shift+F10 opens the chart's menu with the exports, the study and the table "
                 "of nodes.");
    if (wayIn_) {
        keys = wayIn_() + u' ' + keys;
    }
    // The error view's title holds the run's step and errors. While the chart has the focus,
    // what the mouse happens to rest on is left out: the keys lead then.
    QString run = errorView_ ? QString() : runErrorsText();
    if (!errorView_ && !runShown_.note.isEmpty()) {
        run += (run.isEmpty() ? QString() : QStringLiteral("; ")) + runShown_.note;
    }
    const bool readout = keyNode_.has_value() || !hasFocus();
    const QString text =
        DescribeChart(shownChart(), chartLayout(), isZoomed(), readout ? readoutText() : QString(),
                      keyNode_.has_value(), run, keys);
    // Setting a description announces a change to assistive tools, so an equal text is not set
    // again.
    if (text != accessibleDescription()) {
        setAccessibleDescription(text);
    }
}

// Drops the zoom and any drag under way, but does not mark the layout as stale; a caller must do
// that as well, or the old axes stay on the screen.
void TChartView::automaticAxes() {
    spans_.Reset();
    zoomPan_.Cancel();
}

void TChartView::resetZoom() {
    spans_.Reset();
    pictureChanged();
}

// Returns a copy, so the error view's settings do not leak into options_. The error view has its
// own hidden series, shows a zero line and leaves out the kept runs. The copy still points at the
// view's own compared runs or their errors, so it must not outlive the view.
TViewOptions TChartView::shownOptions() const {
    TViewOptions options = options_;
    if (errorView_) {
        options.hidden = errorHiding_.hidden;
        options.zeroLine = true;
        options.kept = nullptr;
        if (options.compared) {
            shownChart(); // makes the compared runs' errors with the differences
            options.compared = &comparedErrors_;
        }
    }
    return options;
}

// Lays the chart out when layoutValid_ is cleared and otherwise returns the stored result. It
// depends on the shown chart, the size, the font, the zoom and the options, so a change to one of
// them must clear the flag. The reference is to a member: a later layout overwrites what it refers
// to.
const TChartLayout& TChartView::chartLayout() const {
    if (!layoutValid_) {
        const QFontMetrics metrics =
            textSize_ == tsNormal ? fontMetrics() : QFontMetrics(textFont());
        layout_ = LayOut(shownChart(), size(), metrics, spans_.X(), spans_.Y(), shownOptions());
        layoutValid_ = true;
    }
    return layout_;
}

// In the error view the differences are the series themselves, and the picture must be made anew.
// Otherwise they appear in the readout, which is drawn over the cached picture, and a repaint is
// enough.
void TChartView::setReadoutDifferences(std::vector<TReadoutDifference> differences) {
    differences_ = std::move(differences);
    errorsValid_ = false;
    runErrors_.reset();
    if (errorView_) {
        pictureChanged();
    } else {
        update();
    }
}

// The node series decides the step and the nodes read out. Outside the error view the cached
// picture stays, but the description holds the step and is told again.
void TChartView::setReadoutNodeSeries(TNodeSeries series) {
    nodeSeries_ = std::move(series);
    errorsValid_ = false;
    runErrors_.reset();
    if (errorView_) {
        pictureChanged();
    } else {
        update();
        describeLater();
    }
}

// Where the readout stands in the widget, or nothing during a drag, without data, or with the
// mouse outside the plot. A node chosen by key wins over the mouse.
std::optional<QPoint> TChartView::readoutAt() const {
    if (zoomPan_.Dragging()) {
        return std::nullopt;
    }
    const TChartLayout& layout = chartLayout();
    if (!layout.hasData) {
        return std::nullopt;
    }
    if (keyNode_) {
        // The node's column, kept inside the plot when the view does not show it.
        const std::int64_t column = std::clamp<std::int64_t>(
            layout.XPixel(*keyNode_), layout.plot.left(), layout.plot.right());
        return QPoint(static_cast<int>(column), layout.plot.center().y());
    }
    if (!hover_ || !layout.plot.contains(*hover_)) {
        return std::nullopt;
    }
    return hover_;
}

// For a node chosen by key this is its exact X. Taking it back from the pixel column would round
// it, and would give the plot's edge for a node outside the zoomed view.
std::optional<double> TChartView::readoutX() const {
    const std::optional<QPoint> at = readoutAt();
    if (!at) {
        return std::nullopt;
    }
    return keyNode_ ? *keyNode_ : chartLayout().XValue(at->x());
}

// In the error view no differences are passed, since the series shown are already differences and
// would otherwise be subtracted again.
std::optional<TReadout> TChartView::readout() const {
    const std::optional<double> x = readoutX();
    if (!x) {
        return std::nullopt;
    }
    // The error view's series are the differences, at the run's nodes.
    if (errorView_) {
        return ReadOut(shownChart(), *x, {}, shownOptions());
    }
    return ReadOut(shownChart(), *x, differences_, shownOptions(), nodeSeries_);
}

QString TChartView::readoutText() const {
    const std::optional<double> x = readoutX();
    if (!x) {
        return QString();
    }
    // readoutAt has a value wherever readoutX has one, so it is read here without a check of its
    // own.
    return ReadoutText(ReadoutRows(shownChart(), chartLayout(), readoutAt()->x(), *x, readout()));
}

// The two views keep separate sets of hidden series, because position 0 means another series in
// each.
bool TChartView::isSeriesHidden(std::size_t series) const {
    return (errorView_ ? errorHiding_ : options_).Hidden(series);
}

// A position past the last series is ignored, so a key or a menu entry for a series that is not
// there changes nothing.
void TChartView::setSeriesHidden(std::size_t series, bool hidden) {
    if (series >= shownChart().SeriesCount() || isSeriesHidden(series) == hidden) {
        return;
    }
    (errorView_ ? errorHiding_ : options_).SetHidden(series, hidden);
    pictureChanged();
}

void TChartView::toggleSeries(std::size_t series) {
    setSeriesHidden(series, !isSeriesHidden(series));
}

// The zoom is dropped because errors and solution values cover different Y ranges; the old span
// could leave the new curves out of sight.
void TChartView::setErrorView(bool on) {
    if (errorView_ == on) {
        return;
    }
    errorView_ = on;
    automaticAxes();
    pictureChanged();
}

void TChartView::setLogarithmicY(bool on) {
    if (options_.logY == on) {
        return;
    }
    options_.logY = on;
    // The error view draws magnitudes on a logarithmic axis.
    errorsValid_ = false;
    automaticAxes();
    pictureChanged();
}

void TChartView::setGrid(bool on) {
    if (options_.grid == on) {
        return;
    }
    options_.grid = on;
    pictureChanged();
}

// Unlike the Y scale, the X scale is not an input to the differences, so the error chart stays
// valid and only the axes start afresh.
void TChartView::setLogarithmicX(bool on) {
    if (options_.logX == on) {
        return;
    }
    options_.logX = on;
    automaticAxes();
    pictureChanged();
}

// All three functions are stored and called later: the text and the tick each time the menu opens,
// the action when the entry is chosen. The text function must not be empty, since it is called
// without a test. An empty tick function makes a plain entry.
void TChartView::addMenuEntry(std::function<QString()> text, std::function<void()> chosen,
                              std::function<bool()> checked) {
    ownerEntries_.push_back({std::move(text), std::move(chosen), std::move(checked)});
}

// The pointer in the options has to be set first, because holdRun looks at keepRuns(). Switching
// on holds the present run at once, so it can be kept when the next one begins; switching off
// makes holdRun return early, with kept_ already empty.
void TChartView::setKeepRuns(bool on) {
    if (keepRuns() == on) {
        return;
    }
    options_.kept = on ? &kept_ : nullptr;
    kept_.Clear();
    holdRun();
    pictureChanged();
}

// The error chart copies its axis titles from the chart, so it is rebuilt along with the picture.
void TChartView::chartSettingsChanged() {
    errorsValid_ = false;
    pictureChanged();
}

void TChartView::clearKeptRuns() {
    kept_.Clear();
    // Clearing also removed the copy of the run now shown. It is held again, so the next run can
    // still keep it.
    holdRun();
    pictureChanged();
}

// The comparer is stored first, so when it is empty the comparison is switched off and no call to
// it is made.
void TChartView::setMethodComparer(TMethodComparer comparer) {
    comparer_ = std::move(comparer);
    if (!comparer_) {
        setCompareMethods(false);
    }
}

void TChartView::setCompareMethods(bool on) {
    // Comparison cannot be switched on without a comparer; the request then counts as off.
    on = on && comparer_;
    if (compareMethods() == on) {
        return;
    }
    options_.compared = on ? &compared_ : nullptr;
    // Called directly and not queued, so the runs are there, or gone, when this returns. It also
    // asks for the repaint.
    compareRuns();
}

void TChartView::setPathChooser(TPathChooser chooser) {
    chooser_ = std::move(chooser);
}

QSize TChartView::sizeHint() const {
    return QSize(400, 250);
}

// --- Painting ------------------------------------------------------------------------------

void TChartView::paintPicture(QPainter& painter, int fineness) const {
    // The font at the widget's pixel size, whatever the resolution of the device (an SVG
    // drawing has its own), so that the text fits the layout.
    const QFont text = textFont();
    // A font set in pixels keeps its size on devices of any resolution, while one set in points
    // would grow or shrink against a layout measured for the screen.
    QFont pixels = text;
    pixels.setPixelSize(QFontInfo(text).pixelSize());
    painter.setFont(pixels);
    PaintChart(painter, shownChart(), chartLayout(), fineness);
}

void TChartView::paintEvent(QPaintEvent*) {
    // Cleared before the drawing starts, so a change from here on asks for its own repaint.
    updatePending_ = false;
    const qreal ratio = devicePixelRatioF();
    // The cache is in device pixels: a widget of 400 by 250 at a ratio of 1.5 needs 600 by 375.
    // Comparing the ratio as well catches a move to a screen with another scale.
    if (!cacheValid_ || cache_.size() != size() * ratio || cache_.devicePixelRatio() != ratio) {
        cache_ = QPixmap(size() * ratio);
        cache_.setDevicePixelRatio(ratio);
        // A pixmap without area, or one that could not be allocated, is null, and a painter cannot
        // be opened on it.
        if (!cache_.isNull()) {
            QPainter painter(&cache_);
            paintPicture(painter);
        }
        cacheValid_ = true;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, cache_);
    paintOverlay(painter);
}

// Draws what changes without the chart changing: the zoom note, the marks of a drag, the readout
// and the focus frame. None of it enters the cache, nor the exported pictures, which come from
// paintPicture alone.
void TChartView::paintOverlay(QPainter& painter) {
    const TChartLayout& layout = chartLayout();
    const QRect plot = layout.plot;
    if (isZoomed()) {
        // A small note in the plot's upper left corner.
        QFont small = textFont();
        // An enlarged text is measured in pixels, so 20 becomes 17. The normal font may be given
        // in points; where it is not, Qt reports a point size of -1 and 7 points are used.
        if (textSize_ != tsNormal) {
            small.setPixelSize(std::max(1, static_cast<int>(small.pixelSize() * 0.85)));
        } else {
            small.setPointSizeF(small.pointSizeF() > 0 ? small.pointSizeF() * 0.85 : 7);
        }
        painter.setFont(small);
        const QString text =
            QCoreApplication::translate("chart", "zoomed \u00b7 double-click resets");
        const QFontMetrics m(small);
        const QRect box(plot.left() + 3, plot.top() + 3, m.horizontalAdvance(text) + 8,
                        m.height() + 2);
        painter.fillRect(box, QColor(255, 255, 255, 200));
        painter.setPen(QColor(90, 90, 90));
        painter.drawText(box, Qt::AlignCenter, text);
        painter.setFont(font());
    }
    zoomPan_.Paint(painter);
    if (const std::optional<double> x = readoutX()) {
        // The readout is worked out once and given to both the rows and the painting, so the
        // node's line and the text belong to the same node.
        const std::optional<TReadout> r = readout();
        const QPoint at = *readoutAt();
        const QFont text = textFont();
        painter.setFont(text);
        PaintReadout(painter, layout, r, ReadoutRows(shownChart(), layout, at.x(), *x, r), at,
                     rect(), textSize_ == tsNormal ? fontMetrics() : QFontMetrics(text));
        painter.setFont(font());
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The chart is reached by keys only: its frame always shows.
        option.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
        option.rect = rect().adjusted(1, 1, -2, -2);
        option.backgroundColor = palette().color(QPalette::Window);
        // Only the frame: some styles also tint what the frame encloses.
        painter.save();
        painter.setClipRegion(QRegion(rect()) - QRegion(rect().adjusted(4, 4, -4, -4)));
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        painter.restore();
    }
}

// The zoom spans are left as they are, so a zoomed view shows the same part of the chart at the
// new size.
void TChartView::resizeEvent(QResizeEvent* event) {
    layoutValid_ = false;
    cacheValid_ = false;
    QWidget::resizeEvent(event);
}

void TChartView::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::LocaleChange:
    case QEvent::LanguageChange:
        setAccessibleName(QCoreApplication::translate("chart", "Chart"));
        // The error chart's title and axis texts are translated when it is built, so a change of
        // language needs it built again. The other events listed share this path.
        errorsValid_ = false;
        pictureChanged();
        // The compared methods' names follow the language.
        if (event->type() == QEvent::LanguageChange && compareMethods()) {
            compareRunsLater();
        }
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void TChartView::focusInEvent(QFocusEvent* event) {
    update();
    // Before a screen reader, told of the focus, reads the description.
    try {
        describe();
    } catch (const std::bad_alloc&) {
        // describe cleared its pending flag before it failed, so this can queue another try.
        describeLater();
    }
    QWidget::focusInEvent(event);
}

void TChartView::focusOutEvent(QFocusEvent* event) {
    // The keys' readout ends with the focus; the cursor's readout is told again.
    keyNode_.reset();
    describeLater();
    update();
    QWidget::focusOutEvent(event);
}

// --- Mouse ---------------------------------------------------------------------------------

void TChartView::hover(QPoint at) {
    // The mouse takes the readout back from the keys once it moves.
    if (keyNode_ && hover_ == at) {
        // An event at the same position, such as one sent without a real move, must not take the
        // readout away from the keys.
        return;
    }
    // Noted before the state changes. A repaint is needed if there was a readout to wipe off or
    // there is one to draw; moves that stay outside the plot cost none.
    const bool before = readoutX().has_value();
    keyNode_.reset();
    hover_ = at;
    if (before || readoutX().has_value()) {
        update();
        describeLater();
    }
}

void TChartView::mousePressEvent(QMouseEvent* event) {
    // While one button holds a gesture, presses of others are swallowed and do not start a second
    // one.
    if (zoomPan_.Pressed()) {
        event->accept();
        return;
    }
    // zoomPan_ decides whether the button and the place begin a gesture; if not, the press gets
    // Qt's usual treatment.
    if (!zoomPan_.Press(event->button(), event->position().toPoint(), chartLayout())) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
}

void TChartView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (!zoomPan_.Pressed()) {
        hover(at);
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The position is followed during the drag although no readout shows, so it is right once the
    // drag ends.
    hover_ = at;
    // Overlay means that the marks over the picture moved, and the cache can stay. Spans means
    // that the axes changed, which needs a new layout and picture.
    switch (zoomPan_.Move(at, spans_)) {
    case TZoomPan::TOutcome::Overlay:
        update();
        break;
    case TZoomPan::TOutcome::Spans:
        pictureChanged();
        break;
    default:
        break;
    }
    event->accept();
}

void TChartView::mouseReleaseEvent(QMouseEvent* event) {
    // Only the button that began the gesture ends it.
    if (!zoomPan_.Pressed() || event->button() != zoomPan_.Button()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    // Read before Release ends the gesture, since the click case below still needs it.
    const Qt::MouseButton button = zoomPan_.Button();
    event->accept();
    switch (zoomPan_.Release(button, at, spans_)) {
    case TZoomPan::TOutcome::Spans:
        pictureChanged();
        break;
    case TZoomPan::TOutcome::Click:
        if (button == Qt::RightButton) {
            openContextMenu(at);
            // The menu runs an event loop in which the view may be destroyed, so no member is
            // touched after it. The event was accepted above for the same reason.
            return;
        }
        // A left click on a legend row hides or shows its series.
        if (const std::optional<std::size_t> row = chartLayout().LegendRowAt(at)) {
            toggleSeries(*row);
        }
        break;
    default:
        // The gesture ended without a new span, so its marks have to be wiped off.
        update();
        break;
    }
    // The readout, held back during the gesture, comes back at the place of the release.
    hover(at);
}

void TChartView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Ends a gesture that may still be under way, so the release that follows the double click
    // does not act on it.
    zoomPan_.Cancel();
    // On the legend the second click of a double click is a click on its row, not a reset.
    if (const std::optional<std::size_t> row =
            chartLayout().LegendRowAt(event->position().toPoint())) {
        toggleSeries(*row);
        event->accept();
        return;
    }
    resetZoom();
    event->accept();
}

void TChartView::wheelEvent(QWheelEvent* event) {
    // The test for a held button comes first, so the wheel cannot change the spans in the middle
    // of a drag. An ignored event goes on to the parent, which may then scroll.
    if (zoomPan_.Pressed() ||
        !TZoomPan::Wheel(chartLayout(), event->angleDelta().y(), event->position(), spans_)) {
        event->ignore();
        return;
    }
    pictureChanged();
    event->accept();
}

void TChartView::enterEvent(QEnterEvent* event) {
    // The cursor may arrive without a move inside (a jump from elsewhere on the screen).
    if (!zoomPan_.Pressed()) {
        hover(event->position().toPoint());
    }
    QWidget::enterEvent(event);
}

void TChartView::leaveEvent(QEvent* event) {
    // Only the mouse's position is forgotten; a readout set by the keys stays when the cursor
    // leaves.
    if (hover_) {
        hover_.reset();
        update();
        describeLater();
    }
    QWidget::leaveEvent(event);
}

void TChartView::contextMenuEvent(QContextMenuEvent* event) {
    // The mouse opens the menu on the release of a right click that was not a drag; the
    // keyboard's menu key comes through keyPressEvent.
    event->accept();
}

// --- Keys ----------------------------------------------------------------------------------

std::optional<std::size_t> TChartView::seriesKey(const QKeyEvent& key) const {
    // Only these four modifiers count. The keypad's own flag is masked out, so digits typed there
    // work too.
    const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                          Qt::AltModifier | Qt::MetaModifier);
    if (mods != Qt::NoModifier || key.key() < Qt::Key_1 || key.key() > Qt::Key_9) {
        return std::nullopt;
    }
    // Qt's digit keys have consecutive values: 1 gives position 0 and 9 gives position 8. A digit
    // beyond the series shown is not taken, and the key goes on to the parent.
    const auto series = static_cast<std::size_t>(key.key() - Qt::Key_1);
    return series < shownChart().SeriesCount() ? std::optional(series) : std::nullopt;
}

// Control is allowed with the Page keys alone, where it makes the step larger. Presses and
// releases are both tested here, so they are accepted alike.
bool TChartView::isReadoutKey(const QKeyEvent& key) const {
    const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                          Qt::AltModifier | Qt::MetaModifier);
    switch (key.key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
        return mods == Qt::NoModifier;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return mods == Qt::NoModifier || mods == Qt::ControlModifier;
    default:
        return false;
    }
}

// Moves the readout to another node and announces it. The result tells whether the key is one of
// the readout's, not whether the node moved, so such a key is taken even with no data.
bool TChartView::stepReadout(const QKeyEvent& key) {
    if (!isReadoutKey(key)) {
        return false;
    }
    const TChart& shown = shownChart();
    const TViewOptions options = shownOptions();
    // The error view's series are the differences at the run's nodes.
    const TNodeSeries nodes = errorView_ ? TNodeSeries{} : nodeSeries_;
    const bool forward = key.key() == Qt::Key_End || key.key() == Qt::Key_PageDown;
    std::optional<double> node;
    // With no node chosen yet there is nothing to step from: Page Down begins at the first node
    // and Page Up at the last.
    if (key.key() == Qt::Key_Home || (!keyNode_ && key.key() == Qt::Key_PageDown)) {
        node = FirstNode(shown, options, nodes);
    } else if (key.key() == Qt::Key_End || (!keyNode_ && key.key() == Qt::Key_PageUp)) {
        node = LastNode(shown, options, nodes);
    } else {
        // A tenth of the run's nodes with Ctrl, else one.
        const auto tenth = static_cast<long long>(
            std::max<std::size_t>(1, NodePointCount(shown, options, nodes) / 10));
        // With 250 nodes Ctrl moves by 25; with 7 the division gives 0, and the lower limit of 1
        // still moves it.
        const long long steps = (key.modifiers() & Qt::ControlModifier) ? tenth : 1;
        // keyNode_ is set here: Home, End and a Page key without a node were dealt with above.
        // Page Up steps by a negative number.
        node = StepNode(shown, *keyNode_, forward ? steps : -steps, options, nodes);
    }
    // Where no node is found the earlier one stays. The new one must be stored before readout() is
    // called, as that reads keyNode_.
    if (node && chartLayout().hasData) {
        keyNode_ = node;
        update();
        describeLater();
        if (const std::optional<TReadout> at = readout()) {
            announcer_->announce(BriefReadout(shown, *at, nodes));
        }
    }
    return true;
}

void TChartView::keyPressEvent(QKeyEvent* event) {
    // Arrow keys are accepted without doing anything, so they do not reach the parent, which might
    // scroll or move the focus.
    if (IsArrow(event->key())) {
        event->accept();
    } else if (stepReadout(*event)) {
        event->accept();
    } else if (IsMenuKey(*event)) {
        event->accept();
        const QRect plot = chartLayout().plot;
        // The menu opens at the mouse where it rests on the view, else in the middle of the plot.
        openContextMenu(hover_ && rect().contains(*hover_) ? *hover_ : plot.center());
    } else if (const std::optional<std::size_t> series = seriesKey(*event)) {
        event->accept();
        toggleSeries(*series);
    } else {
        event->ignore();
    }
}

void TChartView::keyReleaseEvent(QKeyEvent* event) {
    // Releases are accepted for the same keys as presses, so the parent does not get the second
    // half of a key it never saw pressed.
    if (IsArrow(event->key()) || IsMenuKey(*event) || seriesKey(*event) || isReadoutKey(*event)) {
        event->accept();
    } else {
        event->ignore();
    }
}

// --- Context menu --------------------------------------------------------------------------

TMenuState TChartView::menuState() const {
    TMenuState state;
    state.pictureSize = size();
    state.errorView = errorView_;
    state.logarithmicY = logarithmicY();
    state.grid = grid();
    state.keepRuns = keepRuns();
    state.zoomed = isZoomed();
    const TChart& shown = shownChart();
    // The series come from the chart shown, so in the error view the menu lists the differences
    // with their own ticks.
    for (std::size_t i = 0; i < shown.SeriesCount(); ++i) {
        state.series.push_back({SeriesText(shown.Series(i)), !isSeriesHidden(i)});
    }
    // Both lists grow by one for each entry, an empty tick included, so the same position means
    // the same entry in each. The owner's functions are called now, each time the menu opens.
    for (const TOwnerEntry& e : ownerEntries_) {
        state.ownerEntries.push_back(e.text());
        state.ownerChecks.push_back(e.checked ? std::optional<bool>(e.checked()) : std::nullopt);
    }
    state.textSize = static_cast<int>(textSize_);
    state.runEntries = runEntries_;
    state.canCompareMethods = static_cast<bool>(comparer_);
    state.compareMethods = compareMethods();
    return state;
}

void TChartView::openContextMenu(QPoint at) {
    // Takes the mouse's readout off the screen while the menu is open.
    hover_.reset();
    update();
    // The menu's event loop may outlast the view. The guarded pointer turns null when the view is
    // destroyed, and the choice is then dropped.
    const QPointer<TChartView> self(this);
    const std::optional<TMenuEntry> chosen = ChooseMenuEntry(menuState(), mapToGlobal(at));
    if (self && chosen) {
        choose(*chosen);
    }
}

// Carries out a menu entry. The switches are flipped from the view's present state, not from the
// tick that the menu showed.
void TChartView::choose(TMenuEntry entry) {
    const auto savePng = [this](int scale) {
        saveAs(
            QCoreApplication::translate("chart", "Save picture as PNG"),
            QCoreApplication::translate("chart", "PNG image (*.png)"), QStringLiteral("png"),
            [this, scale](const QString& path) { writePicture(path, TPictureFormat::Png, scale); });
    };
    switch (entry) {
    case CopyPicture:
        copyPicture();
        break;
    case SavePng:
        savePng(1);
        break;
    case SavePng2x:
        savePng(2);
        break;
    case SavePng4x:
        savePng(4);
        break;
    case SaveSvg:
        saveAs(QCoreApplication::translate("chart", "Save picture as SVG"),
               QCoreApplication::translate("chart", "SVG drawing (*.svg)"), QStringLiteral("svg"),
               [this](const QString& path) { writePicture(path, TPictureFormat::Svg, 1); });
        break;
    case SavePdf:
        saveAs(QCoreApplication::translate("chart", "Save picture as PDF"),
               QCoreApplication::translate("chart", "PDF document (*.pdf)"), QStringLiteral("pdf"),
               [this](const QString& path) { writePicture(path, TPictureFormat::Pdf, 1); });
        break;
    case SaveData:
        saveAs(QCoreApplication::translate("chart", "Save data as CSV"),
               QCoreApplication::translate("chart", "CSV table (*.csv)"), QStringLiteral("csv"),
               [this](const QString& path) { saveData(path); });
        break;
    case ShowErrors:
        setErrorView(!errorView_);
        break;
    case LogarithmicY:
        setLogarithmicY(!logarithmicY());
        break;
    case Grid:
        setGrid(!grid());
        break;
    case KeepRuns:
        setKeepRuns(!keepRuns());
        break;
    case ResetZoom:
        resetZoom();
        break;
    case TextSizeNormal:
    case TextSizeLarge:
    case TextSizeLarger: {
        // Every chart of the program takes the size, and it is kept for the next start.
        const auto size = static_cast<TTextSize>(entry - TextSizeNormal);
        StoreTextSize(size);
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* view = qobject_cast<TChartView*>(widget)) {
                view->setTextSize(size);
            }
        }
        break;
    }
    case CompareMethods:
        setCompareMethods(!compareMethods());
        break;
    default:
        // The owner's entries have the higher numbers, so they are tested first: 202 is the
        // owner's third entry, while 102 falls through to the series at position 2.
        if (entry >= OwnerEntry) {
            const auto i = static_cast<std::size_t>(entry - OwnerEntry);
            // The position is checked against the list as it is now, and an entry may have no
            // action.
            if (i < ownerEntries_.size() && ownerEntries_[i].chosen) {
                ownerEntries_[i].chosen();
            }
        } else if (entry >= ShowSeries) {
            toggleSeries(static_cast<std::size_t>(entry - ShowSeries));
        }
        break;
    }
}

// Asks for a path and hands it to the given function. An empty answer means that the user gave up,
// and nothing is written.
void TChartView::saveAs(const QString& title, const QString& filter, const QString& suffix,
                        const std::function<void(const QString&)>& save) const {
    // In the folder of the last save, under the stem of its name.
    const QString proposed = dialogs::ProposedSavePath(suffix);
    QString path =
        chooser_ ? chooser_(title, filter, proposed)
                 : dialogs::AskSaveFileName(const_cast<TChartView*>(this), title, filter, proposed);
    if (path.isEmpty()) {
        return;
    }
    // A name typed without a suffix gets the entry's own: "plot" becomes "plot.svg" for SVG. A
    // suffix that is there is kept, even another one; the menu's picture entries fix the format
    // themselves.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QLatin1Char('.') + suffix;
    }
    save(path);
}

// --- Picture and points out of the view ----------------------------------------------------

QImage TChartView::picture(int scale) const {
    // Drawn by paintPicture, so the readout, the zoom note and the focus frame are not in it,
    // while the current zoom and hidden series are.
    return PictureImage(
        size(), devicePixelRatioF(), scale,
        [this](QPainter& painter, int fineness) { paintPicture(painter, fineness); });
}

void TChartView::copyPicture() const {
    QApplication::clipboard()->setImage(picture());
}

// Here the path's name decides the format, unlike the menu, where the entry does.
bool TChartView::savePicture(const QString& path, int scale) const {
    return writePicture(path, PictureFormatOf(path), scale);
}

bool TChartView::writePicture(const QString& path, TPictureFormat format, int scale) const {
    // The dialog keeps the window from changing the chart while the picture is drawn.
    return dialogs::RunLongWork(
        const_cast<TChartView*>(this),
        QCoreApplication::translate("chart", "Saving the picture\u2026"),
        [&](rt::TProgress& progress) {
            // The size and the pixel ratio are the widget's own, so the file has the layout seen
            // on the screen.
            WritePicture(
                path, format, size(), devicePixelRatioF(), scale,
                [this](QPainter& painter, int fineness) { paintPicture(painter, fineness); },
                &progress);
        });
}

bool TChartView::saveData(const QString& path) const {
    // The data saved are those of the view shown: in the error view the differences, with the
    // compared runs' errors and without the kept runs.
    const TChart& shown = shownChart();
    const TViewOptions options = shownOptions();
    return dialogs::RunLongWork(const_cast<TChartView*>(this),
                                QCoreApplication::translate("chart", "Saving the data\u2026"),
                                [&](rt::TProgress& progress) {
                                    WriteFile(
                                        path,
                                        [&](QIODevice& device) {
                                            // Either pointer may be null, when runs are not kept
                                            // or methods not compared.
                                            return WriteCsv(shown, device, options.kept,
                                                            options.compared, &progress);
                                        },
                                        &progress);
                                });
}

} // namespace chart
