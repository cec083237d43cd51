// SPDX-License-Identifier: MIT
// The solve command behind "Решить систему": one run of the solver from the four input texts.
#pragma once

#include "chart/model/series.h"
#include "core/plot_node.h"
#include "runtime/convert.h"
#include "runtime/fpu.h"
#include "solver/euler.h"

#include <cstdint>
#include <functional>
#include <string>

namespace core {

// Gives the current text of Edit1 to Edit4 for 1 to 4, at the moment it is asked for.
using TEditReader = std::function<std::string(int)>;

// The low 16 bits of a converted count: the value modulo 65536, a negative value taken in
// two's complement.
inline std::uint16_t LowWord(std::int32_t value) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu);
}

// The four texts of a click converted: the interval ends a and b, the counts m and n.
struct TRunValues {
    long double a = 0;
    long double b = 0;
    std::uint16_t m = 0;
    std::uint16_t n = 0;
    std::int32_t nTyped = 0; // the node count as converted, before its low 16 bits are taken
};

// Steps 1 to 4 of the command below: each text is read and converted before the next is read,
// Edit1 and Edit2 to the extended a and b, Edit3 and Edit4 to 32-bit integers whose low 16 bits
// are m and n. The first text that is not a number throws its EConvertError.
inline TRunValues ConvertRunTexts(const TEditReader& readEdit, char32_t decimalSeparator) {
    TRunValues v;
    v.a = rt::TextToExtended(readEdit(1), decimalSeparator);
    v.b = rt::TextToExtended(readEdit(2), decimalSeparator);
    v.m = LowWord(rt::TextToInteger(readEdit(3)));
    v.nTyped = rt::TextToInteger(readEdit(4));
    v.n = LowWord(v.nTyped);
    return v;
}

// Steps 5 to 8 of the command below from the converted interval ends a, b and counts m, n:
// what one click of "Решить систему" does once its texts are read.
template <class NodeReport>
void SolveConverted(long double a, long double b, std::uint16_t m, std::uint16_t n,
                    chart::TChart& chart1, chart::TLineSeries& series1, chart::TLineSeries& series2,
                    NodeReport&& report) {
    solver::CheckEquationCount(m);

    // Nothing reads the chart until the run has ended: what the repaint handler does for the
    // run's first repaint request holds for every one that follows.
    const chart::TChart::TRepaintBatch repaintBatch(chart1);
    series1.Clear();
    series2.Clear();

    // A report that keeps the nodes' points makes room for them first.
    if constexpr (requires { report.Begin(chart1, n); }) {
        report.Begin(chart1, n);
    }
    rt::fpu::ClearFlags();
    solver::TVector y, f;
    solver::SetInitialState(y, a);
    solver::EulerSolve(y, f, m, a, b, n, chart1, report);
}

// The command with the node report of the caller's choice, called as report(y, m, chart1, x)
// for every node; SolveCommand passes PlotNode. The chart calls its repaint handler at the
// run's first repaint request only, so a report must not read what the handler keeps up to
// date, such as the picture of a view.
//
//  1-4. Each text is read and converted before the next is read: Edit1 and Edit2 to the
//       extended interval ends a and b, Edit3 and Edit4 to 32-bit integers whose low 16 bits
//       are the equation count m and the node count n. The first text that is not a number
//       ends the command with EConvertError before anything else happens.
//    5. An equation count above 20 is refused with ERangeError; nothing has been emptied.
//  6-8. Series1, then Series2 are emptied; the initial state y1 = 2a, y2 = e^a is set; the
//       solver reports every node. A fault of the arithmetic ends the run where it happens:
//       the series keep the points added so far.
template <class NodeReport>
void SolveCommandWith(const TEditReader& readEdit, char32_t decimalSeparator, chart::TChart& chart1,
                      chart::TLineSeries& series1, chart::TLineSeries& series2,
                      NodeReport&& report) {
    const TRunValues v = ConvertRunTexts(readEdit, decimalSeparator);
    SolveConverted(v.a, v.b, v.m, v.n, chart1, series1, series2, report);
}

void SolveCommand(const TEditReader& readEdit, char32_t decimalSeparator, chart::TChart& chart1,
                  chart::TLineSeries& series1, chart::TLineSeries& series2);

} // namespace core
