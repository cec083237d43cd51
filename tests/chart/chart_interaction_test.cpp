// SPDX-License-Identifier: MIT
// The chart widget as a tool to read results, on the offscreen platform: gestures and what a
// run does to them, the finite view, the readout, the context menu, copy and export.
#include "chart/io/chart_export.h"
#include "chart/model/number_text.h"
#include "chart/model/readout.h"
#include "chart/widget/announcer.h"
#include "chart/widget/chart_view.h"
#include "chart/widget/view_spans.h"
#include "core/plot_node.h"
#include "runtime/fpu.h"
#include "solver/euler.h"
#include "view_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using chart::TChart;

bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool SamePixels(const QImage& a, const QImage& b) {
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

class Interaction : public Chart1Model {
protected:
    void SetUp() override {
        Chart1Model::SetUp();
        view.setReadoutDifferences({{"y1 - 2x", 0, 2}, {"y2 - e^x", 1, 3}});
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    void Move(QPoint to, Qt::MouseButtons buttons = Qt::NoButton) {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), view.mapToGlobal(QPointF(to)),
                         Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
    }

    void Drag(Qt::MouseButton button, QPoint from, QPoint to) {
        QTest::mousePress(&view, button, Qt::NoModifier, from);
        Move(to, button);
        QTest::mouseRelease(&view, button, Qt::NoModifier, to);
    }

    void Wheel(QPoint at, int delta) {
        QWheelEvent wheel(QPointF(at), view.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &wheel);
    }

    QPoint At(double x, double y) const {
        const chart::TChartLayout layout = view.chartLayout();
        return QPoint(static_cast<int>(layout.x.Pixel(x)), static_cast<int>(layout.y.Pixel(y)));
    }
};

// --- Gestures, each followed by a run -----------------------------------------------------

enum class Gesture {
    LeftDrag,
    LeftDragUnderDragDistance,
    LeftDragToTheUpperLeft,
    RightDragOnePixel,
    RightDragLong,
    WheelIn,
    WheelOut,
    DoubleClick
};

struct GestureCase {
    const char* name;
    Gesture gesture;
    bool filled;      // a run before the gesture
    bool zoomedAfter; // what the gesture leaves
    bool menuOpens;   // a right click without a drag
};

void PrintTo(const GestureCase& c, std::ostream* os) {
    *os << c.name;
}

class Gestures : public Interaction, public testing::WithParamInterface<GestureCase> {};

TEST_P(Gestures, AreFollowedByARunWithTheAutomaticAxes) {
    const GestureCase& c = GetParam();
    if (c.filled) {
        Solve(chart, 1, 4, 2, 500);
    }
    const QRect plot = view.chartLayout().plot;
    const QPoint centre = plot.center();
    const int distance = QApplication::startDragDistance();
    MenuAnswer menu(-1);
    switch (c.gesture) {
    case Gesture::LeftDrag:
        Drag(Qt::LeftButton, centre - QPoint(100, 60), centre + QPoint(100, 60));
        break;
    case Gesture::LeftDragUnderDragDistance:
        Drag(Qt::LeftButton, centre, centre + QPoint(distance - 1, 0));
        break;
    case Gesture::LeftDragToTheUpperLeft:
        Drag(Qt::LeftButton, centre - QPoint(100, 60), centre + QPoint(100, 60));
        Drag(Qt::LeftButton, centre + QPoint(50, 50), centre - QPoint(50, 50));
        break;
    case Gesture::RightDragOnePixel:
        Drag(Qt::RightButton, centre, centre + QPoint(1, 0));
        break;
    case Gesture::RightDragLong:
        Drag(Qt::RightButton, centre, centre + QPoint(200, -40));
        break;
    case Gesture::WheelIn:
        Wheel(centre, 120);
        break;
    case Gesture::WheelOut:
        Wheel(centre, -360);
        break;
    case Gesture::DoubleClick:
        Drag(Qt::LeftButton, centre - QPoint(100, 60), centre + QPoint(100, 60));
        QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, centre);
        break;
    }
    EXPECT_EQ(view.isZoomed(), c.zoomedAfter);
    EXPECT_EQ(menu.seen, c.menuOpens ? 1 : 0);
    if (!c.filled) {
        EXPECT_FALSE(view.chartLayout().hasData);
    }

    // Defaults first on an empty chart, else the run a = 0.5, b = 2 after the defaults.
    if (c.filled) {
        Solve(chart, 0.5L, 2, 2, 500);
    } else {
        Solve(chart, 1, 4, 2, 500);
    }
    EXPECT_FALSE(view.isZoomed());
    const chart::TChartLayout layout = view.chartLayout();
    const std::optional<chart::TAxisSpan> autoX = chart::AutomaticXSpan(chart);
    const std::optional<chart::TAxisSpan> autoY = chart::AutomaticYSpan(chart);
    ASSERT_TRUE(autoX && autoY);
    EXPECT_EQ(layout.x.Span().min, autoX->min);
    EXPECT_EQ(layout.x.Span().max, autoX->max);
    EXPECT_EQ(layout.y.Span().min, autoY->min);
    EXPECT_EQ(layout.y.Span().max, autoY->max);
    EXPECT_EQ(layout.x.Span().min, c.filled ? 0.5 : 1.0);

    // The curves are drawn from the start of the span on.
    const QImage image = Render(view);
    const QRect left(layout.plot.left(), layout.plot.top(), layout.plot.width() / 8,
                     layout.plot.height());
    EXPECT_GT(Count(image, left, kGreen) + Count(image, left, kFuchsia), 20);
    EXPECT_GT(Count(image, layout.plot, kFuchsia), 400);
}

INSTANTIATE_TEST_SUITE_P(
    OnEmptyAndFilledCharts, Gestures,
    testing::Values(
        GestureCase{"EmptyLeftDrag", Gesture::LeftDrag, false, false, false},
        GestureCase{"EmptyRightDragOnePixel", Gesture::RightDragOnePixel, false, false, true},
        GestureCase{"EmptyRightDragLong", Gesture::RightDragLong, false, false, false},
        GestureCase{"EmptyWheel", Gesture::WheelIn, false, false, false},
        GestureCase{"EmptyDoubleClick", Gesture::DoubleClick, false, false, false},
        GestureCase{"FilledLeftDrag", Gesture::LeftDrag, true, true, false},
        GestureCase{"FilledLeftDragUnderDragDistance", Gesture::LeftDragUnderDragDistance, true,
                    false, false},
        GestureCase{"FilledLeftDragToTheUpperLeft", Gesture::LeftDragToTheUpperLeft, true, false,
                    false},
        GestureCase{"FilledRightDragOnePixel", Gesture::RightDragOnePixel, true, false, true},
        GestureCase{"FilledRightDragLong", Gesture::RightDragLong, true, true, false},
        GestureCase{"FilledWheelIn", Gesture::WheelIn, true, true, false},
        GestureCase{"FilledWheelOut", Gesture::WheelOut, true, true, false},
        GestureCase{"FilledDoubleClick", Gesture::DoubleClick, true, false, false}),
    [](const testing::TestParamInfo<GestureCase>& info) { return std::string(info.param.name); });

TEST_F(Interaction, ADragStartsAtThePlatformsDragDistance) {
    Solve(chart, 1, 4, 2, 500);
    const QPoint centre = view.chartLayout().plot.center();
    const int distance = QApplication::startDragDistance();
    const chart::TAxisSpan before = view.chartLayout().x.Span();
    // A pan that went past the distance follows the mouse all the way, also back to its start.
    QTest::mousePress(&view, Qt::RightButton, Qt::NoModifier, centre);
    Move(centre + QPoint(distance - 1, 0), Qt::RightButton);
    EXPECT_FALSE(view.isZoomed());
    Move(centre + QPoint(distance, 0), Qt::RightButton);
    EXPECT_TRUE(view.isZoomed());
    Move(centre + QPoint(1, 0), Qt::RightButton);
    QTest::mouseRelease(&view, Qt::RightButton, Qt::NoModifier, centre + QPoint(1, 0));
    const chart::TAxisSpan after = view.chartLayout().x.Span();
    EXPECT_LT(after.min, before.min);
    EXPECT_NEAR(after.min, before.min - (before.max - before.min) / view.chartLayout().plot.width(),
                1e-4);
}

TEST_F(Interaction, WheelZoomsAroundTheCursorAndOverAnAxisOnlyThatAxis) {
    Solve(chart, 1, 4, 2, 500);
    const chart::TChartLayout before = view.chartLayout();
    const QPoint at = At(3.0, 20.0);
    const double xAt = before.x.Value(at.x());
    const double yAt = before.y.Value(at.y());
    Wheel(at, 120);
    const chart::TChartLayout in = view.chartLayout();
    // What stood under the cursor still does; the spans are 0.8 of what they were.
    EXPECT_NEAR(in.x.Value(at.x()), xAt, 1e-9);
    EXPECT_NEAR(in.y.Value(at.y()), yAt, 1e-9);
    EXPECT_NEAR(in.x.Span().max - in.x.Span().min,
                0.8 * (before.x.Span().max - before.x.Span().min), 1e-9);
    Wheel(at, -120);
    EXPECT_NEAR(view.chartLayout().x.Span().min, before.x.Span().min, 1e-9);
    EXPECT_NEAR(view.chartLayout().y.Span().max, before.y.Span().max, 1e-9);

    // Below the plot, over the X labels: only X.
    view.resetZoom();
    Wheel(QPoint(at.x(), before.plot.bottom() + 8), 240);
    EXPECT_LT(view.chartLayout().x.Span().max - view.chartLayout().x.Span().min, 2.0);
    EXPECT_EQ(view.chartLayout().y.Span().min, before.y.Span().min);
    EXPECT_EQ(view.chartLayout().y.Span().max, before.y.Span().max);
    // Left of the plot, over the Y labels: only Y.
    view.resetZoom();
    Wheel(QPoint(before.plot.left() - 8, at.y()), 240);
    EXPECT_EQ(view.chartLayout().x.Span().min, before.x.Span().min);
    EXPECT_LT(view.chartLayout().y.Span().max - view.chartLayout().y.Span().min, 40.0);
}

// --- The finite view ----------------------------------------------------------------------

bool Finite(const chart::TAxisSpan& s) {
    return std::isfinite(s.min) && std::isfinite(s.max) && s.min < s.max;
}

TEST_F(Interaction, PanFarPastTheDoubleRangeAndBackKeepsLabelsAndCurves) {
    // A line across the top of the double range, both ways.
    TChart big;
    chart::TLineSeries& s = big.AddSeries("Series1");
    s.SeriesColor = chart::clRed;
    for (int k = 0; k <= 100; ++k) {
        const double x = 0.5e308 + k * 1.2e306;
        s.AddXY(x, k % 2 ? 1.6e308 : -1.6e308, "", chart::clRed);
    }
    view.setChart(&big);
    const QRect plot = view.chartLayout().plot;
    const chart::TAxisSpan startX = view.chartLayout().x.Span();
    const double width = startX.max - startX.min;
    const auto labelsAndLine = [&](const char* where) {
        const QImage image = Render(view);
        const chart::TChartLayout layout = view.chartLayout();
        EXPECT_TRUE(Finite(layout.x.Span()) && Finite(layout.y.Span())) << where;
        EXPECT_GT(
            CountWhere(image,
                       QRect(layout.plot.left(), layout.plot.bottom() + 6, layout.plot.width(), 20),
                       Dark),
            20)
            << where << ": no X labels";
        EXPECT_GT(
            CountWhere(image,
                       QRect(0, layout.plot.top(), layout.plot.left() - 6, layout.plot.height()),
                       Dark),
            20)
            << where << ": no Y labels";
        EXPECT_GT(Count(image, layout.plot, kRed), 50) << where << ": no line";
    };
    // Ten drags to the left: the view stops at the greatest double, as wide as it was.
    for (int k = 0; k < 10; ++k) {
        Drag(Qt::RightButton, plot.center() + QPoint(300, 0), plot.center() - QPoint(300, 0));
    }
    EXPECT_EQ(view.chartLayout().x.Span().max, DBL_MAX);
    EXPECT_NEAR(view.chartLayout().x.Span().max - view.chartLayout().x.Span().min, width,
                width * 1e-9);
    labelsAndLine("past +DBL_MAX");
    // And up and down past both ends of Y.
    for (int k = 0; k < 10; ++k) {
        Drag(Qt::RightButton, plot.center() - QPoint(0, 100), plot.center() + QPoint(0, 100));
    }
    EXPECT_EQ(view.chartLayout().y.Span().max, DBL_MAX);
    labelsAndLine("past +DBL_MAX in Y");
    for (int k = 0; k < 20; ++k) {
        Drag(Qt::RightButton, plot.center() + QPoint(0, 100), plot.center() - QPoint(0, 100));
    }
    EXPECT_EQ(view.chartLayout().y.Span().min, -DBL_MAX);
    labelsAndLine("past -DBL_MAX in Y");
    // Back again, in smaller steps, until the line's span is in view: nothing was lost.
    for (int k = 0; k < 40 && view.chartLayout().y.Span().min > -1.6e308; ++k) {
        Drag(Qt::RightButton, plot.center() - QPoint(0, 10), plot.center() + QPoint(0, 10));
    }
    for (int k = 0; k < 40 && view.chartLayout().x.Span().min > 0.5e308; ++k) {
        Drag(Qt::RightButton, plot.center() - QPoint(30, 0), plot.center() + QPoint(30, 0));
    }
    EXPECT_LE(view.chartLayout().x.Span().min, 0.5e308);
    EXPECT_LE(view.chartLayout().y.Span().min, -1.6e308);
    labelsAndLine("back");

    // The wheel out as far as it goes gives all the finite doubles, and in again.
    Wheel(plot.center(), -120 * 5000);
    EXPECT_EQ(view.chartLayout().x.Span().min, -DBL_MAX);
    EXPECT_EQ(view.chartLayout().x.Span().max, DBL_MAX);
    labelsAndLine("all doubles");
    Wheel(plot.center(), 120 * 3);
    EXPECT_TRUE(Finite(view.chartLayout().x.Span()));
    EXPECT_LT(view.chartLayout().x.Span().max, DBL_MAX);
    view.setChart(&chart);
}

TEST_F(Interaction, ZoomingInStopsAtNeighbouringDoubles) {
    Solve(chart, 1, 4, 2, 500);
    const QPoint at = At(2.0, 20.0);
    for (int k = 0; k < 40; ++k) {
        Wheel(at, 120 * 10);
    }
    const chart::TChartLayout deep = view.chartLayout();
    EXPECT_TRUE(Finite(deep.x.Span()));
    EXPECT_TRUE(Finite(deep.y.Span()));
    // A few units in the last place apart.
    EXPECT_LE(deep.x.Span().max - deep.x.Span().min, 16 * (std::nextafter(2.0, 3.0) - 2.0));
    // Painting and zooming out still work.
    Render(view);
    for (int k = 0;
         k < 400 && view.chartLayout().x.Span().max - view.chartLayout().x.Span().min < 2; ++k) {
        Wheel(at, -120);
    }
    EXPECT_GT(view.chartLayout().x.Span().max - view.chartLayout().x.Span().min, 2.0);
    EXPECT_GT(Count(Render(view), view.chartLayout().plot, kFuchsia), 20);
}

TEST(ViewSpans, StayWithinTheFiniteDoubles) {
    struct Case {
        chart::TAxisSpan span;
        long double by;
    };
    for (const Case& c :
         {Case{{1, 4}, 1e308L}, Case{{1, 4}, -1e309L}, Case{{-DBL_MAX, DBL_MAX}, 1e300L},
          Case{{1e308, 1.5e308}, 1e308L}, Case{{0, 5e-324}, 1.0L}, Case{{1, 2}, INFINITY}}) {
        const chart::TAxisSpan s = chart::Shifted(c.span, c.by);
        EXPECT_TRUE(Finite(s)) << c.span.min << " by " << static_cast<double>(c.by);
    }
    EXPECT_FALSE(chart::Scaled({1, std::nextafter(1.0, 2.0)}, 1, 0.5L).has_value());
    const auto all = chart::Scaled({-1e308, 1e308}, 0, 10);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->min, -DBL_MAX);
    EXPECT_EQ(all->max, DBL_MAX);
}

// --- The readout --------------------------------------------------------------------------

TEST_F(Interaction, ReadoutGivesTheValuesAtTheNearestNodeOfAKnownRun) {
    Solve(chart, 1, 4, 2, 500);
    // Nodes 1 + 0.006 k; the first, the last, and nodes between.
    for (const double x : {1.0, 1.003, 2.5, 3.1, 4.0}) {
        Move(At(x, 30.0));
        const std::optional<double> cursor = view.readoutX();
        const std::optional<chart::TReadout> r = view.readout();
        ASSERT_TRUE(cursor && r) << x;
        // The node: the X of Series1 nearest to the cursor's X.
        const chart::TLineSeries& s1 = chart.Series(0);
        std::size_t best = 0;
        for (std::size_t i = 1; i < s1.Count(); ++i) {
            if (std::fabs(s1.XValue(i) - *cursor) < std::fabs(s1.XValue(best) - *cursor)) {
                best = i;
            }
        }
        EXPECT_TRUE(SameBits(r->node, s1.XValue(best))) << x;
        ASSERT_EQ(r->values.size(), 4u) << x;
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(r->values[k].series, k);
            EXPECT_TRUE(SameBits(r->values[k].y, chart.Series(k).YValue(best))) << x << " " << k;
            EXPECT_EQ(r->values[k].colour, chart.Series(k).ValueColor(best));
        }
        ASSERT_EQ(r->deltas.size(), 2u);
        EXPECT_EQ(r->deltas[0].value, chart.Series(0).YValue(best) - 2 * s1.XValue(best));
        EXPECT_EQ(r->deltas[1].value, chart.Series(1).YValue(best) - chart.Series(3).YValue(best));
    }
    // The last node: y1 about 8.030, 2x = 8; y2 about 54.265, e^x about 54.598.
    Move(At(4.0, 30.0));
    const std::optional<chart::TReadout> end = view.readout();
    ASSERT_TRUE(end);
    EXPECT_NEAR(end->deltas[0].value, 0.030, 1e-3);
    EXPECT_NEAR(end->deltas[1].value, -0.333, 1e-3);

    // A thin line marks the node, above the curves at the top of the plot.
    Move(At(2.5, 30.0));
    const chart::TChartLayout layout = view.chartLayout();
    const int column = static_cast<int>(layout.x.Pixel(view.readout()->node));
    const QImage shown = Render(view);
    const QImage plain = view.picture();
    EXPECT_NE(shown.pixel(column, layout.plot.top() + 2),
              plain.pixel(column, layout.plot.top() + 2));

    // Gone when the cursor leaves the plot or the widget.
    Move(QPoint(layout.plot.left() - 10, layout.plot.center().y()));
    EXPECT_FALSE(view.readout());
    Move(At(2.5, 30.0));
    ASSERT_TRUE(view.readout());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.readout());
    EXPECT_TRUE(SamePixels(Render(view), view.picture()));
    // The cursor may also come back without moving inside.
    const QPoint back = At(2.5, 30.0);
    const QPointF local(back);
    QEnterEvent enter(local, local, view.mapToGlobal(local));
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(view.readout());
}

// The nodes that the keys step along: distinct X of the run shown, from the first to the last,
// the neighbour first from an X that is no node; where the run is hidden, those of the first
// series shown, each X once however often it stands there.
TEST(StepNode, StepsAlongDistinctXOfTheRunShownAndStopsAtItsEnds) {
    TChart chart;
    core::CreateChart1(chart);
    for (const double x : {1.0, 2.0, 3.0}) {
        chart.Series(0).AddPoint(x, x, 0);
    }
    for (const double x : {0.0, 1.0, 1.0, 2.0, 2.5, 2.5, 4.0}) {
        chart.Series(2).AddPoint(x, x, 0);
    }
    const chart::TNodeSeries run{0, 1};
    chart::TViewOptions runHidden;
    runHidden.SetHidden(0, true);
    struct TCase {
        double from;
        long long steps;
        bool hidden;
        double node;
    };
    const TCase cases[] = {
        {1, 1, false, 2},   {1, 5, false, 3},    {3, -1, false, 2}, {3, -10, false, 1},
        {1.5, 1, false, 2}, {1.5, -1, false, 1}, {5, 1, false, 3},  {0, -1, false, 1},
        {2, 0, false, 2},   {1, 1, true, 2},     {2, 1, true, 2.5}, {2.5, 1, true, 4},
        {4, -2, true, 2},   {-1, 1, true, 0},    {0, -3, true, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.from << " by " << c.steps << (c.hidden ? " hidden" : ""));
        const chart::TViewOptions& options = c.hidden ? runHidden : chart::TViewOptions{};
        const std::optional<double> node = chart::StepNode(chart, c.from, c.steps, options, run);
        ASSERT_TRUE(node);
        EXPECT_EQ(*node, c.node);
    }
    EXPECT_EQ(chart::FirstNode(chart, {}, run), 1.0);
    EXPECT_EQ(chart::LastNode(chart, {}, run), 3.0);
    EXPECT_EQ(chart::NodePointCount(chart, {}, run), 3u);
    EXPECT_EQ(chart::FirstNode(chart, runHidden, run), 0.0);
    EXPECT_EQ(chart::LastNode(chart, runHidden, run), 4.0);
    EXPECT_EQ(chart::NodePointCount(chart, runHidden, run), 7u);
    EXPECT_FALSE(chart::StepNode(chart, std::nan(""), 1, {}, run));
    TChart empty;
    core::CreateChart1(empty);
    EXPECT_FALSE(chart::FirstNode(empty, {}, run));
    EXPECT_FALSE(chart::StepNode(empty, 1, 1, {}, run));
}

// Home, End, Page Down and Page Up step the readout along the nodes of the run shown: the box,
// its line at the node and the description follow, the arrow keys still do nothing, and the
// mouse takes the readout back.
TEST_F(Interaction, HomeEndAndPageKeysStepTheReadoutAlongTheRunShown) {
    view.setReadoutNodeSeries({0, 1});
    Solve(chart, 1, 4, 2, 500);
    // The run shown: 501 nodes from 0.5 to 2, while Series3 and Series4 hold both runs.
    Solve(chart, 0.5L, 2, 2, 500);
    const chart::TLineSeries& s1 = chart.Series(0);
    ASSERT_EQ(s1.Count(), 501u);
    struct TStep {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::size_t node; // position in Series1
    };
    const TStep steps[] = {
        {Qt::Key_PageDown, Qt::NoModifier, 0}, // without a readout: the first node
        {Qt::Key_PageDown, Qt::NoModifier, 1},
        {Qt::Key_PageDown, Qt::NoModifier, 2},
        {Qt::Key_PageUp, Qt::NoModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 51}, // a tenth of the run's 501 nodes
        {Qt::Key_Left, Qt::NoModifier, 51},          // the arrows do nothing
        {Qt::Key_Down, Qt::NoModifier, 51},
        {Qt::Key_End, Qt::NoModifier, 500},
        {Qt::Key_PageDown, Qt::NoModifier, 500}, // it stops at the last node
        {Qt::Key_PageUp, Qt::ControlModifier, 450},
        {Qt::Key_Home, Qt::NoModifier, 0},
        {Qt::Key_PageUp, Qt::NoModifier, 0}, // and at the first
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(testing::Message() << "key " << step.key << " to node " << step.node);
        QKeyEvent press(QEvent::KeyPress, step.key, step.modifiers);
        QApplication::sendEvent(&view, &press);
        EXPECT_TRUE(press.isAccepted());
        QKeyEvent release(QEvent::KeyRelease, step.key, step.modifiers);
        QApplication::sendEvent(&view, &release);
        ASSERT_TRUE(view.keyNode());
        EXPECT_TRUE(SameBits(*view.keyNode(), s1.XValue(step.node)));
        const std::optional<chart::TReadout> r = view.readout();
        ASSERT_TRUE(r);
        EXPECT_TRUE(SameBits(r->node, s1.XValue(step.node)));
        ASSERT_EQ(r->values.size(), 4u);
        EXPECT_TRUE(SameBits(r->values[0].y, s1.YValue(step.node)));
        // The box and the line at the node are drawn over the picture.
        EXPECT_FALSE(SamePixels(Render(view), view.picture()));
        // The description leads with the readout, once the events at hand are handled.
        QApplication::processEvents();
        EXPECT_TRUE(view.accessibleDescription().startsWith("At the node chosen by the keys: " +
                                                            view.readoutText()))
            << view.accessibleDescription().toStdString();
        EXPECT_TRUE(view.readoutText().contains(QLocale().toString(s1.XValue(step.node), 'g', 4)))
            << view.readoutText().toStdString();
    }
    // The mouse takes the readout back once it moves.
    Move(At(1.5, 3.0));
    EXPECT_FALSE(view.keyNode());
    EXPECT_NEAR(*view.readoutX(), 1.5, 0.01);
    // The focus leaving ends the keys' readout.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(&view, &end);
    ASSERT_TRUE(view.keyNode());
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&view, &out);
    EXPECT_FALSE(view.keyNode());
    QApplication::processEvents();
    EXPECT_FALSE(view.accessibleDescription().contains("chosen by the keys"));

    // In the error view the nodes are those of the differences; before any run, none.
    view.setErrorView(true);
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(&view, &home);
    ASSERT_TRUE(view.keyNode());
    EXPECT_TRUE(SameBits(*view.keyNode(), s1.XValue(0)));
    view.setErrorView(false);
    chart::TChart empty;
    chart::TChartView bare;
    bare.resize(400, 300);
    bare.setChart(&empty);
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(&bare, &first);
    EXPECT_TRUE(first.isAccepted());
    EXPECT_FALSE(bare.keyNode());
    EXPECT_FALSE(bare.readout());
}

// A screen reader hears each node the keys choose briefly, as a notification that appears
// anew (announcer.h); the focused chart's description leaves out what the mouse rests on, and
// ends with how to reach the chart and its keys.
TEST_F(Interaction, TheKeysNodeIsSpokenBrieflyAndTheFocusedSummaryHasNoCursorReadout) {
    view.setReadoutNodeSeries({0, 1});
    view.setWayIn([] { return QStringLiteral("From a button, the arrow keys lead here."); });
    Solve(chart, 1, 4, 2, 500);
    auto* announcer = view.findChild<chart::TAnnouncer*>();
    ASSERT_NE(announcer, nullptr);
    EXPECT_TRUE(announcer->isHidden());
    struct TSpoken {
        int key;
        const char* text;
    };
    const TSpoken steps[] = {
        {Qt::Key_Home, "X 1; Series1 2; Series2 2.7182818; y1 - 2x 0; y2 - e^x 0"},
        {Qt::Key_PageDown, "X 1.006; Series1 2.012; Series2 2.7345915; y1 - 2x 0; y2 - e^x "
                           "-4.902708e-05"},
        {Qt::Key_End, "X 4; Series1 8.030001; "},
    };
    for (const TSpoken& step : steps) {
        QKeyEvent press(QEvent::KeyPress, step.key, Qt::NoModifier);
        QApplication::sendEvent(&view, &press);
        EXPECT_TRUE(announcer->isVisible());
        EXPECT_TRUE(announcer->lastText().startsWith(step.text))
            << announcer->lastText().toStdString();
        // The exact curves are not in it: the run shown and its errors are.
        EXPECT_FALSE(announcer->lastText().contains("Series3"));
    }
    // The mouse over the plot; while the chart has not the focus its readout is described.
    view.setFocusPolicy(Qt::StrongFocus);
    Move(At(2.5, 5.0));
    QApplication::processEvents();
    EXPECT_TRUE(view.accessibleDescription().contains("Under the cursor: "));
    EXPECT_TRUE(view.accessibleDescription().endsWith(
        "From a button, the arrow keys lead here. Keys: Home, End, Page Down and Page Up read "
        "the nodes of the run; the Menu key or Shift+F10 opens the chart's menu with the "
        "exports, the study and the table of nodes."))
        << view.accessibleDescription().toStdString();
    QApplication::setActiveWindow(&view);
    view.setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(view.hasFocus());
    // Told at once, before a screen reader asks for it on the focus.
    EXPECT_FALSE(view.accessibleDescription().contains("Under the cursor"))
        << view.accessibleDescription().toStdString();
    EXPECT_TRUE(view.accessibleDescription().contains("From a button, the arrow keys lead here."));
}

// A new run ends the keys' readout: its node belonged to the run before, and would stay at
// the plot's edge or beyond it.
TEST_F(Interaction, ANewRunEndsTheKeysReadout) {
    view.setReadoutNodeSeries({0, 1});
    Solve(chart, 1, 4, 2, 500);
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(&view, &end);
    ASSERT_TRUE(view.keyNode());
    EXPECT_EQ(*view.keyNode(), 4.0);
    QApplication::processEvents();
    ASSERT_TRUE(view.accessibleDescription().contains("chosen by the keys"));

    Solve(chart, 0.5L, 2, 2, 500);
    EXPECT_FALSE(view.keyNode());
    QApplication::processEvents();
    EXPECT_FALSE(view.accessibleDescription().contains("chosen by the keys"))
        << view.accessibleDescription().toStdString();
    // The keys step along the new run.
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(&view, &home);
    ASSERT_TRUE(view.keyNode());
    EXPECT_EQ(*view.keyNode(), 0.5);
}

TEST_F(Interaction, ReadoutShowsOnlyTheSeriesThatHaveAPointAtTheNode) {
    Solve(chart, 1, 4, 2, 500);
    Solve(chart, 0.5L, 2, 2, 500);
    // Beyond 2 only the exact curves of the first run have nodes.
    Move(At(3.0, 30.0));
    const std::optional<chart::TReadout> r = view.readout();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->values.size(), 2u);
    EXPECT_EQ(r->values[0].series, 2u);
    EXPECT_EQ(r->values[1].series, 3u);
    EXPECT_TRUE(r->deltas.empty());
    // An empty chart reads nothing.
    TChart empty;
    EXPECT_FALSE(chart::ReadOut(empty, 1.0, {}));
}

// --- Copy and export ----------------------------------------------------------------------

TEST_F(Interaction, CsvReadsBackBitForBit) {
    Solve(chart, 1, 4, 2, 500);
    Solve(chart, 0.5L, 2, 2, 500);
    QTemporaryDir dir;
    const QString path = dir.filePath("points.csv");
    view.saveData(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::istringstream in(file.readAll().toStdString());
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "series,x,y");
    std::vector<std::size_t> index(4, 0);
    std::size_t rows = 0;
    while (std::getline(in, line)) {
        const std::size_t c1 = line.find(',');
        const std::size_t c2 = line.find(',', c1 + 1);
        ASSERT_NE(c2, std::string::npos) << line;
        const std::string name = line.substr(0, c1);
        ASSERT_EQ(name.rfind("Series", 0), 0u) << line;
        const std::size_t k = static_cast<std::size_t>(std::stoi(name.substr(6)) - 1);
        ASSERT_LT(k, 4u);
        const double x = std::strtod(line.c_str() + c1 + 1, nullptr);
        const double y = std::strtod(line.c_str() + c2 + 1, nullptr);
        ASSERT_LT(index[k], chart.Series(k).Count());
        EXPECT_TRUE(SameBits(x, chart.Series(k).XValue(index[k]))) << line;
        EXPECT_TRUE(SameBits(y, chart.Series(k).YValue(index[k]))) << line;
        ++index[k];
        ++rows;
    }
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(index[k], chart.Series(k).Count());
    }
    EXPECT_EQ(rows, 501u + 501u + 1002u + 1002u);
}

TEST(CsvText, QuotesNamesAndWritesEveryDoubleToReadBackExactly) {
    TChart chart;
    chart::TLineSeries& s = chart.AddSeries("plain");
    s.Title = "a, \"b\"";
    const double values[] = {0.1, -0.0, 5e-324, DBL_MAX, -DBL_MAX, 1.0 / 3, 2.0, 1e-310};
    for (double v : values) {
        s.AddXY(v, v, "", chart::clRed);
    }
    const std::string csv = chart::CsvText(chart);
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "series,x,y");
    EXPECT_NE(csv.find("\"a, \"\"b\"\"\",0.1,0.1\n"), std::string::npos) << csv;
    for (double v : values) {
        const std::string text = chart::ShortestText(v);
        EXPECT_TRUE(SameBits(std::strtod(text.c_str(), nullptr), v)) << text;
    }
    EXPECT_EQ(chart::ShortestText(0.1), "0.1");
    EXPECT_EQ(chart::ShortestText(2.0), "2");
    EXPECT_EQ(chart::ShortestText(-0.0), "-0");
    EXPECT_EQ(chart::TextWithin(2.50012, 0.002), "2.5");
    EXPECT_EQ(chart::TextWithin(1234.5678, 0.01), "1234.57");
}

TEST_F(Interaction, PngAndSvgAreWrittenAndLoad) {
    Solve(chart, 1, 4, 2, 500);
    QTemporaryDir dir;
    const QString png = dir.filePath("chart.png");
    const QString svg = dir.filePath("chart.svg");
    view.savePicture(png);
    view.savePicture(svg);

    QImage loaded;
    ASSERT_TRUE(loaded.load(png));
    const QImage picture = view.picture();
    EXPECT_EQ(loaded.size(), picture.size());
    EXPECT_TRUE(SamePixels(loaded, picture));
    EXPECT_GT(Count(loaded, view.chartLayout().plot, kFuchsia), 400);

    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox(), QRect(QPoint(0, 0), view.size()));
    QImage drawn(view.size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    renderer.render(&painter);
    painter.end();
    // The e^x line in its colour, give or take the smoothing of the renderer.
    int fuchsia = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb p = drawn.pixel(x, y);
            fuchsia += qRed(p) > 200 && qBlue(p) > 200 && qGreen(p) < 80;
        }
    }
    EXPECT_GT(fuchsia, 200);
}

TEST_F(Interaction, CopyPutsThePictureOnTheClipboard) {
    Solve(chart, 1, 4, 2, 500);
    QApplication::clipboard()->clear();
    view.copyPicture();
    const QImage image = QApplication::clipboard()->image();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(SamePixels(image, view.picture()));
}

TEST_F(Interaction, AFileThatCannotBeWrittenGivesAnErrorAndChangesNothing) {
    Solve(chart, 1, 4, 2, 500);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("folder.png"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("folder.svg"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("folder.csv"));
    const QStringList before = QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    // A folder that does not exist, and a folder where the file would go.
    for (const char* name : {"no/such/folder/chart", "folder"}) {
        for (const char* suffix : {".png", ".svg", ".csv"}) {
            const QString path = dir.filePath(QString::fromLatin1(name) + suffix);
            try {
                if (QString::fromLatin1(suffix) == ".csv") {
                    view.saveData(path);
                } else {
                    view.savePicture(path);
                }
                ADD_FAILURE() << "no error for " << path.toStdString();
            } catch (const chart::EWriteError& e) {
                EXPECT_EQ(
                    e.Message().rfind("Cannot write the file \"" + path.toStdString() + "\": ", 0),
                    0u)
                    << e.Message();
            }
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
    EXPECT_TRUE(QDir(dir.filePath("folder.png")).isEmpty());
    EXPECT_FALSE(view.isZoomed());
}

// --- The context menu ---------------------------------------------------------------------

TEST_F(Interaction, MenuEntriesDoWhatTheySay) {
    Solve(chart, 1, 4, 2, 500);
    QTemporaryDir dir;
    QStringList asked;
    view.setPathChooser([&](const QString& title, const QString& filter, const QString&) {
        asked << title;
        // Without a suffix the entry's own is added; with another, the entry still decides
        // what is written.
        return dir.filePath(filter.contains("svg")   ? "drawing"
                            : filter.contains("csv") ? "table"
                            : filter.contains("pdf") ? "document"
                                                     : "image.picture");
    });
    const QPoint centre = view.chartLayout().plot.center();

    QApplication::clipboard()->clear();
    {
        MenuAnswer menu(chart::TMenuEntry::CopyPicture);
        view.openContextMenu(centre);
        EXPECT_EQ(menu.seen, 1);
        // Reset is offered only while zoomed.
        EXPECT_EQ(menu.enabled, (std::vector<bool>{true, true, true, true, true, true, true, true,
                                                   true, true, false, true}));
    }
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
    for (const int entry : {chart::TMenuEntry::SavePng, chart::TMenuEntry::SaveSvg,
                            chart::TMenuEntry::SavePdf, chart::TMenuEntry::SaveData}) {
        MenuAnswer menu(entry);
        view.openContextMenu(centre);
    }
    EXPECT_EQ(asked.size(), 4);
    QImage image;
    EXPECT_TRUE(image.load(dir.filePath("image.picture"), "png"));
    EXPECT_TRUE(QSvgRenderer(dir.filePath("drawing.svg")).isValid());
    QFile pdf(dir.filePath("document.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    QFile csv(dir.filePath("table.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll().toStdString(), chart::CsvText(chart));

    // A cancelled dialog saves nothing.
    view.setPathChooser([](const QString&, const QString&, const QString&) { return QString(); });
    {
        MenuAnswer menu(chart::TMenuEntry::SavePng);
        view.openContextMenu(centre);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);

    Wheel(centre, 120);
    ASSERT_TRUE(view.isZoomed());
    {
        MenuAnswer menu(chart::TMenuEntry::ResetZoom);
        view.openContextMenu(centre);
        EXPECT_TRUE(menu.enabled.back());
    }
    EXPECT_FALSE(view.isZoomed());
}

TEST_F(Interaction, MenuKeyAndShiftF10OpenTheMenuWhenTheChartHasTheFocus) {
    Solve(chart, 1, 4, 2, 500);
    view.setFocus(Qt::TabFocusReason);
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        MenuAnswer menu(-1);
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&view, &press);
        EXPECT_TRUE(press.isAccepted());
        EXPECT_EQ(menu.seen, 1) << key;
    }
    // F10 alone is passed on.
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    QApplication::sendEvent(&view, &f10);
    EXPECT_FALSE(f10.isAccepted());
}

// --- What the screen shows beside the picture ---------------------------------------------

TEST_F(Interaction, ZoomedMarkAndFocusFrameShowOnScreenButNotInThePicture) {
    Solve(chart, 1, 4, 2, 500);
    const chart::TChartLayout layout = view.chartLayout();
    EXPECT_TRUE(SamePixels(Render(view), view.picture()));

    // Focus: the platform's frame along the edge.
    view.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(view.hasFocus());
    const QImage focused = Render(view);
    const QImage plain = view.picture();
    int changed = 0;
    for (int x = 0; x < view.width(); ++x) {
        changed += focused.pixel(x, 1) != plain.pixel(x, 1);
    }
    EXPECT_GT(changed, view.width() / 2);
    view.clearFocus();

    // Zoomed: a mark at the plot's upper left corner.
    Wheel(layout.plot.center(), 120);
    ASSERT_TRUE(view.isZoomed());
    const QRect corner(layout.plot.left() + 1, layout.plot.top() + 1, 200, 20);
    const QImage shown = Render(view);
    const QImage picture = view.picture();
    int differ = 0;
    for (int y = corner.top(); y <= corner.bottom(); ++y) {
        for (int x = corner.left(); x <= corner.right(); ++x) {
            differ += shown.pixel(x, y) != picture.pixel(x, y);
        }
    }
    EXPECT_GT(differ, 30);
    view.resetZoom();
    EXPECT_TRUE(SamePixels(Render(view), view.picture()));
}

TEST_F(Interaction, AZoomDragDrawsItsRectangleOverTheUnchangedPicture) {
    Solve(chart, 1, 4, 2, 500);
    const QImage before = view.picture().convertToFormat(QImage::Format_RGB32);
    const QRect plot = view.chartLayout().plot;
    const QPoint from = plot.center() - QPoint(80, 50);
    const QPoint to = plot.center() + QPoint(80, 50);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
    Move(to, Qt::LeftButton);
    const QImage during = Render(view);
    EXPECT_FALSE(view.readout());
    // Outside the rectangle's outline nothing changed.
    int differ = 0;
    const QRect band = QRect(from, to).normalized();
    for (int y = 0; y < during.height(); ++y) {
        for (int x = 0; x < during.width(); ++x) {
            // A stroked rectangle covers one more row and column.
            const QRect outline = band.adjusted(0, 0, 1, 1);
            const bool edge = (x == outline.left() || x == outline.right() || y == outline.top() ||
                               y == outline.bottom()) &&
                              outline.contains(x, y);
            if (!edge) {
                differ += during.pixel(x, y) != before.pixel(x, y);
            }
        }
    }
    EXPECT_EQ(differ, 0);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_TRUE(view.isZoomed());
}

} // namespace
