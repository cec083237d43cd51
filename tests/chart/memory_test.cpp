// SPDX-License-Identifier: MIT
// Running out of memory keeps the points whole: an addition or merge that cannot get memory
// leaves the series exactly as it was, and reading never asks for memory. Every allocation of
// the test binary, in every form of operator new, is counted and fails on demand.
#include "chart/model/kept_runs.h"
#include "chart/model/series.h"
#include "chart/render/chart_painter.h"
#include "replaced_new.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <new>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Allocations still allowed before one fails; negative: none fails.
long gAllowed = -1;
// Allocations made, and their bytes.
long gMade = 0;
std::size_t gBytes = 0;

// Blocks of this size or more are refused; 0: none is.
std::size_t gRefusedFrom = 0;

} // namespace

bool RefuseAllocation(std::size_t bytes) noexcept {
    if (gRefusedFrom != 0 && bytes >= gRefusedFrom) {
        return true;
    }
    if (gAllowed == 0) {
        return true;
    }
    if (gAllowed > 0) {
        --gAllowed;
    }
    ++gMade;
    gBytes += bytes;
    return false;
}

namespace {

using chart::TColor;
using chart::TLineSeries;

struct Point {
    double x, y;
    TColor colour;
    std::string label;
    bool operator==(const Point& o) const {
        return (x == o.x || (std::isnan(x) && std::isnan(o.x))) && y == o.y && colour == o.colour &&
               label == o.label;
    }
};

// The points in list order as ForEach visits them, with the labels read by position.
std::vector<Point> Visit(const TLineSeries& s) {
    std::vector<Point> points;
    s.ForEach([&](double x, double y, TColor c) { points.push_back(Point{x, y, c, {}}); });
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i].label = std::string(s.Label(i));
    }
    return points;
}

// A run of one grid over [1, 4], rising or falling.
void AddRun(TLineSeries& s, int nodes, bool falling, TColor colour = chart::clGreen) {
    for (int k = 0; k <= nodes; ++k) {
        const int m = falling ? nodes - k : k;
        s.AddPoint(1 + 3.0 * m / nodes, m, colour);
    }
}

// How many points, added one after the other at one end, fill the arrays just before one more
// needs larger ones (past the first few, which all need some).
int PointsBeforeGrowth(double direction) {
    TLineSeries scratch("scratch");
    for (int k = 0;; ++k) {
        const long made = gMade;
        scratch.AddPoint(direction * k, 0, chart::clGreen);
        if (k >= 40 && gMade > made) {
            return k;
        }
    }
}

void FillToGrowth(TLineSeries& s, double direction) {
    const int n = PointsBeforeGrowth(direction);
    for (int k = 0; k < n; ++k) {
        s.AddPoint(direction * k, 0, chart::clGreen);
    }
}

struct MemoryCase {
    const char* name;
    std::function<void(TLineSeries&)> fill;     // the series before
    std::function<void(TLineSeries&)> addition; // adds one point, needing memory
};

void PrintTo(const MemoryCase& c, std::ostream* os) {
    *os << c.name;
}

class OutOfMemory : public testing::TestWithParam<MemoryCase> {
protected:
    void SetUp() override {
        chart.BackWall.Brush.Style = chart::bsClear;
        series = &chart.AddSeries("Series1");
    }
    void TearDown() override { gAllowed = -1; }

    // Paints the chart; false when nothing was drawn.
    bool Paint() {
        QImage image(400, 250, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            const QFontMetrics metrics(painter.font());
            chart::PaintChart(painter, chart, chart::LayOut(chart, image.size(), metrics));
        }
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if ((image.pixel(x, y) & 0xFFFFFF) == 0x008000) {
                    return true;
                }
            }
        }
        return false;
    }

    chart::TChart chart;
    TLineSeries* series = nullptr;
};

TEST_P(OutOfMemory, EveryFailingAllocationOfAnAdditionLeavesTheSeriesAsItWas) {
    GetParam().fill(*series);
    const std::vector<Point> before = Visit(*series);
    int failures = 0;
    for (long allowed = 0;; ++allowed) {
        gAllowed = allowed;
        bool failed = false;
        try {
            GetParam().addition(*series);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        gAllowed = -1;
        if (!failed) {
            break;
        }
        ++failures;
        ASSERT_EQ(series->Count(), before.size()) << "allocation " << allowed;
        ASSERT_EQ(Visit(*series), before) << "allocation " << allowed;
        ASSERT_LT(allowed, 100) << "the addition never succeeds";
    }
    EXPECT_GT(failures, 0) << "the addition needed no memory";
    EXPECT_EQ(series->Count(), before.size() + 1);
    EXPECT_EQ(Visit(*series).size(), series->Count());
    // A further addition and a paint work.
    series->AddPoint(4, 0, chart::clGreen);
    EXPECT_EQ(series->Count(), before.size() + 2);
    EXPECT_TRUE(Paint());
}

INSTANTIATE_TEST_SUITE_P(
    Additions, OutOfMemory,
    testing::Values(
        // The arrays are full: the next point needs larger ones, at the end or the front.
        MemoryCase{"new_block_at_the_end", [](TLineSeries& s) { FillToGrowth(s, 1); },
                   [](TLineSeries& s) { s.AddPoint(1e6, 0, chart::clGreen); }},
        MemoryCase{"new_block_at_the_front", [](TLineSeries& s) { FillToGrowth(s, -1); },
                   [](TLineSeries& s) { s.AddPoint(-1e6, 0, chart::clGreen); }},
        // Two runs of one size are merged when a third begins.
        MemoryCase{"merge_of_two_runs",
                   [](TLineSeries& s) {
                       AddRun(s, 5000, false);
                       AddRun(s, 5000, false);
                   },
                   [](TLineSeries& s) { s.AddPoint(1, 0, chart::clGreen); }},
        MemoryCase{"merge_of_falling_runs_of_two_colours",
                   [](TLineSeries& s) {
                       AddRun(s, 3000, true, chart::clGreen);
                       AddRun(s, 3000, true, chart::clRed);
                   },
                   [](TLineSeries& s) { s.AddPoint(2.5, 0, chart::clGreen); }},
        // Two runs too long to merge at once: the merge's room is asked for when a third
        // begins; without it the merge waits and the addition still goes in.
        MemoryCase{"merge_in_slices_begun",
                   [](TLineSeries& s) {
                       AddRun(s, 40000, false);
                       AddRun(s, 40000, false);
                   },
                   [](TLineSeries& s) { s.AddPoint(1, 0, chart::clGreen); }},
        // A NaN X freezes everything before it into one list.
        MemoryCase{"nan_x_after_several_runs",
                   [](TLineSeries& s) {
                       AddRun(s, 2000, false);
                       AddRun(s, 1000, true);
                       AddRun(s, 700, false);
                   },
                   [](TLineSeries& s) {
                       s.AddXY(std::numeric_limits<double>::quiet_NaN(), 1, "", chart::clGreen);
                   }},
        // The first label or the first other colour of a run needs a list of its own.
        MemoryCase{"first_label", [](TLineSeries& s) { AddRun(s, 100, false); },
                   [](TLineSeries& s) {
                       s.AddXY(4, 1, "a label longer than any short string", chart::clGreen);
                   }},
        MemoryCase{"first_other_colour", [](TLineSeries& s) { AddRun(s, 100, false); },
                   [](TLineSeries& s) { s.AddPoint(4, 1, chart::clBlue); }}),
    [](const testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.name); });

// Near the end of memory, where no large block is to be had: the merge that a new run's first
// point would make at once (of the two runs before, each of 20001 points) waits, and the runs
// that need no large array go in whole, as the same runs do with memory to spare.
TEST(OutOfMemoryRuns, AMergeThatCannotGetItsMemoryWaitsAndTheRunGoesOn) {
    struct TMemoryBack {
        ~TMemoryBack() { gRefusedFrom = 0; }
    } memoryBack;
    const auto runs = [](TLineSeries& s, bool nearTheEnd) {
        AddRun(s, 20000, false);
        AddRun(s, 20000, false);
        if (nearTheEnd) {
            gRefusedFrom = 256 << 10;
        }
        AddRun(s, 1, false);
        AddRun(s, 8, false);
        gRefusedFrom = 0;
    };
    chart::TChart chart;
    TLineSeries& s = chart.AddSeries("Series3");
    TLineSeries& reference = chart.AddSeries("reference");
    ASSERT_NO_THROW(runs(s, true));
    runs(reference, false);
    EXPECT_EQ(s.Count(), 2u * 20001 + 2 + 9);
    EXPECT_EQ(Visit(s), Visit(reference));
    // With memory back, the merges catch up and later runs go in as ever.
    AddRun(s, 20000, false);
    AddRun(reference, 20000, false);
    EXPECT_EQ(Visit(s), Visit(reference));
}

// A run added point by point, rising after the earlier points or falling before them, with
// each allocation failing in turn: the run either ends with all its points, or the series
// holds its earlier points and a leading part of the run, as many as it counts.
class OutOfMemoryRuns : public testing::TestWithParam<bool> {};

TEST_P(OutOfMemoryRuns, FailingAllocationsLeaveTheEarlierPointsAndALeadingPartOfTheRun) {
    const bool falling = GetParam();
    constexpr int kRun = 5000; // more than the room that the first point leaves
    auto runX = [&](int k) { return falling ? -1.0 - k : 10.0 + k; };
    for (long allowed = 0;; ++allowed) {
        chart::TChart chart;
        TLineSeries& s = chart.AddSeries("Series1");
        AddRun(s, 2000, false);
        const std::vector<Point> before = Visit(s);
        gAllowed = allowed;
        bool failed = false;
        try {
            for (int k = 0; k < kRun; ++k) {
                s.AddPoint(runX(k), k, chart::clGreen);
            }
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        gAllowed = -1;
        const std::vector<Point> after = Visit(s);
        ASSERT_EQ(after.size(), s.Count()) << "allocation " << allowed;
        const std::size_t added = after.size() - before.size();
        ASSERT_LE(added, std::size_t{kRun}) << "allocation " << allowed;
        // The earlier points, with the run's points before them (falling) or after them.
        std::vector<Point> expected = before;
        for (std::size_t k = 0; k < added; ++k) {
            const Point p{runX(static_cast<int>(k)), static_cast<double>(k), chart::clGreen, {}};
            if (falling) {
                expected.insert(expected.begin(), p);
            } else {
                expected.push_back(p);
            }
        }
        ASSERT_EQ(after, expected) << "allocation " << allowed;
        s.AddPoint(1e9, 0, chart::clGreen);
        ASSERT_EQ(Visit(s).size(), s.Count());
        if (!failed) {
            EXPECT_EQ(added, std::size_t{kRun});
            break;
        }
        ASSERT_LT(allowed, 200) << "the run never succeeds";
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, OutOfMemoryRuns, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "falling" : "rising");
                         });

TEST(OutOfMemoryReads, ReadingAsksForNoMemory) {
    TLineSeries s("Series3");
    for (int run = 0; run < 5; ++run) {
        AddRun(s, 3000 + 100 * run, run % 2 == 1);
    }
    s.AddXY(2, 2, "label", chart::clGreen);
    ASSERT_GT(s.Points().SegmentCount(), 1u);
    const long made = gMade;
    gAllowed = 0;
    double sum = 0;
    std::size_t visited = 0;
    s.ForEach([&](double x, double, TColor) {
        sum += x;
        ++visited;
    });
    for (std::size_t i = 0; i < s.Count(); i += 97) {
        sum += s.XValue(i) + s.YValue(i) + s.ValueColor(i) + static_cast<double>(s.Label(i).size());
    }
    sum += static_cast<double>(s.LowerBound(2.5));
    sum += s.FirstXAtOrAfter(3);
    chart::TPoint p;
    sum += s.LastBefore(3, p) ? p.x : 0;
    sum += s.Summarise(1.5, 3.5).highest;
    const double edges[] = {1, 1.5, 2, 2.5, 3};
    chart::TPointSummary columns[4];
    s.Summarise(edges, columns);
    sum += columns[3].highest;
    s.VisitFrom(2, [&](double x, double, TColor) {
        sum += x;
        return x < 2.1;
    });
    gAllowed = -1;
    EXPECT_EQ(gMade, made);
    EXPECT_EQ(visited, s.Count());
    EXPECT_GT(sum, 0);
}

} // namespace

namespace {

// Chart1's four series as a run of n steps leaves them.
void FillRun(chart::TChart& chart, int n) {
    for (int s = 0; s < 4; ++s) {
        chart.AddSeries("Series" + std::to_string(s + 1));
    }
    for (int k = 0; k <= n; ++k) {
        const double x = 1 + 3.0 * k / n;
        chart.Series(0).AddPoint(x, 2 * x + 1e-3 * k, chart::clRed);
        chart.Series(1).AddPoint(x, std::exp(x) - 1e-3 * k, chart::clBlue);
        chart.Series(2).AddPoint(x, 2 * x, chart::clGreen);
        chart.Series(3).AddPoint(x, std::exp(x), chart::clFuchsia);
    }
}

} // namespace

// A kept run of 65535 steps holds the doubles of what is drawn: X and Y, and the few summaries
// of their blocks, in arrays of just its size.
TEST(KeptRunMemory, ARunOf65535StepsTakesTheBytesOfItsDoubles) {
    chart::TChart chart;
    FillRun(chart, 65535);
    chart::TKeptRuns kept;
    gBytes = 0;
    kept.Hold(chart, {0, 1});
    const std::size_t points = 2 * 65536;
    EXPECT_LE(gBytes, points * (2 * sizeof(double) + 1) + 8192)
        << "bytes a point: " << double(gBytes) / points;
    EXPECT_GE(gBytes, points * 2 * sizeof(double));
    kept.Keep();
    ASSERT_EQ(kept.Count(), 1u);
    EXPECT_EQ(kept.Run(0).steps, 65535u);
    EXPECT_EQ(kept.Run(0).curves.at(1).series->YValue(65535), chart.Series(1).YValue(65535));
}

// Whichever allocation of a copy fails, the kept runs stay as they were and there is no
// candidate to keep.
TEST(KeptRunMemory, AFailingAllocationOfACopyKeepsWhatWasKept) {
    chart::TChart chart;
    FillRun(chart, 3000);
    chart::TKeptRuns kept;
    const std::vector<std::size_t> run{0, 1};
    kept.Hold(chart, run);
    kept.Keep();
    const long before = gMade;
    kept.Hold(chart, run);
    const long allocations = gMade - before;
    ASSERT_GT(allocations, 4);
    for (long k = 0; k < allocations; ++k) {
        gAllowed = k;
        EXPECT_THROW(kept.Hold(chart, run), std::bad_alloc) << "allocation " << k;
        gAllowed = -1;
        EXPECT_FALSE(kept.Holding()) << "allocation " << k;
        kept.Keep();
        ASSERT_EQ(kept.Count(), 1u);
        EXPECT_EQ(kept.Run(0).curves.size(), 2u);
        EXPECT_EQ(kept.Run(0).curves[0].series->Count(), 3001u);
    }
}
