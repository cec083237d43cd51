// SPDX-License-Identifier: MIT
// The node plotter and the stored chart layout, driven by whole solve runs.
#include "core/chart1.h"
#include "core/plot_node.h"
#include "core/solve_command.h"
#include "runtime/exceptions.h"
#include "runtime/fpu.h"
#include "solver/euler.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>

namespace {

using chart::TChart;
using chart::TLineSeries;

// Drives the node plotter through single nodes and whole solve runs and checks what ends up in the
// chart's four series. Each test starts from a chart laid out by core::CreateChart1. A run empties
// the first two series, which take the computed components, and adds to the last two, which take
// the reference curves 2x and e^x, so a second run on the same chart finds leftovers only there.
// The fault tests rely on the plotting order within a node: a value that overflows keeps its own
// series and the later ones from getting the point.
class PlotNodeRuns : public testing::Test {
protected:
    void SetUp() override {
        rt::fpu::Initialise();
        core::CreateChart1(chart);
    }

    // A run without a fault gives n + 1 nodes. The report is core::PlotNode itself, which lets the
    // command plot the run as a whole, so the counts after a fault hold for that path too.
    void Run(long double a, long double b, std::uint16_t m, std::uint16_t n) {
        core::SolveConverted(a, b, m, n, chart, S(0), S(1), core::PlotNode);
    }

    TLineSeries& S(std::size_t i) { return chart.Series(i); }

    // Equal neighbours pass, as runs over overlapping intervals can share an x. A failed ASSERT_LE
    // leaves only this helper; the calling test goes on.
    void ExpectAscending(const TLineSeries& s) {
        for (std::size_t i = 1; i < s.Count(); ++i) {
            ASSERT_LE(s.XValue(i - 1), s.XValue(i)) << s.Name() << " at " << i;
        }
    }

    TChart chart;
};

TEST_F(PlotNodeRuns, LayoutAttachesFourSeriesWithTheirStoredSettings) {
    EXPECT_EQ(chart.BackWall.Brush.Color, chart::clWhite);
    EXPECT_EQ(chart.BackWall.Brush.Style, chart::bsClear);
    EXPECT_EQ(chart.Title.Text, std::vector<std::string>{"TChart"});
    EXPECT_FALSE(chart.View3D);
    ASSERT_EQ(chart.SeriesCount(), 4u);
    // These are the colours of the series, not of their points: Series2 is stored as green, but
    // PlotNode gives it blue points.
    const chart::TColor colours[] = {chart::clRed, chart::clGreen, chart::clYellow, chart::clBlue};
    for (std::size_t i = 0; i < 4; ++i) {
        const TLineSeries& s = chart.Series(i);
        SCOPED_TRACE(s.Name());
        EXPECT_EQ(s.Name(), "Series" + std::to_string(i + 1));
        EXPECT_EQ(s.SeriesColor, colours[i]);
        EXPECT_TRUE(s.Title.empty());
        EXPECT_TRUE(s.Active);
        EXPECT_TRUE(s.ShowInLegend);
        EXPECT_FALSE(s.ColorEachPoint);
        EXPECT_EQ(s.Marks.ArrowLength, 8);
        EXPECT_FALSE(s.Marks.Visible);
        EXPECT_TRUE(s.Pointer.InflateMargins);
        EXPECT_EQ(s.Pointer.Style, chart::psRectangle);
        EXPECT_FALSE(s.Pointer.Visible);
        EXPECT_EQ(s.XValues.Name, "X");
        EXPECT_EQ(s.XValues.Multiplier, 1.0);
        EXPECT_EQ(s.XValues.Order, chart::loAscending);
        EXPECT_FALSE(s.XValues.DateTime);
        EXPECT_EQ(s.YValues.Name, "Y");
        EXPECT_EQ(s.YValues.Multiplier, 1.0);
        EXPECT_EQ(s.YValues.Order, chart::loNone);
        EXPECT_FALSE(s.YValues.DateTime);
        EXPECT_EQ(s.Count(), 0u);
    }
}

TEST_F(PlotNodeRuns, OneNodeGivesEachSeriesItsValueAndColour) {
    solver::TVector y;
    y[1] = 3.25L;
    y[2] = -1.5L;
    // 1.1 has no exact double, so nodeX differs from x. The expected e^x is taken from the
    // extended x and narrowed afterwards; Exp of nodeX could differ in the last bits.
    const long double x = 1.1L;
    core::PlotNode(y, 0, chart, x);
    const double nodeX = static_cast<double>(x);
    const double values[] = {3.25, -1.5, static_cast<double>(2.0L * x),
                             static_cast<double>(solver::Exp(x))};
    const chart::TColor colours[] = {chart::clRed, chart::clBlue, chart::clGreen, chart::clFuchsia};
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(S(i).Count(), 1u);
        EXPECT_EQ(S(i).XValue(0), nodeX);
        EXPECT_EQ(S(i).YValue(0), values[i]);
        EXPECT_EQ(S(i).ValueColor(0), colours[i]);
        EXPECT_EQ(S(i).Label(0), "");
    }
}

// Which series get the node when a value does not fit a double.
struct FaultCase {
    const char* name;
    long double x, y1, y2;
    std::size_t pointsGiven; // series at positions below this get the node
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FaultCase; otherwise a failing case is printed as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class PlotNodeFaults : public PlotNodeRuns, public testing::WithParamInterface<FaultCase> {};

TEST_P(PlotNodeFaults, StopsBeforeTheSeriesWhoseValueOverflows) {
    const FaultCase& c = GetParam();
    solver::TVector y;
    y[1] = c.y1;
    y[2] = c.y2;
    try {
        core::PlotNode(y, 2, chart, c.x);
        FAIL() << "no error";
    } catch (const rt::EOverflow& e) {
        EXPECT_EQ(e.Message(), "Floating point overflow");
    }
    // Points given before the fault stay: with pointsGiven 2 the counts are 1, 1, 0, 0.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(S(i).Count(), i < c.pointsGiven ? 1u : 0u) << "position " << i;
    }
    EXPECT_EQ(rt::fpu::Status() & rt::fpu::kFaults, 0) << "flags left set";
}

// The largest double is about 1.8e308. With x = 1e308 two series get the node before 2x = 2e308
// fails; with x = 710 the 2x passes too and e^710, about 2.2e308, fails. The y1 that rounds up
// lies exactly halfway between the largest double and 2^1024, and the tie goes to the even one,
// 2^1024, which is out of range.
INSTANTIATE_TEST_SUITE_P(
    Values, PlotNodeFaults,
    testing::Values(FaultCase{"x_beyond_double", 1e400L, 1, 1, 0},
                    FaultCase{"y1_beyond_double", 1, -1e309L, 1, 0},
                    FaultCase{"y2_beyond_double", 1, 1, 2e308L, 1},
                    FaultCase{"two_x_beyond_double", 1e308L, 1, 1, 2},
                    FaultCase{"exp_beyond_double", 710, 1, 1, 3},
                    FaultCase{"exp_beyond_extended", 12000, 1, 1, 3},
                    FaultCase{"y1_rounding_up_beyond_double", 1, 0x1.fffffffffffff8p1023L, 1, 0},
                    FaultCase{"x_beyond_extended_exp", 1e4000L, 1, 1, 0},
                    FaultCase{"two_x_at_the_edge", 0x1p1023L, 1, 1, 2}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(PlotNodeRuns, ValuesAtTheEdgesThatFitADoubleAreNoFault) {
    // The narrowings are tested by their results: whatever is finite as a double passed, and
    // what is not finite only because it was not finite before (an infinity that no fault
    // made) is plotted as it is. Either way the flags end clear.
    struct Case {
        const char* what;
        long double x, y1, y2;
    };
    const long double inf = std::numeric_limits<long double>::infinity();
    // The y1 that rounds down lies just under the midpoint between the largest double and 2^1024,
    // so it fits. At x = -11000 the e^x is nonzero in extended precision but 0 as a double, and
    // that loss is no fault.
    const Case cases[] = {
        {"largest doubles", 1, 0x1.fffffffffffffp1023L, -DBL_MAX},
        {"rounding down to the largest double", 1, 0x1.fffffffffffff7fep1023L, 1},
        {"e^x just below the double range", 709.78L, 1, 1},
        {"below the double range", -11000, 1e-4000L, -1e-320L},
        {"an infinity given", 1, inf, -inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TChart fresh;
        core::CreateChart1(fresh);
        solver::TVector y;
        y[1] = c.y1;
        y[2] = c.y2;
        ASSERT_NO_THROW(core::PlotNode(y, 2, fresh, c.x));
        // Checked before the expected values are worked out, because their casts can raise status
        // flags of their own.
        EXPECT_EQ(rt::fpu::Status() & rt::fpu::kFaults, 0) << "flags left set";
        const double want[] = {static_cast<double>(c.y1), static_cast<double>(c.y2),
                               static_cast<double>(2 * c.x), static_cast<double>(solver::Exp(c.x))};
        for (std::size_t i = 0; i < 4; ++i) {
            ASSERT_EQ(fresh.Series(i).Count(), 1u) << i;
            EXPECT_EQ(fresh.Series(i).XValue(0), static_cast<double>(c.x)) << i;
            EXPECT_EQ(fresh.Series(i).YValue(0), want[i]) << i;
        }
        rt::fpu::ClearFlags();
    }
}

TEST_F(PlotNodeRuns, DefaultRunGives501PointsEndingAtTheExpectedValues) {
    // The step is (4 - 1) / 500 = 0.006, so node 250 lies at 1 + 250 * 0.006 = 2.5.
    Run(1, 4, 2, 500);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(S(i).Name());
        ASSERT_EQ(S(i).Count(), 501u);
        EXPECT_EQ(S(i).XValue(0), 1.0);
        EXPECT_NEAR(S(i).XValue(250), 2.5, 1e-12);
        EXPECT_NEAR(S(i).XValue(500), 4.0, 1e-12);
        EXPECT_NEAR(S(i).XValue(1) - S(i).XValue(0), 0.006, 1e-15);
        ExpectAscending(S(i));
    }
    EXPECT_NEAR(S(0).YValue(500), 8.030, 5e-4);
    EXPECT_NEAR(S(1).YValue(500), 54.265, 5e-4);
    EXPECT_NEAR(S(2).YValue(500), 8.0, 1e-12);
    EXPECT_NEAR(S(3).YValue(500), 54.598, 5e-4);
    EXPECT_EQ(S(0).YValue(0), 2.0);
    EXPECT_EQ(S(1).YValue(0), static_cast<double>(solver::Exp(1.0L)));
    EXPECT_EQ(S(0).ValueColor(500), chart::clRed);
    EXPECT_EQ(S(1).ValueColor(500), chart::clBlue);
    EXPECT_EQ(S(2).ValueColor(500), chart::clGreen);
    EXPECT_EQ(S(3).ValueColor(500), chart::clFuchsia);
}

TEST_F(PlotNodeRuns, SecondRunSortsItsReferencePointsRightAfterTheirTwins) {
    Run(1, 4, 2, 500);
    Run(1, 4, 2, 500);
    EXPECT_EQ(S(0).Count(), 501u);
    EXPECT_EQ(S(1).Count(), 501u);
    // Only the reference curves keep the first run. A new point goes in after the one of equal x,
    // so node k of the two runs sits at 2k and 2k + 1.
    for (std::size_t i : {2u, 3u}) {
        ASSERT_EQ(S(i).Count(), 1002u);
        for (std::size_t k = 0; k < 501; ++k) {
            ASSERT_EQ(S(i).XValue(2 * k), S(0).XValue(k));
            ASSERT_EQ(S(i).XValue(2 * k + 1), S(0).XValue(k));
            ASSERT_EQ(S(i).YValue(2 * k), S(i).YValue(2 * k + 1));
        }
    }
}

TEST_F(PlotNodeRuns, NarrowerRunAfterTheDefaultsKeepsBothIntervalsInTheReferenceCurves) {
    Run(1, 4, 2, 500);
    Run(0.5L, 2, 2, 500);
    for (std::size_t i : {0u, 1u}) {
        ASSERT_EQ(S(i).Count(), 501u);
        EXPECT_EQ(S(i).XValue(0), 0.5);
        EXPECT_NEAR(S(i).XValue(500), 2.0, 1e-12);
    }
    // The 501 points of each run are merged by x, so the ends come from different runs: 0.5 from
    // the second, 4 from the first.
    for (std::size_t i : {2u, 3u}) {
        ASSERT_EQ(S(i).Count(), 1002u);
        EXPECT_EQ(S(i).XValue(0), 0.5);
        EXPECT_NEAR(S(i).XValue(1001), 4.0, 1e-12);
        ExpectAscending(S(i));
        EXPECT_EQ(S(i).XRange().min, 0.5);
    }
}

TEST_F(PlotNodeRuns, FallingRunEndsInAscendingOrder) {
    // Each node is sorted in front of the earlier ones, so the start node ends up last, at index
    // 500, with its exact x.
    Run(4, 1, 2, 500);
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(S(i).Count(), 501u);
        EXPECT_NEAR(S(i).XValue(0), 1.0, 1e-12);
        EXPECT_EQ(S(i).XValue(500), 4.0);
        ExpectAscending(S(i));
    }
    EXPECT_EQ(S(0).YValue(500), 8.0); // the start node, y1 = 2a
}

TEST_F(PlotNodeRuns, EquationCountsBelowTwoLeaveComponentsFlat) {
    // With one equation only y1 is stepped and y2 keeps its start value e^1; with none, y1 stays
    // at 2a = 2 as well.
    Run(1, 4, 1, 500);
    const double e = static_cast<double>(solver::Exp(1.0L));
    for (std::size_t k = 0; k < 501; ++k) {
        ASSERT_EQ(S(1).YValue(k), e);
    }
    EXPECT_GT(S(0).YValue(500), 2.0);
    Run(1, 4, 0, 500);
    for (std::size_t k = 0; k < 501; ++k) {
        ASSERT_EQ(S(0).YValue(k), 2.0);
        ASSERT_EQ(S(1).YValue(k), e);
    }
}

TEST_F(PlotNodeRuns, RunFailingBeforeItsFirstNodeLeavesTheReferenceCurves) {
    Run(1, 4, 2, 500);
    // The first two series are emptied before the step (4 - 1) / 0 fails, and no node is reached
    // that could add to the reference curves.
    EXPECT_THROW(Run(1, 4, 2, 0), rt::EZeroDivide);
    EXPECT_EQ(S(0).Count(), 0u);
    EXPECT_EQ(S(1).Count(), 0u);
    EXPECT_EQ(S(2).Count(), 501u);
    EXPECT_EQ(S(3).Count(), 501u);
}

TEST_F(PlotNodeRuns, ExponentialLeavingTheDoubleRangeStopsTheRunAtNode246) {
    try {
        Run(700, 720, 2, 500);
        FAIL() << "no error";
    } catch (const rt::EOverflow& e) {
        EXPECT_EQ(e.Message(), "Floating point overflow");
    }
    // The step of 20 / 500 = 0.04 puts node 245, counted from 0, at 709.8, just past the 709.78 or
    // so where e^x leaves the double range. Three series have that node already and hold 246
    // points; Series4 ends with node 244 and holds 245.
    EXPECT_EQ(S(0).Count(), 246u);
    EXPECT_EQ(S(1).Count(), 246u);
    EXPECT_EQ(S(2).Count(), 246u);
    EXPECT_EQ(S(3).Count(), 245u);
    EXPECT_NEAR(S(2).XValue(245), 709.8, 1e-9);
}

TEST_F(PlotNodeRuns, IntervalEndBeyondTheDoubleRangeStopsAtTheSecondNode) {
    // 1e400 fits extended precision, so the step of about 2e397 is no fault; narrowing the second
    // node's x is, before any series gets it.
    EXPECT_THROW(Run(1, 1e400L, 2, 500), rt::EOverflow);
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(S(i).Count(), 1u);
        EXPECT_EQ(S(i).XValue(0), 1.0);
    }
}

} // namespace
