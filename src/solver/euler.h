// SPDX-License-Identifier: MIT
// The explicit Euler driver EulerSolve: n equal steps from a to b, every node reported.
#pragma once

#include "runtime/exceptions.h"
#include "runtime/fpu.h"
#include "solver/model.h"

#include <cstdint>
#include <string>
#include <utility>

namespace solver {

// Refuses an equation count that the vectors cannot hold.
inline void CheckEquationCount(std::uint16_t m) {
    if (m > TVector::kSize) [[unlikely]] {
        throw rt::ERangeError("Number of equations " + std::to_string(m) +
                              " exceeds the limit of " + std::to_string(TVector::kSize));
    }
}

namespace detail {

// One Euler step with a single test of the status word at its end: e^x, the derivatives at x,
// y[i] = h * f[i] + y[i] for i = 1 to m in order, then x + h, all in the fenced arithmetic.
// Stores the results (in y, x, and f when `last`) and returns true when nothing faulted; stores
// nothing and returns false otherwise.
//
// The x87 registers hold no value across the node report, whose calls would empty them: the
// state lives in y and x, which the step reads once and writes once. f[1] and f[2] are written
// by the last step only, since no step reads those of the step before; f then ends as it does
// when every step writes them.
[[gnu::always_inline]] inline bool TryStep(TVector& y, TVector& f, std::uint16_t m, long double h,
                                           long double& x, bool last) {
    rt::fpu::TFencedArithmetic ar;
    long double inH = h, inX = x, inY1 = y[1], inY2 = y[2];
    ar.In(inH);
    ar.In(inX);
    ar.In(inY1);
    ar.In(inY2);
    long double f1, f2;
    Derivatives(ar, ar.Exp(inX), inY1, inY2, inX, f1, f2);
    // Components 1 and 2 of the model in registers, any further ones through an array.
    long double next1 = inY1, next2 = inY2;
    long double next[TVector::kSize];
    if (m >= 1) {
        next1 = ar.Add(ar.Mul(inH, f1), inY1);
    }
    if (m >= 2) {
        next2 = ar.Add(ar.Mul(inH, f2), inY2);
    }
    for (std::uint16_t i = 3; i <= m; ++i) {
        long double v = ar.Add(ar.Mul(inH, f[i]), y[i]);
        ar.Out(v);
        next[i - 1] = v;
    }
    long double nextX = ar.Add(inX, inH);
    ar.Out(f1);
    ar.Out(f2);
    ar.Out(next1);
    ar.Out(next2);
    ar.Out(nextX);
    if (ar.Faulted()) {
        return false;
    }
    if (last) [[unlikely]] {
        f[1] = f1;
        f[2] = f2;
    }
    if (m >= 1) {
        y[1] = next1;
    }
    if (m >= 2) {
        y[2] = next2;
    }
    for (std::uint16_t i = 3; i <= m; ++i) {
        y[i] = next[i - 1];
    }
    x = nextX;
    return true;
}

// The same step operation by operation, each checked: throws the error of the first faulting
// operation, which stores nothing. Runs when TryStep has seen a fault; should the fault have
// come from elsewhere, the step completes.
[[gnu::noinline, gnu::cold]] inline void CheckedStep(TVector& y, TVector& f, std::uint16_t m,
                                                     long double h, long double& x) {
    using namespace rt::fpu;
    ClearFlags();
    RightSide(y, f, m, x);
    for (std::uint16_t i = 1; i <= m; ++i) {
        y[i] = Add(Mul(h, f[i]), y[i]);
    }
    x = Add(x, h);
}

} // namespace detail

// The step of a run: h = (b - a) / n, the difference rounded first, n converted exactly.
// n = 0 is a division by zero (an invalid operation when a = b).
inline long double Step(long double a, long double b, std::uint16_t n) {
    return rt::fpu::Div(rt::fpu::Sub(b, a), static_cast<long double>(n));
}

// Integrates the model from a towards b in n equal steps h = (b - a) / n, advancing
// components 1 to m of y, and reports each of the n + 1 nodes as report(y, m, chart, x):
// node 0 at a with the initial state, node k with the state after k steps. x is accumulated
// by adding h. The chart is passed to every report unchanged and never looked at.
//
// Any fault ends the run at once: the faulting operation stores nothing, no later node is
// reported, and the error (an EMathError, or whatever the report throws) goes to the caller.
// An equation count above 20 is refused with ERangeError before anything else.
template <class Chart, class NodeReport>
void EulerSolve(TVector& y, TVector& f, std::uint16_t m, long double a, long double b,
                std::uint16_t n, Chart&& chart, NodeReport&& report) {
    using namespace rt::fpu;
    CheckEquationCount(m);
    ClearFlags();

    const long double h = Step(a, b, n);
    long double x = a;
    report(std::as_const(y), m, chart, x);
    for (std::uint16_t step = 0; step < n; ++step) {
        // Testing the status word waits for every operation before it; one test per step
        // instead of one per operation lets the operations of a step overlap.
        if (!detail::TryStep(y, f, m, h, x, step + 1 == n)) [[unlikely]] {
            detail::CheckedStep(y, f, m, h, x);
        }
        report(std::as_const(y), m, chart, x);
    }
}

} // namespace solver
