// SPDX-License-Identifier: MIT
// The node plotter PlotNode: every node of a solve run as one point in each of Chart1's series.
#pragma once

#include "chart/model/series.h"
#include "runtime/fpu.h"
#include "solver/model.h"

#include <cstdint>

namespace core {

// Adds the node at x to the series at positions 0 to 3 of the chart, in this order: y1 (red),
// y2 (blue), 2x (green) and e^x (fuchsia), X and Y narrowed to double. m is not read. A value
// beyond the double range throws EOverflow before that position's series gets its point; the
// series at lower positions keep theirs.
struct TPlotNode {
    [[gnu::always_inline]] void operator()(const solver::TVector& y, std::uint16_t /*m*/,
                                           chart::TChart& chart, long double x) const {
        // The checked plotting's operations with one test of the status word at the end; after
        // a fault they are done again one by one, each checked, to throw the first one's error.
        rt::fpu::TDeferredArithmetic ar;
        using rt::fpu::NarrowDeferred;
        double nodeX, y1, y2, twoX, e;
        NarrowDeferred(x, nodeX);
        NarrowDeferred(y[1], y1);
        NarrowDeferred(y[2], y2);
        NarrowDeferred(solver::ExactY1(ar, x), twoX);
        NarrowDeferred(solver::ExactY2(ar, x), e);
        if (ar.Faulted()) [[unlikely]] {
            PlotAfterFault(y, chart, x);
            return;
        }
        chart.Series(0).AddPoint(nodeX, y1, kColours[0]);
        chart.Series(1).AddPoint(nodeX, y2, kColours[1]);
        chart.Series(2).AddPoint(nodeX, twoX, kColours[2]);
        chart.Series(3).AddPoint(nodeX, e, kColours[3]);
    }

    // The colours of the series at positions 0 to 3.
    static constexpr chart::TColor kColours[4] = {chart::clRed, chart::clBlue, chart::clGreen,
                                                  chart::clFuchsia};

private:
    // Clears the flags and plots the node again operation by operation, each narrowing
    // checked: throws the error of the first faulting operation, before that position's
    // series gets its point.
    [[gnu::cold, gnu::noinline]] static void PlotAfterFault(const solver::TVector& y,
                                                            chart::TChart& chart, long double x);
};
inline constexpr TPlotNode PlotNode{};

} // namespace core
