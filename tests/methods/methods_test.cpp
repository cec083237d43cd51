// SPDX-License-Identifier: MIT
#include "methods/methods.h"
#include "runtime/exceptions.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using methods::TArithmetic;
using methods::TMethod;
using solver::TVector;

// Runs the library's solver over many intervals and compares each recorded node, bit for bit, with
// the same formulas written out here in float, double or long double. MethodRun drives the library
// and keeps the reported nodes and the class name of an exception; PlainRun picks the T for Plain,
// which computes the reference nodes; ExpectSameNodes compares the two lists. Both sides work on
// the same two-component system, with components counted from 1. They share the floating-point
// status flags, so the reference clears them when it finishes and a library run is checked to
// leave no fault flag behind.
struct Node {
    long double x, y1, y2;
};

// Compares the 10 bytes that hold an x87 extended value; the rest of a long double is padding with
// no defined content. Unlike ==, this tells -0 from 0.
bool SameBits(long double a, long double b) {
    return std::memcmp(&a, &b, 10) == 0;
}

// A run of the library, every report recorded.
struct MethodRun {
    std::vector<Node> nodes;
    std::string error;
    TVector y, f;

    MethodRun(TMethod method, TArithmetic arithmetic, std::uint16_t m, long double a, long double b,
              std::uint16_t n, const long double* start = nullptr) {
        // The initial state is set inside the try as well, so a fault there is recorded like one
        // in a step, with an empty node list.
        try {
            methods::SetInitialState(arithmetic, y, a);
            // The custom start must come after SetInitialState, which would otherwise overwrite
            // it.
            if (start) {
                y[1] = start[0];
                y[2] = start[1];
            }
            methods::Solve(method, arithmetic, y, f, m, a, b, n, 0,
                           [this](const TVector& s, std::uint16_t, int, long double x) {
                               nodes.push_back({x, s[1], s[2]});
                           });
        } catch (const rt::Exception& e) {
            // Nodes reported before the throw stay in the list, which lets the fault tests count
            // how far the run came.
            error = e.ClassName();
        }
        // Checked after a normal end and after an exception alike: neither may leave a fault flag
        // raised.
        EXPECT_EQ(rt::fpu::Status() & rt::fpu::kFaults, 0);
    }
};

// The methods written out from their formulas in plain arithmetic of T, without any fault
// detection; a run stops at the first node with a value that is not finite.
long double PlainExp(long double x) {
    // Extended takes e^x from rt::fpu, not std::exp, because two implementations may differ in the
    // last bit and the nodes are compared by bits.
    return rt::fpu::ExpCore(x);
}
double PlainExp(double x) {
    return std::exp(x);
}
float PlainExp(float x) {
    return std::exp(x);
}

// The right-hand sides y1' = e^t y1 / (t y2) and y2' = 2 y1 + y2 - 4t, solved exactly by y1 = 2t,
// y2 = e^t. The grouping is part of the reference: another order of the same operations can round
// differently. Both components are computed whatever m is, so a stage can divide by zero or
// overflow even when the state does not move.
template <class T>
void PlainF(T t, const T* v, T* k) {
    const T e = PlainExp(t);
    k[1] = (e * v[1]) / (t * v[2]);
    k[2] = (v[1] * 2 + v[2]) - t * 4;
}

template <class T>
std::vector<Node> Plain(TMethod method, std::uint16_t m, long double a, long double b,
                        std::uint16_t n, const long double* start = nullptr) {
    // The ends are rounded to T before the step is formed, so h comes from the rounded values and
    // not from a and b.
    const T ta = static_cast<T>(a), tb = static_cast<T>(b);
    // The default start lies on the exact solution y1 = 2x, y2 = e^x at x = a.
    T y[3] = {0, ta * 2, PlainExp(ta)};
    if (start) {
        y[1] = static_cast<T>(start[0]);
        y[2] = static_cast<T>(start[1]);
    }
    const T h = (tb - ta) / static_cast<T>(n);
    // Kept as factors of their own: h / 6 times a sum rounds differently from h times the sum
    // divided by 6.
    const T g2 = h / 2, g6 = h / 6;
    T x = ta;
    std::vector<Node> out{{x, y[1], y[2]}};
    for (int step = 0; step < n; ++step) {
        // z and next start as copies of y, so components beyond m keep their values in the stages
        // and in the result. With m = 1, z[2] and next[2] stay y[2].
        T k1[3], k2[3], k3[3], k4[3], z[3] = {0, y[1], y[2]}, next[3] = {0, y[1], y[2]};
        PlainF(x, y, k1);
        switch (method) {
        case TMethod::Euler:
            for (int i = 1; i <= m; ++i) {
                next[i] = h * k1[i] + y[i];
            }
            break;
        case TMethod::Heun:
            for (int i = 1; i <= m; ++i) {
                z[i] = h * k1[i] + y[i];
            }
            PlainF(T(x + h), z, k2);
            for (int i = 1; i <= m; ++i) {
                const T s = k1[i] + k2[i];
                next[i] = g2 * s + y[i];
            }
            break;
        case TMethod::Midpoint:
            for (int i = 1; i <= m; ++i) {
                z[i] = g2 * k1[i] + y[i];
            }
            PlainF(T(x + g2), z, k2);
            for (int i = 1; i <= m; ++i) {
                next[i] = h * k2[i] + y[i];
            }
            break;
        case TMethod::Rk4:
            for (int i = 1; i <= m; ++i) {
                z[i] = g2 * k1[i] + y[i];
            }
            PlainF(T(x + g2), z, k2);
            for (int i = 1; i <= m; ++i) {
                z[i] = g2 * k2[i] + y[i];
            }
            PlainF(T(x + g2), z, k3);
            for (int i = 1; i <= m; ++i) {
                z[i] = h * k3[i] + y[i];
            }
            PlainF(T(x + h), z, k4);
            for (int i = 1; i <= m; ++i) {
                // The weighted sum is built from left to right and stored in T after each
                // addition. Floating-point addition is not associative, so reordering the terms
                // could change the last bits.
                T s = k1[i] + 2 * k2[i];
                s = s + 2 * k3[i];
                s = s + k4[i];
                next[i] = g6 * s + y[i];
            }
            break;
        }
        // The state is replaced only after the last stage, since each stage starts from the y at
        // the beginning of the step.
        y[1] = next[1];
        y[2] = next[2];
        // x is accumulated, not computed as a + k * h, so its rounding errors add up and the last
        // x may differ slightly from b.
        x = x + h;
        // Only the state and x are tested, not the stages. With m = 0 an infinite e^x never
        // reaches y, so this list can run on past the node where the library stops.
        if (!std::isfinite(x) || !std::isfinite(y[1]) || !std::isfinite(y[2])) {
            break;
        }
        out.push_back({x, y[1], y[2]});
    }
    // Infinities and NaNs met above raise sticky flags; left standing, they would be blamed on the
    // next library run, which checks them.
    rt::fpu::ClearFlags();
    return out;
}

std::vector<Node> PlainRun(TMethod method, TArithmetic arithmetic, std::uint16_t m, long double a,
                           long double b, std::uint16_t n, const long double* start = nullptr) {
    switch (arithmetic) {
    case TArithmetic::Double:
        return Plain<double>(method, m, a, b, n, start);
    case TArithmetic::Single:
        return Plain<float>(method, m, a, b, n, start);
    case TArithmetic::Extended:
        break;
    }
    return Plain<long double>(method, m, a, b, n, start);
}

std::string Label(TMethod method, TArithmetic arithmetic) {
    return std::string(methods::MethodName(method)) + ", " + methods::ArithmeticName(arithmetic);
}

// The library must report exactly count nodes, while the reference may hold more, as it does not
// stop at a fault in a stage. The size checks come first so that the loop cannot read past either
// list. A failed ASSERT leaves only this helper, and the calling test goes on.
void ExpectSameNodes(const std::vector<Node>& got, const std::vector<Node>& want, std::size_t count,
                     const std::string& what) {
    ASSERT_EQ(got.size(), count) << what;
    ASSERT_LE(count, want.size()) << what;
    for (std::size_t k = 0; k < count; ++k) {
        ASSERT_TRUE(SameBits(got[k].x, want[k].x)) << what << " node " << k;
        ASSERT_TRUE(SameBits(got[k].y1, want[k].y1)) << what << " node " << k;
        ASSERT_TRUE(SameBits(got[k].y2, want[k].y2)) << what << " node " << k;
    }
}

// m is the number of components that advance, and n the number of steps from a to b. b may lie
// below a: from 4 to 1 in 7 steps, h is -3/7.
struct Interval {
    std::uint16_t m;
    long double a, b;
    std::uint16_t n;
};

TEST(Methods, EveryMethodAndArithmeticFollowsItsFormulasBitForBit) {
    // Besides plain runs, these cover a backward interval, m below 2, and 65535, the largest step
    // count a uint16_t can hold.
    const Interval runs[] = {{2, 1, 4, 10}, {2, 1, 4, 500}, {2, 4, 1, 7},
                             {1, 1, 2, 5},  {0, 1, 3, 3},   {2, 0.5L, 3, 65535}};
    for (TMethod method : methods::kMethods) {
        for (TArithmetic arithmetic : methods::kArithmetics) {
            for (const Interval& r : runs) {
                const std::string what = Label(method, arithmetic) + " n=" + std::to_string(r.n) +
                                         " m=" + std::to_string(r.m);
                MethodRun run(method, arithmetic, r.m, r.a, r.b, r.n);
                const std::vector<Node> want = PlainRun(method, arithmetic, r.m, r.a, r.b, r.n);
                EXPECT_EQ(run.error, "") << what;
                // One node for the start and one for each step; the sum is formed in a wider type,
                // so 65535 gives 65536 and does not wrap to 0.
                ExpectSameNodes(run.nodes, want, r.n + 1u, what);
            }
        }
    }
}

TEST(Methods, ExtendedEulerIsEulerSolve) {
    TVector y, f;
    solver::SetInitialState(y, 1);
    std::vector<Node> direct;
    solver::EulerSolve(y, f, 2, 1.0L, 4.0L, 500, 0,
                       [&](const TVector& s, std::uint16_t, int, long double x) {
                           direct.push_back({x, s[1], s[2]});
                       });
    MethodRun run(TMethod::Euler, TArithmetic::Extended, 2, 1, 4, 500);
    ExpectSameNodes(run.nodes, direct, direct.size(), "Euler");
}

TEST(Methods, NodesOfSingleAndDoubleAreValuesOfTheirFormat) {
    MethodRun single(TMethod::Rk4, TArithmetic::Single, 2, 1, 4, 100);
    MethodRun dbl(TMethod::Rk4, TArithmetic::Double, 2, 1, 4, 100);
    for (const Node& node : single.nodes) {
        // A value survives the trip through the narrower type unchanged only if that type can
        // represent it.
        EXPECT_EQ(static_cast<long double>(static_cast<float>(node.y2)), node.y2);
        EXPECT_EQ(static_cast<long double>(static_cast<float>(node.x)), node.x);
    }
    for (const Node& node : dbl.nodes) {
        EXPECT_EQ(static_cast<long double>(static_cast<double>(node.y2)), node.y2);
    }
    // h = 3/100 is not exact in any of them; the last x tells the formats apart.
    EXPECT_NE(single.nodes.back().x, dbl.nodes.back().x);
}

// A fault ends the run at its first faulting operation: the nodes before it are those of the
// formulas, and nothing after it is reported.
struct FaultCase {
    const char* what;
    TMethod method;
    std::vector<TArithmetic> arithmetics;
    Interval run;
    const char* error;
    // Nodes reported before the fault, the start included; 0 means the run fails before reporting
    // the start.
    std::size_t nodes;
    bool customStart = false;
    long double start[2] = {0, 0};
};

TEST(Methods, FaultsEndTheRunAtTheirStep) {
    const std::vector<TArithmetic> all(methods::kArithmetics.begin(), methods::kArithmetics.end());
    using A = TArithmetic;
    // The counts follow from where a stage first meets the fault. From -2 to 2 with h = 1, Euler
    // reaches node x = 0, its third, and fails on leaving it; Heun already evaluates x + h = 0
    // from x = -1, so it has two. From 88 with h = 0.25, RK4 fails in the step from 88.5, whose
    // last stage is at 88.75, after three nodes, while Euler still reports 88.75 as its fourth.
    const FaultCase cases[] = {
        // The first step: x = 0 with y1 = 0 at the first stage of every method.
        {"first step Euler", TMethod::Euler, all, {2, 0, 1, 4}, "EInvalidOp", 1},
        {"first step Heun", TMethod::Heun, all, {2, 0, 1, 4}, "EInvalidOp", 1},
        {"first step Midpoint", TMethod::Midpoint, all, {2, 0, 1, 4}, "EInvalidOp", 1},
        {"first step RK4 (stage 1)", TMethod::Rk4, all, {2, 0, 1, 4}, "EInvalidOp", 1},
        // A middle step: from -2 to 2 in 4 steps, a stage at x = 0 with y1 != 0.
        {"middle step Euler", TMethod::Euler, all, {2, -2, 2, 4}, "EZeroDivide", 3},
        {"middle step Heun", TMethod::Heun, all, {2, -2, 2, 4}, "EZeroDivide", 2},
        {"middle step Midpoint", TMethod::Midpoint, all, {2, -2, 2, 4}, "EZeroDivide", 3},
        {"middle step RK4 (stage 4)", TMethod::Rk4, all, {2, -2, 2, 4}, "EZeroDivide", 2},
        // The last step.
        {"last step Euler", TMethod::Euler, all, {2, -1, 0.25L, 5}, "EZeroDivide", 5},
        {"last step Midpoint", TMethod::Midpoint, all, {2, -1, 0.25L, 5}, "EZeroDivide", 5},
        {"last step Heun", TMethod::Heun, all, {2, -1, 0, 4}, "EZeroDivide", 4},
        {"last step RK4 (stage 4)", TMethod::Rk4, all, {2, -1, 0, 4}, "EZeroDivide", 4},
        // RK4's stage 2 at x + h/2 = 0 with z1 = 0, and stage 3 from a state whose third stage has
        // z = (0, 0): 0/0 there, after stages 1 and 2 went well.
        {"RK4 stage 2", TMethod::Rk4, all, {2, -1, 1, 1}, "EInvalidOp", 1},
        {"RK4 stage 3", TMethod::Rk4, all, {2, 1, 3, 1}, "EInvalidOp", 1, true, {0, 4}},
        // Each format's own range: e^x beyond single above about 88.7, beyond double above
        // about 709.8, from a state that keeps every other value small (m = 0: the state
        // stays, the stages still run); a and b beyond the format.
        {"single e^x",
         TMethod::Rk4,
         {A::Single},
         {0, 88, 90, 8},
         "EOverflow",
         3,
         true,
         {1e-10L, 1}},
        {"single e^x",
         TMethod::Euler,
         {A::Single},
         {0, 88, 90, 8},
         "EOverflow",
         4,
         true,
         {1e-10L, 1}},
        {"double e^x",
         TMethod::Euler,
         {A::Double},
         {0, 709, 711, 8},
         "EOverflow",
         5,
         true,
         {1e-10L, 1}},
        {"double e^x",
         TMethod::Heun,
         {A::Double},
         {0, 709, 711, 8},
         "EOverflow",
         4,
         true,
         {1e-10L, 1}},
        {"single sum", TMethod::Rk4, {A::Single}, {2, 88, 90, 8}, "EOverflow", 1},
        {"single a", TMethod::Midpoint, {A::Single}, {2, 1e39L, 1e40L, 8}, "EOverflow", 0},
        {"single b", TMethod::Midpoint, {A::Single}, {2, 1, 1e39L, 8}, "EOverflow", 0},
        {"double b", TMethod::Rk4, {A::Double}, {2, 1, 1e309L, 8}, "EOverflow", 0},
        // n = 0 before any node.
        {"n = 0", TMethod::Heun, all, {2, 1, 4, 0}, "EZeroDivide", 0},
        {"n = 0, a = b", TMethod::Rk4, all, {2, 1, 1, 0}, "EInvalidOp", 0},
    };
    for (const FaultCase& c : cases) {
        for (TArithmetic arithmetic : c.arithmetics) {
            const std::string what =
                std::string(c.what) + ", " + methods::ArithmeticName(arithmetic);
            const long double* start = c.customStart ? c.start : nullptr;
            MethodRun run(c.method, arithmetic, c.run.m, c.run.a, c.run.b, c.run.n, start);
            EXPECT_EQ(run.error, c.error) << what;
            // The reference puts the start in its list before any step, so it cannot stand for a
            // run that reports nothing.
            if (c.nodes > 0) {
                const std::vector<Node> want =
                    PlainRun(c.method, arithmetic, c.run.m, c.run.a, c.run.b, c.run.n, start);
                ExpectSameNodes(run.nodes, want, c.nodes, what);
            } else {
                EXPECT_TRUE(run.nodes.empty()) << what;
            }
            // The same inputs in extended run through where the format's range ends.
            if (std::string(c.what).find("single e^x") == 0 ||
                std::string(c.what).find("double e^x") == 0) {
                MethodRun wide(c.method, TArithmetic::Extended, c.run.m, c.run.a, c.run.b, c.run.n,
                               start);
                EXPECT_EQ(wide.error, "") << what;
            }
        }
    }
}

// The failed run sits between two equal ones, so anything it left behind that affects results
// would show as a difference in bits.
TEST(Methods, ARunAfterAFailedOneIsTheSame) {
    for (TArithmetic arithmetic : methods::kArithmetics) {
        MethodRun first(TMethod::Rk4, arithmetic, 2, 1, 4, 64);
        MethodRun failed(TMethod::Rk4, arithmetic, 2, -2, 2, 4);
        EXPECT_EQ(failed.error, "EZeroDivide");
        MethodRun again(TMethod::Rk4, arithmetic, 2, 1, 4, 64);
        ExpectSameNodes(again.nodes, first.nodes, first.nodes.size(), "again");
    }
}

TEST(Methods, ComponentsBeyondMKeepTheirValues) {
    for (TMethod method : methods::kMethods) {
        for (TArithmetic arithmetic : methods::kArithmetics) {
            MethodRun run(method, arithmetic, 1, 1, 2, 4);
            // Four steps and the start; the assertion also guards front() and back() below.
            ASSERT_EQ(run.nodes.size(), 5u);
            for (const Node& node : run.nodes) {
                EXPECT_EQ(node.y2, run.nodes.front().y2) << Label(method, arithmetic);
            }
            // y1 has to move, or a run that advanced nothing would pass the check on y2.
            EXPECT_NE(run.nodes.back().y1, run.nodes.front().y1);
        }
    }
}

TEST(Methods, NamesReadBack) {
    for (TMethod method : methods::kMethods) {
        EXPECT_EQ(methods::ParseMethod(methods::MethodKey(method)), method);
    }
    for (TArithmetic arithmetic : methods::kArithmetics) {
        EXPECT_EQ(methods::ParseArithmetic(methods::ArithmeticName(arithmetic)), arithmetic);
    }
    // The parsers take the exact keys only: neither the upper-case RK4 nor the C++ type name float
    // is one.
    EXPECT_FALSE(methods::ParseMethod("RK4"));
    EXPECT_FALSE(methods::ParseArithmetic("float"));
    EXPECT_EQ(methods::MethodOrder(TMethod::Rk4), 4);
}

} // namespace
