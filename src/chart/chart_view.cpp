// SPDX-License-Identifier: MIT
#include "chart/chart_view.h"

#include "chart/axis_scale.h"
#include "chart/chart_export.h"
#include "chart/file_dialog.h"
#include "chart/number_text.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <new>

// Shows a chart in a widget, with zooming, panning, a readout at the cursor, and copying and
// saving. The chart's picture is kept in a pixmap and painted again only when marked stale or when
// size or pixel ratio differ; zoom rectangle, readout and focus frame are drawn over it at each
// paint. A change to spans_ must therefore go through SpansChanged, while a change to the overlay
// needs only update(). A drag starts as Pending at the press, becomes Zoom, Pan or Idle once the
// mouse has moved far enough, and is measured against the layout stored at the press.
bool chart::IsArrowKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

namespace {

// The modifiers must match exactly: Ctrl+Shift+F10 is not a menu key. Other flags, such as the
// keypad's, are masked out first.
bool IsMenuKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                          Qt::AltModifier | Qt::MetaModifier);
    return (key.key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
           (key.key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

// One wheel notch (120 eighths of a degree) away from the user shows this share of the span.
constexpr long double kWheelZoom = 0.8L;

// The same fallback from title to name as in the painted legend, so readout and legend call a
// series alike.
QString SeriesText(const chart::TLineSeries& s) {
    return QString::fromStdString(s.Title.empty() ? s.Name() : s.Title);
}

} // namespace

TChartView::TChartView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Qt then does not erase the background before a paint event. This relies on paintEvent
    // covering the whole widget with the cached picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events come only while a button is held, and the readout could not
    // follow the cursor.
    setMouseTracking(true);
}

// The chart's handler holds a guarded pointer to the view: the chart may outlive the view, and
// the view its chart.
TChartView::~TChartView() = default;

void TChartView::setChart(chart::TChart* chart) {
    // Setting the same chart again keeps the zoom and a running drag.
    if (chart_ == chart) {
        return;
    }
    if (chart_) {
        // The old chart must stop reporting here, or its changes would reset the zoom of the new
        // one.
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
    spans_.Reset();
    drag_ = Drag::None;
    cacheValid_ = false;
    update();
}

const chart::TChart& TChartView::Model() const {
    // Stands in when there is no chart, so callers can lay out, paint and export without testing
    // for null.
    static const chart::TChart empty;
    return chart_ ? *chart_ : empty;
}

void TChartView::Invalidated() {
    // New data: the automatic axes again, and a drag begun on the old picture ends.
    spans_.Reset();
    drag_ = Drag::None;
    cacheValid_ = false;
    // A run marks the chart once per point: only the first mark asks for a repaint.
    if (!updatePending_) {
        // paintEvent clears this flag. The resets above run for every mark, also while a repaint
        // is pending, so the next paint starts from the current data.
        updatePending_ = true;
        update();
    }
}

void TChartView::SpansChanged() {
    cacheValid_ = false;
    update();
}

void TChartView::resetZoom() {
    spans_.Reset();
    SpansChanged();
}

chart::TChartLayout TChartView::chartLayout() const {
    // Computed anew at each call from the current size, font and spans, so there is no stored
    // layout to keep in step. dragLayout_ is the deliberate exception.
    return chart::LayOut(Model(), size(), fontMetrics(), spans_.X(), spans_.Y());
}

void TChartView::setReadoutDifferences(std::vector<chart::TReadoutDifference> differences) {
    differences_ = std::move(differences);
    // The differences appear only in the readout, which is overlay, so the cached picture stays
    // valid.
    update();
}

std::optional<double> TChartView::readoutX() const {
    // No readout while a zoom or pan is under way. A press that has not become a drag yet
    // (Pending) keeps it.
    if (!hover_ || drag_ == Drag::Zoom || drag_ == Drag::Pan) {
        return std::nullopt;
    }
    const chart::TChartLayout layout = chartLayout();
    if (!layout.hasData || !layout.plot.contains(*hover_)) {
        return std::nullopt;
    }
    return layout.x.Value(hover_->x());
}

std::optional<chart::TReadout> TChartView::readout() const {
    const std::optional<double> x = readoutX();
    if (!x) {
        return std::nullopt;
    }
    return chart::ReadOut(Model(), *x, differences_);
}

void TChartView::setPathChooser(PathChooser chooser) {
    chooser_ = std::move(chooser);
}

QSize TChartView::sizeHint() const {
    return QSize(400, 250);
}

// --- Painting ------------------------------------------------------------------------------

void TChartView::PaintPicture(QPainter& painter) const {
    // The font at the widget's pixel size, whatever the resolution of the device (an SVG
    // drawing has its own), so that the text fits the layout.
    QFont pixels = font();
    pixels.setPixelSize(QFontInfo(font()).pixelSize());
    painter.setFont(pixels);
    chart::PaintChart(painter, Model(), chartLayout());
}

QImage TChartView::picture() const {
    const qreal ratio = devicePixelRatioF();
    // Device pixels: a widget of 400 by 250 at ratio 1.5 gives 600 by 375. With the ratio set on
    // the pixmap, painting still uses widget coordinates.
    QPixmap pixmap(size() * ratio);
    // Null for an empty widget as well as for failed memory; SavePicture tells the two apart by
    // the size.
    if (pixmap.isNull()) {
        return QImage();
    }
    pixmap.setDevicePixelRatio(ratio);
    {
        // The inner block ends the painter before the pixmap is read. Only the chart is painted,
        // without zoom mark, readout or focus frame.
        QPainter painter(&pixmap);
        PaintPicture(painter);
    }
    return pixmap.toImage();
}

void TChartView::paintEvent(QPaintEvent*) {
    // Cleared before painting, so a change marked from now on asks for a repaint again.
    updatePending_ = false;
    const qreal ratio = devicePixelRatioF();
    // Size and ratio are compared as well, because a move to a screen with another pixel ratio
    // need not pass through a handler that clears cacheValid_.
    if (!cacheValid_ || cache_.size() != size() * ratio || cache_.devicePixelRatio() != ratio) {
        cache_ = QPixmap(size() * ratio);
        cache_.setDevicePixelRatio(ratio);
        if (!cache_.isNull()) {
            QPainter painter(&cache_);
            PaintPicture(painter);
        }
        cacheValid_ = true;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, cache_);
    PaintOverlay(painter, chartLayout());
}

void TChartView::PaintOverlay(QPainter& painter, const chart::TChartLayout& layout) {
    const QRect plot = layout.plot;
    if (isZoomed()) {
        // A small mark in the plot's upper left corner.
        QFont small = font();
        // A font set in pixels reports a point size of -1, and 7 points are used then. A 10-point
        // font gives 8.5.
        small.setPointSizeF(small.pointSizeF() > 0 ? small.pointSizeF() * 0.85 : 7);
        painter.setFont(small);
        const QString text = tr("zoomed \u00b7 double-click resets");
        const QFontMetrics m(small);
        const QRect box(plot.left() + 3, plot.top() + 3, m.horizontalAdvance(text) + 8,
                        m.height() + 2);
        painter.fillRect(box, QColor(255, 255, 255, 200));
        painter.setPen(QColor(90, 90, 90));
        painter.drawText(box, Qt::AlignCenter, text);
        // The readout is painted next with this painter and measures its text in the widget's
        // font, so the small one must not stay set.
        painter.setFont(font());
    }
    if (drag_ == Drag::Zoom) {
        painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // dragNow_ may lie left of or above dragStart_; normalized() puts the corners in order for
        // drawing.
        painter.drawRect(QRect(dragStart_, dragNow_).normalized());
    }
    PaintReadout(painter, layout);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The chart is reached by keys only: its frame always shows.
        option.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
        option.rect = rect().adjusted(1, 1, -2, -2);
        option.backgroundColor = palette().color(QPalette::Window);
        // Only the frame: some styles also tint what the frame encloses.
        painter.save();
        // The clip is a ring four pixels wide along the widget's edge.
        painter.setClipRegion(QRegion(rect()) - QRegion(rect().adjusted(4, 4, -4, -4)));
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        painter.restore();
    }
}

void TChartView::PaintReadout(QPainter& painter, const chart::TChartLayout& layout) {
    const std::optional<double> x = readoutX();
    if (!x) {
        return;
    }
    const std::optional<chart::TReadout> r = chart::ReadOut(Model(), *x, differences_);
    const QRect plot = layout.plot;

    // A default QColor is invalid, which marks a row without a colour bar; the value rows of
    // series set one.
    struct Row {
        QColor swatch;
        QString label;
        QString value;
    };
    std::vector<Row> rows;
    // The cursor's X to the digits that tell neighbouring pixels apart.
    const double pixel = std::fabs(layout.x.Value(hover_->x() + 0.5) - layout.x.Value(hover_->x()));
    // The second argument is the distance in value of half a pixel: 0.125 where 100 units cover
    // 400 pixels.
    rows.push_back({QColor(), QStringLiteral("X"), chart::Localised(chart::TextWithin(*x, pixel))});
    if (r) {
        const std::int64_t column = layout.x.Pixel(r->node);
        // The node can lie outside the part shown. The vertical line is left out then, but its
        // rows are still listed. The test also keeps the cast to int in range.
        if (column >= plot.left() && column <= plot.right()) {
            painter.setPen(QPen(QColor(0, 0, 0, 110), 0));
            const int c = static_cast<int>(column);
            painter.drawLine(c, plot.top(), c, plot.bottom());
        }
        rows.push_back({QColor(), tr("node"), chart::Localised(chart::ShortestText(r->node))});
        // v.series is an index into the model, so the readout must come from the same model and be
        // used before that changes.
        for (const chart::TReadoutValue& v : r->values) {
            rows.push_back({chart::ToQColor(v.colour), SeriesText(Model().Series(v.series)),
                            chart::Localised(chart::ShortestText(v.y))});
        }
        for (const chart::TReadoutDelta& d : r->deltas) {
            rows.push_back({QColor(), QString::fromStdString(d.label),
                            chart::Localised(chart::ShortestText(d.value))});
        }
    }

    const QFontMetrics m = fontMetrics();
    const int swatch = 12;
    int labelWidth = 0;
    int valueWidth = 0;
    for (const Row& row : rows) {
        labelWidth = std::max(labelWidth, m.horizontalAdvance(row.label));
        valueWidth = std::max(valueWidth, m.horizontalAdvance(row.value));
    }
    const int pad = 4;
    // The fixed parts add up to 34 pixels: a label width of 40 and a value width of 60 give a box
    // of 134. Labels start 20 pixels from its left edge, values end 4 before its right one.
    const int w = pad + swatch + 4 + labelWidth + 10 + valueWidth + pad;
    const int h = pad * 2 + static_cast<int>(rows.size()) * m.height();
    const QPoint at = *hover_;
    int left = at.x() + 16;
    int top = at.y() + 16;
    // Flips to the other side of the cursor when the box would stick out: in a widget 400 wide,
    // with a box of 134 and the cursor at 300, 316 + 134 is too far, so left becomes 150.
    if (left + w > width()) {
        left = at.x() - 16 - w;
    }
    if (top + h > height()) {
        top = at.y() - 16 - h;
    }
    // After a flip the box may still stick out on the other side. The inner max keeps the upper
    // bound from going below 0, which std::clamp does not allow; a box wider than the widget
    // starts at 0.
    left = std::clamp(left, 0, std::max(0, width() - w));
    top = std::clamp(top, 0, std::max(0, height() - h));
    const QRect box(left, top, w, h);
    painter.fillRect(box, QColor(255, 255, 255, 235));
    painter.setPen(QPen(QColor(120, 120, 120), 0));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    int y = top + pad;
    for (const Row& row : rows) {
        if (row.swatch.isValid()) {
            painter.fillRect(QRect(left + pad, y + m.height() / 2 - 1, swatch, 3), row.swatch);
        }
        painter.setPen(Qt::black);
        painter.drawText(QRect(left + pad + swatch + 4, y, labelWidth, m.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, row.label);
        painter.drawText(QRect(left + w - pad - valueWidth, y, valueWidth, m.height()),
                         Qt::AlignRight | Qt::AlignVCenter, row.value);
        y += m.height();
    }
}

void TChartView::resizeEvent(QResizeEvent* event) {
    cacheValid_ = false;
    QWidget::resizeEvent(event);
}

void TChartView::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::LocaleChange:
        // The cached picture holds text in the widget's font. paintEvent compares only size and
        // ratio and would not notice such a change.
        cacheValid_ = false;
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void TChartView::focusInEvent(QFocusEvent* event) {
    // The focus frame is overlay, so the cache is left alone.
    update();
    QWidget::focusInEvent(event);
}

void TChartView::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

// --- Mouse ---------------------------------------------------------------------------------

void TChartView::Hover(QPoint at) {
    // Asked before hover_ changes, since an old readout must be wiped even when the new position
    // has none. Moves that stay outside the plot cause no repaint.
    const bool before = readoutX().has_value();
    hover_ = at;
    if (before || readoutX().has_value()) {
        update();
    }
}

void TChartView::mousePressEvent(QMouseEvent* event) {
    // A second button pressed during a drag is swallowed, so dragButton_ and the start point stay
    // those of the first.
    if (drag_ != Drag::None) {
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    drag_ = Drag::Pending;
    dragButton_ = event->button();
    dragStart_ = dragNow_ = event->position().toPoint();
    // Kept for the whole drag: panning changes spans_, so a layout computed later would no longer
    // fit the start point.
    dragLayout_ = chartLayout();
    event->accept();
}

namespace {

// The spans of the layout moved by the distance dragged, so that what stood under the mouse
// at the start of the drag stands under it now.
std::pair<chart::TAxisSpan, chart::TAxisSpan> Panned(const chart::TChartLayout& layout,
                                                     QPoint moved) {
    const QRect plot = layout.plot;
    const chart::TAxisSpan x = layout.x.Span();
    const chart::TAxisSpan y = layout.y.Span();
    // Converted before subtracting, so that the width of an extreme span does not overflow where
    // long double has the wider range. The max avoids dividing by zero on a plot one pixel wide.
    const long double perX =
        (static_cast<long double>(x.max) - x.min) / std::max(1, plot.right() - plot.left());
    const long double perY =
        (static_cast<long double>(y.max) - y.min) / std::max(1, plot.bottom() - plot.top());
    // With 100 units over 400 pixels, a drag of 40 to the right shifts X by -10, from 0..100 to
    // -10..90. Y has the opposite sign because pixels count downwards while values grow upwards.
    return {chart::Shifted(x, -moved.x() * perX), chart::Shifted(y, moved.y() * perY)};
}

QPoint Within(QPoint p, const QRect& r) {
    return QPoint(std::clamp(p.x(), r.left(), r.right()), std::clamp(p.y(), r.top(), r.bottom()));
}

} // namespace

void TChartView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (drag_ == Drag::None) {
        Hover(at);
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Set directly instead of through Hover, which may ask for a repaint; the branches below do
    // that where needed.
    hover_ = at;
    if (drag_ == Drag::Pending) {
        // A drag once the mouse has gone the platform's drag distance, on a chart with points.
        if ((at - dragStart_).manhattanLength() < QApplication::startDragDistance()) {
            event->accept();
            return;
        }
        // The decision is made once per drag, from the layout at the press: the left button zooms,
        // the right one pans.
        drag_ = !dragLayout_.hasData            ? Drag::Idle
                : dragButton_ == Qt::LeftButton ? Drag::Zoom
                                                : Drag::Pan;
        if (drag_ == Drag::Zoom) {
            // A drag that begins over the labels starts at the nearest edge of the plot.
            dragStart_ = Within(dragStart_, dragLayout_.plot);
        }
    }
    if (drag_ == Drag::Idle) {
        // A drag over a chart without points does nothing.
    } else if (drag_ == Drag::Zoom) {
        // The picture is not painted again: the rectangle is drawn over the cached one.
        dragNow_ = Within(at, dragLayout_.plot);
        update();
    } else {
        dragNow_ = at;
        // The whole distance since the press is applied to the stored layout, not the last step to
        // the current one, so rounding does not add up over many moves.
        const auto [x, y] = Panned(dragLayout_, dragNow_ - dragStart_);
        spans_.Set(x, y);
        SpansChanged();
    }
    event->accept();
}

void TChartView::mouseReleaseEvent(QMouseEvent* event) {
    // Only the button that began the drag ends it.
    if (drag_ == Drag::None || event->button() != dragButton_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const Drag was = drag_;
    // Cleared before the work below, because readoutX, which Hover asks, gives nothing during a
    // zoom or pan.
    drag_ = Drag::None;
    event->accept();
    if (was == Drag::Zoom) {
        dragNow_ = Within(at, dragLayout_.plot);
        const QPoint d = dragNow_ - dragStart_;
        // Right and down zooms in: with X 0..100 on pixels 50 to 450, a drag from 150 to 250 shows
        // 25..50. Up and left returns to the automatic axes; other directions leave the spans as
        // they are.
        if (d.x() > 0 && d.y() > 0) {
            const chart::TAxisMap& mx = dragLayout_.x;
            const chart::TAxisMap& my = dragLayout_.y;
            const auto xs = chart::Between(mx.Value(dragStart_.x()), mx.Value(dragNow_.x()));
            // The lower end of the drag is the smaller Y value, so dragNow_ comes first here.
            const auto ys = chart::Between(my.Value(dragNow_.y()), my.Value(dragStart_.y()));
            // Both axes or neither: if one of them gives no span, the old zoom stays.
            if (xs && ys) {
                spans_.Set(*xs, *ys);
            }
        } else if (d.x() < 0 && d.y() < 0) {
            spans_.Reset();
        }
        // Also needed when the spans did not change, as the repaint removes the zoom rectangle.
        SpansChanged();
    } else if (was == Drag::Pan) {
        // Uses the position of the release, which may differ from that of the last move event.
        const auto [x, y] = Panned(dragLayout_, at - dragStart_);
        spans_.Set(x, y);
        SpansChanged();
    } else if (was == Drag::Pending && dragButton_ == Qt::RightButton) {
        // A right click without a drag.
        openContextMenu(at);
        // Nothing of the view may be touched after the menu: it can be deleted while the menu is
        // open. Hover is therefore not called on this path.
        return;
    }
    Hover(at);
}

void TChartView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Qt sends another release after the double click; with no drag set, mouseReleaseEvent passes
    // it on without acting.
    drag_ = Drag::None;
    resetZoom();
    event->accept();
}

void TChartView::wheelEvent(QWheelEvent* event) {
    const chart::TChartLayout layout = chartLayout();
    const int delta = event->angleDelta().y();
    const QPointF at = event->position();
    const QRect plot = layout.plot;
    const bool inX = at.x() >= plot.left() && at.x() <= plot.right();
    const bool inY = at.y() >= plot.top() && at.y() <= plot.bottom();
    // Over the plot both axes, over the labels of one axis that one.
    const bool zoomX = inX && (inY || at.y() > plot.bottom());
    const bool zoomY = inY && (inX || at.x() < plot.left());
    // An ignored event goes on to the parent, so a surrounding scroll area can still scroll. The
    // corner left of and below the plot belongs to neither axis.
    if (!layout.hasData || delta == 0 || drag_ != Drag::None || (!zoomX && !zoomY)) {
        event->ignore();
        return;
    }
    // One notch away from the user (120) gives 0.8, one towards the user 1.25, and half a notch of
    // a fine wheel about 0.894, so two halves equal one whole.
    const long double factor = std::pow(kWheelZoom, delta / 120.0L);
    chart::TAxisSpan x = layout.x.Span();
    chart::TAxisSpan y = layout.y.Span();
    if (zoomX) {
        // Scales about the value under the cursor. When Scaled gives no span, the axis keeps the
        // one it has.
        x = chart::Scaled(x, layout.x.Value(at.x()), factor).value_or(x);
    }
    if (zoomY) {
        y = chart::Scaled(y, layout.y.Value(at.y()), factor).value_or(y);
    }
    // Both axes are stored even when only one was scaled, so the other is held at the span it
    // shows now and is no longer automatic.
    spans_.Set(x, y);
    SpansChanged();
    event->accept();
}

void TChartView::enterEvent(QEnterEvent* event) {
    // The cursor may arrive without a move inside (a jump from elsewhere on the screen).
    if (drag_ == Drag::None) {
        Hover(event->position().toPoint());
    }
    QWidget::enterEvent(event);
}

void TChartView::leaveEvent(QEvent* event) {
    if (hover_) {
        hover_.reset();
        update();
    }
    QWidget::leaveEvent(event);
}

// --- Context menu, copy and export ---------------------------------------------------------

void TChartView::contextMenuEvent(QContextMenuEvent* event) {
    // The mouse opens the menu on the release of a right click that was not a drag; the
    // keyboard's menu key comes through keyPressEvent.
    event->accept();
}

void TChartView::openContextMenu(QPoint at) {
    // Removes the readout while the menu is open. `at` is a copy, which matters because
    // keyPressEvent may pass the value of hover_ itself.
    hover_.reset();
    update();
    // On the stack and without a parent: as a child of the view it would be deleted with it if the
    // view went away during exec.
    QMenu menu;
    menu.setObjectName(QStringLiteral("ChartMenu"));
    const auto add = [&menu](const QString& text, MenuEntry entry) {
        QAction* action = menu.addAction(text);
        // The switch below goes by this number, so translated texts do not affect it.
        action->setData(static_cast<int>(entry));
        return action;
    };
    add(tr("&Copy picture"), CopyPicture);
    add(tr("Save picture as &PNG\u2026"), SavePng);
    add(tr("Save picture as &SVG\u2026"), SaveSvg);
    add(tr("Save &data as CSV\u2026"), SaveData);
    menu.addSeparator();
    add(tr("&Reset zoom"), ResetZoom)->setEnabled(isZoomed());

    // exec runs its own event loop, in which the view can be destroyed. A menu closed without a
    // choice returns null.
    const QPointer<TChartView> self(this);
    const QAction* chosen = menu.exec(mapToGlobal(at));
    if (!self || !chosen) {
        return;
    }
    switch (chosen->data().toInt()) {
    case CopyPicture:
        copyPicture();
        break;
    case SavePng:
        // The format is fixed by the menu entry, whatever suffix the user types.
        SaveAs(tr("Save picture as PNG"), tr("PNG image (*.png)"), QStringLiteral("png"),
               [this](const QString& path) { SavePicture(path, false); });
        break;
    case SaveSvg:
        SaveAs(tr("Save picture as SVG"), tr("SVG drawing (*.svg)"), QStringLiteral("svg"),
               [this](const QString& path) { SavePicture(path, true); });
        break;
    case SaveData:
        SaveAs(tr("Save data as CSV"), tr("CSV table (*.csv)"), QStringLiteral("csv"),
               [this](const QString& path) { saveData(path); });
        break;
    case ResetZoom:
        resetZoom();
        break;
    default:
        break;
    }
}

void TChartView::SaveAs(const QString& title, const QString& filter, const QString& suffix,
                        const std::function<void(const QString&)>& save) const {
    const QString proposed = QDir::home().filePath(QStringLiteral("chart.") + suffix);
    // A chooser set through setPathChooser replaces the file dialog; both get the same title,
    // filter and proposal.
    QString path =
        chooser_ ? chooser_(title, filter, proposed)
                 : chart::AskSaveFileName(const_cast<TChartView*>(this), title, filter, proposed);
    // An empty path means that no file was chosen, and nothing is written.
    if (path.isEmpty()) {
        return;
    }
    // "plot" becomes "plot.png", while "plot.v2" already has a suffix and stays as it is.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QLatin1Char('.') + suffix;
    }
    save(path);
}

void TChartView::copyPicture() const {
    QApplication::clipboard()->setImage(picture());
}

// Here the suffix decides, in either case of letters: "a.SVG" is written as SVG, and any other
// name or none as PNG.
void TChartView::savePicture(const QString& path) const {
    SavePicture(path,
                QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0);
}

void TChartView::SavePicture(const QString& path, bool svg) const {
    if (svg) {
        // The chart is painted anew onto the SVG device instead of being copied from pixels, at
        // the widget's size in both cases.
        chart::WriteFile(path, [this](QIODevice& device) {
            return chart::WriteSvg(
                size(), [this](QPainter& painter) { PaintPicture(painter); }, device);
        });
        return;
    }
    const QImage image = picture();
    if (image.isNull() && !size().isEmpty()) {
        // No memory for the picture's pixels.
        throw std::bad_alloc();
    }
    chart::WriteFile(path, [&image](QIODevice& device) { return chart::WritePng(image, device); });
}

void TChartView::saveData(const QString& path) const {
    // Only the model is passed on, so the current zoom does not affect what is written.
    chart::WriteFile(path, [this](QIODevice& device) { return chart::WriteCsv(Model(), device); });
}

// --- Keys ----------------------------------------------------------------------------------

void TChartView::keyPressEvent(QKeyEvent* event) {
    if (chart::IsArrowKey(event->key())) {
        // Arrow keys do nothing here, but accepting them keeps them from going on to the parent
        // widget.
        event->accept();
    } else if (IsMenuKey(*event)) {
        // Accepted before the menu opens, since the view may be gone when openContextMenu returns.
        event->accept();
        const QRect plot = chartLayout().plot;
        // Opens at the cursor when it is over the widget, otherwise in the middle of the plot.
        openContextMenu(hover_ && rect().contains(*hover_) ? *hover_ : plot.center());
    } else {
        event->ignore();
    }
}

void TChartView::keyReleaseEvent(QKeyEvent* event) {
    // Takes the releases of the same keys as keyPressEvent, so the parent does not see a release
    // without its press.
    if (chart::IsArrowKey(event->key()) || IsMenuKey(*event)) {
        event->accept();
    } else {
        event->ignore();
    }
}
