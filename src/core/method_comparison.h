// SPDX-License-Identifier: MIT
// The chart's "Compare methods": the runs of Heun, Midpoint and RK4 in extended from the four
// texts of the run shown, as curves beside its y1 and y2.
#pragma once

#include "chart/model/compared_runs.h"
#include "methods/methods.h"

#include <array>
#include <functional>
#include <string>

namespace core {

// The methods compared with the run shown, in their order, and the colour of each one's
// curves (both of them: y1 beside Series1, y2 beside Series2).
inline constexpr std::array<methods::TMethod, 3> kComparedMethods = {
    methods::TMethod::Heun, methods::TMethod::Midpoint, methods::TMethod::Rk4};
chart::TColor ComparedColour(methods::TMethod method);

// Whether a click with these texts gets past its conversions and the equation count's check,
// and so empties the series and runs.
bool RunTextsAccepted(const std::array<std::string, 4>& texts, char32_t decimalSeparator);

// Converts the texts as a click converts them and runs each compared method in extended from
// them, with a node report of its own that copies y1 and y2 at every node, X and Y narrowed to
// double as PlotNode narrows them, into a run of `into` named name(method) ("RK4"). A run that
// fails (a fault of its arithmetic, a node beyond the double range, the end of memory) has no
// curves: it stands in the list of those left out with its error's message. Texts that a click
// would refuse give no runs at all. The floating-point flags are clear afterwards.
void CompareMethods(const std::array<std::string, 4>& texts, char32_t decimalSeparator,
                    const std::function<std::string(methods::TMethod)>& name,
                    chart::TComparedRuns& into);

} // namespace core
