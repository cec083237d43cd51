// SPDX-License-Identifier: MIT
#include "core/plot_node.h"

#include "runtime/fpu.h"

#include <cstddef>
#include <new>

namespace core {

namespace {

// The node's points one position after the other, each narrowing checked: a fault throws
// before that position's series gets its point.
void PlotChecked(const solver::TVector& y, chart::TChart& chart, long double x) {
    using rt::fpu::ToDouble;
    // Narrowing x gives the same double, or the same overflow, at every position: once is
    // enough, before the first position.
    const double nodeX = ToDouble(x);

    const double y1 = ToDouble(y[1]);
    chart.Series(0).AddPoint(nodeX, y1, TPlotNode::kColours[0]);

    const double y2 = ToDouble(y[2]);
    chart.Series(1).AddPoint(nodeX, y2, TPlotNode::kColours[1]);

    const double twoX = ToDouble(solver::ExactY1(x));
    chart.Series(2).AddPoint(nodeX, twoX, TPlotNode::kColours[2]);

    const double expX = ToDouble(solver::ExactY2(x));
    chart.Series(3).AddPoint(nodeX, expX, TPlotNode::kColours[3]);
}

} // namespace

void TPlotNode::Begin(chart::TChart& chart, std::uint16_t n) const noexcept {
    // Nodes 0 to n.
    const std::size_t points = std::size_t{n} + 1;
    for (std::size_t i = 0; i < 4 && i < chart.SeriesCount(); ++i) {
        chart::TLineSeries& series = chart.Series(i);
        if (series.Count() == 0) {
            try {
                series.Reserve(points);
            } catch (const std::bad_alloc&) {
                return;
            }
        }
    }
}

void TPlotNode::PlotAfterFault(const solver::TVector& y, chart::TChart& chart, long double x) {
    rt::fpu::ClearFlags();
    PlotChecked(y, chart, x);
}

} // namespace core
