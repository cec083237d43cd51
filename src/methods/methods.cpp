// SPDX-License-Identifier: MIT
// The names of the methods and arithmetics, and the narrowings and initial states of formats.
#include "methods/methods.h"

#include <xmmintrin.h>

namespace methods {

// Maps methods and arithmetics to their texts and back, and supplies the checked narrowings,
// initial state and step size for a run in a chosen format. SetInitialState and Step switch on the
// arithmetic: extended goes to the solver's own functions, double and single to templates that
// narrow the inputs first and widen the results to long double.
const char* MethodName(TMethod method) {
    switch (method) {
    case TMethod::Euler:
        return "Euler";
    case TMethod::Heun:
        return "Heun";
    case TMethod::Midpoint:
        return "Midpoint";
    case TMethod::Rk4:
        return "RK4";
    }
    return "";
}

const char* MethodKey(TMethod method) {
    switch (method) {
    case TMethod::Euler:
        return "euler";
    case TMethod::Heun:
        return "heun";
    case TMethod::Midpoint:
        return "midpoint";
    case TMethod::Rk4:
        return "rk4";
    }
    return "";
}

const char* ArithmeticName(TArithmetic arithmetic) {
    switch (arithmetic) {
    case TArithmetic::Extended:
        return "extended";
    case TArithmetic::Double:
        return "double";
    case TArithmetic::Single:
        return "single";
    }
    return "";
}

// Compares with MethodKey's texts, so the match is exact and case-sensitive: "rk4" is found, "RK4"
// gives nullopt.
std::optional<TMethod> ParseMethod(std::string_view key) {
    for (TMethod method : kMethods) {
        if (key == MethodKey(method)) {
            return method;
        }
    }
    return std::nullopt;
}

std::optional<TArithmetic> ParseArithmetic(std::string_view key) {
    for (TArithmetic arithmetic : kArithmetics) {
        if (key == ArithmeticName(arithmetic)) {
            return arithmetic;
        }
    }
    return std::nullopt;
}

// The power of the step size that the global error follows: halving the step divides it by about 2
// for Euler and 16 for RK4.
int MethodOrder(TMethod method) {
    switch (method) {
    case TMethod::Euler:
        return 1;
    case TMethod::Heun:
    case TMethod::Midpoint:
        return 2;
    case TMethod::Rk4:
        return 4;
    }
    return 0;
}

double NarrowToDouble(long double v) {
    return rt::fpu::ToDouble(v);
}

float NarrowToSingle(long double v) {
    float r;
    std::uint16_t sw;
    // The store does the rounding to single and sets the x87 exception flags, so the status word
    // must be read after it.
    asm volatile("fsts %0\n\tfnstsw %1" : "=m"(r), "=a"(sw) : "t"(v));
    rt::fpu::Check(sw);
    return r;
}

void RaiseNonFinite(long double r, bool zeroDivisor) {
    // NaN is tested first, so 0/0 counts as invalid even with zeroDivisor set; 1/0 gives an
    // infinity and counts as a zero divide.
    if (std::isnan(r)) {
        rt::fpu::RaiseFault(rt::fpu::kInvalid);
    }
    rt::fpu::RaiseFault(zeroDivisor ? rt::fpu::kZeroDivide : rt::fpu::kOverflow);
}

detail::TSseFlagsClear::~TSseFlagsClear() {
    // The low six bits of MXCSR are the sticky exception flags; its masks and rounding mode stay
    // as they are.
    _mm_setcsr(_mm_getcsr() & ~0x3Fu);
}

namespace {

template <class T>
void FormatInitialState(solver::TVector& y, long double a) {
    TFormatArithmetic<T> ar;
    const T fa = TFormatArithmetic<T>::Narrow(a);
    y[1] = static_cast<long double>(ar.Mul(fa, T(2)));
    y[2] = static_cast<long double>(ar.Exp(fa));
}

template <class T>
long double FormatStep(long double a, long double b, std::uint16_t n) {
    TFormatArithmetic<T> ar;
    const T fa = TFormatArithmetic<T>::Narrow(a);
    const T fb = TFormatArithmetic<T>::Narrow(b);
    // A 16-bit n is exact even in single. For a = 0, b = 1, n = 4 the step is 0.25.
    return static_cast<long double>(ar.Div(ar.Sub(fb, fa), static_cast<T>(n)));
}

} // namespace

void SetInitialState(TArithmetic arithmetic, solver::TVector& y, long double a) {
    // Being a local, it clears the flags on every return and also when an exception unwinds.
    detail::TSseFlagsClear clear;
    switch (arithmetic) {
    case TArithmetic::Extended:
        solver::SetInitialState(y, a);
        return;
    case TArithmetic::Double:
        FormatInitialState<double>(y, a);
        return;
    case TArithmetic::Single:
        FormatInitialState<float>(y, a);
        return;
    }
}

long double Step(TArithmetic arithmetic, long double a, long double b, std::uint16_t n) {
    detail::TSseFlagsClear clear;
    switch (arithmetic) {
    case TArithmetic::Extended:
        return solver::Step(a, b, n);
    case TArithmetic::Double:
        return FormatStep<double>(a, b, n);
    case TArithmetic::Single:
        return FormatStep<float>(a, b, n);
    }
    return 0;
}

} // namespace methods
