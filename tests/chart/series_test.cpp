// SPDX-License-Identifier: MIT
// The series model: order of the points, the positions returned, emptying, repaint requests.
#include "chart/model/large_arrays.h"
#include "chart/model/series.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <new>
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

TEST(SeriesModel, AMergeUnderWayKeepsTheOrderAtEverySlice) {
    // Two runs on one grid, every X twice, and then additions after a point between them: the
    // two runs merge a slice at a time while the list is read after every slice.
    TLineSeries s("Series3");
    std::vector<std::pair<double, double>> added;
    auto add = [&](double x, double y) {
        s.AddPoint(x, y, chart::clGreen);
        added.emplace_back(x, y);
    };
    constexpr int kNodes = 70000;
    for (int run = 0; run < 2; ++run) {
        for (int k = 0; k < kNodes; ++k) {
            add(1.0 + k / 16.0, run * 1e6 + k);
        }
    }
    add(100.5, -1);
    ASSERT_TRUE(s.Points().Merging());
    int slices = 0;
    for (int k = 1; s.Points().Merging(); ++k) {
        add(100.5 + k / 1024.0, -1 - k);
        if (k % 1024 != 0) {
            continue;
        }
        ++slices;
        std::vector<std::pair<double, double>> want = added;
        std::stable_sort(want.begin(), want.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::size_t i = 0;
        bool same = true;
        s.ForEach([&](double x, double y, TColor) {
            same = same && i < want.size() && x == want[i].first && y == want[i].second;
            ++i;
        });
        ASSERT_TRUE(same && i == want.size()) << "after slice " << slices;
        const std::size_t probe = want.size() / 2;
        ASSERT_EQ(s.YValue(probe), want[probe].second) << "after slice " << slices;
        const chart::TPointSummary sum = s.Summarise(1.0, 2.0);
        ASSERT_FALSE(sum.empty);
        EXPECT_EQ(sum.first.y, 0);
        EXPECT_EQ(sum.last.y, 1e6 + 15);
    }
    EXPECT_GT(slices, 5);
}

TEST(SeriesModel, AMergeOfLargeRunsThatMovesTheirPagesKeepsEveryPoint) {
    // Runs of a million points, whose arrays are mapped on their own: the pages that their
    // merge has passed move to the merged segment, and every point stays where it belongs, while
    // the merge goes on and once it is complete.
    auto mapped = [] { return static_cast<std::ptrdiff_t>(chart::MappedArrayBytes()); };
    constexpr std::ptrdiff_t kMiB = std::ptrdiff_t{1} << 20;
    const std::ptrdiff_t before = mapped();
    {
        TLineSeries s("Series3");
        std::vector<std::pair<double, double>> added;
        auto add = [&](double x, double y) {
            s.AddPoint(x, y, chart::clGreen);
            added.emplace_back(x, y);
        };
        constexpr int kNodes = 1 << 20;
        for (int run = 0; run < 2; ++run) {
            for (int k = 0; k < kNodes; ++k) {
                add(k / 1024.0, run * 1e7 + k);
            }
        }
        add(500.25, -1);
        ASSERT_TRUE(s.Points().Merging());
        const std::ptrdiff_t begun = mapped();
        auto expectSame = [&](int k) {
            std::vector<std::pair<double, double>> want = added;
            std::stable_sort(want.begin(), want.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            std::size_t i = 0;
            std::size_t wrong = 0;
            s.ForEach([&](double x, double y, TColor) {
                wrong += i >= want.size() || x != want[i].first || y != want[i].second ? 1 : 0;
                ++i;
            });
            EXPECT_EQ(wrong, 0u) << "after " << k << " additions";
            EXPECT_EQ(i, want.size());
            const chart::TPointSummary sum = s.Summarise(100.0, 200.0);
            EXPECT_EQ(sum.first.y, 100 * 1024);
            EXPECT_EQ(sum.last.y, 1e7 + 200 * 1024 - 1);
        };
        int k = 1;
        for (; s.Points().Merging(); ++k) {
            add(500.25 + k / 1024.0, -1 - k);
            if (k % 50000 == 0) {
                expectSame(k);
            }
            if (k == 130000) {
                // Three quarters merged: the merged segment's arrays took over the pages of
                // the points merged, 24 MiB of X and Y, rather than new ones.
                EXPECT_LT(mapped(), begun - 12 * kMiB);
            }
        }
        EXPECT_GT(k, 130000);
        expectSame(k);
        // The merged arrays and a few spare pages, not the two runs' arrays as well.
        EXPECT_LT(mapped() - before, 80 * kMiB);
    }
    // Everything given back but a few spare pages.
    EXPECT_LE(mapped() - before, 8 * kMiB);
}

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

// The colour of the drawn line, which the legend shows, whatever SeriesColor says.
TEST(SeriesModel, LineColourIsThatOfTheLastPointAndOfThePointsToComeWhenEmpty) {
    struct TCase {
        const char* what;
        std::vector<std::pair<double, TColor>> points; // X and colour, in the order added
        TColor pointColour;
        TColor expected;
    };
    const std::vector<TCase> cases{
        {"empty, nothing known", {}, chart::clTeeColor, chart::clGreen},
        {"empty, its points' colour known", {}, chart::clBlue, chart::clBlue},
        {"one colour", {{1, chart::clBlue}, {2, chart::clBlue}}, chart::clFuchsia, chart::clBlue},
        {"the last in list order, not the newest",
         {{2, chart::clRed}, {1, chart::clBlue}},
         chart::clTeeColor,
         chart::clRed},
        {"the series' colour for its reserved value",
         {{1, chart::clTeeColor}},
         chart::clBlue,
         chart::clGreen},
    };
    for (const TCase& c : cases) {
        TLineSeries s("Series2");
        s.SeriesColor = chart::clGreen;
        s.PointColour = c.pointColour;
        for (const auto& [x, colour] : c.points) {
            s.AddPoint(x, x, colour);
        }
        EXPECT_EQ(s.LineColour(), c.expected) << c.what;
        EXPECT_EQ(s.SeriesColor, chart::clGreen) << c.what;
    }
}

TEST(SeriesModel, AReservedSeriesTakesItsPointsInTheRoomReserved) {
    TLineSeries s("Series1");
    // Large enough for arrays that the chart maps itself, which the memory of mapped arrays
    // counts.
    constexpr int n = 600000;
    s.Reserve(n);
    const std::size_t bytes = chart::MappedArrayBytes();
    EXPECT_GE(bytes, 2 * n * sizeof(double));
    for (int k = 0; k < n; ++k) {
        s.AddPoint(k, -k, chart::clRed);
    }
    EXPECT_EQ(chart::MappedArrayBytes(), bytes);
    EXPECT_EQ(s.Count(), std::size_t{n});
    EXPECT_EQ(s.Points().SegmentCount(), 1u);
    EXPECT_EQ(s.YValue(n - 1), 1.0 - n);
    // Past the room it grows as ever.
    s.AddPoint(n, 0, chart::clRed);
    EXPECT_EQ(s.XValue(n), double{n});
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

TEST(ChartModel, AdditionsAndEmptyingOfActiveSeriesAskForARepaint) {
    chart::TChart c;
    TLineSeries& active = c.AddSeries("Series1");
    TLineSeries& inactive = c.AddSeries("Series2");
    inactive.Active = false;
    int repaints = 0;
    c.SetInvalidateHandler([&] { ++repaints; });
    active.AddXY(1, 1, "", chart::clRed);
    EXPECT_EQ(repaints, 1);
    active.Clear();
    EXPECT_EQ(repaints, 2);
    inactive.AddXY(1, 1, "", chart::clRed);
    inactive.Clear();
    EXPECT_EQ(repaints, 2);
}

TEST(ChartModel, WhileARepaintBatchLivesOnlyTheFirstRequestCallsTheHandler) {
    chart::TChart c;
    TLineSeries& s = c.AddSeries("Series1");
    int repaints = 0;
    c.SetInvalidateHandler([&] { ++repaints; });
    {
        const chart::TChart::TRepaintBatch outer(c);
        {
            const chart::TChart::TRepaintBatch inner(c);
            EXPECT_EQ(repaints, 0);
            s.AddPoint(1, 1, chart::clRed);
            EXPECT_EQ(repaints, 1);
            s.AddXY(0, 1, "a", chart::clRed);
            s.Clear();
        }
        // The inner one ends within the outer one: the batch goes on.
        s.AddPoint(2, 1, chart::clRed);
        EXPECT_EQ(repaints, 1);
    }
    {
        // The next batch calls it at its first request; a new handler set within it is called
        // at its own first request.
        const chart::TChart::TRepaintBatch again(c);
        s.Clear();
        s.AddPoint(5, 1, chart::clRed);
        EXPECT_EQ(repaints, 2);
        int newRepaints = 0;
        c.SetInvalidateHandler([&] { ++newRepaints; });
        s.AddPoint(6, 1, chart::clRed);
        s.AddPoint(7, 1, chart::clRed);
        EXPECT_EQ(newRepaints, 1);
        c.SetInvalidateHandler([&] { ++repaints; });
    }
    // Once the last one has gone, every request calls the handler again.
    s.AddPoint(8, 1, chart::clRed);
    s.AddPoint(9, 1, chart::clRed);
    EXPECT_EQ(repaints, 4);
    EXPECT_EQ(s.Count(), 5u);
}

TEST(ChartModel, AHandlerThatThrowsIsCalledAgainAtTheNextRequest) {
    chart::TChart c;
    TLineSeries& s = c.AddSeries("Series1");
    int calls = 0;
    c.SetInvalidateHandler([&] {
        if (++calls == 1) {
            throw std::bad_alloc();
        }
    });
    const chart::TChart::TRepaintBatch batch(c);
    EXPECT_THROW(s.AddPoint(1, 1, chart::clRed), std::bad_alloc);
    s.AddPoint(2, 1, chart::clRed);
    s.AddPoint(3, 1, chart::clRed);
    EXPECT_EQ(calls, 2);
}

// The summaries that the painter reads against a plain scan of the points: for random series
// built by runs at both ends, additions in the middle and long runs whose merges go on in
// slices, with NaN and infinite X and Y and zeros of both signs, the summary of any stretch of
// X, of consecutive stretches, the last point before an X and the first X at or after it are
// those of the points in list order after the last NaN X.
struct Scanned {
    std::vector<RefPoint> points; // the sorted points, in list order

    explicit Scanned(const TLineSeries& s) {
        s.ForEach([&](double x, double y, TColor c) {
            if (std::isnan(x)) {
                points.clear();
            } else {
                points.push_back(RefPoint{x, y, c, {}});
            }
        });
    }
    static bool Drawable(const RefPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
    chart::TPointSummary Summary(double from, double to) const {
        chart::TPointSummary sum;
        for (const RefPoint& p : points) {
            if (!(p.x >= from && p.x < to) || !Drawable(p)) {
                continue;
            }
            if (sum.empty) {
                sum.first = chart::TPoint{p.x, p.y, p.colour};
                sum.lowest = sum.highest = p.y;
                sum.empty = false;
            }
            sum.last = chart::TPoint{p.x, p.y, p.colour};
            sum.lowest = std::min(sum.lowest, p.y);
            sum.highest = std::max(sum.highest, p.y);
        }
        return sum;
    }
};

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void ExpectSameSummary(const chart::TPointSummary& got, const chart::TPointSummary& want,
                       double from, double to) {
    SCOPED_TRACE(testing::Message() << "[" << from << ", " << to << ")");
    ASSERT_EQ(got.empty, want.empty);
    if (want.empty) {
        return;
    }
    EXPECT_TRUE(SameBits(got.first.x, want.first.x) && SameBits(got.first.y, want.first.y))
        << got.first.x << " " << got.first.y << " against " << want.first.x << " " << want.first.y;
    EXPECT_TRUE(SameBits(got.last.x, want.last.x) && SameBits(got.last.y, want.last.y))
        << got.last.x << " " << got.last.y << " against " << want.last.x << " " << want.last.y;
    EXPECT_EQ(got.first.colour, want.first.colour);
    EXPECT_EQ(got.last.colour, want.last.colour);
    // Zeros of either sign are the same extreme.
    EXPECT_EQ(got.lowest, want.lowest);
    EXPECT_EQ(got.highest, want.highest);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct SummaryCase {
    const char* name;
    unsigned seed;
    int steps;      // additions of a run or a point each
    int longest;    // the longest run
    double special; // the share of NaN, infinite and zero values
    bool nanX;      // whether NaN X occur
    bool slices;    // whether some readings are made while a merge goes on
    bool trends;    // whether the Y of a run rise or fall all along it, with ties
    bool curve;     // whether every run samples one rising curve, so that merged runs rise too
};

void PrintTo(const SummaryCase& c, std::ostream* os) {
    *os << c.name;
}

class Summaries : public testing::TestWithParam<SummaryCase> {};

TEST_P(Summaries, EqualAPlainScanOfThePoints) {
    const SummaryCase& c = GetParam();
    std::mt19937 random(c.seed);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    auto chance = [&](double p) { return std::bernoulli_distribution(p)(random); };
    const double specials[] = {kNaN, kInf, -kInf, 0.0, -0.0};
    auto value = [&](double v) {
        return chance(c.special) ? specials[random() % std::size(specials)] : v;
    };
    const TColor colours[] = {chart::clGreen, chart::clRed};
    TLineSeries s("Series3");
    int readDuringMerge = 0;
    auto check = [&] {
        readDuringMerge += s.Points().Merging() ? 1 : 0;
        const Scanned scan(s);
        // Stretches between X of the points and between random X, empty and reversed ones.
        std::vector<double> xs = {-kInf, kInf, 0.0, -0.0};
        for (int k = 0; k < 40 && !scan.points.empty(); ++k) {
            xs.push_back(scan.points[random() % scan.points.size()].x);
            xs.push_back(uniform(-20, 120));
        }
        for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
            ExpectSameSummary(s.Summarise(xs[k], xs[k + 1]), scan.Summary(xs[k], xs[k + 1]), xs[k],
                              xs[k + 1]);
        }
        // Consecutive stretches, as the painter asks for them.
        std::vector<double> edges = {-kInf};
        for (int k = 0; k < 300; ++k) {
            edges.push_back(-5 + 0.4 * k);
        }
        edges.push_back(kInf);
        std::vector<chart::TPointSummary> columns(edges.size() - 1);
        s.Summarise(edges, columns);
        for (std::size_t k = 0; k < columns.size(); ++k) {
            ExpectSameSummary(columns[k], scan.Summary(edges[k], edges[k + 1]), edges[k],
                              edges[k + 1]);
        }
        for (double x : xs) {
            chart::TPoint before;
            const bool found = s.LastBefore(x, before);
            const chart::TPointSummary want = scan.Summary(-kInf, x);
            ASSERT_EQ(found, !want.empty) << x;
            if (found) {
                EXPECT_TRUE(SameBits(before.x, want.last.x) && SameBits(before.y, want.last.y));
            }
            double first = kInf;
            for (const RefPoint& p : scan.points) {
                if (p.x >= x) {
                    first = p.x;
                    break;
                }
            }
            EXPECT_EQ(s.FirstXAtOrAfter(x), first) << x;
        }
        // The ranges hold every finite X and every finite Y, those of points that cannot be
        // drawn and of the points before a NaN X too.
        chart::TValueRange wantX, wantY;
        s.ForEach([&](double x, double y, TColor) {
            wantX.Add(x);
            wantY.Add(y);
        });
        for (const auto& [got, want] :
             {std::pair{s.XRange(), wantX}, std::pair{s.YRange(), wantY}}) {
            EXPECT_TRUE(SameBits(got.min, want.min) && SameBits(got.max, want.max) &&
                        SameBits(got.leastPositive, want.leastPositive))
                << got.min << " " << want.min << " " << got.max << " " << want.max << " "
                << got.leastPositive << " " << want.leastPositive;
        }
    };
    if (c.slices) {
        // Two overlapping runs and a point between their X: the merge of the two begins, and
        // the readings come while it goes on, and again a while later.
        for (int run = 0; run < 2; ++run) {
            for (int k = 0; k < 50000; ++k) {
                const double x = run + 0.002 * k;
                s.AddPoint(x, value(c.curve ? 0.5 * x : std::sin(k * 0.01) + run), chart::clGreen);
            }
        }
        s.AddPoint(50, 1, chart::clGreen);
        check();
        for (int k = 0; k < 2000; ++k) {
            const double x = 50 + k * 0.001;
            s.AddPoint(x, value(c.curve ? 0.5 * x : k), chart::clGreen);
        }
        check();
    }
    for (int step = 0; step < c.steps; ++step) {
        const TColor colour = colours[chance(0.1) ? 1 : 0];
        const int kind = static_cast<int>(random() % 4);
        if (kind == 0) {
            // A point anywhere.
            double x = value(uniform(-10, 110));
            if (std::isnan(x) && !c.nanX) {
                x = 3;
            }
            s.AddPoint(x, value(uniform(-50, 50)), colour);
            continue;
        }
        // A run, rising after or into the points, or falling before or into them.
        const int n = 1 + static_cast<int>(random() % static_cast<unsigned>(c.longest));
        const bool falling = kind == 3;
        const double x0 = falling ? uniform(0, 120) : uniform(-20, 100);
        const double dx = uniform(0.001, 100.0 / n) * (falling ? -1 : 1);
        for (int k = 0; k < n; ++k) {
            double x = x0 + dx * k;
            if (chance(c.special / 50)) {
                x = value(x);
                if (std::isnan(x) && !c.nanX) {
                    x = -kInf;
                }
            }
            double y = uniform(-50, 50) + k * 0.01;
            if (c.trends) {
                // Steps of three equal Y through zero, its sign taken at random.
                const double level = (k / 3 - n / 6) * (kind == 1 ? 0.5 : -0.5);
                y = level == 0 ? (chance(0.5) ? 0.0 : -0.0) : level;
            }
            if (c.curve) {
                y = std::isfinite(x) ? 0.5 * x : 0;
            }
            s.AddPoint(x, value(y), colour);
        }
        if (step % 4 == 3) {
            check();
            if (testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }
    check();
    if (c.slices) {
        EXPECT_GT(readDuringMerge, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RandomSeries, Summaries,
    testing::Values(
        SummaryCase{"short_runs", 1, 60, 40, 0.05, false, false, false, false},
        SummaryCase{"many_specials", 2, 60, 200, 0.4, false, false, false, false},
        SummaryCase{"runs_of_several_levels", 3, 24, 5000, 0.01, false, false, false, false},
        SummaryCase{"nan_x", 4, 60, 300, 0.1, true, false, false, false},
        SummaryCase{"plain_values", 5, 40, 3000, 0.0, false, false, false, false},
        // Runs long enough for merges made a slice at a time, read while they go on.
        SummaryCase{"long_runs_merged_in_slices", 6, 12, 60000, 0.001, false, true, false, false},
        // Runs whose blocks are summarised by their ends.
        SummaryCase{"rising_and_falling_runs", 7, 40, 3000, 0.0, false, false, true, false},
        SummaryCase{"rising_and_falling_runs_with_specials", 8, 40, 3000, 0.002, false, false, true,
                    false},
        // Runs of one curve, merged into segments that rise all along.
        SummaryCase{"runs_of_one_curve", 9, 40, 3000, 0.0, false, false, false, true},
        SummaryCase{"runs_of_one_curve_with_specials", 10, 40, 3000, 0.0005, false, false, false,
                    true},
        SummaryCase{"long_runs_of_one_curve_merged_in_slices", 11, 10, 60000, 0.0, false, true,
                    false, true}),
    [](const testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.name); });

// A curve of 96 points added at its end or at its front, rising or falling, whose order breaks
// once at place p (every p in turn, so that some breaks fall where two blocks meet), or whose
// points at some place cannot be drawn: the summary of every stretch of its X is that of a
// plain scan.
struct JunctionCase {
    const char* name;
    bool atFront; // the points added before the first one, from the greatest X down
    bool falling; // Y falls as X rises
    int special;  // the place of a Y that cannot be drawn, -1 for none
    double value; // that Y
};

void PrintTo(const JunctionCase& c, std::ostream* os) {
    *os << c.name;
}

class Junctions : public testing::TestWithParam<JunctionCase> {};

TEST_P(Junctions, SummariesEqualAPlainScanWhereverTheOrderBreaks) {
    const JunctionCase& c = GetParam();
    constexpr int kPoints = 96;
    for (int p = 1; p < kPoints; ++p) {
        SCOPED_TRACE(testing::Message() << "break at " << p);
        TLineSeries s("Series3");
        for (int n = 0; n < kPoints; ++n) {
            const int k = c.atFront ? kPoints - 1 - n : n;
            double y = k < p ? k : k - 1000.0;
            y = c.falling ? -y : y;
            if (k == c.special) {
                y = c.value;
            }
            s.AddPoint(k, y, k % 7 == 0 ? chart::clRed : chart::clGreen);
        }
        ASSERT_EQ(s.Points().SegmentCount(), 1u);
        const Scanned scan(s);
        for (int from = 0; from < kPoints; ++from) {
            for (int to = from + 1; to <= kPoints; ++to) {
                ExpectSameSummary(s.Summarise(from, to), scan.Summary(from, to), from, to);
            }
        }
        if (testing::Test::HasFailure()) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    CurvesOfOneSegment, Junctions,
    testing::Values(JunctionCase{"rising_at_the_end", false, false, -1, 0},
                    JunctionCase{"falling_at_the_end", false, true, -1, 0},
                    JunctionCase{"rising_at_the_front", true, false, -1, 0},
                    JunctionCase{"falling_at_the_front", true, true, -1, 0},
                    JunctionCase{"nan_at_a_block_start", false, false, 32, kNaN},
                    JunctionCase{"infinity_at_a_block_end", false, true, 31, kInf},
                    JunctionCase{"infinity_second", true, false, 1, -kInf},
                    JunctionCase{"nan_second_to_last", true, true, 30, kNaN}),
    [](const testing::TestParamInfo<JunctionCase>& info) { return std::string(info.param.name); });

} // namespace
