// SPDX-License-Identifier: MIT
#include "runtime/exceptions.h"
#include "solver/euler.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using solver::TVector;

// Runs the Euler solver on its two-equation model and records the node passed to each report.
// Normal runs are compared bit for bit with a plain unchecked recurrence written here, and failing
// runs by their error, the number of reports made before it, and the state left behind. State
// vectors count from 1, with y[1] starting at 2a and y[2] at e^a. The last tests vary what the
// report callback leaves in the shared floating-point status word and require that no run changes.
struct Node {
    long double x, y1, y2;
};

bool SameBits(long double a, long double b) {
    // An x87 extended value occupies 10 bytes; the rest of a long double is padding with no
    // defined content. Comparing bytes also tells +0 from -0, which == would not.
    return std::memcmp(&a, &b, 10) == 0;
}

// One run of the solver from the initial state of the model, recording every report.
struct SolveRun {
    std::vector<Node> nodes;
    std::string error; // class name, empty when the run ended normally
    std::string message;
    TVector y, f;

    // Runs the solver at once and keeps its outcome. Nodes reported before an error stay in the
    // list, so tests can tell how far a failed run got.
    SolveRun(std::uint16_t m, long double a, long double b, std::uint16_t n) {
        solver::SetInitialState(y, a);
        // An arbitrary value that the solver must hand unchanged to every report.
        int chart = 42;
        try {
            solver::EulerSolve(y, f, m, a, b, n, chart,
                               [this](const TVector& s, std::uint16_t, int& c, long double x) {
                                   EXPECT_EQ(c, 42);
                                   nodes.push_back({x, s[1], s[2]});
                               });
        } catch (const rt::Exception& e) {
            error = e.ClassName();
            message = e.Message();
        }
    }
};

// The explicit Euler recurrence written out in plain extended arithmetic, without any
// fault detection: what a correct run must report bit for bit. lastF gets f[1] and f[2] of the
// last step.
std::vector<Node> PlainEuler(std::uint16_t m, long double a, long double b, std::uint16_t n,
                             long double* lastF = nullptr) {
    // Index 0 is unused, so that the subscripts match the solver's vectors, which count from 1.
    long double y[3] = {0, 2 * a, rt::fpu::ExpCore(a)};
    long double f[3] = {0, 0, 0};
    const long double h = (b - a) / n;
    long double x = a;
    // The initial state is a node too, so n steps give n + 1 nodes.
    std::vector<Node> out{{x, y[1], y[2]}};
    for (int k = 0; k < n; ++k) {
        // The volatile intermediates keep each operation separate and in this order; regrouping
        // them could change the last bit and break the exact comparison.
        volatile long double e = rt::fpu::ExpCore(x);
        volatile long double p = e * y[1];
        volatile long double q = x * y[2];
        // On the exact solution y1 = 2x, y2 = e^x this quotient is 2x e^x / (x e^x) = 2, and f[2]
        // below is 4x + e^x - 4x = e^x, the two true derivatives.
        f[1] = p / q;
        volatile long double s = y[1] * 2 + y[2];
        f[2] = s - x * 4;
        // Both derivatives are computed before either component moves, as explicit Euler requires.
        // They are computed even when m is 0; m only limits which components advance.
        for (int i = 1; i <= m && i <= 2; ++i) {
            volatile long double hf = h * f[i];
            y[i] = hf + y[i];
        }
        // x is built up by repeated addition, so its rounding errors accumulate; a + k * h would
        // give other bits.
        x = x + h;
        out.push_back({x, y[1], y[2]});
    }
    if (lastF) {
        lastF[0] = f[1];
        lastF[1] = f[2];
    }
    // The unchecked arithmetic may leave flags raised, and later tests inspect the same status
    // word.
    rt::fpu::ClearFlags();
    return out;
}

void ExpectSameNodes(const std::vector<Node>& got, const std::vector<Node>& want) {
    // The sizes must agree before indexing. A failed assertion leaves only this helper, and the
    // calling test continues.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
        ASSERT_TRUE(SameBits(got[k].x, want[k].x)) << "x of node " << k;
        ASSERT_TRUE(SameBits(got[k].y1, want[k].y1)) << "y1 of node " << k;
        ASSERT_TRUE(SameBits(got[k].y2, want[k].y2)) << "y2 of node " << k;
    }
}

TEST(EulerSolve, FollowsTheEulerRecurrenceBitForBit) {
    struct Case {
        std::uint16_t m;
        long double a, b;
        std::uint16_t n;
    };
    // Besides the usual run, the rows cover falling x, a zero step when a = b, intervals below
    // zero, a single step, and fewer equations than the model has.
    const Case cases[] = {
        {2, 1, 4, 500}, {2, 4, 1, 500}, {2, 0.5L, 2, 77}, {1, 1, 4, 10},
        {0, 1, 4, 10},  {2, -3, -1, 9}, {2, 1, 1, 3},     {2, 1, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "m=" << c.m << " a=" << static_cast<double>(c.a)
                                          << " b=" << static_cast<double>(c.b) << " n=" << c.n);
        SolveRun run(c.m, c.a, c.b, c.n);
        EXPECT_EQ(run.error, "");
        long double lastF[2];
        ExpectSameNodes(run.nodes, PlainEuler(c.m, c.a, c.b, c.n, lastF));
        // f ends with the derivatives of the last step.
        EXPECT_TRUE(SameBits(run.f[1], lastF[0]));
        EXPECT_TRUE(SameBits(run.f[2], lastF[1]));
    }
}

TEST(EulerSolve, DefaultRunEndsJustShortOfFour) {
    SolveRun run(2, 1, 4, 500);
    ASSERT_EQ(run.error, "");
    ASSERT_EQ(run.nodes.size(), 501u);
    EXPECT_EQ(run.nodes.front().x, 1.0L);
    // The step 3/500 is not exact in binary, and 500 rounded additions fall short of 4 by 129
    // units of 2^-62, the spacing of extended values just below 4.
    EXPECT_EQ(run.nodes.back().x, 4.0L - 129.0L * std::ldexp(1.0L, -62));
    EXPECT_EQ(run.nodes[1].x, 1.0L + (4.0L - 1.0L) / 500);
    // The Euler solution lags just above 2x and just below e^x.
    EXPECT_NEAR(static_cast<double>(run.nodes.back().y1), 8.030, 0.001);
    // For comparison, the exact solution at 4 is y1 = 8 and y2 = e^4, about 54.598.
    EXPECT_NEAR(static_cast<double>(run.nodes.back().y2), 54.265, 0.001);
    // The vector holds the state of the last node.
    EXPECT_EQ(run.y[1], run.nodes.back().y1);
}

TEST(EulerSolve, Shapes) {
    struct Case {
        const char* what;
        std::uint16_t m;
        long double a, b;
        std::uint16_t n;
        std::size_t reports;
    };
    // A run makes n + 1 reports. With n = 65535 that is 65536, a count that no longer fits in the
    // 16-bit type of n.
    const Case cases[] = {
        {"one step", 2, 1, 4, 1, 2},  {"a = b", 2, 1, 1, 5, 6},
        {"b < a", 2, 4, 1, 500, 501}, {"m = 0", 0, 1, 4, 20, 21},
        {"m = 1", 1, 1, 4, 20, 21},   {"n = 65535", 2, 1, 4, 65535, 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SolveRun run(c.m, c.a, c.b, c.n);
        EXPECT_EQ(run.error, "");
        ASSERT_EQ(run.nodes.size(), c.reports);
        const Node& first = run.nodes.front();
        EXPECT_EQ(first.x, c.a);
        EXPECT_EQ(first.y1, 2 * c.a);
        for (std::size_t k = 1; k < run.nodes.size(); ++k) {
            const Node& prev = run.nodes[k - 1];
            const Node& node = run.nodes[k];
            if (c.a < c.b) {
                EXPECT_GT(node.x, prev.x);
            } else if (c.a > c.b) {
                EXPECT_LT(node.x, prev.x);
            } else {
                // With a = b the step is zero, so every node repeats the first one exactly.
                EXPECT_EQ(node.x, c.a);
                EXPECT_EQ(node.y1, first.y1);
                EXPECT_EQ(node.y2, first.y2);
            }
            if (c.m == 0) {
                EXPECT_EQ(node.y1, first.y1);
            }
            // With at most one equation the second component never advances and keeps its initial
            // value.
            if (c.m <= 1) {
                EXPECT_EQ(node.y2, first.y2);
            } else if (c.a != c.b) {
                EXPECT_NE(node.y2, prev.y2);
            }
        }
    }
    SolveRun one(2, 1, 4, 1);
    // One step has h = 3, and 1 + 3 is exact, so here the end point is hit without rounding.
    EXPECT_EQ(one.nodes[1].x, 4.0L);
}

TEST(EulerSolve, Failures) {
    struct Case {
        const char* what;
        std::uint16_t m;
        long double a, b;
        std::uint16_t n;
        std::size_t reports;
        const char* error;
        const char* message;
    };
    // The report counts show where each run stops. The step is computed before the first report: n
    // = 0 gives 3 / 0 or 0 / 0, and 1e4932 + 3e4931 is beyond the largest extended value, all with
    // no report. The limit on m is tested earlier still, since m = 65535 with n = 0 gives the
    // range error. With a = 0 the initial node is reported, then 0 / 0 fails in the first step,
    // even for m = 0.
    const Case cases[] = {
        {"n = 0, a != b", 2, 1, 4, 0, 0, "EZeroDivide", "Floating point division by zero"},
        {"n = 0, a = b", 2, 1, 1, 0, 0, "EInvalidOp", "Invalid floating point operation"},
        {"b - a overflows", 2, -3e4931L, 1e4932L, 5, 0, "EOverflow", "Floating point overflow"},
        {"a = 0", 2, 0, 4, 500, 1, "EInvalidOp", "Invalid floating point operation"},
        {"a = 0, m = 0", 0, 0, 4, 500, 1, "EInvalidOp", "Invalid floating point operation"},
        {"node at 0, y1 = 0", 2, -1, 1, 2, 2, "EInvalidOp", "Invalid floating point operation"},
        {"node at 0, y1 != 0", 2, -2, 2, 4, 3, "EZeroDivide", "Floating point division by zero"},
        {"e^x * y1 overflows", 2, 11350, 11400, 10, 1, "EOverflow", "Floating point overflow"},
        {"m = 21", 21, 1, 4, 500, 0, "ERangeError",
         "Number of equations 21 exceeds the limit of 20"},
        {"m = 65535", 65535, 1, 4, 0, 0, "ERangeError",
         "Number of equations 65535 exceeds the limit of 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SolveRun run(c.m, c.a, c.b, c.n);
        EXPECT_EQ(run.error, c.error);
        EXPECT_EQ(run.message, c.message);
        EXPECT_EQ(run.nodes.size(), c.reports);
        EXPECT_EQ(rt::fpu::Status() & rt::fpu::kFaults, 0);
    }
    // From x = -1, y1 = -2 the derivative is 2 and h is 1, so the next node is exactly x = 0, y1 =
    // 0, and the step after it divides 0 by 0.
    SolveRun zero(2, -1, 1, 2);
    ASSERT_EQ(zero.nodes.size(), 2u);
    EXPECT_EQ(zero.nodes[1].x, 0.0L);
    EXPECT_EQ(zero.nodes[1].y1, 0.0L);
}

TEST(EulerSolve, OverflowInAStepStoresNothing) {
    // e^x * y1 / (x * y2) is huge; h * f1 overflows in the first step.
    TVector y, f;
    // f1 is about 2.7e4900, which still fits; multiplied by a step of about 1e4000 it does not.
    // The fault therefore comes in the update and not in the derivative.
    y[1] = 1e4000L;
    y[2] = 1e-900L;
    std::vector<long double> xs;
    EXPECT_THROW(solver::EulerSolve(
                     y, f, 2, 1.0L, 1e4000L, 1, 0,
                     [&](const TVector&, std::uint16_t, int, long double x) { xs.push_back(x); }),
                 rt::EOverflow);
    // Only the initial node was reported, and both components still hold their starting values
    // because the product failed before anything was stored.
    EXPECT_EQ(xs.size(), 1u);
    EXPECT_EQ(y[1], 1e4000L);
    EXPECT_EQ(y[2], 1e-900L);
}

TEST(EulerSolve, EveryComponentUpToMAdvancesAndNoneBeyond) {
    TVector y, f;
    solver::SetInitialState(y, 1.0L);
    for (std::size_t i = 3; i <= TVector::kSize; ++i) {
        y[i] = 1.0L;
        // The model computes only f[1] and f[2], so whatever is put in the higher components
        // serves as a constant derivative for the whole run.
        f[i] = static_cast<long double>(i);
    }
    solver::EulerSolve(y, f, 5, 1.0L, 2.0L, 4, 0,
                       [](const TVector&, std::uint16_t, int, long double) {});
    // Components 3 to 5 advance with the derivative they hold, 6 to 20 stay.
    for (std::size_t i = 3; i <= 5; ++i) {
        // Four steps of 1/4 with derivative i add exactly i; component 3, for example, goes from 1
        // to 4.
        EXPECT_EQ(y[i], 1.0L + static_cast<long double>(i)) << i;
    }
    for (std::size_t i = 6; i <= TVector::kSize; ++i) {
        EXPECT_EQ(y[i], 1.0L) << i;
        EXPECT_EQ(f[i], static_cast<long double>(i)) << i;
    }
}

TEST(EulerSolve, TwentyEquationsIsTheLimit) {
    TVector y, f;
    solver::SetInitialState(y, 1.0L);
    f[20] = 1.0L;
    std::size_t reports = 0;
    solver::EulerSolve(y, f, 20, 1.0L, 2.0L, 4, 0,
                       [&](const TVector&, std::uint16_t m, int, long double) {
                           // The report receives the number of equations in use, here the largest
                           // allowed.
                           EXPECT_EQ(m, 20);
                           ++reports;
                       });
    EXPECT_EQ(reports, 5u);
    EXPECT_EQ(y[20], 1.0L); // four steps of 1/4 with derivative 1
}

TEST(EulerSolve, FaultInAComponentBeyondTheModelEndsTheRun) {
    // h * f[3] + y[3] overflows in the first step, after components 1 and 2 advanced.
    TVector y, f;
    solver::SetInitialState(y, 1.0L);
    // The step is (9 - 1) / 8 = 1, so h * f[3] is LDBL_MAX and still fits; adding LDBL_MAX / 2 is
    // what overflows.
    y[3] = LDBL_MAX / 2;
    f[3] = LDBL_MAX;
    std::vector<long double> xs;
    // A copy taken before the run, since the solver changes y in place.
    const TVector before = y;
    EXPECT_THROW(solver::EulerSolve(y, f, 3, 1.0L, 9.0L, 8, 0,
                                    [&](const TVector& s, std::uint16_t, int, long double x) {
                                        xs.push_back(x);
                                        EXPECT_EQ(s[3], before[3]);
                                    }),
                 rt::EOverflow);
    ASSERT_EQ(xs.size(), 1u);
    // The faulting operation stored nothing.
    EXPECT_EQ(y[3], before[3]);
    EXPECT_EQ(rt::fpu::Status() & rt::fpu::kFaults, 0);
}

TEST(EulerSolve, ErrorOfTheReportEndsTheRun) {
    TVector y, f;
    solver::SetInitialState(y, 1.0L);
    int reports = 0;
    auto report = [&](const TVector&, std::uint16_t, int, long double) {
        // The third call reports the node after the second step. Its error must reach the caller
        // of the solver, and no further report may follow.
        if (++reports == 3) {
            throw rt::EOverflow();
        }
    };
    EXPECT_THROW(solver::EulerSolve(y, f, 2, 1.0L, 4.0L, 500, 0, report), rt::EOverflow);
    EXPECT_EQ(reports, 3);
}

TEST(EulerSolve, RunAfterAFailedRunIsBitForBitTheSame) {
    SolveRun first(2, 1, 4, 500);
    // Two runs that end in different faults come between the equal ones, so flags or settings
    // surviving a failure would show up as changed bits.
    SolveRun failed(2, -2, 2, 4);
    ASSERT_EQ(failed.error, "EZeroDivide");
    SolveRun overflow(2, 11350, 11400, 10);
    ASSERT_EQ(overflow.error, "EOverflow");
    SolveRun again(2, 1, 4, 500);
    ExpectSameNodes(again.nodes, first.nodes);
}

} // namespace

namespace {

// What a node report may do to the status word besides reading the state: nothing, evaluate e^x
// at the node's x (as the node plotter does) or at another x, or leave a fault flag raised.
volatile long double gSink; // keeps the report's arithmetic

// The values select what the report does after recording its node, from leaving the status word
// alone to raising overflow on purpose.
enum class ReportKind { kReads, kExpAtX, kExpElsewhere, kLeavesAFlag };

struct ReportedRun {
    std::vector<Node> nodes;
    std::string error;
    TVector y, f;
};

// Runs the solver with a report of the given kind, starting from a copy of the given state, or
// from the model's initial state when the pointer is null. Nodes recorded before an error are
// kept.
ReportedRun RunWith(ReportKind kind, std::uint16_t m, long double a, long double b, std::uint16_t n,
                    const TVector* start = nullptr) {
    ReportedRun run;
    if (start) {
        run.y = *start;
    } else {
        solver::SetInitialState(run.y, a);
    }
    try {
        solver::EulerSolve(run.y, run.f, m, a, b, n, 0,
                           [&](const TVector& s, std::uint16_t, int, long double x) {
                               run.nodes.push_back({x, s[1], s[2]});
                               rt::fpu::TFencedArithmetic ar;
                               switch (kind) {
                               case ReportKind::kReads:
                                   break;
                               case ReportKind::kExpAtX:
                                   gSink = ar.Exp(x);
                                   break;
                               case ReportKind::kExpElsewhere:
                                   gSink = ar.Exp(x + 0.5L);
                                   break;
                               case ReportKind::kLeavesAFlag: {
                                   // Volatile forces the doubling to happen at run time, where it
                                   // overflows and leaves its flag raised for the solver to find
                                   // when the report returns.
                                   volatile long double big = LDBL_MAX;
                                   gSink = big * 2;
                                   break;
                               }
                               }
                           });
    } catch (const rt::Exception& e) {
        run.error = e.ClassName();
    }
    // The last report may have left a flag raised, and it must not carry over into the next run.
    rt::fpu::ClearFlags();
    return run;
}

TEST(EulerSolve, WhatTheReportLeavesInTheFlagsChangesNoRun) {
    // Every run, faulting or not, must report the same nodes bit for bit and end with the same
    // error whatever the report leaves in the status word: a flag that the step did not raise
    // only makes it check its operations one by one.
    struct Case {
        const char* what;
        std::uint16_t m;
        long double a, b;
        std::uint16_t n;
        const char* error;
    };
    const Case cases[] = {
        {"defaults", 2, 1, 4, 500, ""},
        {"falling", 2, 4, 1, 50, ""},
        {"m = 0", 0, 1, 4, 10, ""},
        {"a = b", 2, 1, 1, 3, ""},
        {"fault in the first step", 2, 0, 4, 500, "EInvalidOp"},
        {"fault after two steps", 2, -2, 2, 4, "EZeroDivide"},
        {"fault in the last step", 2, -1, 1, 2, "EInvalidOp"},
        {"overflow of e^x * y1", 2, 11350, 11400, 10, "EOverflow"},
    };
    const ReportKind kinds[] = {ReportKind::kReads, ReportKind::kExpAtX, ReportKind::kExpElsewhere,
                                ReportKind::kLeavesAFlag};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The run whose report only reads is the reference for the others; the loop below repeats
        // that kind as well, which also shows that a run can be repeated exactly.
        const ReportedRun want = RunWith(ReportKind::kReads, c.m, c.a, c.b, c.n);
        EXPECT_EQ(want.error, c.error);
        // The plain recurrence detects no faults and would carry on through infinities and NaNs,
        // so it can only vouch for runs that end normally.
        if (want.error.empty()) {
            ExpectSameNodes(want.nodes, PlainEuler(c.m, c.a, c.b, c.n));
        }
        for (ReportKind kind : kinds) {
            SCOPED_TRACE(static_cast<int>(kind));
            const ReportedRun got = RunWith(kind, c.m, c.a, c.b, c.n);
            EXPECT_EQ(got.error, want.error);
            ExpectSameNodes(got.nodes, want.nodes);
        }
    }
}

TEST(EulerSolve, OverflowOfTheExponentialComesBeforeTheInvalidProductItMakes) {
    // With y1 = 0, e^x overflowing makes e^x * y1 an invalid operation too; the step checked
    // one operation at a time throws the first fault, the overflow, and stores nothing, also
    // when the report has evaluated the overflowing e^x itself and left its flag raised.
    TVector start;
    // At x = 11356 the exponential still fits, so f1 = 0 / 11356 = 0 and y1 stays 0, while y2
    // becomes 1 + (1 - 45424) = -45422. At x = 11357 the exponential overflows, and infinity times
    // 0 would be invalid.
    start[1] = 0;
    start[2] = 1;
    for (ReportKind kind : {ReportKind::kReads, ReportKind::kExpAtX}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const ReportedRun run = RunWith(kind, 2, 11356, 11358, 2, &start);
        EXPECT_EQ(run.error, "EOverflow");
        ASSERT_EQ(run.nodes.size(), 2u);
        EXPECT_EQ(run.nodes[1].x, 11357.0L);
        // The state is still that of the second node, so the failed step changed neither
        // component.
        EXPECT_EQ(run.y[2], run.nodes[1].y2);
        EXPECT_EQ(run.y[1], 0.0L);
    }
}

} // namespace
