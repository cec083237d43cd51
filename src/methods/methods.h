// SPDX-License-Identifier: MIT
// One-step methods beside EulerSolve (Heun, Midpoint, RK4), in extended, double or single.
//
// Every driver has EulerSolve's arguments and contract: h = (b - a) / n first, node 0 reported
// before the first step, x accumulated by adding h, components 1 to m advanced and the others
// kept, every derivative from the model's right-hand side, and a fault that ends the run at its
// first faulting operation, which stores nothing, with no later node reported. With z a work
// vector that starts as a copy of y at each step, g2 = h / 2 and g6 = h / 6 (once per run), and
// each line applied for i = 1 to m, the product rounded before the sum, nothing fused:
//
//   Heun      k1 = F(x, y); z[i] = h*k1[i] + y[i]; k2 = F(x + h, z);
//             s = k1[i] + k2[i]; y[i] = g2*s + y[i]
//   Midpoint  k1 = F(x, y); z[i] = g2*k1[i] + y[i]; k2 = F(x + g2, z); y[i] = h*k2[i] + y[i]
//   RK4       k1 = F(x, y); z[i] = g2*k1[i] + y[i]; k2 = F(x + g2, z);
//             z[i] = g2*k2[i] + y[i]; k3 = F(x + g2, z); z[i] = h*k3[i] + y[i];
//             k4 = F(x + h, z); s = k1[i] + 2*k2[i]; s = s + 2*k3[i]; s = s + k4[i];
//             y[i] = g6*s + y[i]
//
// then x = x + h. In double and single every operation of the run is one of binary64 or
// binary32 (SSE on x86-64, rounding to nearest): a and b are rounded to the format (beyond its
// range an overflow), the initial state y1 = a*2, y2 = e^a (exp, expf), h, x and every stage.
// A result that is not finite is the fault of its operation: a NaN an invalid operation, an
// infinity of a division by zero a division by zero, any other infinity an overflow, each with
// the extended arithmetic's error; underflow passes silently. The node report receives the
// run's values widened exactly to extended.
#pragma once

#include "runtime/fpu.h"
#include "solver/euler.h"
#include "solver/model.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace methods {

enum class TMethod { Euler, Heun, Midpoint, Rk4 };
enum class TArithmetic { Extended, Double, Single };

inline constexpr std::array<TMethod, 4> kMethods = {TMethod::Euler, TMethod::Heun,
                                                    TMethod::Midpoint, TMethod::Rk4};
inline constexpr std::array<TArithmetic, 3> kArithmetics = {
    TArithmetic::Extended, TArithmetic::Double, TArithmetic::Single};

// "Euler", "Heun", "Midpoint", "RK4"; "extended", "double", "single".
const char* MethodName(TMethod method);
const char* ArithmeticName(TArithmetic arithmetic);
// The names of the command line: "euler", "heun", "midpoint", "rk4"; the arithmetic's as above.
const char* MethodKey(TMethod method);
std::optional<TMethod> ParseMethod(std::string_view key);
std::optional<TArithmetic> ParseArithmetic(std::string_view key);
// The order of the method: 1, 2, 2, 4.
int MethodOrder(TMethod method);

// Rounds an extended value to double or single; beyond the format's range an overflow.
double NarrowToDouble(long double v);
float NarrowToSingle(long double v);

// Raises the fault of a result that is not finite: a NaN an invalid operation, an infinity of
// a division with a zero divisor a division by zero, any other an overflow.
[[noreturn]] void RaiseNonFinite(long double r, bool zeroDivisor);

// The arithmetic of double and single: each operation of the format, its result tested.
template <class T>
struct TFormatArithmetic {
    using Value = T;
    static T Check(T r) {
        if (!std::isfinite(r)) [[unlikely]] {
            RaiseNonFinite(r, false);
        }
        return r;
    }
    T Add(T a, T b) { return Check(a + b); }
    T Sub(T a, T b) { return Check(a - b); }
    T Mul(T a, T b) { return Check(a * b); }
    T Div(T a, T b) {
        const T r = a / b;
        if (!std::isfinite(r)) [[unlikely]] {
            RaiseNonFinite(r, b == 0);
        }
        return r;
    }
    T Exp(T x) { return Check(std::exp(x)); }
    static T Narrow(long double v) {
        if constexpr (std::is_same_v<T, double>) {
            return NarrowToDouble(v);
        } else {
            return NarrowToSingle(v);
        }
    }
    static void Out(T&) {}
};

// A state of the run in a format, components 1 to 20.
template <class T>
struct TFormatVector {
    std::array<T, solver::TVector::kSize> c{};
    T& operator[](std::size_t i) { return c[i - 1]; }
    const T& operator[](std::size_t i) const { return c[i - 1]; }
};

// The model's right-hand side in a format, the operations and their order as in the extended
// one: p = e^t * v1, q = t * v2, k1 = p / q, then (v1 * 2 + v2) - t * 4.
template <class Ar, class V, class T>
inline void FormatRightSide(Ar& ar, const V& v, V& k, T t) {
    const T e = ar.Exp(t);
    const T p = ar.Mul(e, v[1]);
    const T q = ar.Mul(t, v[2]);
    k[1] = ar.Div(p, q);
    const T twoY1 = ar.Mul(v[1], T(2));
    const T sum = ar.Add(twoY1, v[2]);
    const T fourX = ar.Mul(t, T(4));
    k[2] = ar.Sub(sum, fourX);
}

namespace detail {

// The checked extended arithmetic, in the shape the steps use.
struct TExtendedChecked : rt::fpu::TCheckedArithmetic {
    using Value = long double;
    static void Out(long double&) {}
};

// The deferred extended arithmetic: every result passes Out() before it is stored, and the
// caller tests the status word once at the end of the step.
struct TExtendedFenced : rt::fpu::TFencedArithmetic {
    using Value = long double;
};

// F(t, v) into k: the model's RightSide in the checked run, the same operations fenced in the
// deferred one (from e = e^t when the step has it already), the format's in double and single.
template <class Ar, class V, class T>
[[gnu::always_inline]] inline void F(Ar& ar, const V& v, V& k, std::uint16_t m, T t,
                                     const T* e = nullptr) {
    static_cast<void>(m);
    if constexpr (std::is_same_v<Ar, TExtendedChecked>) {
        solver::RightSide(v, k, m, t);
    } else if constexpr (std::is_same_v<Ar, TExtendedFenced>) {
        long double f1, f2;
        solver::Derivatives(ar, e ? *e : ar.Exp(t), v[1], v[2], t, f1, f2);
        ar.Out(f1);
        ar.Out(f2);
        k[1] = f1;
        k[2] = f2;
    } else {
        FormatRightSide(ar, v, k, t);
    }
}

// e^t of the fenced run, for the stages that evaluate the model twice at one t: RK4's second
// and third at x + h/2, and the last stage of Heun and RK4 at x + h, which is the next node
// and so the next step's first stage. The exponential is the same evaluation of the same t
// each time, so the value is the same; it is taken again only where it was made without a
// fault.
template <class Ar, class T>
struct TExpMemo {
    bool have = false;
    T e = 0;
    static constexpr bool kUsed = std::is_same_v<Ar, TExtendedFenced>;
    const T* Get() const { return kUsed && have ? &e : nullptr; }
    const T* Make(Ar& ar, T t) {
        if constexpr (kUsed) {
            e = ar.Exp(t);
            have = true;
            return &e;
        } else {
            static_cast<void>(ar);
            static_cast<void>(t);
            return nullptr;
        }
    }
};

// The work vectors of a run.
template <class V>
struct TStages {
    V z, k2, k3, k4;
};

// One step of the method from (x, y), its new state into out (which may be y) and its new x
// into xOut. k1 is the derivative vector. In the checked arithmetic the first faulting
// operation throws and stores nothing; in the fenced one nothing is tested, and memo carries
// e^x from one step to the next.
template <class Ar, class V, class T, class Out>
[[gnu::always_inline]] inline void Step(Ar& ar, TMethod method, std::uint16_t m, const V& y, V& k1,
                                        TStages<V>& s, T x, T h, T g2, T g6, Out& out, T& xOut,
                                        TExpMemo<Ar, T>& memo) {
    V& z = s.z;
    const auto stage = [&](const V& k, T g) {
        for (std::uint16_t i = 1; i <= m; ++i) {
            T v = ar.Add(ar.Mul(g, k[i]), y[i]);
            ar.Out(v);
            z[i] = v;
        }
    };
    F(ar, y, k1, m, x, memo.Get());
    memo.have = false;
    // The model reads components 1 and 2 only; the stages write 1 to m.
    z[1] = y[1];
    z[2] = y[2];
    switch (method) {
    case TMethod::Euler:
        for (std::uint16_t i = 1; i <= m; ++i) {
            T v = ar.Add(ar.Mul(h, k1[i]), y[i]);
            ar.Out(v);
            out[i] = v;
        }
        break;
    case TMethod::Heun: {
        stage(k1, h);
        const T xh = ar.Add(x, h);
        F(ar, z, s.k2, m, xh, memo.Make(ar, xh));
        for (std::uint16_t i = 1; i <= m; ++i) {
            const T sum = ar.Add(k1[i], s.k2[i]);
            T v = ar.Add(ar.Mul(g2, sum), y[i]);
            ar.Out(v);
            out[i] = v;
        }
        break;
    }
    case TMethod::Midpoint: {
        stage(k1, g2);
        F(ar, z, s.k2, m, ar.Add(x, g2));
        for (std::uint16_t i = 1; i <= m; ++i) {
            T v = ar.Add(ar.Mul(h, s.k2[i]), y[i]);
            ar.Out(v);
            out[i] = v;
        }
        break;
    }
    case TMethod::Rk4: {
        stage(k1, g2);
        const T xm = ar.Add(x, g2);
        const T* em = memo.Make(ar, xm);
        F(ar, z, s.k2, m, xm, em);
        stage(s.k2, g2);
        F(ar, z, s.k3, m, xm, em);
        stage(s.k3, h);
        const T xh = ar.Add(x, h);
        F(ar, z, s.k4, m, xh, memo.Make(ar, xh));
        for (std::uint16_t i = 1; i <= m; ++i) {
            T sum = ar.Add(k1[i], ar.Mul(T(2), s.k2[i]));
            sum = ar.Add(sum, ar.Mul(T(2), s.k3[i]));
            sum = ar.Add(sum, s.k4[i]);
            T v = ar.Add(ar.Mul(g6, sum), y[i]);
            ar.Out(v);
            out[i] = v;
        }
        break;
    }
    }
    T nextX = ar.Add(x, h);
    ar.Out(nextX);
    xOut = nextX;
    if constexpr (TExpMemo<Ar, T>::kUsed) {
        ar.Out(memo.e);
    }
}

// The new state of a fenced step, not cleared beforehand.
struct TLooseVector {
    long double c[solver::TVector::kSize];
    long double& operator[](std::size_t i) { return c[i - 1]; }
};

// The extended run of a method: each step first in the fenced arithmetic with one test of the
// status word; a step that flagged a fault is made again, checked, in place.
template <class Chart, class NodeReport>
void ExtendedSolve(TMethod method, solver::TVector& y, solver::TVector& f, std::uint16_t m,
                   long double a, long double b, std::uint16_t n, Chart&& chart,
                   NodeReport&& report) {
    using namespace rt::fpu;
    solver::CheckEquationCount(m);
    ClearFlags();
    const long double h = solver::Step(a, b, n);
    const long double g2 = Div(h, 2.0L);
    const long double g6 = Div(h, 6.0L);
    long double x = a;
    report(std::as_const(y), m, chart, x);
    TStages<solver::TVector> stages;
    TExpMemo<TExtendedFenced, long double> memo;
    for (std::uint16_t step = 0; step < n; ++step) {
        {
            TExtendedFenced ar;
            long double inX = x, inH = h, inG2 = g2, inG6 = g6;
            ar.In(inX);
            ar.In(inH);
            ar.In(inG2);
            ar.In(inG6);
            ar.In(memo.e);
            TLooseVector next;
            long double nextX;
            Step(ar, method, m, y, f, stages, inX, inH, inG2, inG6, next, nextX, memo);
            if (!ar.Faulted()) [[likely]] {
                for (std::uint16_t i = 1; i <= m; ++i) {
                    y[i] = next[i];
                }
                x = nextX;
                report(std::as_const(y), m, chart, x);
                continue;
            }
        }
        ClearFlags();
        memo.have = false;
        TExtendedChecked ar;
        TExpMemo<TExtendedChecked, long double> none;
        Step(ar, method, m, y, f, stages, x, h, g2, g6, y, x, none);
        report(std::as_const(y), m, chart, x);
    }
}

// Clears the SSE exception flags at the end of a run in double or single, however it ends.
struct TSseFlagsClear {
    ~TSseFlagsClear();
};

// The run in a format: a and b and the components 1 to max(m, 2) of y and 3 to m of f rounded
// to the format, the run in it, every node's values widened for the report in y.
template <class T, class Chart, class NodeReport>
void FormatSolve(TMethod method, solver::TVector& y, solver::TVector& f, std::uint16_t m,
                 long double a, long double b, std::uint16_t n, Chart&& chart,
                 NodeReport&& report) {
    using namespace rt::fpu;
    solver::CheckEquationCount(m);
    ClearFlags();
    TSseFlagsClear clear;
    using Ar = TFormatArithmetic<T>;
    using V = TFormatVector<T>;
    Ar ar;
    const T fa = Ar::Narrow(a);
    const T fb = Ar::Narrow(b);
    const T h = ar.Div(ar.Sub(fb, fa), static_cast<T>(n));
    const T g2 = ar.Div(h, T(2));
    const T g6 = ar.Div(h, T(6));
    V state, k1;
    const std::uint16_t kept = m > 2 ? m : 2;
    for (std::uint16_t i = 1; i <= kept; ++i) {
        state[i] = Ar::Narrow(y[i]);
        y[i] = static_cast<long double>(state[i]);
    }
    for (std::uint16_t i = 3; i <= m; ++i) {
        k1[i] = Ar::Narrow(f[i]);
    }
    T x = fa;
    report(std::as_const(y), m, chart, static_cast<long double>(x));
    TStages<V> stages;
    TExpMemo<Ar, T> none;
    for (std::uint16_t step = 0; step < n; ++step) {
        Step(ar, method, m, state, k1, stages, x, h, g2, g6, state, x, none);
        for (std::uint16_t i = 1; i <= m; ++i) {
            y[i] = static_cast<long double>(state[i]);
        }
        report(std::as_const(y), m, chart, static_cast<long double>(x));
    }
    f[1] = static_cast<long double>(k1[1]);
    f[2] = static_cast<long double>(k1[2]);
}

} // namespace detail

// The drivers in extended, with EulerSolve's arguments.
template <class Chart, class NodeReport>
void HeunSolve(solver::TVector& y, solver::TVector& f, std::uint16_t m, long double a,
               long double b, std::uint16_t n, Chart&& chart, NodeReport&& report) {
    detail::ExtendedSolve(TMethod::Heun, y, f, m, a, b, n, chart, report);
}
template <class Chart, class NodeReport>
void MidpointSolve(solver::TVector& y, solver::TVector& f, std::uint16_t m, long double a,
                   long double b, std::uint16_t n, Chart&& chart, NodeReport&& report) {
    detail::ExtendedSolve(TMethod::Midpoint, y, f, m, a, b, n, chart, report);
}
template <class Chart, class NodeReport>
void Rk4Solve(solver::TVector& y, solver::TVector& f, std::uint16_t m, long double a, long double b,
              std::uint16_t n, Chart&& chart, NodeReport&& report) {
    detail::ExtendedSolve(TMethod::Rk4, y, f, m, a, b, n, chart, report);
}

// Any method in any arithmetic; Euler in extended is EulerSolve itself. In double and single
// y holds the initial state that SetInitialState gives in that arithmetic.
template <class Chart, class NodeReport>
void Solve(TMethod method, TArithmetic arithmetic, solver::TVector& y, solver::TVector& f,
           std::uint16_t m, long double a, long double b, std::uint16_t n, Chart&& chart,
           NodeReport&& report) {
    switch (arithmetic) {
    case TArithmetic::Extended:
        if (method == TMethod::Euler) {
            solver::EulerSolve(y, f, m, a, b, n, chart, report);
        } else {
            detail::ExtendedSolve(method, y, f, m, a, b, n, chart, report);
        }
        return;
    case TArithmetic::Double:
        detail::FormatSolve<double>(method, y, f, m, a, b, n, chart, report);
        return;
    case TArithmetic::Single:
        detail::FormatSolve<float>(method, y, f, m, a, b, n, chart, report);
        return;
    }
}

// The initial state at a in the arithmetic: y1 = a * 2, then y2 = e^a, with a rounded to the
// format first; stored widened to extended.
void SetInitialState(TArithmetic arithmetic, solver::TVector& y, long double a);

// The run's step h = (b - a) / n in the arithmetic, widened to extended.
long double Step(TArithmetic arithmetic, long double a, long double b, std::uint16_t n);

} // namespace methods
