// SPDX-License-Identifier: MIT
// What the chart view gives the study's chart: a logarithmic X axis, a dashed line, and the
// entries of its owner's in the context menu.
#include "chart/model/series.h"
#include "chart/render/chart_description.h"
#include "chart/widget/chart_view.h"
#include "view_test_support.h"

#include <QMenu>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class StudyView : public testing::Test {
protected:
    void SetUp() override {
        rt::fpu::Initialise();
        QLocale::setDefault(QLocale::c());
        chart.AddSeries("A").SeriesColor = chart::clRed;
        view.resize(600, 400);
        view.setChart(&chart);
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    chart::TChart chart;
    chart::TChartView view;
};

TEST_F(StudyView, LogarithmicXAxisSpacesDecadesEvenly) {
    for (const double x : {0.001, 0.01, 0.1, 1.0}) {
        chart.Series(0).AddPoint(x, 1 + x, chart::clRed);
    }
    view.setLogarithmicX(true);
    const chart::TChartLayout& layout = view.chartLayout();
    ASSERT_TRUE(layout.hasData);
    EXPECT_EQ(layout.XPixel(0.001), layout.plot.left());
    EXPECT_EQ(layout.XPixel(1.0), layout.plot.right());
    const std::int64_t a = layout.XPixel(0.001), b = layout.XPixel(0.01), c = layout.XPixel(0.1);
    EXPECT_LE(std::abs((b - a) - (c - b)), 1);
    // Ticks at the decades, labelled by their values.
    QStringList labels;
    for (const chart::TTick& t : layout.xTicks) {
        labels << t.text;
    }
    EXPECT_TRUE(labels.contains("0.01")) << labels.join(' ').toStdString();
    EXPECT_TRUE(labels.contains("0.1"));
    // Back from a column to the value.
    EXPECT_NEAR(std::log10(layout.XValue(static_cast<double>(b))), -2, 0.01);
    // The line goes through the points' columns.
    const QImage image = Render(view);
    EXPECT_GT(Count(image,
                    QRect(static_cast<int>(b) - 1, layout.plot.top(), 3, layout.plot.height()),
                    kRed),
              0);
    EXPECT_TRUE(chart::DescribeChart(chart, layout, false, {}).contains("X axis logarithmic"));
    // A point at X <= 0 is left out, and the plot says so.
    chart.Series(0).AddPoint(-1, 1, chart::clRed);
    EXPECT_TRUE(view.chartLayout().leftOut);
    EXPECT_EQ(view.chartLayout().XPixel(0.001), view.chartLayout().plot.left());
    view.setLogarithmicX(false);
    EXPECT_FALSE(view.chartLayout().leftOut);
}

TEST_F(StudyView, ADashedLineHasGapsSolidHasNone) {
    // A red line across at Y = 1, and a blue one that gives the Y axis its span.
    chart.Series(0).AddPoint(0, 1, chart::clRed);
    chart.Series(0).AddPoint(10, 1, chart::clRed);
    chart::TLineSeries& span = chart.AddSeries("B");
    span.AddPoint(0, 0, chart::clBlue);
    span.AddPoint(0, 2, chart::clBlue);
    const auto runs = [this](const QImage& image) {
        const chart::TChartLayout& layout = view.chartLayout();
        const int row = static_cast<int>(layout.YPixel(1));
        int red = 0, longest = 0, run = 0;
        for (int x = layout.plot.left() + 5; x < layout.plot.right() - 5; ++x) {
            const bool on = Count(image, QRect(x, row - 1, 1, 3), kRed) > 0;
            red += on;
            run = on ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return std::pair{red, longest};
    };
    const auto [solidRed, solidLongest] = runs(Render(view));
    EXPECT_GT(solidRed, 300);
    EXPECT_EQ(solidRed, solidLongest);
    chart.Series(0).LinePen.Style = chart::psDash;
    view.setGrid(true); // a new picture
    const auto [dashedRed, dashedLongest] = runs(Render(view));
    EXPECT_GT(dashedRed, solidRed / 3);
    EXPECT_LT(dashedLongest, solidLongest / 4);
}

TEST_F(StudyView, TheOwnersEntriesComeLastAndCallBack) {
    chart.Series(0).AddPoint(1, 1, chart::clRed);
    chart.Series(0).AddPoint(2, 2, chart::clRed);
    int chosen = 0;
    int asked = 0;
    view.addMenuEntry([&] { return QStringLiteral("First\u2026"); }, [&] { chosen = 1; });
    view.addMenuEntry(
        [&] {
            ++asked;
            return QString("Second %1").arg(asked);
        },
        [&] { chosen = 2; });
    // Reads the menu's entries, then picks the second of the owner's.
    QStringList texts;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) {
            return;
        }
        poll.stop();
        for (QAction* a : menu->actions()) {
            texts << a->text();
            if (a->data().toInt() == chart::OwnerEntry + 1) {
                menu->setActiveAction(a);
            }
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    poll.start();
    view.openContextMenu(view.chartLayout().plot.center());
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(asked, 1);
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts[texts.size() - 2], "First\u2026");
    EXPECT_EQ(texts.back(), "Second 1");
    {
        MenuAnswer pick(chart::OwnerEntry);
        view.openContextMenu(view.chartLayout().plot.center());
    }
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(asked, 2); // the text asked for at each opening
}

} // namespace

namespace {

// A series whose pointer is visible has each point marked by a filled box of 5 by 5 pixels in
// its colour, in the picture and in its legend row; without it only the line is drawn.
TEST_F(StudyView, PointMarkersOfASeriesWhosePointerIsVisible) {
    chart::TLineSeries& s = chart.Series(0);
    for (const double x : {1.0, 2.0, 3.0}) {
        s.AddPoint(x, x, chart::clRed);
    }
    const auto block = [&](const QImage& image) {
        const chart::TChartLayout& layout = view.chartLayout();
        const QPoint at(static_cast<int>(layout.XPixel(2.0)), static_cast<int>(layout.YPixel(2.0)));
        return Count(image, QRect(at.x() - 2, at.y() - 2, 5, 5), kRed);
    };
    const QImage plain = Render(view);
    EXPECT_LT(block(plain), 25);
    s.Pointer.Visible = true;
    view.update();
    view.resetZoom();
    const QImage marked = Render(view);
    EXPECT_EQ(block(marked), 25);
    // In the legend row too: more red there than the line alone gives.
    const QRect row = view.chartLayout().legendRows.at(0).box;
    EXPECT_GT(Count(marked, row, kRed), Count(plain, row, kRed));
}

} // namespace
