// SPDX-License-Identifier: MIT
// The node plotter PlotNode: every node of a solve run as one point in each of Chart1's series.
#pragma once

#include "chart/model/series.h"
#include "runtime/fpu.h"
#include "solver/model.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace core {

// Adds the node at x to the series at positions 0 to 3 of the chart, in this order: y1 (red),
// y2 (blue), 2x (green) and e^x (fuchsia), X and Y narrowed to double. m is not read. A value
// beyond the double range throws EOverflow before that position's series gets its point; the
// series at lower positions keep theirs.
struct TPlotNode {
    [[gnu::always_inline]] void operator()(const solver::TVector& y, std::uint16_t /*m*/,
                                           chart::TChart& chart, long double x) const {
        // The five narrowings without a look at the status word. A fault among them, or in 2x
        // or e^x, always leaves a value that is not finite: an extended value beyond the
        // double range narrows to an infinity, and 2x and e^x overflow only to one (an
        // infinite t in e^x gives a NaN). A finite x, y1 and y2 are all that reach here, as
        // the solver's arithmetic is checked, so a node all of whose five doubles are finite
        // raised no fault. Otherwise its points are made again one by one, each narrowing
        // checked, to throw the first one's error; that also clears what the five raised.
        rt::fpu::TFencedArithmetic ar;
        const double nodeX = static_cast<double>(x);
        const double y1 = static_cast<double>(y[1]);
        const double y2 = static_cast<double>(y[2]);
        const double twoX = static_cast<double>(solver::ExactY1(ar, x));
        const double e = static_cast<double>(solver::ExactY2(ar, x));
        if (!AllFinite(nodeX, y1, y2, twoX, e)) [[unlikely]] {
            PlotAfterFault(y, chart, x);
            return;
        }
        chart.Series(0).AddPoint(nodeX, y1, kColours[0]);
        chart.Series(1).AddPoint(nodeX, y2, kColours[1]);
        chart.Series(2).AddPoint(nodeX, twoX, kColours[2]);
        chart.Series(3).AddPoint(nodeX, e, kColours[3]);
    }

    // Before the run's first node: room for the run's points in each of the four series that
    // is empty, so that its arrays take them without growing. Without the memory the run goes
    // on, and its additions ask for memory as they need it.
    void Begin(chart::TChart& chart, std::uint16_t n) const noexcept;

    // The colours of the series at positions 0 to 3.
    static constexpr chart::TColor kColours[4] = {chart::clRed, chart::clBlue, chart::clGreen,
                                                  chart::clFuchsia};

private:
    // Whether all five are finite.
    static bool AllFinite(double a, double b, double c, double d, double e) {
        return std::fabs(a) <= kMax && std::fabs(b) <= kMax && std::fabs(c) <= kMax &&
               std::fabs(d) <= kMax && std::fabs(e) <= kMax;
    }
    static constexpr double kMax = std::numeric_limits<double>::max();

    // Clears the flags and plots the node again operation by operation, each narrowing
    // checked: throws the error of the first faulting operation, before that position's
    // series gets its point.
    [[gnu::cold, gnu::noinline]] static void PlotAfterFault(const solver::TVector& y,
                                                            chart::TChart& chart, long double x);
};
inline constexpr TPlotNode PlotNode{};

} // namespace core
