// SPDX-License-Identifier: MIT
// The chart widget on the offscreen platform: what lands where in the picture, the drawing
// rules of the lines, zoom and pan, and the keys.
#include "chart/render/chart_painter.h"
#include "chart/widget/chart_view.h"
#include "core/chart1.h"
#include "runtime/fpu.h"
#include "solver/euler.h"
#include "view_test_support.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <array>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using chart::TChart;

// Solves or hand-fills a chart, draws it into a QImage and judges the result by counting pixels of
// known colours, by reading the spans and rectangles of chartLayout(), or by comparing two whole
// images. Tests on ChartView go through the widget with the chart and view they inherit, while
// LineRules and PartsAgainstOneList call DrawSeriesLine directly, so that nothing but the line is
// in the picture. The layout ties the checks together: its Pixel() and Value() turn data into
// positions and back, for image lookups as well as for mouse drags. It has to be taken after the
// points it should cover were added.
const QRgb kYellow = qRgb(255, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// The first row of the area that holds the colour, or -1.
int FirstRow(const QImage& image, const QRect& area, QRgb colour) {
    // Each round counts in a rectangle one pixel high, so the result is an image row, not an
    // offset into the area. An area without rows skips the loop and gives -1.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (Count(image, QRect(area.left(), y, area.width(), 1), colour) > 0) {
            return y;
        }
    }
    return -1;
}

class ChartView : public Chart1Model {};

TEST_F(ChartView, DefaultRunShowsTheFourLinesLegendAndTitleWhereTheyBelong) {
    Solve(chart, 1, 4, 2, 500);
    const QImage image = Render(view);
    const chart::TChartLayout layout = view.chartLayout();
    const QRect plot = layout.plot;

    // Axes from the least to the greatest value of all series.
    EXPECT_EQ(layout.x.Span().min, 1.0);
    EXPECT_NEAR(layout.x.Span().max, 4.0, 1e-12);
    EXPECT_EQ(layout.y.Span().min, 2.0);
    // 54.598 is e^4, the value of e^x at the right end of the run, so the curve that climbs
    // highest sets the top of the axis.
    EXPECT_NEAR(layout.y.Span().max, 54.598, 1e-3);

    // The lines in their point colours; the later series cover the earlier ones.
    EXPECT_GT(Count(image, plot, kGreen), 400);
    EXPECT_GT(Count(image, plot, kFuchsia), 400);
    EXPECT_GT(Count(image, plot, kBlue), 20);
    // Red belongs to the first series, so the later lines paint over most of it. A change of the
    // drawing order would raise this count and fail here.
    EXPECT_LT(Count(image, plot, kRed), Count(image, plot, kGreen) / 4);
    EXPECT_EQ(Count(image, plot, kYellow), 0);
    // The start of e^x stands at the lower left, its end at the top right.
    EXPECT_EQ((image.pixel(plot.right(), plot.top()) & 0xFFFFFF), kFuchsia & 0xFFFFFF);

    // The legend at the right, its rows in series order, each with the colour of its drawn
    // line (not its SeriesColor: no yellow anywhere).
    const QRect legend = layout.legend;
    ASSERT_FALSE(legend.isEmpty());
    EXPECT_GT(legend.left(), plot.right());
    // This has to stop the test on failure, because the loop below indexes rows 0 to 3.
    ASSERT_EQ(layout.legendRows.size(), 4u);
    const std::array<QRgb, 4> drawn{kRed, kBlue, kGreen, kFuchsia};
    std::array<int, 4> rows{};
    for (std::size_t i = 0; i < 4; ++i) {
        const chart::TLegendRow& row = layout.legendRows[i];
        // Ten pixels in from the left edge, at mid height, lies on the row's line sample. The mask
        // drops the alpha byte, so that just the colour is compared.
        EXPECT_EQ(image.pixel(row.box.left() + 10, row.box.center().y()) & 0xFFFFFF,
                  drawn[i] & 0xFFFFFF)
            << "legend row " << i;
        rows[i] = FirstRow(image, legend, drawn[i]);
    }
    const int red = rows[0], blue = rows[1], green = rows[2], fuchsia = rows[3];
    // A colour missing from the legend has row -1. Red would then fail here, and any of the others
    // would fail the chain of comparisons below, since each must lie lower than the one before it.
    EXPECT_GE(red, legend.top());
    EXPECT_LT(red, blue);
    EXPECT_LT(blue, green);
    EXPECT_LT(green, fuchsia);
    EXPECT_EQ(Count(image, legend, kYellow), 0);
    // Text beside every row.
    for (int row : {red, blue, green, fuchsia}) {
        int dark = 0;
        for (int y = row - 6; y <= row + 6; ++y) {
            // Starting 28 pixels in skips the coloured line sample, so that the dark pixels
            // counted come from the text. The band covers 13 image rows around the first row of
            // the sample.
            for (int x = legend.left() + 28; x < legend.right(); ++x) {
                dark += Dark(image.pixel(x, y));
            }
        }
        EXPECT_GT(dark, 10) << "row at " << row;
    }

    // The title above the plot, centred.
    ASSERT_FALSE(layout.title.isEmpty());
    EXPECT_LT(layout.title.bottom(), plot.top());
    long sumX = 0;
    int dark = 0;
    for (int y = layout.title.top(); y <= layout.title.bottom(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (Dark(image.pixel(x, y))) {
                sumX += x;
                ++dark;
            }
        }
    }
    ASSERT_GT(dark, 20);
    // The mean X of the dark pixels is the centre of the text as drawn. It is measured over the
    // full image width, so a title box that is centred but holds text off to one side would still
    // fail.
    EXPECT_NEAR(static_cast<double>(sumX) / dark, image.width() / 2.0, 20);

    // Tick labels below and left of the plot.
    int below = 0, left = 0;
    // The axis line runs along plot.bottom(), so the count begins six pixels lower to leave it
    // out. The loop for the left side stops short of the plot for the same reason.
    for (int y = plot.bottom() + 6; y < image.height(); ++y) {
        for (int x = plot.left(); x <= plot.right(); ++x) {
            below += Dark(image.pixel(x, y));
        }
    }
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        for (int x = 0; x < plot.left() - 5; ++x) {
            left += Dark(image.pixel(x, y));
        }
    }
    EXPECT_GT(below, 50);
    EXPECT_GT(left, 50);
}

TEST_F(ChartView, EmptyChartShowsTitleLegendAndAxes) {
    const QImage image = Render(view);
    const chart::TChartLayout layout = view.chartLayout();
    EXPECT_FALSE(layout.hasData);
    // Before any run the legend shows the colours that the lines will have.
    ASSERT_EQ(layout.legendRows.size(), 4u);
    const std::array<QRgb, 4> drawn{kRed, kBlue, kGreen, kFuchsia};
    for (std::size_t i = 0; i < 4; ++i) {
        const QRect row = layout.legendRows[i].box;
        EXPECT_EQ(image.pixel(row.left() + 10, row.center().y()) & 0xFFFFFF, drawn[i] & 0xFFFFFF)
            << "legend row " << i;
    }
    EXPECT_EQ(Count(image, layout.legend, kYellow), 0);
    // With no points there are still axis lines: the left one is tested halfway up the plot, the
    // bottom one halfway across.
    EXPECT_TRUE(Dark(image.pixel(layout.plot.left(), layout.plot.center().y())));
    EXPECT_TRUE(Dark(image.pixel(layout.plot.center().x(), layout.plot.bottom())));
}

TEST_F(ChartView, TheSameRunTwiceGivesTheSamePicture) {
    Solve(chart, 1, 4, 2, 500);
    const QImage once = Render(view);
    // The points of the first run stay in the series, so this run lays a second set over them. The
    // picture may not change when the same stretches are drawn twice.
    Solve(chart, 1, 4, 2, 500);
    EXPECT_EQ(Render(view), once);
}

TEST_F(ChartView, EveryNodeAtOneXStillGivesAnAxisAroundIt) {
    // Start and end are both 1, so the least and the greatest X coincide and the span would have
    // no width unless it were widened.
    Solve(chart, 1, 1, 2, 500);
    const QImage image = Render(view);
    const chart::TChartLayout layout = view.chartLayout();
    EXPECT_LT(layout.x.Span().min, 1.0);
    EXPECT_GT(layout.x.Span().max, 1.0);
    // QRect::center() rounds down. With left 10 and right 20 the width is 11 and the middle is
    // exactly 15; with right 19 the width is 10, the middle 14.5 is mapped to 15, and center()
    // gives 14, hence the added 1.
    EXPECT_EQ(layout.x.Pixel(1.0), layout.plot.center().x() + (layout.plot.width() % 2 ? 0 : 1));
    int below = 0;
    for (int y = layout.plot.bottom() + 6; y < image.height(); ++y) {
        for (int x = layout.plot.left(); x <= layout.plot.right(); ++x) {
            below += Dark(image.pixel(x, y));
        }
    }
    EXPECT_GT(below, 30);
}

// One series in a chart of its own, painted with the view's layout.
class LineRules : public testing::Test {
protected:
    void SetUp() override {
        series = &chart.AddSeries("Series1");
        // Yellow is used by none of the points added in these tests, so a yellow pixel can come
        // only from falling back to the series colour.
        series->SeriesColor = chart::clYellow;
        chart.BackWall.Brush.Style = chart::bsClear;
        view.resize(600, 300);
        view.setChart(&chart);
    }

    // Paints on a white image of the view's size without the widget's own painting, so every pixel
    // that is not white belongs to the line. With reduce false each stretch is drawn; with true
    // the painter may leave out work, but the pixels have to stay the same.
    QImage Line(bool reduce) {
        QImage image(view.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        chart::DrawSeriesLine(painter, *series, view.chartLayout(), reduce);
        return image;
    }

    // Declared before the view, so it is destroyed after it and the view never outlives the chart
    // it shows.
    TChart chart;
    chart::TLineSeries* series = nullptr;
    chart::TChartView view;
};

TEST_F(LineRules, StretchTakesTheColourOfItsEndPoint) {
    // The first point's colour is never used for drawing, as no stretch ends there. That is why
    // not one red pixel is expected.
    series->AddXY(0, 0, "", chart::clRed);
    series->AddXY(1, 1, "", chart::clBlue);
    const QImage image = Line(true);
    EXPECT_GT(Count(image, image.rect(), kBlue), 100);
    EXPECT_EQ(Count(image, image.rect(), kRed), 0);
}

TEST_F(LineRules, StretchWithBothEndsOnOnePixelIsNotDrawn) {
    series->AddXY(0, 0, "", chart::clRed);
    series->AddXY(1, 1, "", chart::clRed);
    series->AddXY(1, 1, "", chart::clBlue);
    // The axis runs from 0 to 1 + 1e-9 over fewer than 600 pixels, so this step is far below one
    // pixel. Both blue stretches therefore start and end on the same pixel, with and without
    // reduction.
    series->AddXY(1 + 1e-9, 1, "", chart::clBlue);
    EXPECT_EQ(Count(Line(true), view.rect(), kBlue), 0);
    EXPECT_EQ(Count(Line(false), view.rect(), kBlue), 0);
}

TEST_F(LineRules, ReservedColoursDrawInTheSeriesColourOrNotAtAll) {
    series->AddXY(0, 0, "", chart::clTeeColor);
    series->AddXY(1, 1, "", chart::clTeeColor);
    series->AddXY(2, 0, "", chart::clNone);
    const QImage image = Line(true);
    EXPECT_GT(Count(image, image.rect(), kYellow), 100);
    // Only the first stretch: the second, ending at a clNone point, is missing.
    int right = 0;
    // The axis runs from 0 to 2 and the first stretch ends at 1. Looking from 1.2 on leaves room
    // for the width of the line around its end point, while most of the second stretch would still
    // be seen.
    for (int x = view.chartLayout().x.Pixel(1.2); x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            right += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        }
    }
    EXPECT_EQ(right, 0);
}

TEST_F(LineRules, ReducedDrawingGivesThePixelsOfEveryStretch) {
    // A random walk with runs of equal X, colours changing now and then, and reserved colours.
    std::mt19937_64 rng(99);
    std::normal_distribution<double> step(0.0, 1.0);
    std::uniform_int_distribution<int> pick(0, 99);
    const chart::TColor colours[] = {chart::clRed, chart::clBlue, chart::clGreen, chart::clTeeColor,
                                     chart::clNone};
    double x = 0, y = 0;
    int colour = 0;
    for (int k = 0; k < 200000; ++k) {
        // About 70 of 100 steps move X by 1e-4, so the walk ends near X = 14. With 200000 points
        // on fewer than 600 columns, each column gets over 300 points on average, which gives the
        // reduction much to leave out.
        if (pick(rng) < 70) {
            x += 1e-4;
        }
        y += step(rng);
        // The colour is drawn anew in about one step of 100, so runs of one colour are long, yet
        // many changes still fall inside a single pixel column.
        if (pick(rng) == 0) {
            colour = pick(rng) % 5;
        }
        series->AddXY(x, y, "", colours[colour]);
    }
    EXPECT_EQ(Line(true), Line(false));
}

TEST_F(LineRules, ReducedDrawingOfManyRunsGivesThePixelsOfEveryStretch) {
    // Reference curves of many runs: whole leaves fall into one pixel column.
    TChart runs;
    core::CreateChart1(runs);
    // LineRules does not set up the floating-point state itself, so it is done here before the
    // first Solve.
    rt::fpu::Initialise();
    for (int r = 0; r < 30; ++r) {
        // Each run is narrower than the one before: the first spans 1 to 4, the last 1.29 to 3.42.
        // Their nodes therefore interleave instead of falling on the same X values.
        Solve(runs, 1 + r * 0.01L, 4 - r * 0.02L, 2, 5000);
    }
    view.setChart(&runs);
    for (std::size_t i = 0; i < 4; ++i) {
        QImage reduced(view.size(), QImage::Format_RGB32);
        QImage full(view.size(), QImage::Format_RGB32);
        reduced.fill(Qt::white);
        full.fill(Qt::white);
        {
            // The inner block ends both painters before the images are compared.
            QPainter a(&reduced);
            chart::DrawSeriesLine(a, runs.Series(i), view.chartLayout(), true);
            QPainter b(&full);
            chart::DrawSeriesLine(b, runs.Series(i), view.chartLayout(), false);
        }
        EXPECT_EQ(reduced, full) << runs.Series(i).Name();
    }
}

// Many overlapping runs, rising and falling, keep their points in several sorted parts, and a
// zoomed view draws only the points near its span. The reference is the same list drawn whole:
// the same points added in list order after a leading NaN X, which keeps them in their order
// and turns the window off. Both must give the same pixels, with the automatic spans and
// zoomed into spans that begin and end anywhere, also at an X that several runs share, with
// points of non-finite Y and with many points in the columns at the plot's edges.
struct PartsCase {
    // Also becomes the suffix of the test name, so it may hold only letters, digits and
    // underscores, and must differ between the cases.
    const char* name;
    bool colourPerRun;
    int sameGridEvery; // runs on the one grid: every run, or every fifth, ...
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same namespace
// as PartsCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PartsCase& c, std::ostream* os) {
    *os << c.name;
}

class PartsAgainstOneList : public testing::TestWithParam<PartsCase> {};

TEST_P(PartsAgainstOneList, DrawTheSamePixelsAtEveryZoom) {
    const bool colourPerRun = GetParam().colourPerRun;
    const chart::TColor colours[] = {chart::clRed, chart::clBlue, chart::clGreen};
    auto fill = [&](chart::TLineSeries& series) {
        // The generator is created inside the lambda, so each call yields the same points. The
        // comparison rests on this, as the two series are filled by separate calls.
        std::mt19937_64 rng(5);
        std::uniform_real_distribution<double> noise(-1.0, 1.0);
        for (int run = 0; run < 40; ++run) {
            // On the one grid, or on grids of their own.
            const bool sameGrid = run % GetParam().sameGridEvery == 0;
            // Runs off the common grid also differ in their number of nodes: run 7 has 2679
            // intervals, run 8 has 2776. Their X values are shifted by a as well, by less than 1
            // either way.
            const int nodes = sameGrid ? 2000 : 2000 + 97 * run;
            const bool falling = run % 4 == 3;
            const double a = sameGrid ? 0.0 : noise(rng);
            for (int k = 0; k <= nodes; ++k) {
                // Every fourth run, starting with run 3, counts its nodes backwards, so X falls
                // from a + 4 to a. Points arriving in falling order are what a single ascending
                // list cannot simply append.
                const int m = falling ? nodes - k : k;
                const double x = a + 4.0 * m / nodes;
                double y = std::sin(3 * x) + 0.1 * run + (k % 50 == 0 ? noise(rng) : 0.0);
                // Hits k = 7, 338, 669 and so on. Odd k gives NaN and even k infinity, so both
                // kinds occur in every run.
                if (k % 331 == 7) {
                    y = k % 2 ? std::numeric_limits<double>::quiet_NaN() : INFINITY;
                }
                series.AddXY(x, y, "", colourPerRun ? colours[run % 3] : chart::clRed);
            }
        }
    };
    TChart chart;
    chart.BackWall.Brush.Style = chart::bsClear;
    chart::TLineSeries& parts = chart.AddSeries("Series1");
    chart::TLineSeries& whole = chart.AddSeries("Series2");
    // Being inactive keeps this series out of the automatic axes. It is still drawn below, because
    // it is handed to DrawSeriesLine directly.
    whole.Active = false;
    fill(parts);
    // A guard on the test data: with fewer parts the comparison could pass without drawing across
    // several of them.
    ASSERT_GT(parts.Points().SegmentCount(), 2u);
    {
        chart::TLineSeries twin("twin");
        fill(twin);
        whole.AddXY(std::numeric_limits<double>::quiet_NaN(), 0, "", chart::clRed);
        // The points are taken through ForEach, so the reference holds them in the order in which
        // the series itself walks its list. Order matters, since it decides which points are
        // joined and which colour ends on top.
        twin.ForEach([&](double x, double y, chart::TColor c) { whole.AddXY(x, y, "", c); });
    }
    // Confirms that the NaN did its work and that it is the only extra point.
    ASSERT_FALSE(whole.Sorted());
    ASSERT_EQ(whole.Count(), parts.Count() + 1);

    chart::TChartView view;
    view.resize(700, 320);
    view.setChart(&chart);
    const QFontMetrics metrics(view.font());
    // On the common grid the nodes are 0.002 apart. The second span covers nodes 0 to 7, the last
    // being a non-finite point in rising runs. 4.0 * 700 / 2000 is the same expression that fill
    // uses, so the span begins exactly on a node shared by runs. The span from 2.0001 to 2.00011
    // lies between two nodes of that grid, so only stretches crossing it are visible there. -0.3
    // lies left of the common grid, and 10 lies beyond every point, since no X reaches 5.
    std::vector<std::optional<chart::TAxisSpan>> spans = {
        std::nullopt,
        chart::TAxisSpan{0.0, 4.0 * 7 / 2000},
        chart::TAxisSpan{1.0, 1.2},
        chart::TAxisSpan{4.0 * 700 / 2000, 1.6},
        chart::TAxisSpan{4.0 * 701 / 2000, 4.0 * 900 / 2000},
        chart::TAxisSpan{-0.3, 0.9},
        chart::TAxisSpan{2.0001, 2.00011},
        chart::TAxisSpan{3.9, 10.0}};
    for (const auto& span : spans) {
        const chart::TChartLayout layout = chart::LayOut(chart, view.size(), metrics, span, {});
        for (const bool reduce : {true, false}) {
            QImage a(view.size(), QImage::Format_RGB32);
            QImage b(view.size(), QImage::Format_RGB32);
            a.fill(Qt::white);
            b.fill(Qt::white);
            {
                QPainter pa(&a);
                chart::DrawSeriesLine(pa, parts, layout, reduce);
                QPainter pb(&b);
                // The reference is drawn in full in both rounds, so the parts are checked once
                // with the window alone and once with window and reduction together.
                chart::DrawSeriesLine(pb, whole, layout, false);
            }
            EXPECT_EQ(a, b) << "span " << (span ? span->min : 0) << " .. " << (span ? span->max : 0)
                            << (reduce ? " reduced" : " full");
        }
    }
}

// With 1 all 40 runs share the grid; with 5 only runs 0, 5, up to 35 do, which leaves 32 on grids
// of their own.
INSTANTIATE_TEST_SUITE_P(Runs, PartsAgainstOneList,
                         testing::Values(PartsCase{"one_grid", false, 1},
                                         PartsCase{"one_grid_colour_per_run", true, 1},
                                         PartsCase{"many_grids", false, 5},
                                         PartsCase{"many_grids_colour_per_run", true, 5}),
                         [](const testing::TestParamInfo<PartsCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LineRules, AxesFromLeastToGreatestOfActiveSeriesOnly) {
    series->AddXY(-3, 10, "", chart::clRed);
    series->AddXY(5, 20, "", chart::clRed);
    chart::TLineSeries& hidden = chart.AddSeries("Series2");
    // If this point counted, X would reach to 100 and Y down to -100, so a leak of the inactive
    // series shows in both spans.
    hidden.AddXY(100, -100, "", chart::clRed);
    hidden.Active = false;
    chart::TLineSeries& empty = chart.AddSeries("Series3");
    (void)empty;
    const chart::TChartLayout layout = view.chartLayout();
    EXPECT_EQ(layout.x.Span().min, -3.0);
    EXPECT_EQ(layout.x.Span().max, 5.0);
    EXPECT_EQ(layout.y.Span().min, 10.0);
    EXPECT_EQ(layout.y.Span().max, 20.0);
    EXPECT_EQ(layout.x.Pixel(-3), layout.plot.left());
    EXPECT_EQ(layout.x.Pixel(5), layout.plot.right());
    // Pixel rows grow downwards, so the least Y belongs to the bottom row and the greatest to the
    // top one.
    EXPECT_EQ(layout.y.Pixel(10), layout.plot.bottom());
    EXPECT_EQ(layout.y.Pixel(20), layout.plot.top());
}

TEST(AxisSpan, CoincidingEndsAreWidenedAroundTheirValue) {
    struct Case {
        double v;
    };
    // The values cover the hard cases for a margin: zero, where a share of the value is nothing,
    // the smallest double, where a share of it cannot be represented, and values near the upper
    // limit, where doubling would overflow.
    for (double v : {0.0, 1.0, -2.5, 1e308, -1.7e308, 5e-324, 1e-300}) {
        const chart::TAxisSpan s = chart::Widened({v, v});
        EXPECT_LT(s.min, v) << v;
        EXPECT_GT(s.max, v) << v;
        EXPECT_TRUE(std::isfinite(s.min) && std::isfinite(s.max)) << v;
        const chart::TAxisMap map({v, v}, 0, 100);
        // The map widens coinciding ends itself, evenly enough that the value lands in the middle
        // of 0 to 100.
        EXPECT_EQ(map.Pixel(v), 50) << v;
    }
}

TEST(AxisSpan, ExtremeSpansMapWithoutOverflow) {
    // The width of this span is 3.4e308, above the greatest double of about 1.8e308, so a plain
    // max - min would be infinite.
    const chart::TAxisMap map({-1.7e308, 1.7e308}, 0, 800);
    EXPECT_EQ(map.Pixel(-1.7e308), 0);
    EXPECT_EQ(map.Pixel(0), 400);
    EXPECT_EQ(map.Pixel(1.7e308), 800);
    // Here the opposite happens: 800 pixels divided by 5e-324 is too large for a double, so pixels
    // per unit cannot be computed directly.
    const chart::TAxisMap tiny({0, 5e-324}, 0, 800);
    EXPECT_EQ(tiny.Pixel(5e-324), 800);
}

// Spans at the ends of the doubles, as the automatic axes give them for values at +-DBL_MAX:
// the widened span stays finite and holds its value, the scale stays finite, every pixel
// position lies between the map's limits, and pixels map back to finite values.
TEST(AxisSpan, SpansAtTheEndsOfTheDoublesGiveFinitePixels) {
    struct Case {
        double min, max;
    };
    // The list includes coinciding ends, spans wider than a double can hold, and one pair given in
    // the wrong order, which must still come out as an ascending span.
    const Case cases[] = {{DBL_MAX, DBL_MAX}, {-DBL_MAX, -DBL_MAX}, {-DBL_MAX, DBL_MAX},
                          {0, DBL_MAX},       {-DBL_MAX, 0},        {DBL_MAX, -DBL_MAX},
                          {5e-324, DBL_MAX},  {-DBL_MAX, -5e-324}};
    for (const Case& c : cases) {
        const chart::TAxisMap map({c.min, c.max}, 0, 800);
        const chart::TAxisSpan span = map.Span();
        ASSERT_TRUE(std::isfinite(span.min) && std::isfinite(span.max)) << c.min << " " << c.max;
        ASSERT_LT(span.min, span.max) << c.min << " " << c.max;
        EXPECT_TRUE(span.min <= c.min && c.min <= span.max) << c.min << " " << c.max;
        EXPECT_EQ(map.Pixel(span.min), 0) << c.min << " " << c.max;
        EXPECT_EQ(map.Pixel(span.max), 800) << c.min << " " << c.max;
        // Values far outside the span and the infinities have to be limited before they become
        // integers, as converting an out-of-range double to an integer is undefined.
        for (double v : {-DBL_MAX, -1.0, 0.0, 1.0, DBL_MAX, -HUGE_VAL, HUGE_VAL}) {
            const std::int64_t p = map.Pixel(v);
            EXPECT_TRUE(p >= -1000000000000000 && p <= 1000000000000000) << v;
        }
        for (double pixel : {-1e6, -1.0, 0.0, 400.0, 800.0, 1e6}) {
            EXPECT_TRUE(std::isfinite(map.Value(pixel))) << pixel;
        }
        // FirstValueAt gives the least double that maps to the pixel or beyond it: the value
        // itself reaches 400, and the next smaller double does not.
        const double middle = map.FirstValueAt(400);
        EXPECT_GE(map.Pixel(middle), 400);
        EXPECT_LT(map.Pixel(std::nextafter(middle, -INFINITY)), 400);
    }
}

class ChartViewMouse : public ChartView {
protected:
    void SetUp() override {
        // The base fixture goes first, as the run needs its chart. If the window is not exposed,
        // the fatal assertion keeps the test body from running.
        ChartView::SetUp();
        Solve(chart, 1, 4, 2, 500);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    void Drag(Qt::MouseButton button, QPoint from, QPoint to) {
        QTest::mousePress(&view, button, Qt::NoModifier, from);
        // The move event names the button both as its cause and as held down, so the view sees a
        // drag and not a mere hover. sendEvent delivers it at once, between press and release.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), view.mapToGlobal(QPointF(to)), button,
                         button, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        QTest::mouseRelease(&view, button, Qt::NoModifier, to);
    }
};

TEST_F(ChartViewMouse, LeftDragToTheLowerRightZoomsAndBackToTheUpperLeftUnzooms) {
    const chart::TChartLayout before = view.chartLayout();
    const QRect plot = before.plot;
    // Around the e^x line between x = 2.5 and 3.5.
    const QPoint a(static_cast<int>(before.x.Pixel(2.5)), static_cast<int>(before.y.Pixel(25)));
    const QPoint b(static_cast<int>(before.x.Pixel(3.5)), static_cast<int>(before.y.Pixel(10)));
    ASSERT_TRUE(plot.contains(a) && plot.contains(b));
    Drag(Qt::LeftButton, a, b);
    ASSERT_TRUE(view.isZoomed());
    const chart::TChartLayout zoomed = view.chartLayout();
    // The expected ends come from the whole pixels of the drag, not from 2.5 and 3.5, because
    // Pixel() has already rounded those.
    EXPECT_DOUBLE_EQ(zoomed.x.Span().min, before.x.Value(a.x()));
    EXPECT_DOUBLE_EQ(zoomed.x.Span().max, before.x.Value(b.x()));
    // The Y ends are swapped against the X ends: the lower corner b has the greater pixel row and
    // so the smaller value.
    EXPECT_DOUBLE_EQ(zoomed.y.Span().min, before.y.Value(b.y()));
    EXPECT_DOUBLE_EQ(zoomed.y.Span().max, before.y.Value(a.y()));
    // A zoomed picture paints without trouble and shows lines inside the plot.
    const QImage image = Render(view);
    EXPECT_GT(Count(image, view.chartLayout().plot, kFuchsia), 200);

    Drag(Qt::LeftButton, b, a);
    EXPECT_FALSE(view.isZoomed());
    EXPECT_EQ(view.chartLayout().x.Span().min, 1.0);

    // A run returns to the automatic axes.
    Drag(Qt::LeftButton, a, b);
    ASSERT_TRUE(view.isZoomed());
    Solve(chart, 0.5L, 2, 2, 500);
    EXPECT_FALSE(view.isZoomed());
    EXPECT_EQ(view.chartLayout().x.Span().min, 0.5);
    // The new run ends at 2, but the points of the first run are still there and keep the axis at
    // 4.
    EXPECT_NEAR(view.chartLayout().x.Span().max, 4.0, 1e-12);
}

TEST_F(ChartViewMouse, RightDragPansByTheDistanceDragged) {
    const chart::TChartLayout before = view.chartLayout();
    const QRect plot = before.plot;
    const QPoint from = plot.center();
    Drag(Qt::RightButton, from, from + QPoint(50, -20));
    ASSERT_TRUE(view.isZoomed());
    const chart::TChartLayout after = view.chartLayout();
    // The contents follow the mouse. After a drag of 50 to the right, the left edge shows what lay
    // 50 pixels further left; after 20 upwards, the bottom edge shows what lay 20 pixels below it.
    EXPECT_DOUBLE_EQ(after.x.Span().min, before.x.Value(plot.left() - 50));
    EXPECT_DOUBLE_EQ(after.x.Span().max, before.x.Value(plot.right() - 50));
    EXPECT_DOUBLE_EQ(after.y.Span().min, before.y.Value(plot.bottom() + 20));
    EXPECT_DOUBLE_EQ(after.y.Span().max, before.y.Value(plot.top() + 20));
}

TEST_F(ChartViewMouse, AClickNeitherZoomsNorTakesTheFocus) {
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, view.chartLayout().plot.center());
    EXPECT_FALSE(view.isZoomed());
    EXPECT_FALSE(view.hasFocus());
    // With this policy neither a click nor the Tab key gives the chart the keyboard focus, so it
    // stays with the control that had it.
    EXPECT_EQ(view.focusPolicy(), Qt::NoFocus);
}

TEST_F(ChartView, TakesTheArrowKeysAndPassesEveryOtherKeyOn) {
    for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // The event is sent straight to the view, as a widget that takes no focus would not get it
        // through the window. An ignored event is what Qt passes on to the parent.
        QApplication::sendEvent(&view, &press);
        EXPECT_TRUE(press.isAccepted()) << key;
    }
    for (int key : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Escape, Qt::Key_C, Qt::Key_Space}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_C ? "c" : "");
        QApplication::sendEvent(&view, &press);
        EXPECT_FALSE(press.isAccepted()) << key;
    }
}

class CountingView : public chart::TChartView {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        // Counts the paint and then lets the real painting happen, so the view behaves as it does
        // in use.
        ++paints;
        chart::TChartView::paintEvent(event);
    }
};

TEST(ChartViewRepaint, ARunRepaintsOnceAfterwards) {
    rt::fpu::Initialise();
    TChart chart;
    core::CreateChart1(chart);
    CountingView view;
    view.resize(400, 300);
    view.setChart(&chart);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Handles paints still waiting from showing the window, so that they are not counted as caused
    // by the run.
    QApplication::processEvents();
    const int before = view.paints;
    Solve(chart, 1, 4, 2, 500);
    EXPECT_EQ(view.paints, before) << "painted during the run";
    QApplication::processEvents();
    // However many points the run adds, its update requests must merge into a single paint once
    // events are handled again.
    EXPECT_EQ(view.paints, before + 1);
}

TEST(ChartViewLifetime, TheChartMayOutliveTheView) {
    TChart chart;
    core::CreateChart1(chart);
    {
        chart::TChartView view;
        view.setChart(&chart);
    }
    // The view is gone by now, so adding a point must not notify it. The test passes by getting
    // through this call.
    chart.Series(0).AddXY(1, 1, "", chart::clRed);
    SUCCEED();
}

} // namespace
