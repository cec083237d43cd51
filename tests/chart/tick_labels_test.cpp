// SPDX-License-Identifier: MIT
// Tick labels over spans from a few units in the last place to all the finite doubles: they
// never overlap, they tell neighbours apart in their shortest exact form, and the first tick
// stands at or just inside the start of the span.
#include "chart/render/axis_scale.h"
#include "chart/render/chart_layout.h"
#include "chart/widget/chart_view.h"
#include "core/chart1.h"
#include "core/plot_node.h"
#include "runtime/fpu.h"
#include "solver/euler.h"

#include <QFontMetrics>
#include <QLocale>
#include <QWidget>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One span to label. The test gives the same min and max to the X and the Y axis. The name becomes
// the suffix of the test's name, so it must be unique in the list and hold only letters and
// digits.
struct SpanCase {
    const char* name;
    double min;
    double max;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure,
// where it would otherwise dump the struct's bytes.
void PrintTo(const SpanCase& c, std::ostream* os) {
    *os << c.name;
}

// Steps v upwards through n neighbouring doubles; n = 0 gives v back. Ulps(1, 3) is 1 + 3 * 2^-52.
// The size of a step depends on v, which is why the cases near 1 and near 2 differ.
double Ulps(double v, int n) {
    for (int i = 0; i < n; ++i) {
        v = std::nextafter(v, INFINITY);
    }
    return v;
}

// The label's value, read the way the locale wrote it.
long double Parse(const QString& label) {
    const QLocale locale;
    QString plain = label;
    // strtold wants the plain signs of the C locale, while a locale may write a decimal comma or a
    // typographic minus.
    plain.replace(locale.decimalPoint(), QStringLiteral("."));
    plain.replace(locale.negativeSign(), QStringLiteral("-"));
    // Read as long double so that, where that type is wider than double, labels differing only in
    // their last digits stay apart. Text that is no number reads as 0 without an error.
    return std::strtold(plain.toStdString().c_str(), nullptr);
}

class TickLabels : public testing::TestWithParam<SpanCase> {};

TEST_P(TickLabels, NeverOverlapAndTellNeighboursApart) {
    const SpanCase& c = GetParam();
    chart::TChart chart;
    chart::TLineSeries& s = chart.AddSeries("Series1");
    // The spans are passed to LayOut explicitly, so this point need not lie within them: the span
    // 1 to 4 leaves it out.
    s.AddXY(0, 0, "", chart::clRed);
    QWidget widget;
    const QFontMetrics metrics(widget.font());
    const int lineHeight = metrics.height();
    for (const QSize size : {QSize(825, 353), QSize(400, 200), QSize(1600, 900)}) {
        const chart::TChartLayout layout = chart::LayOut(
            chart, size, metrics, chart::TAxisSpan{c.min, c.max}, chart::TAxisSpan{c.min, c.max});
        const QRect plot = layout.plot;
        // Holds references into layout, so it must not outlive this turn of the loop over sizes.
        struct Axis {
            const char* name;
            const std::vector<chart::TTick>& ticks;
            const chart::TAxisMap& map;
            bool horizontal;
        };
        for (const Axis& axis : {Axis{"x", layout.xTicks, layout.x, true},
                                 Axis{"y", layout.yTicks, layout.y, false}}) {
            SCOPED_TRACE(std::string(axis.name) + " at " + std::to_string(size.width()));
            // The ticks inside the plot, as the painter draws them, in the order of the axis.
            std::vector<chart::TTick> shown;
            for (const chart::TTick& t : axis.ticks) {
                // Both edges count as inside, so a tick exactly at the end of the span is kept.
                const bool in = axis.horizontal ? t.pixel >= plot.left() && t.pixel <= plot.right()
                                                : t.pixel >= plot.top() && t.pixel <= plot.bottom();
                if (in) {
                    shown.push_back(t);
                }
            }
            ASSERT_FALSE(shown.empty());
            std::vector<QRect> boxes;
            for (const chart::TTick& t : shown) {
                const int p = static_cast<int>(t.pixel);
                const int w = metrics.horizontalAdvance(t.text);
                // The room each label takes, centred on its tick. With p = 100 and w = 20 the X
                // box covers columns 89 to 110, one spare on either side. On the Y axis only the
                // rows matter, so the width there is arbitrary.
                boxes.push_back(axis.horizontal ? QRect(p - w / 2 - 1, 0, w + 2, lineHeight)
                                                : QRect(0, p - lineHeight / 2, 100, lineHeight));
                // A double at 17 significant digits still fits: -1.7976931348623157e+308 has 24
                // characters.
                EXPECT_LE(t.text.size(), 24) << t.text.toStdString();
                // The label is the value at its place.
                const std::int64_t back = axis.map.PixelOf(Parse(t.text));
                // One pixel of slack, since the label's decimal value and the tick's own position
                // may round to different sides.
                EXPECT_LE(std::llabs(back - t.pixel), 1) << t.text.toStdString();
            }
            for (std::size_t i = 1; i < shown.size(); ++i) {
                EXPECT_FALSE(boxes[i].intersects(boxes[i - 1]))
                    << shown[i - 1].text.toStdString() << " and " << shown[i].text.toStdString();
                EXPECT_NE(shown[i].text, shown[i - 1].text);
                // Equal steps (as far as reading the labels into long doubles tells).
                const long double d0 = Parse(shown[1].text) - Parse(shown[0].text);
                const long double d = Parse(shown[i].text) - Parse(shown[i - 1].text);
                // The first step is the yardstick for the others. Two equal first labels would
                // make d0 zero, and the quotient, no longer near 1, would fail here too.
                EXPECT_NEAR(static_cast<double>(d / d0), 1.0, 1e-2) << shown[i].text.toStdString();
            }
            // The first tick: at the start of the span or less than a step inside it.
            const std::int64_t start = axis.map.Pixel(axis.map.Span().min);
            const std::int64_t end = axis.map.Pixel(axis.map.Span().max);
            // A single tick gives no step to measure by. Distances are absolute because pixels
            // fall as values rise on the Y axis; the extra 1 allows for rounding.
            if (shown.size() >= 2) {
                const std::int64_t step = std::llabs(shown[1].pixel - shown[0].pixel);
                EXPECT_LE(std::llabs(shown[0].pixel - start), step + 1);
                EXPECT_LE(std::llabs(end - shown.back().pixel), step + 1);
            }
        }
    }
}

// The extremes are deliberate. OneUlp and Denormal have no double between their ends, and for All
// the difference max - min overflows a double to infinity.
INSTANTIATE_TEST_SUITE_P(
    Spans, TickLabels,
    testing::Values(
        SpanCase{"Defaults", 1, 4}, SpanCase{"DefaultsY", 2, 54.598150033144236},
        SpanCase{"OneNodeWidened", 1.8, 2.2}, SpanCase{"NarrowRun", 1, 1.000000000000002},
        SpanCase{"OneUlp", 1, Ulps(1, 1)}, SpanCase{"ThreeUlps", 1, Ulps(1, 3)},
        SpanCase{"UlpsNearTwo", Ulps(2, 5), Ulps(2, 9)}, SpanCase{"Denormal", 0, 5e-324},
        SpanCase{"AroundZeroDenormals", -5e-324, 5e-324}, SpanCase{"TinyNormal", 1e-310, 3e-308},
        SpanCase{"Billion", 123456789, 123456790}, SpanCase{"LargeWithUnits", 1e15, 1e15 + 1},
        SpanCase{"Mixed", -3, 7}, SpanCase{"Nano", 1e-9, 2e-9}, SpanCase{"Tenths", 0.1, 0.3},
        SpanCase{"AroundZeroTiny", -1e-300, 1e-300}, SpanCase{"All", -DBL_MAX, DBL_MAX},
        SpanCase{"Top", 1e308, DBL_MAX}, SpanCase{"Bottom", -DBL_MAX, -1e308},
        SpanCase{"UlpsAtTheTop", std::nextafter(std::nextafter(DBL_MAX, 0.0), 0.0), DBL_MAX},
        SpanCase{"NegativeNarrow", -1.000000000000002, -1}),
    [](const testing::TestParamInfo<SpanCase>& info) { return std::string(info.param.name); });

// The texts of the ticks within the plot, edges included, in tick order; x chooses between the
// columns and the rows as the limits.
std::vector<QString> Labels(const std::vector<chart::TTick>& ticks, const QRect& plot, bool x) {
    std::vector<QString> out;
    for (const chart::TTick& t : ticks) {
        if (x ? t.pixel >= plot.left() && t.pixel <= plot.right()
              : t.pixel >= plot.top() && t.pixel <= plot.bottom()) {
            out.push_back(t.text);
        }
    }
    return out;
}

TEST(TickLabelTexts, AreTheShortestExactDecimals) {
    chart::TChart chart;
    core::CreateChart1(chart);
    rt::fpu::Initialise();
    // Empties only series 0 and 1 before running the solver, which plots through PlotNode. Later
    // runs empty series 2 and 3 themselves first, so that no earlier points remain in these four.
    const auto solve = [&](long double a, long double b, std::uint16_t n) {
        chart.Series(0).Clear();
        chart.Series(1).Clear();
        solver::TVector y, f;
        solver::SetInitialState(y, a);
        solver::EulerSolve(y, f, 2, a, b, n, chart, core::PlotNode);
    };
    QWidget widget;
    const QFontMetrics metrics(widget.font());

    // Every node at x = 2: the widened axis 1.8 to 2.2 is labelled from its start.
    solve(2, 2, 500);
    chart::TChartLayout layout = chart::LayOut(chart, QSize(825, 353), metrics);
    std::vector<QString> x = Labels(layout.xTicks, layout.plot, true);
    ASSERT_FALSE(x.empty());
    // Both sides go through Parse, because the long double nearest to 1.8 need not equal the
    // double 1.8.
    EXPECT_EQ(Parse(x.front()), Parse(QLocale().toString(1.8)));
    EXPECT_EQ(layout.xTicks.front().pixel, layout.plot.left());

    // The defaults: 1, 1.5, ... 4 without trailing zeros.
    chart::TChartView view;
    // A second chart, kept apart from the solver's runs, for the largest values at the end.
    chart::TChart fresh;
    core::CreateChart1(fresh);
    chart.Series(2).Clear();
    chart.Series(3).Clear();
    solve(1, 4, 500);
    layout = chart::LayOut(chart, QSize(825, 353), metrics);
    x = Labels(layout.xTicks, layout.plot, true);
    ASSERT_GE(x.size(), 4u);
    EXPECT_EQ(x.front(), QLocale().toString(1));
    EXPECT_EQ(x.back(), QLocale().toString(4));
    // A final zero is wrong only after a decimal point: "10" passes, "1.50" does not.
    for (const QString& label : x) {
        EXPECT_FALSE(label.endsWith('0') && label.contains(QLocale().decimalPoint()))
            << label.toStdString();
    }

    // A narrow run: exact steps, no rounding noise, and an exponent for the largest values.
    chart.Series(2).Clear();
    chart.Series(3).Clear();
    solve(1, 1.000000000000002L, 10);
    layout = chart::LayOut(chart, QSize(825, 353), metrics);
    for (const QString& label : Labels(layout.xTicks, layout.plot, true)) {
        EXPECT_EQ(label.indexOf(QStringLiteral("00000000000000007")), -1) << label.toStdString();
    }
    chart::TLineSeries& big = fresh.Series(0);
    big.AddXY(-DBL_MAX, -DBL_MAX, "", chart::clRed);
    big.AddXY(DBL_MAX, DBL_MAX, "", chart::clRed);
    layout = chart::LayOut(fresh, QSize(825, 353), metrics);
    for (const QString& label : Labels(layout.xTicks, layout.plot, true)) {
        // Zero is the one label in so wide a span that needs no exponent.
        EXPECT_TRUE(label == "0" || label.contains('e')) << label.toStdString();
    }
}

} // namespace

namespace {

// A logarithmic axis of 300 pixels over the values `from` to `to`.
struct LogCase {
    // The ends are the values themselves, not their logarithms; both must be above zero because
    // the test takes log10 of them.
    const char* name;
    double from;
    double to;
    std::vector<std::string> some; // labels that must be among the ticks
};

void PrintTo(const LogCase& c, std::ostream* os) {
    *os << c.name;
}

class LogAxis : public testing::TestWithParam<LogCase> {};

} // namespace

// Every span has at least two ticks, in order, within the axis, each standing at the place of
// the value its label reads, and at most 200.
TEST_P(LogAxis, TicksStandWhereTheirValuesAre) {
    // The C locale writes labels that strtold can read directly, without the replacements Parse
    // makes.
    QLocale::setDefault(QLocale::c());
    const LogCase& c = GetParam();
    // The map works on logarithms, with the lowest value at pixel 300 and the highest at 0. For
    // 1e-12 to 1e-3 a decade takes 33.3 pixels, so 1e-6 stands at about 100.
    const chart::TAxisMap map({std::log10(c.from), std::log10(c.to)}, 300, 0);
    const std::vector<chart::TTick> ticks = chart::LogTicks(map, 301, 30);
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_LE(ticks.size(), 200u);
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const std::string text = ticks[i].text.toStdString();
        labels.push_back(text);
        EXPECT_GE(ticks[i].pixel, 0) << text;
        EXPECT_LE(ticks[i].pixel, 300) << text;
        // No slack here: the label, read back and put through log10, must land on the tick's very
        // pixel, so a label rounded too coarsely fails.
        EXPECT_EQ(ticks[i].pixel, map.PixelOf(std::log10(std::strtold(text.c_str(), nullptr))))
            << text;
        if (i > 0) {
            // Strictly less, so two ticks on one pixel fail as well as ticks out of order.
            EXPECT_LT(ticks[i].pixel, ticks[i - 1].pixel) << text; // upwards
        }
    }
    for (const std::string& label : c.some) {
        EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
    }
}

// An empty list asks for no particular label. AllTheDoubles has 600 decades on 300 pixels, so a
// tick at every decade would break both the limit of 200 and the strict order. WithinADecade
// contains no power of ten and still needs two ticks.
INSTANTIATE_TEST_SUITE_P(
    Spans, LogAxis,
    testing::Values(LogCase{"Defaults", 2, 54.6, {"2", "5", "10", "20", "50"}},
                    LogCase{"ManyDecades", 1e-12, 1e-3, {"1e-12", "1e-6", "1e-3"}},
                    LogCase{"AllTheDoubles", 1e-300, 1e300, {}},
                    LogCase{"WithinADecade", 5.0, 5.5, {}},
                    LogCase{"ZoomedFarIn", 3.0, 3.000001, {}}),
    [](const testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });
