// SPDX-License-Identifier: MIT
// The model system of two ODEs: its right-hand side, initial state and exact solution.
//
//     y1' = e^x * y1 / (x * y2)
//     y2' = 2 * y1 + y2 - 4 * x
// with y1(a) = 2a, y2(a) = e^a, whose exact solution is y1 = 2x, y2 = e^x.
//
// Every operation is an extended-precision operation of rt::fpu, rounded once and checked:
// a fault throws the matching EMathError and the faulting operation stores nothing.
#pragma once

#include "runtime/fpu.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace solver {

// A state or its derivatives: 20 extended components, numbered 1 to 20, all zero when made.
// Only components 1 and 2 belong to the model.
struct TVector {
    static constexpr std::size_t kSize = 20;

    std::array<long double, kSize> c{};

    long double& operator[](std::size_t i) {
        assert(i >= 1 && i <= kSize);
        return c[i - 1];
    }
    const long double& operator[](std::size_t i) const {
        assert(i >= 1 && i <= kSize);
        return c[i - 1];
    }
};

// The one exponential of the system: the right-hand side, the initial value of y2 and the
// reference curve e^x all use it.
inline long double Exp(long double x) {
    return rt::fpu::Exp(x);
}

// The right-hand side in the arithmetic ar (checked or deferred), from e = e^x:
// f1 = (e * y1) / (x * y2), assigned before f2 = (2 * y1 + y2) - 4 * x is computed. The
// grouping is fixed and no operation is fused with another.
template <class Arithmetic>
inline void Derivatives(Arithmetic& ar, long double e, long double y1, long double y2,
                        long double x, long double& f1, long double& f2) {
    const long double p = ar.Mul(e, y1);
    const long double q = ar.Mul(x, y2);
    f1 = ar.Div(p, q);
    const long double twoY1 = ar.Mul(y1, 2.0L);
    const long double sum = ar.Add(twoY1, y2);
    const long double fourX = ar.Mul(x, 4.0L);
    f2 = ar.Sub(sum, fourX);
}

// Evaluates the derivatives at x into f[1] and f[2]; components 3 to 20 of f are left alone.
// The equation count m does not change what is computed. A fault in f1 stores nothing; a
// fault in f2 leaves f1 stored.
inline void RightSide(const TVector& y, TVector& f, std::uint16_t /*m*/, long double x) {
    rt::fpu::TCheckedArithmetic checked;
    const long double e = Exp(x);
    Derivatives(checked, e, y[1], y[2], x, f[1], f[2]);
}

// Writes the initial values at the interval start a: y1 = a * 2, then y2 = e^a. No other
// component is touched.
inline void SetInitialState(TVector& y, long double a) {
    y[1] = rt::fpu::Mul(a, 2.0L);
    y[2] = Exp(a);
}

// The exact solution y1 = 2x and y2 = e^x in the arithmetic ar (checked or deferred): the
// reference curves that the node plotter draws and the errors that the convergence study
// measures, computed the one way.
template <class Arithmetic>
inline long double ExactY1(Arithmetic& ar, long double x) {
    return ar.Mul(2.0L, x);
}
template <class Arithmetic>
inline long double ExactY2(Arithmetic& ar, long double x) {
    return ar.Exp(x);
}

// The same, each operation checked.
inline long double ExactY1(long double x) {
    rt::fpu::TCheckedArithmetic checked;
    return ExactY1(checked, x);
}
inline long double ExactY2(long double x) {
    rt::fpu::TCheckedArithmetic checked;
    return ExactY2(checked, x);
}

} // namespace solver
