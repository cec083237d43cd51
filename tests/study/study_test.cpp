// SPDX-License-Identifier: MIT
// The convergence study against a computation of its own, and its orders.
#include "runtime/fpu.h"
#include "study/study.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The Euler method written out once more with the compiler's own extended arithmetic (every
// operation rounds to the 64-bit significand; no contraction), with the one exponential of the
// program: the errors at every node, node 0 included.
struct TExpected {
    long double h = 0, e1 = 0, e2 = 0, m1 = 0, m2 = 0;
};

TExpected Independent(long double a, long double b, unsigned m, unsigned n) {
    TExpected r;
    volatile long double vn = n; // no folding of the quotient with anything around it
    r.h = (b - a) / vn;
    long double x = a, y1 = a * 2, y2 = rt::fpu::Exp(a);
    auto node = [&] {
        r.e1 = y1 - 2 * x;
        r.e2 = y2 - rt::fpu::Exp(x);
        r.m1 = std::max(r.m1, std::fabs(r.e1));
        r.m2 = std::max(r.m2, std::fabs(r.e2));
    };
    node();
    for (unsigned k = 0; k < n; ++k) {
        const long double e = rt::fpu::Exp(x);
        const long double p = e * y1;
        const long double q = x * y2;
        const long double f1 = p / q;
        const long double f2 = (y1 * 2 + y2) - x * 4;
        if (m >= 1) {
            y1 = r.h * f1 + y1;
        }
        if (m >= 2) {
            y2 = r.h * f2 + y2;
        }
        x = x + r.h;
        node();
    }
    return r;
}

struct TCase {
    const char* name;
    const char *a, *b, *m;
    std::vector<std::string> counts;
    long double av, bv; // a and b as numbers, for the computation above
    unsigned mv;
};

class StudyRows : public testing::TestWithParam<TCase> {};

TEST_P(StudyRows, MatchTheIndependentComputation) {
    const TCase& c = GetParam();
    const study::TStudy s = study::RunStudy(c.a, c.b, c.m, c.counts, U'.');
    ASSERT_EQ(s.rows.size(), c.counts.size());
    for (std::size_t i = 0; i < c.counts.size(); ++i) {
        const study::TStudyRow& row = s.rows[i];
        const unsigned n = static_cast<unsigned>(std::stoul(c.counts[i]));
        SCOPED_TRACE(c.counts[i]);
        ASSERT_TRUE(row.ok) << row.errorClass << ": " << row.errorMessage;
        EXPECT_EQ(row.nText, c.counts[i]);
        EXPECT_EQ(row.n, n);
        const TExpected e = Independent(c.av, c.bv, c.mv, n);
        EXPECT_EQ(row.h, e.h);
        EXPECT_EQ(row.e1, e.e1);
        EXPECT_EQ(row.e2, e.e2);
        EXPECT_EQ(row.m1, e.m1);
        EXPECT_EQ(row.m2, e.m2);
    }
    EXPECT_EQ(rt::fpu::Status() & rt::fpu::kFaults, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StudyRows,
    testing::Values(TCase{"Defaults", "1", "4", "2", study::DefaultNodeCounts(), 1, 4, 2},
                    TCase{"GivenList", "1", "4", "2", {"500", "7", "500", "1"}, 1, 4, 2},
                    TCase{"Backwards", "4", "1", "2", {"8", "64", "1000"}, 4, 1, 2},
                    TCase{"OnePoint", "2", "2", "2", {"8", "16"}, 2, 2, 2},
                    TCase{"NoEquation", "1", "4", "0", {"8", "16", "32"}, 1, 4, 0},
                    TCase{"OneEquation", "1", "4", "1", {"8", "16", "32"}, 1, 4, 1},
                    TCase{"Fraction", "0.5", "1.25", "2", {"10", "100"}, 0.5L, 1.25L, 2}),
    [](const testing::TestParamInfo<TCase>& info) { return info.param.name; });

TEST(Study, DefaultListHoldsTheFourteenCounts) {
    const std::vector<std::string> counts = study::DefaultNodeCounts();
    ASSERT_EQ(counts.size(), 14u);
    EXPECT_EQ(counts.front(), "8");
    EXPECT_EQ(counts[12], "32768");
    EXPECT_EQ(counts.back(), "65535");
}

struct TErrorCase {
    const char* name;
    const char *a, *b, *m;
    std::vector<std::string> counts;
    // The class of each row's error; empty where the row runs.
    std::vector<std::string> classes;
    const char* message; // of the first failing row
};

class StudyErrors : public testing::TestWithParam<TErrorCase> {};

TEST_P(StudyErrors, EndTheirRowOnly) {
    const TErrorCase& c = GetParam();
    const study::TStudy s = study::RunStudy(c.a, c.b, c.m, c.counts, U'.');
    ASSERT_EQ(s.rows.size(), c.counts.size());
    bool first = true;
    for (std::size_t i = 0; i < c.counts.size(); ++i) {
        SCOPED_TRACE(c.counts[i]);
        EXPECT_EQ(s.rows[i].ok, c.classes[i].empty());
        EXPECT_EQ(s.rows[i].errorClass, c.classes[i]);
        if (!c.classes[i].empty() && first) {
            EXPECT_EQ(s.rows[i].errorMessage, c.message);
            first = false;
        }
    }
    EXPECT_EQ(rt::fpu::Status() & rt::fpu::kFaults, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StudyErrors,
    testing::Values(
        // Node 0 at x = 0 is reported; the first step divides 0 by 0.
        TErrorCase{"FaultAtTheFirstStep",
                   "0",
                   "1",
                   "2",
                   {"8", "16"},
                   {"EInvalidOp", "EInvalidOp"},
                   "Invalid floating point operation"},
        TErrorCase{"ConversionOfA",
                   "abc",
                   "4",
                   "2",
                   {"8", "16"},
                   {"EConvertError", "EConvertError"},
                   "'abc' is not a valid floating point value"},
        TErrorCase{"ConversionOfOneCount",
                   "1",
                   "4",
                   "2",
                   {"8", "1.5", "16"},
                   {"", "EConvertError", ""},
                   "'1.5' is not a valid integer value"},
        TErrorCase{"NoNodes",
                   "1",
                   "4",
                   "2",
                   {"0", "65536", "8"},
                   {"EZeroDivide", "EZeroDivide", ""},
                   "Floating point division by zero"},
        // 2a is beyond the extended range.
        TErrorCase{"OverflowOfTheInitialState",
                   "1e4932",
                   "1",
                   "2",
                   {"8"},
                   {"EOverflow"},
                   "Floating point overflow"},
        // e^x beyond the extended range on the way to b; a finer grid fails the same way.
        TErrorCase{"OverflowOnTheWay",
                   "1",
                   "12000",
                   "2",
                   {"4", "8"},
                   {"EOverflow", "EOverflow"},
                   "Floating point overflow"},
        TErrorCase{"TooManyEquations",
                   "1",
                   "4",
                   "21",
                   {"8"},
                   {"ERangeError"},
                   "Number of equations 21 exceeds the limit of 20"}),
    [](const testing::TestParamInfo<TErrorCase>& info) { return info.param.name; });

TEST(StudyOrders, OfTheDefaultsAreFirstOrder) {
    const study::TStudy s = study::RunStudy("1", "4", "2", study::DefaultNodeCounts(), U'.');
    ASSERT_TRUE(s.fitted1 && s.fitted2);
    EXPECT_NEAR(*s.fitted1, 1.0, 0.05);
    EXPECT_NEAR(*s.fitted2, 1.0, 0.05);
    EXPECT_FALSE(s.rows[0].order1 || s.rows[0].order2);
    // The finer the grid, the closer to 1.
    for (std::size_t i = 8; i < s.rows.size(); ++i) {
        ASSERT_TRUE(s.rows[i].order1 && s.rows[i].order2);
        EXPECT_NEAR(*s.rows[i].order1, 1.0, 0.01) << s.rows[i].nText;
        EXPECT_NEAR(*s.rows[i].order2, 1.0, 0.01) << s.rows[i].nText;
    }
}

TEST(StudyOrders, ObservedFromTheRowBefore) {
    const study::TStudy s = study::RunStudy("1", "4", "2", {"100", "x", "200", "400"}, U'.');
    // No order beside or after a row that failed.
    EXPECT_FALSE(s.rows[2].order1);
    ASSERT_TRUE(s.rows[3].order1 && s.rows[3].order2);
    const long double expected = std::log(s.rows[2].m1 / s.rows[3].m1) / std::log(2.0L);
    EXPECT_NEAR(*s.rows[3].order1, static_cast<double>(expected), 1e-12);
    // Known values: the error a quarter for half the step is order 2.
    EXPECT_NEAR(*study::ObservedOrder(0.2L, 0.04L, 0.1L, 0.01L), 2.0, 1e-15);
    EXPECT_NEAR(*study::ObservedOrder(-0.2L, 0.04L, -0.1L, 0.02L), 1.0, 1e-15);
    EXPECT_FALSE(study::ObservedOrder(0.1L, 0.04L, 0.1L, 0.02L));
    EXPECT_FALSE(study::ObservedOrder(0.2L, 0.0L, 0.1L, 0.02L));
    EXPECT_FALSE(study::ObservedOrder(0.0L, 0.04L, 0.0L, 0.02L));
}

TEST(StudyOrders, FittedIsTheLeastSquaresSlope) {
    // M = 3 h^1.5 exactly on a log scale, with a row of M = 0 and one of h = 0 left out.
    std::vector<long double> h{0.5L, 0.25L, 0.0L, 0.125L, 0.0625L}, m;
    for (const long double v : h) {
        m.push_back(3 * std::pow(v, 1.5L));
    }
    m[1] = 0;
    EXPECT_NEAR(*study::FittedOrder(h, m), 1.5, 1e-12);
    // Points off a line: the slope of the least squares, here (ln h, ln M) = (0,0), (1,1),
    // (2,3) with slope 1.5.
    EXPECT_NEAR(*study::FittedOrder({1.0L, std::exp(1.0L), std::exp(2.0L)},
                                    {1.0L, std::exp(1.0L), std::exp(3.0L)}),
                1.5, 1e-12);
    EXPECT_FALSE(study::FittedOrder({0.5L}, {0.1L}));
    EXPECT_FALSE(study::FittedOrder({0.5L, 0.5L}, {0.1L, 0.2L}));
    EXPECT_FALSE(study::FittedOrder({0.5L, 0.25L}, {0.0L, 0.2L}));
    // a = b: every step 0, no order.
    const study::TStudy flat = study::RunStudy("2", "2", "2", {"8", "16"}, U'.');
    EXPECT_FALSE(flat.fitted1 || flat.fitted2 || flat.rows[1].order1);
}

// One step repeated has no slope, however often it comes and whatever its logarithm rounds
// to; a second step gives one.
TEST(StudyOrders, FittedNeedsTwoDifferentSteps) {
    struct TCase {
        const char* name;
        std::vector<std::string> counts;
        bool fitted;
    };
    const TCase cases[] = {
        {"ten 8s", std::vector<std::string>(10, "8"), false},
        {"a hundred 500s", std::vector<std::string>(100, "500"), false},
        {"8 as 08 and 8", {"08", "8", "0x8"}, false},
        {"8 8 16", {"8", "8", "16"}, true},
        {"an error row between", {"8", "x", "16"}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const study::TStudy s = study::RunStudy("1", "4", "2", c.counts, U'.');
        for (const study::TStudyRow& row : s.rows) {
            ASSERT_EQ(row.ok, row.nText != "x");
            if (!c.fitted) {
                EXPECT_FALSE(row.order1 || row.order2) << row.nText;
            }
        }
        EXPECT_EQ(s.fitted1.has_value(), c.fitted);
        EXPECT_EQ(s.fitted2.has_value(), c.fitted);
        if (c.fitted) {
            EXPECT_NEAR(*s.fitted1, 1.0, 0.35);
            EXPECT_NEAR(*s.fitted2, 1.0, 0.35);
        }
    }
    // The rows of one step: the slope of the two steps alone, the first counted twice.
    const study::TStudy twice = study::RunStudy("1", "4", "2", {"8", "8", "16"}, U'.');
    const study::TStudy once = study::RunStudy("1", "4", "2", {"8", "16"}, U'.');
    EXPECT_NEAR(*twice.fitted1, *once.fitted1, 1e-12);
    // Steps of opposite sign and one size are one step; |h| enters the fit.
    EXPECT_FALSE(study::FittedOrder({0.1L, -0.1L, 0.1L}, {0.01L, 0.02L, 0.03L}));
}

TEST(Study, CommaSeparatorAsAClick) {
    const study::TStudy comma = study::RunStudy("1,5", "2", "2", {"8"}, U',');
    ASSERT_TRUE(comma.rows[0].ok);
    EXPECT_EQ(comma.rows[0].h, (2.0L - 1.5L) / 8);
    const study::TStudy point = study::RunStudy("1,5", "2", "2", {"8"}, U'.');
    EXPECT_EQ(point.rows[0].errorClass, "EConvertError");
}

// The orders of the methods on the defaults, over the rows where the truncation error rules
// and has settled (M2 from n = 512 to 16384 for the methods of order 1 and 2, from 32 to 2048
// for RK4, far above the round-off of extended and double).
TEST(StudyOrders, OfEveryMethodAreItsOwn) {
    using methods::TArithmetic;
    using methods::TMethod;
    for (TMethod method : methods::kMethods) {
        for (TArithmetic arithmetic : {TArithmetic::Extended, TArithmetic::Double}) {
            const study::TStudy s = study::RunStudy("1", "4", "2", study::DefaultNodeCounts(), U'.',
                                                    method, arithmetic);
            EXPECT_EQ(s.method, method);
            EXPECT_EQ(s.arithmetic, arithmetic);
            const double order = methods::MethodOrder(method);
            const std::size_t from = order > 2 ? 2 : 6, to = order > 2 ? 8 : 11;
            for (std::size_t i = from; i <= to; ++i) {
                ASSERT_TRUE(s.rows[i].order2) << methods::MethodName(method);
                EXPECT_NEAR(*s.rows[i].order2, order, order * 0.12)
                    << methods::MethodName(method) << " " << s.rows[i].nText;
            }
        }
        if (method != TMethod::Rk4) {
            // Extended reaches the finest grid with the method's own order.
            const study::TStudy s =
                study::RunStudy("1", "4", "2", study::DefaultNodeCounts(), U'.', method);
            EXPECT_NEAR(*s.fitted2, methods::MethodOrder(method), 0.15);
        }
    }
}

// In single precision the round-off of n steps outgrows the truncation error: the largest
// error at n = 65535 is larger than at some smaller n, for every method of order 2 and 4.
TEST(StudyOrders, SinglePrecisionTurnsUpAgain) {
    using methods::TMethod;
    for (TMethod method : {TMethod::Heun, TMethod::Midpoint, TMethod::Rk4}) {
        const study::TStudy s = study::RunStudy("1", "4", "2", study::DefaultNodeCounts(), U'.',
                                                method, methods::TArithmetic::Single);
        ASSERT_EQ(s.rows.size(), 14u);
        const study::TStudyRow& last = s.rows.back();
        ASSERT_TRUE(last.ok);
        long double least = last.m2;
        for (const study::TStudyRow& row : s.rows) {
            least = std::min(least, row.m2);
        }
        EXPECT_GT(last.m2, 10 * least) << methods::MethodName(method);
        // h is the single step, widened.
        EXPECT_EQ(last.h, static_cast<long double>(3.0f / 65535.0f));
        // Extended goes on falling where single turns.
        const study::TStudy wide =
            study::RunStudy("1", "4", "2", study::DefaultNodeCounts(), U'.', method);
        EXPECT_LT(wide.rows.back().m2, last.m2 / 1000);
    }
}

TEST(Study, CombinationsRunInTheirOrderEachWithItsOwnRows) {
    using methods::TArithmetic;
    using methods::TMethod;
    const std::vector<std::string> counts{"8", "x", "64"};
    const std::vector<study::TStudy> all = study::RunStudies(
        "1", "4", "2", counts, U'.',
        {{TMethod::Rk4, TArithmetic::Single}, {TMethod::Euler, TArithmetic::Extended}});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].method, TMethod::Rk4);
    EXPECT_EQ(all[0].arithmetic, TArithmetic::Single);
    const study::TStudy euler = study::RunStudy("1", "4", "2", counts, U'.');
    ASSERT_EQ(all[1].rows.size(), 3u);
    EXPECT_EQ(all[1].rows[2].m2, euler.rows[2].m2);
    EXPECT_EQ(all[1].fitted2, euler.fitted2);
    EXPECT_EQ(all[0].rows[1].errorClass, "EConvertError");
    EXPECT_LT(all[0].rows[2].m2, euler.rows[2].m2 / 1000);
}

} // namespace
