// SPDX-License-Identifier: MIT
// The plotter of whole runs against PlotNode node by node: for each sequence of runs both
// charts hold the same points, bit for bit and in the same order, the same ranges, and each run
// ends with the same error.
#include "core/plot_node.h"
#include "core/solve_command.h"
#include "runtime/exceptions.h"
#include "runtime/fpu.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <new>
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

// PlotNode called node by node: a report of another type, so the command does not plot the
// run as a whole.
struct NodeByNode {
    void operator()(const solver::TVector& y, std::uint16_t m, chart::TChart& chart,
                    long double x) const {
        core::PlotNode(y, m, chart, x);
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

class WholeRuns : public testing::TestWithParam<RunsCase> {};

TEST_P(WholeRuns, GiveThePointsAndErrorsOfPlotNodeNodeByNode) {
    rt::fpu::Initialise();
    chart::TChart whole, byNode;
    core::CreateChart1(whole);
    core::CreateChart1(byNode);
    for (std::size_t r = 0; r < GetParam().runs.size(); ++r) {
        const RunArgs& args = GetParam().runs[r];
        const std::string expected = Solve(byNode, args, NodeByNode{});
        ASSERT_EQ(Solve(whole, args, core::PlotNode), expected) << "run " << r + 1;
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
    Sequences, WholeRuns,
    testing::Values(RunsCase{"Rising", {{1, 4, 2, 500}}}, RunsCase{"Falling", {{4, 1, 2, 500}}},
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
                    RunsCase{"FaultBeforeTheFirstNode",
                             {{1, 4, 2, 0}, {1, 4, 21, 10}, {1, 4, 2, 10}}},
                    RunsCase{"FallingFault", {{-1, -12000, 2, 40}, {800, 1, 2, 3}}}),
    [](const testing::TestParamInfo<RunsCase>& info) { return std::string(info.param.name); });

} // namespace
