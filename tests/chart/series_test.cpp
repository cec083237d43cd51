// SPDX-License-Identifier: MIT
// The series model: order of the points, the positions returned, emptying, repaint marks.
#include "chart/series.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using chart::TColor;
using chart::TLineSeries;

struct RefPoint {
    double x, y;
    TColor colour;
    std::string label;
};

// The order rule written out as the walk from the end of the list.
std::size_t RefAdd(std::vector<RefPoint>& ref, double x, double y, TColor colour,
                   const std::string& label) {
    std::size_t at = ref.size();
    if (!ref.empty() && !(ref.back().x <= x)) {
        // The walk from the end, past every greater X.
        while (at > 0 && ref[at - 1].x > x) {
            --at;
        }
    }
    ref.insert(ref.begin() + static_cast<std::ptrdiff_t>(at), RefPoint{x, y, colour, label});
    return at;
}

void ExpectSame(const TLineSeries& s, const std::vector<RefPoint>& ref) {
    ASSERT_EQ(s.Count(), ref.size());
    for (std::size_t i = 0; i < ref.size(); ++i) {
        const bool bothNaN = std::isnan(s.XValue(i)) && std::isnan(ref[i].x);
        ASSERT_TRUE(bothNaN || s.XValue(i) == ref[i].x) << "X at " << i;
        ASSERT_EQ(s.YValue(i), ref[i].y) << "Y at " << i;
        ASSERT_EQ(s.ValueColor(i), ref[i].colour) << "colour at " << i;
        ASSERT_EQ(s.Label(i), ref[i].label) << "label at " << i;
    }
    std::size_t i = 0;
    s.ForEach([&](double x, double y, TColor c) {
        ASSERT_LT(i, ref.size());
        EXPECT_TRUE((std::isnan(x) && std::isnan(ref[i].x)) || x == ref[i].x);
        EXPECT_EQ(y, ref[i].y);
        EXPECT_EQ(c, ref[i].colour);
        ++i;
    });
    EXPECT_EQ(i, ref.size());
}

struct OrderCase {
    const char* name;
    std::vector<double> xs;
    std::vector<std::size_t> positions; // returned by each AddXY
    std::vector<std::size_t> order;     // list order as indexes of xs
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class SeriesOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(SeriesOrder, KeepsAscendingXAndNewestLastAmongEqual) {
    const OrderCase& c = GetParam();
    TLineSeries s("Series1");
    std::vector<std::size_t> positions;
    for (std::size_t k = 0; k < c.xs.size(); ++k) {
        positions.push_back(s.AddXY(c.xs[k], static_cast<double>(k), "", chart::clRed));
    }
    EXPECT_EQ(positions, c.positions);
    ASSERT_EQ(s.Count(), c.order.size());
    for (std::size_t i = 0; i < c.order.size(); ++i) {
        EXPECT_EQ(s.YValue(i), static_cast<double>(c.order[i])) << "position " << i;
        EXPECT_EQ(s.XValue(i), c.xs[c.order[i]]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeriesOrder,
    testing::Values(
        OrderCase{"ascending", {1, 2, 3, 4}, {0, 1, 2, 3}, {0, 1, 2, 3}},
        OrderCase{"descending", {4, 3, 2, 1}, {0, 0, 0, 0}, {3, 2, 1, 0}},
        OrderCase{"equal", {5, 5, 5}, {0, 1, 2}, {0, 1, 2}},
        OrderCase{"equal_after_greater", {1, 3, 1, 3, 1}, {0, 1, 1, 3, 2}, {0, 2, 4, 1, 3}},
        OrderCase{"mixed", {2, 0.5, 3, 2, -1, 2.5}, {0, 0, 2, 2, 0, 4}, {4, 1, 0, 3, 5, 2}},
        OrderCase{"signed_zeros_are_equal", {0.0, -0.0, 0.0}, {0, 1, 2}, {0, 1, 2}},
        OrderCase{"infinities", {1, INFINITY, -INFINITY, 1}, {0, 1, 0, 2}, {2, 0, 3, 1}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// The patterns of solve runs, long enough to fill many chunks and to merge runs several times.
// Run j adds the nodes x_0 .. x_N of one grid, rising or falling; node m of run j then goes
// after the j earlier copies of x_0 .. x_m and, in a rising run, after the nodes of this run
// already added.
struct PatternCase {
    const char* name;
    int runs;
    int nodes;
    bool falling;
};

void PrintTo(const PatternCase& c, std::ostream* os) {
    *os << c.name;
}

class SeriesPattern : public testing::TestWithParam<PatternCase> {};

TEST_P(SeriesPattern, PlacesEveryNodeAfterItsEarlierTwins) {
    const PatternCase& c = GetParam();
    const std::size_t n = static_cast<std::size_t>(c.nodes);
    auto grid = [&](std::size_t m) { return 1.0 + 3.0 * static_cast<double>(m) / c.nodes; };
    TLineSeries s("Series3");
    for (std::size_t j = 0; j < static_cast<std::size_t>(c.runs); ++j) {
        for (std::size_t k = 0; k <= n; ++k) {
            const std::size_t m = c.falling ? n - k : k;
            const std::size_t expected = (m + 1) * j + (c.falling ? 0 : m);
            const double y = static_cast<double>(j * 10000000 + m);
            const TColor colour = (m % 1000 == 7) ? chart::clBlue : chart::clGreen;
            ASSERT_EQ(s.AddXY(grid(m), y, "", colour), expected) << "run " << j << " node " << k;
        }
    }
    ASSERT_EQ(s.Count(), (n + 1) * static_cast<std::size_t>(c.runs));
    std::size_t i = 0;
    bool same = true;
    s.ForEach([&](double x, double y, TColor colour) {
        const std::size_t m = i / static_cast<std::size_t>(c.runs);
        const std::size_t j = i % static_cast<std::size_t>(c.runs);
        same = same && x == grid(m) && y == static_cast<double>(j * 10000000 + m) &&
               colour == ((m % 1000 == 7) ? chart::clBlue : chart::clGreen);
        ++i;
    });
    EXPECT_TRUE(same);
    for (std::size_t probe : {std::size_t{0}, s.Count() / 3, s.Count() - 1}) {
        EXPECT_EQ(s.XValue(probe), grid(probe / static_cast<std::size_t>(c.runs)));
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, SeriesPattern,
                         testing::Values(PatternCase{"one_rising", 1, 1200000, false},
                                         PatternCase{"one_falling", 1, 1200000, true},
                                         PatternCase{"rising_runs", 12, 100000, false},
                                         PatternCase{"falling_runs", 12, 100000, true}),
                         [](const testing::TestParamInfo<PatternCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SeriesModel, RandomAdditionsWithDuplicatesAndLabelsMatchTheWalk) {
    std::mt19937_64 rng(12345);
    std::uniform_int_distribution<int> pick(0, 999);
    TLineSeries s("Series1");
    std::vector<RefPoint> ref;
    for (int k = 0; k < 20000; ++k) {
        const double x = pick(rng) / 10.0;
        const std::string label = (k % 997 == 0) ? "p" + std::to_string(k) : "";
        const TColor colour = static_cast<TColor>(pick(rng) % 3);
        ASSERT_EQ(s.AddXY(x, k, label, colour), RefAdd(ref, x, k, colour, label));
    }
    ExpectSame(s, ref);
}

TEST(SeriesModel, OverlappingRunsBothWaysMatchTheOrderRule) {
    // Runs over shifted intervals, rising and falling: additions land after and before the
    // open part and in between, and runs that do not share a grid are merged.
    TLineSeries s("Series3");
    std::vector<double> xs, ys;
    for (int run = 0; run < 30; ++run) {
        const double a = 1 + run * 0.01;
        const double b = 4 - run * 0.02;
        const int nodes = 5000;
        const long double h = (run % 3 == 2 ? a - b : b - a) / static_cast<long double>(nodes);
        long double node = run % 3 == 2 ? b : a;
        for (int k = 0; k <= nodes; ++k, node += h) {
            const double x = static_cast<double>(node);
            // While the list is in X order the walk ends at the upper bound.
            const auto at = std::upper_bound(xs.begin(), xs.end(), x) - xs.begin();
            xs.insert(xs.begin() + at, x);
            ys.insert(ys.begin() + at, run * 1e5 + k);
            ASSERT_EQ(s.AddXY(x, run * 1e5 + k, "", chart::clGreen), static_cast<std::size_t>(at))
                << run << " " << k;
        }
    }
    ASSERT_EQ(s.Count(), xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        ASSERT_EQ(s.XValue(i), xs[i]) << i;
        ASSERT_EQ(s.YValue(i), ys[i]) << i;
    }
}

TEST(SeriesModel, NaNXStaysWhereTheWalkLeavesIt) {
    // A NaN is never greater than anything: it is appended, and a later walk stops at it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TLineSeries s("Series1");
    std::vector<RefPoint> ref;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> value(0.0, 10.0);
    for (int k = 0; k < 3000; ++k) {
        const double x = (k == 1000 || k == 2000) ? nan : value(rng);
        ASSERT_EQ(s.AddXY(x, k, "", chart::clRed), RefAdd(ref, x, k, chart::clRed, ""));
    }
    ExpectSame(s, ref);
    EXPECT_FALSE(s.Sorted());
    s.Clear();
    EXPECT_TRUE(s.Sorted());
}

TEST(SeriesModel, PointsMayBeReadByPositionWhileWalkingThem) {
    // Two runs keep two parts; a read by position merges them, which must not pull the list
    // from under the walk.
    TLineSeries s("Series3");
    for (int run = 0; run < 2; ++run) {
        for (int k = 0; k <= 2000; ++k) {
            s.AddXY(1 + 3.0 * k / 2000, k, "", chart::clGreen);
        }
    }
    std::size_t i = 0;
    bool same = true;
    s.ForEach([&](double x, double, TColor) {
        same = same && x == s.XValue(i);
        ++i;
    });
    EXPECT_TRUE(same);
    EXPECT_EQ(i, s.Count());
}

TEST(SeriesModel, ClearEmptiesAndTheSeriesFillsAgain) {
    TLineSeries s("Series1");
    for (int k = 0; k < 1000; ++k) {
        s.AddXY(k, k, "", chart::clRed);
    }
    s.Clear();
    EXPECT_EQ(s.Count(), 0u);
    EXPECT_TRUE(s.XRange().Empty());
    EXPECT_THROW(s.XValue(0), std::out_of_range);
    EXPECT_EQ(s.AddXY(2, 3, "", chart::clBlue), 0u);
    EXPECT_EQ(s.XValue(0), 2.0);
    EXPECT_EQ(s.ValueColor(0), chart::clBlue);
}

TEST(SeriesModel, RangesCoverTheFiniteValues) {
    TLineSeries s("Series1");
    s.AddXY(3, -2, "", chart::clRed);
    s.AddXY(1, 7, "", chart::clRed);
    s.AddXY(INFINITY, std::numeric_limits<double>::quiet_NaN(), "", chart::clRed);
    EXPECT_EQ(s.XRange().min, 1.0);
    EXPECT_EQ(s.XRange().max, 3.0);
    EXPECT_EQ(s.YRange().min, -2.0);
    EXPECT_EQ(s.YRange().max, 7.0);
}

TEST(SeriesModel, LowerBoundFindsTheFirstPointNotLess) {
    TLineSeries s("Series1");
    for (int k = 0; k < 5000; ++k) {
        s.AddXY(k / 2, k, "", chart::clRed); // every X twice
    }
    EXPECT_EQ(s.LowerBound(-1), 0u);
    EXPECT_EQ(s.LowerBound(0), 0u);
    EXPECT_EQ(s.LowerBound(0.5), 2u);
    EXPECT_EQ(s.LowerBound(1000), 2000u);
    EXPECT_EQ(s.LowerBound(1e9), 5000u);
}

TEST(ChartModel, SeriesAtPositionsInTheOrderAdded) {
    chart::TChart c;
    c.AddSeries("Series1");
    c.AddSeries("Series2");
    ASSERT_EQ(c.SeriesCount(), 2u);
    EXPECT_EQ(c.Series(0).Name(), "Series1");
    EXPECT_EQ(c.Series(1).Name(), "Series2");
    EXPECT_EQ(c.Series(1).ParentChart(), &c);
    EXPECT_THROW(c.Series(2), std::out_of_range);
}

TEST(ChartModel, AdditionsAndEmptyingOfActiveSeriesMarkTheChart) {
    chart::TChart c;
    TLineSeries& active = c.AddSeries("Series1");
    TLineSeries& inactive = c.AddSeries("Series2");
    inactive.Active = false;
    int marks = 0;
    c.SetInvalidateHandler([&] { ++marks; });
    active.AddXY(1, 1, "", chart::clRed);
    EXPECT_EQ(marks, 1);
    active.Clear();
    EXPECT_EQ(marks, 2);
    inactive.AddXY(1, 1, "", chart::clRed);
    inactive.Clear();
    EXPECT_EQ(marks, 2);
}

// A run through an appender against the same points added one by one: the same list, count
// and ranges, bit for bit (the sign of a zero included), whatever the series held before.
struct AppenderCase {
    const char* name;
    std::vector<std::pair<double, double>> before; // points added one by one first
    std::vector<std::pair<double, double>> run;    // the run, the first point first
    bool falling;
};

void PrintTo(const AppenderCase& c, std::ostream* os) {
    *os << c.name;
}

class AppenderRuns : public testing::TestWithParam<AppenderCase> {};

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_P(AppenderRuns, GiveTheListOfAdditionsOneByOne) {
    const AppenderCase& c = GetParam();
    TLineSeries appended("appended"), oneByOne("oneByOne");
    for (auto [x, y] : c.before) {
        appended.AddPoint(x, y, chart::clGreen);
        oneByOne.AddPoint(x, y, chart::clGreen);
    }
    {
        chart::TSeriesAppender appender(appended);
        const bool room = appender.Start(c.run[0].first, c.run[0].second, chart::clGreen,
                                         c.run.size() - 1, c.falling);
        std::size_t k = 1;
        // Written while each X keeps the order; the rest one by one after a flush.
        for (; room && k < c.run.size(); ++k) {
            const double x = c.run[k].first;
            const double last = c.run[k - 1].first;
            if (!(c.falling ? x < last : x >= last)) {
                break;
            }
            appender.X()[static_cast<std::ptrdiff_t>(k - 1) * appender.Step()] = x;
            appender.Y()[static_cast<std::ptrdiff_t>(k - 1) * appender.Step()] = c.run[k].second;
        }
        appender.Flush(room ? k - 1 : 0);
        for (; k < c.run.size(); ++k) {
            appended.AddPoint(c.run[k].first, c.run[k].second, chart::clGreen);
        }
    }
    for (auto [x, y] : c.run) {
        oneByOne.AddPoint(x, y, chart::clGreen);
    }
    std::vector<std::pair<double, double>> a, b;
    appended.ForEach([&](double x, double y, TColor) { a.emplace_back(x, y); });
    oneByOne.ForEach([&](double x, double y, TColor) { b.emplace_back(x, y); });
    ASSERT_EQ(appended.Count(), oneByOne.Count());
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_TRUE(SameBits(a[i].first, b[i].first) && SameBits(a[i].second, b[i].second))
            << "point " << i;
    }
    EXPECT_TRUE(SameBits(appended.XRange().min, oneByOne.XRange().min));
    EXPECT_TRUE(SameBits(appended.XRange().max, oneByOne.XRange().max));
    EXPECT_TRUE(SameBits(appended.YRange().min, oneByOne.YRange().min));
    EXPECT_TRUE(SameBits(appended.YRange().max, oneByOne.YRange().max));
}

std::vector<std::pair<double, double>> Line(double x0, double dx, int n, double y0, double dy) {
    std::vector<std::pair<double, double>> points;
    for (int k = 0; k < n; ++k) {
        points.emplace_back(x0 + dx * k, y0 + dy * k);
    }
    return points;
}

// A first point at Y = 1, then zeros whose sign alternates, the first one positive.
std::vector<std::pair<double, double>> AlternatingZeros(double x0, int n) {
    std::vector<std::pair<double, double>> points{{x0, 1}};
    for (int k = 1; k < n; ++k) {
        points.emplace_back(x0 + k, k % 2 == 1 ? 0.0 : -0.0);
    }
    return points;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, AppenderRuns,
    testing::Values(
        AppenderCase{"rising_into_empty", {}, Line(0, 0.5, 300, -3, 0.25), false},
        AppenderCase{"falling_into_empty", {}, Line(10, -0.5, 300, 3, -0.25), true},
        AppenderCase{"rising_after_earlier_points", Line(0, 1, 50, 0, 1), Line(49, 1, 100, 5, 0),
                     false},
        AppenderCase{"rising_from_before_earlier_points", Line(0, 1, 50, 0, 1),
                     Line(-10, 0.5, 100, 1, 0), false},
        AppenderCase{"falling_before_earlier_points", Line(0, 1, 50, 0, 1), Line(-1, -1, 100, 2, 0),
                     true},
        AppenderCase{"falling_through_equal_x", {}, {{5, 1}, {4, 2}, {4, 3}, {3, 4}, {2, 5}}, true},
        AppenderCase{"zeros_of_both_signs",
                     Line(0, 1, 3, 1, 1),
                     {{10, -0.0}, {11, 0.0}, {12, -0.0}, {13, 0.0}, {14, 0.0}, {15, -0.0},
                      {16, 0.0},  {17, 0.0}, {18, 0.0},  {19, 0.0}, {20, 0.0}, {21, 0.0},
                      {22, 0.0},  {23, 0.0}, {24, 0.0},  {25, 0.0}, {26, 0.0}, {27, 0.0},
                      {28, 0.0},  {29, 0.0}, {30, 0.0},  {31, 0.0}, {32, 0.0}, {33, 0.0},
                      {34, 0.0},  {35, 0.0}, {36, 0.0},  {37, 0.0}, {38, 0.0}, {39, 0.0},
                      {40, 0.0},  {41, 0.0}, {42, 0.0},  {43, 0.0}, {44, 0.0}, {45, 0.0}},
                     false},
        // Fifteen points before and the run's first one fill a block: the zeros of the run
        // fill the next blocks, which are noted whole.
        AppenderCase{"zeros_of_alternating_signs_in_whole_blocks", Line(0, 1, 15, 5, 0),
                     AlternatingZeros(100, 40), false},
        AppenderCase{"falling_zeros_of_both_signs",
                     {},
                     {{9, 0.0}, {8, -0.0}, {7, 0.0}, {6, -0.0}, {5, -0.0}},
                     true},
        AppenderCase{"infinite_and_nan_values",
                     {},
                     {{-kInf, 1},
                      {-kInf, 2},
                      {0, kInf},
                      {1, kNaN},
                      {2, -kInf},
                      {3, 4},
                      {kInf, 5},
                      {kInf, -7}},
                     false},
        AppenderCase{
            "nan_x_ends_the_run", Line(0, 1, 5, 0, 1), {{7, 1}, {8, 2}, {kNaN, 3}, {9, 4}}, false}),
    [](const testing::TestParamInfo<AppenderCase>& info) { return std::string(info.param.name); });

} // namespace
