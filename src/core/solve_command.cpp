// SPDX-License-Identifier: MIT
#include "core/solve_command.h"

namespace core {

// Fixes PlotNode as the node report of the command template, so callers need neither choose a
// report nor instantiate it.
void SolveCommand(const TEditReader& readEdit, char32_t decimalSeparator, chart::TChart& chart1,
                  chart::TLineSeries& series1, chart::TLineSeries& series2) {
    SolveCommandWith(readEdit, decimalSeparator, chart1, series1, series2, PlotNode);
}

} // namespace core
