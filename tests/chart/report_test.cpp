// SPDX-License-Identifier: MIT
// The chart widget as a report of a run, on the offscreen platform: the readout of the newest
// run, the error view, hiding series, the logarithmic Y axis and the grid, and the pictures and
// drawings it saves.
#include "chart/io/file_writer.h"
#include "chart/model/readout.h"
#include "chart/model/series.h"
#include "chart/render/chart_layout.h"
#include "chart/widget/chart_view.h"
#include "view_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMap>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using chart::TChart;
using chart::TLineSeries;

const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kGrid = qRgb(0xDC, 0xDC, 0xDC);
const QRgb kZero = qRgb(0x80, 0x80, 0x80);
const QRgb kCurve[4] = {kRed, kBlue, kGreen, kFuchsia};

const std::string kError1 = "y1 \u2212 2x";
const std::string kError2 = "y2 \u2212 e^x";

// The newest Y of the series at exactly that X: the last point with it in list order, found by
// walking every point.
std::optional<double> NewestAt(const TLineSeries& s, double x) {
    std::optional<double> y;
    for (std::size_t i = 0; i < s.Count(); ++i) {
        if (s.XValue(i) == x) {
            y = s.YValue(i);
        }
    }
    return y;
}

// Near a curve's colour, as a renderer that smooths its lines leaves it.
bool Reddish(QRgb p) {
    return qRed(p) > 200 && qGreen(p) < 170 && qBlue(p) < 170 &&
           std::abs(qGreen(p) - qBlue(p)) < 40;
}
bool Fuchsialike(QRgb p) {
    return qRed(p) > 200 && qBlue(p) > 200 && qGreen(p) < 170;
}

int Differing(const QImage& a, const QImage& b, const QRect& area) {
    const QImage ra = a.convertToFormat(QImage::Format_RGB32);
    const QImage rb = b.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            n += ra.pixel(x, y) != rb.pixel(x, y);
        }
    }
    return n;
}

// Chart1's model in a shown view set up as the main window sets up its chart: the readout
// compares the numerical solution with the exact one at the nodes of the run shown.
class Report : public Chart1Model {
protected:
    void SetUp() override {
        Chart1Model::SetUp();
        view.setReadoutDifferences({{kError1, 0, 2}, {kError2, 1, 3}});
        view.setReadoutNodeSeries({0, 1});
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // A move onto a place; by way of its neighbour, as a move to where the cursor already
    // stands is dropped, and a click may have left the view's idea of it elsewhere.
    void Hover(QPoint at) {
        QTest::mouseMove(&view, at + QPoint(1, 0));
        QTest::mouseMove(&view, at);
        QApplication::processEvents();
    }

    // Columns across the plot, from its left edge to its right one.
    std::vector<QPoint> AcrossThePlot(int count = 9) const {
        const QRect plot = view.chartLayout().plot;
        std::vector<QPoint> at;
        for (int k = 0; k < count; ++k) {
            at.push_back(
                QPoint(plot.left() + (plot.width() - 1) * k / (count - 1), plot.center().y()));
        }
        return at;
    }

    // The Series1 X nearest to x.
    double NearestSeries1X(double x) const {
        const TLineSeries& s1 = chart.Series(0);
        std::size_t best = 0;
        for (std::size_t i = 1; i < s1.Count(); ++i) {
            if (std::fabs(s1.XValue(i) - x) < std::fabs(s1.XValue(best) - x)) {
                best = i;
            }
        }
        return s1.XValue(best);
    }

    // Every series' colour in the plot of the picture.
    std::vector<int> CurvePixels(const QImage& image) const {
        const QRect plot = view.chartLayout().plot;
        std::vector<int> n;
        for (const QRgb c : kCurve) {
            n.push_back(Count(image, plot, c));
        }
        return n;
    }
};

// --- The readout of the newest run ----------------------------------------------------------

struct RunsCase {
    const char* name;
    std::vector<std::uint16_t> nodes; // one run over [1, 4] with two equations for each
};

void PrintTo(const RunsCase& c, std::ostream* os) {
    *os << c.name;
}

class NewestRun : public Report, public testing::WithParamInterface<RunsCase> {};

TEST_P(NewestRun, ReadoutAcrossThePlotGivesEverySeriesAndTheErrorsAtItsNodes) {
    for (const std::uint16_t n : GetParam().nodes) {
        Solve(chart, 1, 4, 2, n);
    }
    ASSERT_EQ(chart.Series(0).Count(), GetParam().nodes.back() + 1u);
    for (const QPoint at : AcrossThePlot(13)) {
        Hover(at);
        const std::optional<double> cursor = view.readoutX();
        const std::optional<chart::TReadout> r = view.readout();
        ASSERT_TRUE(cursor && r) << at.x();
        // The node: the newest run's X nearest to the cursor.
        EXPECT_EQ(r->node, NearestSeries1X(*cursor)) << at.x();
        ASSERT_EQ(r->values.size(), 4u) << at.x();
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(r->values[k].series, k);
            const std::optional<double> y = NewestAt(chart.Series(k), r->node);
            ASSERT_TRUE(y);
            EXPECT_EQ(r->values[k].y, *y) << at.x() << " series " << k;
        }
        ASSERT_EQ(r->deltas.size(), 2u) << at.x();
        EXPECT_EQ(r->deltas[0].label, kError1);
        EXPECT_EQ(r->deltas[1].label, kError2);
        EXPECT_EQ(r->deltas[0].value,
                  *NewestAt(chart.Series(0), r->node) - *NewestAt(chart.Series(2), r->node))
            << at.x();
        EXPECT_EQ(r->deltas[1].value,
                  *NewestAt(chart.Series(1), r->node) - *NewestAt(chart.Series(3), r->node))
            << at.x();
        // The text names both errors.
        const QString text = view.readoutText();
        EXPECT_TRUE(text.contains(QString::fromStdString(kError1))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString(kError2))) << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, NewestRun,
                         testing::Values(RunsCase{"CoarseFineCoarse", {500, 2000, 500}},
                                         RunsCase{"FineAfterCoarse", {500, 2000}},
                                         RunsCase{"Widest", {65535}}),
                         [](const testing::TestParamInfo<RunsCase>& info) {
                             return std::string(info.param.name);
                         });

// --- The error view -------------------------------------------------------------------------

class ErrorView : public Report {
protected:
    // The shown chart holds, for each difference, the minuend's Y less the subtrahend's newest
    // Y at every node of the minuend; in magnitudes on request.
    void ExpectErrorsOfTheRun(std::size_t nodes, bool magnitude) {
        const TChart& shown = view.shownChart();
        ASSERT_NE(&shown, &chart);
        ASSERT_EQ(shown.SeriesCount(), 2u);
        EXPECT_EQ(shown.Series(0).DisplayName(), magnitude ? "|" + kError1 + "|" : kError1);
        EXPECT_EQ(shown.Series(1).DisplayName(), magnitude ? "|" + kError2 + "|" : kError2);
        const std::pair<std::size_t, std::size_t> pairs[2] = {{0, 2}, {1, 3}};
        for (std::size_t k = 0; k < 2; ++k) {
            const TLineSeries& e = shown.Series(k);
            const TLineSeries& minuend = chart.Series(pairs[k].first);
            ASSERT_EQ(e.Count(), nodes) << k;
            ASSERT_EQ(minuend.Count(), nodes) << k;
            for (std::size_t i = 0; i < nodes; ++i) {
                const double x = minuend.XValue(i);
                const double d = minuend.YValue(i) - *NewestAt(chart.Series(pairs[k].second), x);
                ASSERT_EQ(e.XValue(i), x) << k << " " << i;
                ASSERT_EQ(e.YValue(i), magnitude ? std::fabs(d) : d) << k << " " << i;
            }
        }
    }
};

TEST_F(ErrorView, ShowsTheErrorsOfTheRunShownInRedAndBlueWithAZeroLine) {
    Solve(chart, 1, 4, 2, 500);
    Solve(chart, 1, 4, 2, 200);
    view.setErrorView(true);
    ASSERT_TRUE(view.errorView());
    ExpectErrorsOfTheRun(201, false);

    const chart::TChartLayout layout = view.chartLayout();
    const QImage image = view.picture();
    const std::vector<int> curves = CurvePixels(image);
    EXPECT_GT(curves[0], 100) << "y1 error in red";
    EXPECT_GT(curves[1], 100) << "y2 error in blue";
    EXPECT_EQ(curves[2], 0);
    EXPECT_EQ(curves[3], 0);
    // The Y axis is the errors' own: y2's reaches some -0.8 at 4, y1's stays above zero.
    EXPECT_LT(layout.y.Span().min, -0.5);
    EXPECT_GT(layout.y.Span().max, 0.0);
    EXPECT_LT(layout.y.Span().max, 0.5);
    // The zero line, dashed across the plot.
    const int zero = static_cast<int>(layout.y.Pixel(0.0));
    ASSERT_GT(zero, layout.plot.top());
    ASSERT_LT(zero, layout.plot.bottom());
    EXPECT_GT(Count(image, QRect(layout.plot.left(), zero, layout.plot.width(), 1), kZero),
              layout.plot.width() / 4);
    // The legend has a row for each error, with its text.
    ASSERT_EQ(layout.legendRows.size(), 2u);
    for (const chart::TLegendRow& row : layout.legendRows) {
        EXPECT_GT(CountWhere(image, row.box, Dark), 20) << row.series;
    }
    EXPECT_NE(Render(view).pixel(layout.legendRows[0].box.left() + 10,
                                 layout.legendRows[0].box.center().y()),
              Render(view).pixel(layout.legendRows[1].box.left() + 10,
                                 layout.legendRows[1].box.center().y()));

    // Hovering reads the errors out at the run's nodes.
    for (const QPoint at : AcrossThePlot()) {
        Hover(at);
        const std::optional<chart::TReadout> r = view.readout();
        ASSERT_TRUE(r) << at.x();
        EXPECT_EQ(r->node, NearestSeries1X(*view.readoutX()));
        ASSERT_EQ(r->values.size(), 2u) << at.x();
        EXPECT_EQ(r->values[0].y, *NewestAt(view.shownChart().Series(0), r->node));
        EXPECT_EQ(r->values[1].y, *NewestAt(view.shownChart().Series(1), r->node));
        EXPECT_EQ(r->values[0].y,
                  *NewestAt(chart.Series(0), r->node) - *NewestAt(chart.Series(2), r->node));
        EXPECT_TRUE(view.readoutText().contains(QString::fromStdString(kError2)));
    }

    // A run while the view is on shows that run's errors.
    Solve(chart, 1, 4, 2, 2000);
    ExpectErrorsOfTheRun(2001, false);
    Solve(chart, 0.5L, 2, 2, 300);
    ExpectErrorsOfTheRun(301, false);
    EXPECT_NEAR(view.chartLayout().x.Span().min, 0.5, 1e-12);
    EXPECT_NEAR(view.chartLayout().x.Span().max, 2.0, 1e-12);
}

TEST_F(ErrorView, TheMenuEntryTurnsItOnAndOff) {
    Solve(chart, 1, 4, 2, 500);
    const QImage before = view.picture();
    const QPoint centre = view.chartLayout().plot.center();
    {
        MenuAnswer menu(chart::TMenuEntry::ShowErrors);
        view.openContextMenu(centre);
        EXPECT_EQ(menu.seen, 1);
    }
    EXPECT_TRUE(view.errorView());
    ExpectErrorsOfTheRun(501, false);
    EXPECT_EQ(CurvePixels(view.picture())[3], 0);
    {
        MenuAnswer menu(chart::TMenuEntry::ShowErrors);
        view.openContextMenu(centre);
    }
    EXPECT_FALSE(view.errorView());
    EXPECT_EQ(&view.shownChart(), &chart);
    EXPECT_EQ(Differing(view.picture(), before, view.rect()), 0);
}

TEST_F(ErrorView, OnALogarithmicAxisShowsMagnitudes) {
    Solve(chart, 1, 4, 2, 500);
    view.setLogarithmicY(true);
    view.setErrorView(true);
    ExpectErrorsOfTheRun(501, true);
    const chart::TChartLayout layout = view.chartLayout();
    EXPECT_TRUE(layout.options.logY);
    // The errors' magnitudes, from about 1e-4 to 1: a span of logarithms.
    EXPECT_LT(layout.y.Span().min, -2);
    EXPECT_GT(layout.y.Span().max, -1);
    EXPECT_LT(layout.y.Span().max, 0.5);
    const std::vector<int> curves = CurvePixels(view.picture());
    EXPECT_GT(curves[0], 100);
    EXPECT_GT(curves[1], 100);
    // Back on a linear axis, the signed errors again.
    view.setLogarithmicY(false);
    ExpectErrorsOfTheRun(501, false);
}

TEST_F(ErrorView, HidingAnErrorLeavesTheChartsSeriesAlone) {
    Solve(chart, 1, 4, 2, 500);
    view.setErrorView(true);
    view.setSeriesHidden(1, true);
    EXPECT_TRUE(view.isSeriesHidden(1));
    EXPECT_EQ(CurvePixels(view.picture())[1], 0);
    EXPECT_GT(CurvePixels(view.picture())[0], 100);
    view.setErrorView(false);
    EXPECT_FALSE(view.isSeriesHidden(1));
    EXPECT_GT(CurvePixels(view.picture())[1], 10);
    view.setErrorView(true);
    EXPECT_TRUE(view.isSeriesHidden(1));
}

TEST_F(ErrorView, FewerDifferencesLeaveNoStaleCurve) {
    Solve(chart, 1, 4, 2, 500);
    view.setErrorView(true);
    ASSERT_EQ(view.shownChart().SeriesCount(), 2u);
    view.setReadoutDifferences({{kError1, 0, 2}});
    EXPECT_EQ(view.chartLayout().legendRows.size(), 1u);
    EXPECT_EQ(CurvePixels(view.picture())[1], 0) << "the y2 error is no longer asked for";
}

// --- Hiding a series ------------------------------------------------------------------------

enum class Way { LegendClick, DigitKey, Menu };

struct HideCase {
    std::size_t series;
    Way way;
};

std::string HideName(const testing::TestParamInfo<HideCase>& info) {
    const char* way = info.param.way == Way::LegendClick ? "LegendClick"
                      : info.param.way == Way::DigitKey  ? "DigitKey"
                                                         : "Menu";
    return "Series" + std::to_string(info.param.series + 1) + "By" + way;
}

class Hiding : public Report, public testing::WithParamInterface<HideCase> {
protected:
    void Toggle() {
        const std::size_t i = GetParam().series;
        switch (GetParam().way) {
        case Way::LegendClick:
            QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier,
                              view.chartLayout().legendRows.at(i).box.center());
            break;
        case Way::DigitKey:
            view.setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(view.hasFocus());
            QTest::keyClick(&view, static_cast<char>('1' + i));
            break;
        case Way::Menu: {
            MenuAnswer menu(chart::TMenuEntry::ShowSeries + static_cast<int>(i));
            view.openContextMenu(view.chartLayout().plot.center());
            EXPECT_EQ(menu.seen, 1);
            break;
        }
        }
    }

    // The greatest Y of the series shown, by walking their points.
    double ShownYMax() const {
        double max = -INFINITY;
        for (std::size_t k = 0; k < 4; ++k) {
            if (!view.isSeriesHidden(k)) {
                chart.Series(k).ForEach(
                    [&](double, double y, chart::TColor) { max = std::max(max, y); });
            }
        }
        return max;
    }
};

TEST_P(Hiding, TakesTheSeriesOutOfThePictureAxesAndReadoutUntilShownAgain) {
    const std::size_t i = GetParam().series;
    // Few nodes: the numerical curves stand apart from the exact ones, every colour shows.
    Solve(chart, 1, 4, 2, 20);
    const QImage before = view.picture();
    const std::vector<int> shown = CurvePixels(before);
    for (std::size_t k = 0; k < 4; ++k) {
        ASSERT_GT(shown[k], 30) << "series " << k << " before hiding";
    }
    const QRect row = view.chartLayout().legendRows.at(i).box;

    Toggle();
    ASSERT_TRUE(view.isSeriesHidden(i));
    const auto expectHidden = [&](const char* after) {
        const QImage image = view.picture();
        const std::vector<int> now = CurvePixels(image);
        for (std::size_t k = 0; k < 4; ++k) {
            if (k == i) {
                EXPECT_EQ(now[k], 0) << after << ": series " << k;
            } else {
                EXPECT_GT(now[k], 30) << after << ": series " << k;
            }
        }
        // The axes are those of the series shown.
        EXPECT_DOUBLE_EQ(view.chartLayout().y.Span().max, ShownYMax()) << after;
        // The legend row is grey and struck through.
        EXPECT_GT(Differing(image, before, row), 20) << after;
        EXPECT_GT(Count(image, row, qRgb(0x90, 0x90, 0x90)),
                  Count(before, row, qRgb(0x90, 0x90, 0x90)) + 10)
            << after;
        EXPECT_LT(CountWhere(image, row, Dark), CountWhere(before, row, Dark)) << after;
        // The readout skips it and still gives both errors.
        Hover(view.chartLayout().plot.center());
        const std::optional<chart::TReadout> r = view.readout();
        ASSERT_TRUE(r) << after;
        EXPECT_EQ(r->values.size(), 3u) << after;
        for (const chart::TReadoutValue& v : r->values) {
            EXPECT_NE(v.series, i) << after;
        }
        EXPECT_EQ(r->deltas.size(), 2u) << after;
        EXPECT_FALSE(view.readoutText().contains(
            QString::fromStdString(chart.Series(i).DisplayName()) + QLatin1Char(' ')))
            << view.readoutText().toStdString();
        // The model keeps it as it was.
        EXPECT_TRUE(chart.Series(i).Active);
        EXPECT_GT(chart.Series(i).Count(), 0u);
    };
    expectHidden("hidden");
    EXPECT_EQ(chart.Series(i).Count(), 21u);

    Solve(chart, 1, 4, 2, 20);
    EXPECT_TRUE(view.isSeriesHidden(i));
    expectHidden("a run");
    view.resetZoom();
    EXPECT_TRUE(view.isSeriesHidden(i));
    expectHidden("reset zoom");

    // The same way shows it again: the picture of the same run as before.
    Toggle();
    EXPECT_FALSE(view.isSeriesHidden(i));
    EXPECT_EQ(Differing(view.picture(), before, view.rect()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    EachSeries, Hiding,
    testing::Values(HideCase{0, Way::LegendClick}, HideCase{1, Way::LegendClick},
                    HideCase{2, Way::LegendClick}, HideCase{3, Way::LegendClick},
                    HideCase{0, Way::DigitKey}, HideCase{1, Way::DigitKey},
                    HideCase{2, Way::DigitKey}, HideCase{3, Way::DigitKey}, HideCase{0, Way::Menu},
                    HideCase{1, Way::Menu}, HideCase{2, Way::Menu}, HideCase{3, Way::Menu}),
    HideName);

TEST_F(Report, HidingTheCurvesOfEToTheXLeavesTheAxisOfTheStraightLines) {
    Solve(chart, 1, 4, 2, 500);
    EXPECT_NEAR(view.chartLayout().y.Span().max, std::exp(4.0), 1e-9);
    view.setSeriesHidden(3, true);
    view.setSeriesHidden(1, true);
    EXPECT_NEAR(view.chartLayout().y.Span().max, 8.0, 0.1);
    EXPECT_NEAR(view.chartLayout().y.Span().min, 2.0, 1e-12);
    // Every series hidden: no data, no readout.
    view.setSeriesHidden(0, true);
    view.setSeriesHidden(2, true);
    EXPECT_FALSE(view.chartLayout().hasData);
    Hover(view.chartLayout().plot.center());
    EXPECT_FALSE(view.readout());
    // A digit beyond the series is passed on.
    view.setFocus(Qt::TabFocusReason);
    QKeyEvent five(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    QApplication::sendEvent(&view, &five);
    EXPECT_FALSE(five.isAccepted());
}

// --- The logarithmic Y axis and the grid ----------------------------------------------------

TEST_F(Report, LogarithmicAxisTicksAtOneTwoFiveOfEachDecade) {
    Solve(chart, 1, 4, 2, 500);
    view.setLogarithmicY(true);
    const chart::TChartLayout layout = view.chartLayout();
    ASSERT_TRUE(layout.options.logY);
    EXPECT_FALSE(layout.leftOut);
    EXPECT_NEAR(layout.y.Span().min, std::log10(2.0), 1e-12);
    EXPECT_NEAR(layout.y.Span().max, std::log10(std::exp(4.0)), 1e-9);
    QStringList texts;
    for (const chart::TTick& t : layout.yTicks) {
        texts << t.text;
        bool ok = false;
        const double v = t.text.toDouble(&ok);
        ASSERT_TRUE(ok) << t.text.toStdString();
        EXPECT_NEAR(static_cast<double>(t.pixel), static_cast<double>(layout.YPixel(v)), 1.0)
            << t.text.toStdString();
    }
    EXPECT_EQ(texts, (QStringList{"2", "5", "10", "20", "50"}));
    // A decade takes the same height wherever it stands.
    EXPECT_NEAR(static_cast<double>(layout.YPixel(2) - layout.YPixel(20)),
                static_cast<double>(layout.YPixel(5) - layout.YPixel(50)), 1.0);
    // The curves still show.
    const std::vector<int> curves = CurvePixels(view.picture());
    EXPECT_GT(curves[2], 100);
    EXPECT_GT(curves[3], 100);

    // It stays across runs, and the menu entry turns it off and on.
    Solve(chart, 0.5L, 2, 2, 100);
    EXPECT_TRUE(view.logarithmicY());
    EXPECT_TRUE(view.chartLayout().options.logY);
    EXPECT_NEAR(view.chartLayout().y.Span().min, 0.0, 1e-12); // 2x at 0.5
    for (const bool expected : {false, true}) {
        MenuAnswer menu(chart::TMenuEntry::LogarithmicY);
        view.openContextMenu(view.chartLayout().plot.center());
        EXPECT_EQ(view.logarithmicY(), expected);
        EXPECT_EQ(view.chartLayout().options.logY, expected);
    }
}

TEST_F(Report, LogarithmicAxisLeavesOutValuesNotAboveZeroAndSaysSo) {
    // x from -2 to -1: y1 and 2x below zero, y2 and e^x above it; the exact curves keep an
    // earlier run above zero.
    Solve(chart, 1, 4, 2, 100);
    Solve(chart, -2, -1, 2, 100);
    ASSERT_EQ(chart.Series(0).Count(), 101u);
    ASSERT_LT(chart.Series(0).YRange().max, 0);
    const QImage linear = view.picture();
    view.setLogarithmicY(true);
    const chart::TChartLayout layout = view.chartLayout();
    EXPECT_TRUE(layout.leftOut);
    // The span: e^-2 to e^4 of the positive values only.
    EXPECT_NEAR(layout.y.Span().min, std::log10(std::exp(-2.0)), 1e-9);
    EXPECT_NEAR(layout.y.Span().max, std::log10(std::exp(4.0)), 1e-9);
    const QImage image = view.picture();
    const std::vector<int> curves = CurvePixels(image);
    EXPECT_EQ(curves[0], 0) << "y1 is below zero throughout";
    // y2 lies under e^x on so short an interval.
    EXPECT_GT(curves[1] + curves[3], 50);
    EXPECT_GT(curves[2], 20) << "2x of the earlier run";
    EXPECT_GT(curves[3], 50);
    // The note at the plot's lower left.
    const QRect corner(layout.plot.left() + 2, layout.plot.bottom() - 30, 200, 28);
    EXPECT_GT(CountWhere(image, corner, Dark), 30);
    EXPECT_GT(Differing(image, linear, corner), 100);
    // It stays across runs; a run of positive values only takes the note away.
    Solve(chart, -2, -1, 2, 50);
    EXPECT_TRUE(view.chartLayout().leftOut);
    for (std::size_t k = 0; k < 4; ++k) {
        chart.Series(k).Clear();
    }
    Solve(chart, 1, 4, 2, 50);
    EXPECT_TRUE(view.logarithmicY());
    EXPECT_FALSE(view.chartLayout().leftOut);
    EXPECT_EQ(CountWhere(view.picture(), corner, Dark), 0);
}

TEST_F(Report, LogarithmicAxisOverAZeroCrossingRun) {
    // From -1 to 1 y1 and 2x change sign: whatever the solver makes of x = 0, the view stays
    // finite and leaves the values not above zero out.
    try {
        Solve(chart, -1, 1, 2, 500);
    } catch (const std::exception&) {
        // The run may end where it divides by x = 0; the nodes before stay.
    }
    ASSERT_GT(chart.Series(0).Count(), 1u);
    view.setLogarithmicY(true);
    const chart::TChartLayout layout = view.chartLayout();
    EXPECT_TRUE(layout.leftOut);
    EXPECT_TRUE(std::isfinite(layout.y.Span().min));
    EXPECT_TRUE(std::isfinite(layout.y.Span().max));
    EXPECT_GT(CurvePixels(view.picture())[3], 50);
}

struct GridCase {
    const char* name;
    bool logY;
};

class Grid : public Report, public testing::WithParamInterface<GridCase> {};

TEST_P(Grid, LightLinesAtTheTicksOnlyWhileOn) {
    Solve(chart, 1, 4, 2, 500);
    view.setLogarithmicY(GetParam().logY);
    const QRect plot = view.chartLayout().plot;
    EXPECT_EQ(Count(view.picture(), plot, kGrid), 0);
    view.setGrid(true);
    const chart::TChartLayout layout = view.chartLayout();
    const QImage image = view.picture();
    int rows = 0;
    for (const chart::TTick& t : layout.yTicks) {
        const int py = static_cast<int>(t.pixel);
        if (py > plot.top() && py < plot.bottom()) {
            ++rows;
            EXPECT_GT(Count(image, QRect(plot.left(), py, plot.width(), 1), kGrid),
                      plot.width() * 3 / 4)
                << t.text.toStdString();
        }
    }
    EXPECT_GE(rows, 3);
    int columns = 0;
    for (const chart::TTick& t : layout.xTicks) {
        const int px = static_cast<int>(t.pixel);
        if (px > plot.left() && px < plot.right()) {
            ++columns;
            EXPECT_GT(Count(image, QRect(px, plot.top(), 1, plot.height()), kGrid),
                      plot.height() / 2)
                << t.text.toStdString();
        }
    }
    EXPECT_GE(columns, 3);
    // Nowhere else: the rows between two ticks have none.
    const int between = static_cast<int>((layout.yTicks[0].pixel + layout.yTicks[1].pixel) / 2);
    EXPECT_LT(Count(image, QRect(plot.left(), between, plot.width(), 1), kGrid), columns + 2);
    // The grid stays across a run; the menu entry takes it away.
    Solve(chart, 1, 4, 2, 100);
    EXPECT_TRUE(view.grid());
    EXPECT_GT(Count(view.picture(), plot, kGrid), 500);
    {
        MenuAnswer menu(chart::TMenuEntry::Grid);
        view.openContextMenu(plot.center());
    }
    EXPECT_FALSE(view.grid());
    EXPECT_EQ(Count(view.picture(), view.chartLayout().plot, kGrid), 0);
}

INSTANTIATE_TEST_SUITE_P(Axes, Grid,
                         testing::Values(GridCase{"Linear", false}, GridCase{"Logarithmic", true}),
                         [](const testing::TestParamInfo<GridCase>& info) {
                             return std::string(info.param.name);
                         });

// --- The menu by keys ------------------------------------------------------------------------

// The texts of the entries of the next menu that opens, which is then closed.
class MenuTexts {
public:
    MenuTexts() {
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, &poll_, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible()) {
                return;
            }
            for (QAction* a : menu->actions()) {
                if (!a->isSeparator()) {
                    texts << a->text();
                }
            }
            poll_.stop();
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        poll_.start();
    }
    QStringList texts;

private:
    QTimer poll_;
};

TEST_F(Report, EveryEntryOfTheMenuHasAKeyOfItsOwn) {
    Solve(chart, 1, 4, 2, 500);
    MenuTexts menu;
    view.openContextMenu(view.chartLayout().plot.center());
    ASSERT_EQ(menu.texts.size(), 12);
    QMap<QChar, QStringList> byKey;
    for (const QString& text : menu.texts) {
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        ASSERT_GE(amp, 0) << text.toStdString();
        byKey[text.at(amp + 1).toLower()] << text;
    }
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
        EXPECT_EQ(it.value().size(), 1) << "the key " << QString(it.key()).toStdString() << ": "
                                        << it.value().join(" | ").toStdString();
    }
}

// --- Pictures and drawings ------------------------------------------------------------------

// The numbers of the points and d attributes of the drawing's text.
std::vector<double> DrawingCoordinates(const QString& svg) {
    std::vector<double> numbers;
    static const QRegularExpression attribute(QStringLiteral("\\b(?:points|d)=\"([^\"]*)\""));
    static const QRegularExpression number(QStringLiteral("-?\\d+(?:\\.\\d+)?(?:[eE]-?\\d+)?"));
    for (auto m = attribute.globalMatch(svg); m.hasNext();) {
        const QString values = m.next().captured(1);
        for (auto n = number.globalMatch(values); n.hasNext();) {
            numbers.push_back(n.next().captured(0).toDouble());
        }
    }
    return numbers;
}

class Export : public Report {
protected:
    // The bytes of the picture saved into the file of that name.
    QByteArray Saved(const QString& name) {
        const QString path = dir.filePath(name);
        view.savePicture(path);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    QTemporaryDir dir;
};

TEST_F(Export, SvgLinesFollowThePointsBetweenPixelsAndLieWhereTheScreensDo) {
    Solve(chart, 1, 4, 2, 20);
    const QByteArray svg = Saved("chart.svg");
    const std::vector<double> numbers = DrawingCoordinates(QString::fromUtf8(svg));
    ASSERT_GT(numbers.size(), 100u);
    int between = 0;
    for (const double v : numbers) {
        between += std::fabs(v - std::round(v)) > 1e-6;
    }
    EXPECT_GT(between, 20) << "of " << numbers.size();

    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    QImage drawn(view.size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        renderer.render(&painter);
    }
    const QImage screen = view.picture();
    // Band by band across the plot, the curves' colours where the screen has them.
    const QRect plot = view.chartLayout().plot;
    int compared = 0;
    for (int band = 0; band < 4; ++band) {
        const QRect area(plot.left() + plot.width() * band / 4, plot.top(), plot.width() / 4,
                         plot.height());
        for (const auto& like : {Reddish, Fuchsialike}) {
            const int onScreen = CountWhere(screen, area, like);
            const int inDrawing = CountWhere(drawn, area, like);
            if (onScreen >= 10) {
                ++compared;
                EXPECT_GT(inDrawing, onScreen / 3) << band;
            }
            EXPECT_LT(inDrawing, onScreen * 3 + 20) << band;
        }
    }
    EXPECT_GE(compared, 6);
}

struct ScaleCase {
    const char* name;
    int scale;
    int entry; // the menu's entry, or -1 to save directly
};

class PngScale : public Export, public testing::WithParamInterface<ScaleCase> {};

TEST_P(PngScale, IsThatManyTimesTheViewsSizeWithTheSameCurves) {
    const ScaleCase& c = GetParam();
    Solve(chart, 1, 4, 2, 500);
    const QString path = dir.filePath("chart.png");
    if (c.entry < 0) {
        view.savePicture(path, c.scale);
    } else {
        view.setPathChooser([&](const QString&, const QString&, const QString&) { return path; });
        MenuAnswer menu(c.entry);
        view.openContextMenu(view.chartLayout().plot.center());
    }
    QImage image;
    ASSERT_TRUE(image.load(path));
    EXPECT_EQ(image.width(), view.width() * c.scale);
    EXPECT_EQ(image.height(), view.height() * c.scale);
    // The same picture, finer: e^x where it stands on screen, at the scale.
    const QRect plot = view.chartLayout().plot;
    const QRect scaled(plot.topLeft() * c.scale, plot.size() * c.scale);
    EXPECT_GT(Count(image, scaled, kFuchsia), Count(view.picture(), plot, kFuchsia) / 2);
    const int last = static_cast<int>(view.chartLayout().x.Pixel(4.0));
    const int top = static_cast<int>(view.chartLayout().y.Pixel(std::exp(4.0)));
    EXPECT_GT(Count(image,
                    QRect((last - 3) * c.scale, (top - 3) * c.scale, 6 * c.scale, 6 * c.scale),
                    kFuchsia),
              0);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, PngScale,
    testing::Values(ScaleCase{"Once", 1, -1}, ScaleCase{"Twice", 2, -1},
                    ScaleCase{"FourTimes", 4, -1},
                    ScaleCase{"TwiceFromTheMenu", 2, chart::TMenuEntry::SavePng2x},
                    ScaleCase{"FourTimesFromTheMenu", 4, chart::TMenuEntry::SavePng4x}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST_F(Export, PdfIsADocumentOfSomeSize) {
    Solve(chart, 1, 4, 2, 500);
    const QByteArray bytes = Saved("chart.pdf");
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_GT(bytes.size(), 2000);
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
}

TEST_F(Export, AnUnwritablePathGivesTheWriteErrorAndLeavesNoFile) {
    Solve(chart, 1, 4, 2, 500);
    ASSERT_TRUE(QDir(dir.path()).mkpath("folder.pdf"));
    struct Case {
        const char* name;
        int scale;
    };
    for (const Case c : {Case{"no/such/folder/chart.pdf", 1}, Case{"no/such/folder/chart.svg", 1},
                         Case{"no/such/folder/chart.png", 2}, Case{"no/such/folder/chart.png", 4},
                         Case{"folder.pdf", 1}}) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        try {
            view.savePicture(path, c.scale);
            ADD_FAILURE() << "no error for " << c.name;
        } catch (const chart::EWriteError& e) {
            EXPECT_EQ(
                e.Message().rfind("Cannot write the file \"" + path.toStdString() + "\": ", 0), 0u)
                << e.Message();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("no")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"folder.pdf"});
    EXPECT_TRUE(QDir(dir.filePath("folder.pdf")).isEmpty());
}

} // namespace
