// The explicit Euler driver.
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
                              " exceeds the limit of 20");
    }
}

namespace detail {

// Reading the status word waits for every operation before it, so a test after each step
// would keep the steps from overlapping. Runs of up to kBatch steps are therefore computed
// with deferred arithmetic into a buffer and tested once; only a clean run is stored and
// reported, node by node in order. A run that flagged a fault is computed again from its
// start with checked operations, reporting each node as before, until the first fault throws.
inline constexpr std::uint16_t kBatch = 4;

// The same step operation by operation, each checked: throws the error of the first faulting
// operation, which stores nothing.
inline void CheckedStep(TVector& y, TVector& f, std::uint16_t m, long double h, long double& x) {
    using namespace rt::fpu;
    RightSide(y, f, m, x);
    for (std::uint16_t i = 1; i <= m; ++i) {
        y[i] = Add(Mul(h, f[i]), y[i]);
    }
    x = Add(x, h);
}

template <class Chart, class NodeReport>
[[gnu::noinline, gnu::cold]] void CheckedSteps(TVector& y, TVector& f, std::uint16_t m,
                                               long double h, long double& x, std::uint16_t steps,
                                               Chart& chart, NodeReport& report) {
    rt::fpu::ClearFlags();
    for (std::uint16_t k = 0; k < steps; ++k) {
        CheckedStep(y, f, m, h, x);
        report(std::as_const(y), m, chart, x);
    }
}

// Steps with m <= 2, the counts of the model, in deferred runs.
template <class Chart, class NodeReport>
void BatchedSteps(TVector& y, TVector& f, std::uint16_t m, long double h, long double& x,
                  std::uint16_t n, Chart& chart, NodeReport& report) {
    long double xs[kBatch], y1s[kBatch], y2s[kBatch];
    for (std::uint16_t done = 0; done < n;) {
        const std::uint16_t steps = n - done < kBatch ? n - done : kBatch;
        rt::fpu::DeferredArithmetic ar;
        long double cx = x, c1 = y[1], c2 = y[2], f1 = 0, f2 = 0;
        for (std::uint16_t k = 0; k < steps; ++k) {
            Derivatives(ar, ar.Exp(cx), c1, c2, cx, f1, f2);
            if (m >= 1) {
                c1 = ar.Add(ar.Mul(h, f1), c1);
            }
            if (m >= 2) {
                c2 = ar.Add(ar.Mul(h, f2), c2);
            }
            cx = ar.Add(cx, h);
            xs[k] = cx;
            y1s[k] = c1;
            y2s[k] = c2;
        }
        if (ar.Faulted()) [[unlikely]] {
            CheckedSteps(y, f, m, h, x, steps, chart, report);
        } else {
            f[1] = f1;
            f[2] = f2;
            for (std::uint16_t k = 0; k < steps; ++k) {
                y[1] = y1s[k];
                y[2] = y2s[k];
                x = xs[k];
                report(std::as_const(y), m, chart, x);
            }
        }
        done += steps;
    }
}

} // namespace detail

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

    const long double h = Div(Sub(b, a), static_cast<long double>(n));
    long double x = a;
    report(std::as_const(y), m, chart, x);
    if (m <= 2) {
        detail::BatchedSteps(y, f, m, h, x, n, chart, report);
        return;
    }
    for (std::uint16_t step = 0; step < n; ++step) {
        detail::CheckedStep(y, f, m, h, x);
        report(std::as_const(y), m, chart, x);
    }
}

} // namespace solver
