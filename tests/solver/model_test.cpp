// SPDX-License-Identifier: MIT
#include "runtime/exceptions.h"
#include "solver/model.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using solver::TVector;

// The components from 3 to 20 keep the zeros of a fresh vector.
TVector State(long double y1, long double y2) {
    TVector y;
    y[1] = y1;
    y[2] = y2;
    return y;
}

// A derivative vector whose every component holds a marker.
TVector Marked() {
    TVector f;
    for (std::size_t i = 1; i <= TVector::kSize; ++i) {
        // The markers run from 1001 to 1020, all different, so a stray store shows up and an
        // untouched component is told by its index.
        f[i] = 1000.0L + static_cast<long double>(i);
    }
    return f;
}

// Gives the class name of a math error, or "none" when op returns normally. An exception of
// another kind isn't caught here and fails the test.
std::string FaultOf(const std::function<void()>& op) {
    try {
        op();
        return "none";
    } catch (const rt::EMathError& e) {
        return e.ClassName();
    }
}

TEST(TVector, HoldsTwentyComponentsFromOneStartingAtZero) {
    TVector v;
    for (std::size_t i = 1; i <= TVector::kSize; ++i) {
        EXPECT_EQ(v[i], 0.0L);
    }
    v[1] = 1.5L;
    v[20] = 2.5L;
    // Looks past the one-based index into the array beneath: index 1 is its first element and
    // index 20 its last.
    EXPECT_EQ(v.c.front(), 1.5L);
    EXPECT_EQ(v.c.back(), 2.5L);
}

TEST(RightSide, ExactSolutionGivesFOneExactlyTwo) {
    for (long double x : {1.0L, -5.0L, -0.5L, 0.3L, 2.0L, 3.999L, 10.0L, 100.0L, 700.0L}) {
        // With these values the dividend e^x * 2x is twice the divisor x * e^x. Doubling doesn't
        // change how a binary product rounds, so the quotient is 2 with no tolerance. x = 0 can't
        // be in the list, as it would divide 0 by 0.
        TVector y = State(2.0L * x, solver::Exp(x));
        TVector f;
        solver::RightSide(y, f, 2, x);
        EXPECT_EQ(f[1], 2.0L) << static_cast<double>(x);
    }
}

TEST(RightSide, AtOneFTwoIsEWithinOneUlp) {
    const long double e1 = solver::Exp(1.0L);
    TVector y = State(2.0L, e1);
    TVector f;
    solver::RightSide(y, f, 2, 1.0L);
    EXPECT_EQ(f[1], 2.0L);
    // e lies in [2, 4), where neighbouring 64-bit significands are 2^-62 apart. The sum 4 + e lies
    // in [4, 8), where the spacing is double, so its rounding alone can cost up to 2^-62; taking 4
    // away again is exact.
    EXPECT_LE(std::fabs(f[2] - e1), std::ldexp(1.0L, 1 - 63));
}

TEST(RightSide, KeepsTheGroupingOfItsOperations) {
    // f1 = (E * y1) / (x * y2) and f2 = (2 * y1 + y2) - 4 * x, each operation rounded. At
    // these values E * (y1 / (x * y2)), (E / x) * (y1 / y2) and 2 * y1 + (y2 - 4 * x) all
    // round differently.
    const long double x = 0.6L, y1 = 1.2L, y2 = 1.9L;
    TVector y = State(y1, y2);
    TVector f;
    solver::RightSide(y, f, 2, x);
    // Each volatile store keeps the compiler from regrouping or folding the steps.
    volatile long double e = solver::Exp(x);
    volatile long double p = e * y1;
    volatile long double q = x * y2;
    volatile long double a = y1 * 2;
    volatile long double b = a + y2;
    volatile long double c = x * 4;
    EXPECT_EQ(f[1], p / q);
    EXPECT_EQ(f[2], b - c);
    volatile long double otherF1 = e * (y1 / (x * y2));
    volatile long double otherF2 = y1 * 2 + (y2 - x * 4);
    // Guards the choice of inputs: if another grouping rounded alike, the equalities above would
    // prove nothing.
    EXPECT_NE(f[1], otherF1);
    EXPECT_NE(f[2], otherF2);
}

TEST(RightSide, Faults) {
    struct Case {
        const char* what;
        long double x, y1, y2;
        const char* fault;
    };
    // The magnitudes decide the rows: 1e-3000 squared is below the smallest extended value,
    // e^11000 is about 1e4777 and passes the range only once multiplied by 1e4000, and e^-12000
    // rounds to 0 without a fault.
    const Case cases[] = {
        {"x = 0, y1 != 0", 0.0L, 1.0L, 1.0L, "EZeroDivide"},
        {"x = 0, y1 = 0", 0.0L, 0.0L, 1.0L, "EInvalidOp"},
        {"y2 = 0, x != 0", 2.0L, 4.0L, 0.0L, "EZeroDivide"},
        {"y2 = 0, y1 = 0", 2.0L, 0.0L, 0.0L, "EInvalidOp"},
        {"x * y2 underflows to 0", 1e-3000L, 1.0L, 1e-3000L, "EZeroDivide"},
        {"e^x overflows", 11357.0L, 1.0L, 1.0L, "EOverflow"},
        {"e^x * y1 overflows", 11000.0L, 1e4000L, 1.0L, "EOverflow"},
        {"2 * y1 overflows", -20.0L, LDBL_MAX, 1.0L, "EOverflow"},
        {"e^x is zero", -12000.0L, -24000.0L, 1.0L, "none"},
    };
    for (const Case& c : cases) {
        TVector y = State(c.y1, c.y2);
        TVector f = Marked();
        EXPECT_EQ(FaultOf([&] { solver::RightSide(y, f, 2, c.x); }), c.fault) << c.what;
    }
}

TEST(RightSide, FaultLeavesWhatWasNotYetStored) {
    // A fault in f1 stores nothing.
    TVector y = State(0.0L, 1.0L);
    TVector f = Marked();
    EXPECT_THROW(solver::RightSide(y, f, 2, 0.0L), rt::EInvalidOp);
    EXPECT_EQ(f[1], 1001.0L);
    EXPECT_EQ(f[2], 1002.0L);
    // A fault in f2 leaves f1 stored.
    y = State(LDBL_MAX, 1.0L);
    // e^-20 brings LDBL_MAX well back into range, so f1 is finite and stored before 2 * y1
    // overflows in f2.
    EXPECT_THROW(solver::RightSide(y, f, 2, -20.0L), rt::EOverflow);
    EXPECT_NE(f[1], 1001.0L);
    EXPECT_EQ(f[2], 1002.0L);
}

TEST(RightSide, ZeroExponentialGivesZeroFOne) {
    TVector y = State(-24000.0L, 1.0L);
    TVector f;
    solver::RightSide(y, f, 2, -12000.0L);
    EXPECT_EQ(f[1], 0.0L);
}

TEST(RightSide, EquationCountChangesNothing) {
    TVector y = State(2.5L, 1.5L);
    TVector reference = Marked();
    solver::RightSide(y, reference, 2, 1.25L);
    // Both components are stored even for a count of 0, and 65535 doesn't lead to writes past the
    // second.
    for (std::uint16_t m : {0, 1, 2, 20, 65535}) {
        TVector f = Marked();
        solver::RightSide(y, f, m, 1.25L);
        EXPECT_EQ(f[1], reference[1]) << m;
        EXPECT_EQ(f[2], reference[2]) << m;
        for (std::size_t i = 3; i <= TVector::kSize; ++i) {
            EXPECT_EQ(f[i], 1000.0L + static_cast<long double>(i)) << m << " component " << i;
        }
    }
}

TEST(InitialState, WritesTwoAAndEToTheA) {
    struct Case {
        long double a, y1, y2;
    };
    const Case cases[] = {
        {0.0L, 0.0L, 1.0L},
        {1.0L, 2.0L, solver::Exp(1.0L)},
        {-3.5L, -7.0L, solver::Exp(-3.5L)},
    };
    for (const Case& c : cases) {
        TVector y = Marked();
        solver::SetInitialState(y, c.a);
        EXPECT_EQ(y[1], c.y1);
        EXPECT_EQ(y[2], c.y2);
        EXPECT_EQ(y[3], 1003.0L);
        EXPECT_EQ(y[20], 1020.0L);
    }
}

TEST(InitialState, OverflowsBeyondTheRange) {
    TVector y;
    // 2a = 2e4932 is past the largest extended value, about 1.19e4932, so the fault comes before
    // the first store.
    EXPECT_THROW(solver::SetInitialState(y, 1e4932L), rt::EOverflow);
    EXPECT_EQ(y[1], 0.0L);
    // Here 2a = 40000 is stored first, then e^20000 overflows and y2 keeps its zero.
    EXPECT_THROW(solver::SetInitialState(y, 20000.0L), rt::EOverflow);
    EXPECT_EQ(y[1], 40000.0L);
    EXPECT_EQ(y[2], 0.0L);
}

TEST(ExactSolution, IsTwoXAndEToTheX) {
    EXPECT_EQ(solver::ExactY1(4.0L), 8.0L);
    EXPECT_EQ(solver::ExactY2(0.0L), 1.0L);
    EXPECT_EQ(solver::ExactY2(2.5L), solver::Exp(2.5L));
}

} // namespace
