// SPDX-License-Identifier: MIT
// The runs of the window "Explore n": one run of EulerSolve for a node count chosen on a slider,
// plotted into a chart of the window's own, and the values of a step of that run.
//
// A run converts the texts a, b and m as a click of "Решить систему" does and takes n as it is.
// Its node report plots every node into positions 0 to 3 of the chart as PlotNode does (the
// chart's four series are emptied first), keeps the node's x, y1 and y2 in extended precision
// and takes the errors against the exact solution as the study's report does. A step k is the
// node k with the derivatives there, h times them and the errors, all in extended precision; its
// tangent goes from node k over one h in the direction (1, f), which is where the step to node
// k + 1 goes.
#pragma once

#include "chart/model/series.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace study {

// The node counts at which the slider stops: 1, 2, 3, 5, 10, 20, 30, 50, ..., 50000, and
// 65535 at the end.
const std::vector<std::uint16_t>& SliderNodeCounts();
// The position of the stop nearest to n on a logarithmic scale (the lower one of two as near).
std::size_t NearestSliderStop(std::uint16_t n);

// A node of a run, as the solver reported it.
struct TExploreNode {
    long double x = 0;
    long double y1 = 0;
    long double y2 = 0;
};

// One run of the window.
struct TExploreRun {
    bool converted = false; // the texts were numbers and m was in range
    bool ok = false;        // the run ended normally; otherwise errorClass and errorMessage
    std::string errorClass;
    std::string errorMessage;
    long double a = 0, b = 0;
    std::uint16_t m = 0;
    std::uint16_t n = 0;
    long double h = 0;
    // The nodes reported, node 0 first (fewer than n + 1 when a fault ended the run).
    std::vector<TExploreNode> nodes;
    // The largest |y1 - 2x| and |y2 - e^x| over the nodes reported.
    long double m1 = 0, m2 = 0;
};

// Empties the series at positions 0 to 3 of the chart (made by core::CreateChart1) and makes
// the run of the texts with n steps into it, as one repaint of the chart. Nothing is thrown but
// the end of memory; the floating-point flags are left clear. `into` keeps its memory for the
// next run.
void RunExplore(const std::string& aText, const std::string& bText, const std::string& mText,
                std::uint16_t n, char32_t decimalSeparator, chart::TChart& chart,
                TExploreRun& into);

// Step k of a run (k below the number of nodes reported).
struct TExploreStep {
    std::size_t k = 0;
    long double x = 0, y1 = 0, y2 = 0;
    // f(x_k, y_k) and h times it; nothing where the arithmetic faults there.
    std::optional<long double> f1, f2, hf1, hf2;
    // y1 - 2x and y2 - e^x at the node; nothing where they fault.
    std::optional<long double> e1, e2;
    // The tangent's far end, at x_k + h: y + h * f for the components the run advances (1 to
    // m), y for the others; only for a k below n whose values are all there.
    bool tangent = false;
    long double tangentX = 0, tangentY1 = 0, tangentY2 = 0;
};

TExploreStep ExploreStep(const TExploreRun& run, std::size_t k);

} // namespace study
