// SPDX-License-Identifier: MIT
// Solve runs through PlotNode against a plain node plotter that narrows every value checked and
// inserts every point by AddXY: for each sequence of runs both charts hold the same points, bit
// for bit and in the same order, the same ranges, and each run ends with the same error. The
// sequences reach the series' quick appends at both ends, inserts into the middle of the
// reference curves, and the merges of their runs, small ones and large ones made in slices.
#include "core/chart1.h"
#include "core/plot_node.h"
#include "core/solve_command.h"
#include "runtime/exceptions.h"
#include "runtime/fpu.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <new>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct RunArgs {
    long double a, b;
    std::uint16_t m, n;
};

struct RunsCase {
    const char* name;
    std::vector<RunArgs> runs;
};

void PrintTo(const RunsCase& c, std::ostream* os) {
    *os << c.name;
}

// Each value narrowed with its own test and each point inserted by the general addition, in
// the order of the series.
struct NodeByNode {
    void operator()(const solver::TVector& y, std::uint16_t, chart::TChart& chart,
                    long double x) const {
        using rt::fpu::ToDouble;
        const double nodeX = ToDouble(x);
        chart.Series(0).AddXY(nodeX, ToDouble(y[1]), "", chart::clRed);
        chart.Series(1).AddXY(nodeX, ToDouble(y[2]), "", chart::clBlue);
        chart.Series(2).AddXY(nodeX, ToDouble(solver::ExactY1(x)), "", chart::clGreen);
        chart.Series(3).AddXY(nodeX, ToDouble(solver::ExactY2(x)), "", chart::clFuchsia);
    }
};

template <class Report>
std::string Solve(chart::TChart& chart, const RunArgs& r, Report report) {
    try {
        core::SolveConverted(r.a, r.b, r.m, r.n, chart, chart.Series(0), chart.Series(1), report);
        return "ok";
    } catch (const rt::Exception& e) {
        return std::string(e.ClassName()) + ": " + e.Message();
    }
}

struct Point {
    double x, y;
    chart::TColor colour;
};

std::vector<Point> Points(const chart::TLineSeries& s) {
    std::vector<Point> points;
    s.ForEach([&](double x, double y, chart::TColor c) { points.push_back({x, y, c}); });
    return points;
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class SolveRuns : public testing::TestWithParam<RunsCase> {};

TEST_P(SolveRuns, GiveThePointsAndErrorsOfAPlainPlotter) {
    rt::fpu::Initialise();
    chart::TChart whole, byNode;
    core::CreateChart1(whole);
    core::CreateChart1(byNode);
    for (std::size_t r = 0; r < GetParam().runs.size(); ++r) {
        const RunArgs& args = GetParam().runs[r];
        const std::string expected = Solve(byNode, args, NodeByNode{});
        ASSERT_EQ(Solve(whole, args, core::PlotNode), expected) << "run " << r + 1;
        // However a run ends, it leaves no fault flagged for whatever comes next.
        EXPECT_EQ(rt::fpu::Status() & rt::fpu::kFaults, 0) << "run " << r + 1;
        for (std::size_t s = 0; s < 4; ++s) {
            const chart::TLineSeries& w = whole.Series(s);
            const chart::TLineSeries& b = byNode.Series(s);
            const std::vector<Point> wp = Points(w);
            const std::vector<Point> bp = Points(b);
            ASSERT_EQ(w.Count(), b.Count()) << "run " << r + 1 << ", series " << s;
            ASSERT_EQ(wp.size(), w.Count()) << "run " << r + 1 << ", series " << s;
            for (std::size_t i = 0; i < wp.size(); ++i) {
                ASSERT_TRUE(SameBits(wp[i].x, bp[i].x) && SameBits(wp[i].y, bp[i].y) &&
                            wp[i].colour == bp[i].colour)
                    << "run " << r + 1 << ", series " << s << ", point " << i << ": " << wp[i].x
                    << " " << wp[i].y << " against " << bp[i].x << " " << bp[i].y;
            }
            EXPECT_EQ(w.XRange().min, b.XRange().min);
            EXPECT_EQ(w.XRange().max, b.XRange().max);
            EXPECT_EQ(w.YRange().min, b.YRange().min);
            EXPECT_EQ(w.YRange().max, b.YRange().max);
            // Reads by position agree with the walk at both ends.
            if (!wp.empty()) {
                EXPECT_TRUE(SameBits(w.XValue(0), wp.front().x));
                EXPECT_TRUE(SameBits(w.YValue(wp.size() - 1), wp.back().y));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SolveRuns,
    testing::Values(
        RunsCase{"Rising", {{1, 4, 2, 500}}}, RunsCase{"Falling", {{4, 1, 2, 500}}},
        RunsCase{"RisingTwiceOverTheSameNodes", {{1, 4, 2, 300}, {1, 4, 2, 300}}},
        // Reference curves that the new run starts before, inside and after.
        RunsCase{"RisingIntoEarlierReferenceCurves",
                 {{1, 4, 2, 200}, {0.5L, 2, 2, 150}, {3, 6, 2, 100}, {6, 7, 2, 50}}},
        RunsCase{"FallingIntoEarlierReferenceCurves",
                 {{1, 4, 2, 200}, {4, 1, 2, 200}, {0.5L, 0.25L, 2, 50}, {9, 5, 2, 70}}},
        RunsCase{"EmptyInterval", {{2, 2, 2, 40}, {2, 2, 2, 40}}},
        // X that differ in extended precision but not as doubles.
        RunsCase{"FallingThroughEqualDoubles", {{1e16L, 1e16L - 1, 2, 300}}},
        RunsCase{"RisingThroughEqualDoubles", {{1e16L, 1e16L + 1, 2, 300}}},
        RunsCase{"SingleStep", {{1, 2, 2, 1}, {2, 1, 2, 1}}},
        RunsCase{"EquationCounts", {{1, 4, 0, 100}, {1, 4, 1, 100}, {1, 4, 3, 100}}},
        // Faults at a node, in a step, before the first node, and a refused count.
        RunsCase{"FaultInANodesNarrowing", {{1, 800, 2, 3}, {1, 4, 2, 20}}},
        RunsCase{"FaultInAStep", {{1, 12000, 2, 10}, {1, 4, 2, 20}}},
        RunsCase{"FaultBeforeTheFirstNode", {{1, 4, 2, 0}, {1, 4, 21, 10}, {1, 4, 2, 10}}},
        RunsCase{"FallingFault", {{-1, -12000, 2, 40}, {800, 1, 2, 3}}},
        // e^x beyond the extended range at the second node, before any narrowing
        // to double fails there: the plotter's checked order decides.
        RunsCase{"ExponentialFaultAtANode", {{1, 12000, 0, 1}, {1, 12000, 2, 1}, {1, 4, 2, 10}}},
        // Reference curves of several long runs: merges beyond the size made at
        // once, going on during the later runs, and runs that fall into them.
        RunsCase{"LongRunsMergedInSlices",
                 {{1, 4, 2, 40000},
                  {1, 4, 2, 40000},
                  {1, 4, 2, 40000},
                  {4, 1, 2, 30000},
                  {2, 3, 2, 50000},
                  {1, 4, 2, 40000},
                  {0.5L, 5, 2, 40000}}}),
    [](const testing::TestParamInfo<RunsCase>& info) { return std::string(info.param.name); });

} // namespace
