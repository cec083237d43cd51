// SPDX-License-Identifier: MIT
// The runs of the compared methods, each in a colour of its own.
#include "core/method_comparison.h"

#include "core/solve_command.h"
#include "runtime/exception_text.h"
#include "runtime/fpu.h"

#include <optional>
#include <utility>

namespace core {

namespace {

// Called as report(y, m, chart, x) for every node: y1 and y2 at x, each narrowing checked (a
// value beyond the double range throws EOverflow); the chart is not read.
struct TCurveReport {
    chart::TLineSeries* y1;
    chart::TLineSeries* y2;
    template <class Chart>
    void operator()(const solver::TVector& y, std::uint16_t /*m*/, Chart&& /*chart*/,
                    long double x) const {
        const double nodeX = rt::fpu::ToDouble(x);
        const double v1 = rt::fpu::ToDouble(y[1]);
        const double v2 = rt::fpu::ToDouble(y[2]);
        y1->AddPoint(nodeX, v1, chart::clTeeColor);
        y2->AddPoint(nodeX, v2, chart::clTeeColor);
    }
};

// Steps 1 to 5 of a click: the converted values, or nothing where the click stops there.
std::optional<TRunValues> AcceptedValues(const std::array<std::string, 4>& texts,
                                         char32_t decimalSeparator) {
    std::optional<TRunValues> v;
    try {
        v = ConvertRunTexts([&texts](int k) { return texts.at(static_cast<std::size_t>(k - 1)); },
                            decimalSeparator);
        solver::CheckEquationCount(v->m);
    } catch (...) {
        v.reset();
    }
    rt::fpu::ClearFlags();
    return v;
}

} // namespace

bool RunTextsAccepted(const std::array<std::string, 4>& texts, char32_t decimalSeparator) {
    return AcceptedValues(texts, decimalSeparator).has_value();
}

chart::TColor ComparedColour(methods::TMethod method) {
    // Dark orange, teal and black: none of them a colour of Chart1's four series.
    switch (method) {
    case methods::TMethod::Heun:
        return 0x008CFF;
    case methods::TMethod::Midpoint:
        return 0xA0A000;
    default:
        return chart::clBlack;
    }
}

void CompareMethods(const std::array<std::string, 4>& texts, char32_t decimalSeparator,
                    const std::function<std::string(methods::TMethod)>& name,
                    chart::TComparedRuns& into) {
    const std::optional<TRunValues> accepted = AcceptedValues(texts, decimalSeparator);
    if (!accepted) {
        return;
    }
    const TRunValues& v = *accepted;
    for (const methods::TMethod method : kComparedMethods) {
        std::string methodName = name(method);
        try {
            chart::TComparedRuns one;
            chart::TComparedRun& made = one.AddRun(methodName, v.n);
            chart::TLineSeries& y1 = one.AddCurve(made, 0, ComparedColour(method));
            chart::TLineSeries& y2 = one.AddCurve(made, 1, ComparedColour(method));
            y1.Reserve(static_cast<std::size_t>(v.n) + 1);
            y2.Reserve(static_cast<std::size_t>(v.n) + 1);
            rt::fpu::ClearFlags();
            solver::TVector y, f;
            solver::SetInitialState(y, v.a);
            methods::Solve(method, methods::TArithmetic::Extended, y, f, v.m, v.a, v.b, v.n,
                           nullptr, TCurveReport{&y1, &y2});
            into.runs.push_back(std::move(one.runs.front()));
        } catch (...) {
            rt::TExceptionText text = rt::CurrentExceptionText();
            into.leftOut.push_back({std::move(methodName), std::move(text.message)});
        }
        rt::fpu::ClearFlags();
    }
}

} // namespace core
