// SPDX-License-Identifier: MIT
#include "runtime/exceptions.h"
#include "runtime/fpu.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

using namespace rt::fpu;

// Checks the x87 arithmetic layer in its two forms. Checked operations turn a fault into an error
// at once, whereas fenced operations leave it as a flag in the status word to be tested later. The
// status word is shared by all of them, so tests clear it before a fenced sequence and check that
// checked operations leave no fault flags behind. Other tests pin down rounding, the accuracy and
// range limits of the exponential, narrowing to double, and the scope object that restores the
// environment.
constexpr long double kMax = LDBL_MAX;
constexpr long double kMinNormal = LDBL_MIN;

// Units in the last place of the 64-bit significand between two extended values.
long double Ulps(long double got, long double want) {
    // For a value in [1, 2) the exponent is 0 and the unit is 2^-63. The wanted value must be
    // finite and not zero, or the exponent has no meaning.
    const long double ulp = std::ldexp(1.0L, std::ilogb(want) - 63);
    return std::fabs(got - want) / ulp;
}

// Runs the operation for its fault alone and drops the value. Only math errors become a name; an
// error of another class passes through and fails the calling test.
std::string FaultOf(const std::function<long double()>& op) {
    try {
        op();
        return "none";
    } catch (const rt::EMathError& e) {
        return e.ClassName();
    }
}

TEST(Fpu, InitialiseLoadsTheControlWordAndClearsFlags) {
    Initialise();
    EXPECT_EQ(ControlWord(), kControlWord);
    // The low six bits of the x87 status word are its exception flags, so this covers inexact and
    // underflow too.
    EXPECT_EQ(Status() & 0x3F, 0);
}

TEST(Fpu, OperandOrder) {
    EXPECT_EQ(Add(5.0L, 3.0L), 8.0L);
    EXPECT_EQ(Sub(5.0L, 3.0L), 2.0L);
    EXPECT_EQ(Mul(5.0L, 3.0L), 15.0L);
    EXPECT_EQ(Div(6.0L, 3.0L), 2.0L);
    EXPECT_EQ(Div(1.0L, 4.0L), 0.25L);
}

TEST(Fpu, RoundsOnceToTheExtendedSignificand) {
    // 1 + 2^-64 is a tie between 1 and 1 + 2^-63: ties go to the even significand, 1.
    EXPECT_EQ(Add(1.0L, std::ldexp(1.0L, -64)), 1.0L);
    // 3 * 2^-64 is one and a half units of 2^-63, a tie between 1 + 2^-63 and 1 + 2^-62; the
    // second has the even significand.
    EXPECT_EQ(Add(1.0L, std::ldexp(3.0L, -64)), 1.0L + std::ldexp(1.0L, -62));
    // A double-rounding path through 53 bits would lose this bit.
    EXPECT_EQ(Add(1.0L, std::ldexp(1.0L, -60)), 1.0L + std::ldexp(1.0L, -60));
    volatile long double third = 1.0L / 3.0L;
    EXPECT_EQ(Div(1.0L, 3.0L), third);
}

TEST(Fpu, FaultsBecomeTheirErrors) {
    struct Case {
        const char* what;
        std::function<long double()> op;
        const char* fault;
    };
    // Invalid, zero divide and overflow must throw, while underflow, subnormal operands and
    // inexact results must not. For example, min / 4 is 2^-16384, still above the smallest
    // subnormal 2^-16445, so it is an ordinary result.
    const Case cases[] = {
        {"1 / 0", [] { return Div(1.0L, 0.0L); }, "EZeroDivide"},
        {"-1 / 0", [] { return Div(-1.0L, 0.0L); }, "EZeroDivide"},
        {"0 / 0", [] { return Div(0.0L, 0.0L); }, "EInvalidOp"},
        {"max * 2", [] { return Mul(kMax, 2.0L); }, "EOverflow"},
        {"max + max", [] { return Add(kMax, kMax); }, "EOverflow"},
        {"-max - max", [] { return Sub(-kMax, kMax); }, "EOverflow"},
        {"max / 0.5", [] { return Div(kMax, 0.5L); }, "EOverflow"},
        {"min * min underflows silently", [] { return Mul(kMinNormal, kMinNormal); }, "none"},
        {"min / 4 is subnormal", [] { return Div(kMinNormal, 4.0L); }, "none"},
        {"subnormal operand", [] { return Add(kMinNormal / 8, 1.0L); }, "none"},
        {"inexact", [] { return Div(2.0L, 3.0L); }, "none"},
        {"max * 1", [] { return Mul(kMax, 1.0L); }, "none"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FaultOf(c.op), c.fault) << c.what;
        // Checked after throwing and non-throwing rows alike, because a flag left behind could be
        // taken for a fault of a later operation.
        EXPECT_EQ(Status() & kFaults, 0) << "flags left after " << c.what;
    }
}

TEST(Fpu, FaultingOperationStoresNothing) {
    long double target = 7.0L;
    // The error leaves Div before the assignment happens, so the target keeps 7 instead of
    // receiving an infinity.
    EXPECT_THROW(target = Div(1.0L, 0.0L), rt::EZeroDivide);
    EXPECT_EQ(target, 7.0L);
    EXPECT_THROW(target = Mul(kMax, kMax), rt::EOverflow);
    EXPECT_EQ(target, 7.0L);
    // The next operation starts clean.
    EXPECT_EQ(Add(1.0L, 1.0L), 2.0L);
}

TEST(Fpu, ExpIsExactlyOneAtZero) {
    EXPECT_EQ(Exp(0.0L), 1.0L);
    EXPECT_EQ(Exp(-0.0L), 1.0L);
}

TEST(Fpu, ExpIsAccurate) {
    // A few units in the last place for |x| up to 4, growing roughly with |x| beyond.
    for (long double x = -40.0L; x <= 40.0L; x += 0.0625L) {
        // The allowance widens with the size of x: 4 units at 0 and 84 units at 40. The step of
        // 1/16 is exact in binary, so x does not drift and the loop really reaches both 0 and 40.
        const long double bound = 4.0L + 2.0L * std::fabs(x);
        EXPECT_LE(Ulps(Exp(x), std::exp(x)), bound) << static_cast<double>(x);
    }
    for (long double x : {700.0L, 709.78L, 5000.0L, 11356.0L, -5000.0L, -11300.0L}) {
        // The far points reach close to the overflow limit near 11356.52 and stay above the
        // subnormal range, where the unit computed by Ulps would be too small. At 11356 the bound
        // is 22712 units.
        EXPECT_LE(Ulps(Exp(x), std::exp(x)), 2.0L * std::fabs(x)) << static_cast<double>(x);
    }
}

// What the exponential gives near its limits.
enum class ExpGives { Overflow, Normal, SmallestNormal, Subnormal, SmallestSubnormal, Zero };

// Gives text for the comparison in the limits test, so that a failure shows words rather than
// enumerator numbers.
const char* Name(ExpGives g) {
    switch (g) {
    case ExpGives::Overflow:
        return "overflow";
    case ExpGives::Normal:
        return "normal";
    case ExpGives::SmallestNormal:
        return "2^-16382";
    case ExpGives::Subnormal:
        return "subnormal";
    case ExpGives::SmallestSubnormal:
        return "2^-16445";
    case ExpGives::Zero:
        return "zero";
    }
    return "?";
}

// Sorts the result of Exp by size. The order of the tests matters: the smallest subnormal is also
// below the smallest normal number, so it has to be recognised before the general subnormal case.
// Only overflow is caught, and any other error fails the test.
ExpGives Classify(long double x) {
    long double r;
    try {
        r = Exp(x);
    } catch (const rt::EOverflow&) {
        return ExpGives::Overflow;
    }
    if (r == 0.0L) {
        return ExpGives::Zero;
    }
    if (r == std::numeric_limits<long double>::denorm_min()) {
        return ExpGives::SmallestSubnormal;
    }
    if (r < kMinNormal) {
        return ExpGives::Subnormal;
    }
    return r == kMinNormal ? ExpGives::SmallestNormal : ExpGives::Normal;
}

TEST(Fpu, ExpLimits) {
    // e^x equals 2^t with t = x / ln 2, so the limits lie at whole multiples of ln 2: overflow
    // from t = 16384, the smallest normal number at -16382, and half the smallest subnormal at
    // -16446.
    const long double ln2 = 0.693147180559945309417232121458176568L;
    // The extended values next to k ln 2 for k = 16384, 16382 and 16446: each k ln 2 lies in
    // [2^13, 2^14), where one unit in the last place is 2^-50, strictly between M 2^-50 and
    // (M + 1) 2^-50 with these M (from k ln 2 to 100 digits).
    const long double below16384 = 0xB17217F7D1CF79ABp-50L;
    const long double above16384 = 0xB17217F7D1CF79ACp-50L;
    const long double below16382 = 0xB16C8C671210EB2Fp-50L;
    const long double above16382 = 0xB16C8C671210EB30p-50L;
    const long double below16446 = 0xB21DFE7F09E2BAA9p-50L;
    const long double above16446 = 0xB21DFE7F09E2BAAAp-50L;
    using enum ExpGives;
    struct Case {
        const char* what;
        long double x;
        ExpGives gives;
    };
    // Arguments far outside the limits stand beside the neighbours of each limit, since a huge x
    // must also end in overflow or zero and not in a wrong finite number. For instance, -12000
    // lies below -16446 ln 2, which is about -11399.5, and gives zero.
    const Case cases[] = {
        {"11357", 11357.0L, Overflow},
        {"16384 ln 2 + 0.01", 16384.0L * ln2 + 0.01L, Overflow},
        {"16384 ln 2 - 0.01", 16384.0L * ln2 - 0.01L, Normal},
        {"above 16384 ln 2", above16384, Overflow},
        {"below 16384 ln 2", below16384, Normal},
        {"1e4000", 1e4000L, Overflow},
        {"max", kMax, Overflow},
        {"-16381 ln 2", -16381.0L * ln2, Normal},
        {"above -16382 ln 2", -below16382, Normal},
        // t rounds to -16382 here, so the first subnormal result comes one value further.
        {"below -16382 ln 2", -above16382, SmallestNormal},
        {"next below -16382 ln 2", std::nextafter(-above16382, -kMax), Subnormal},
        {"-16400 ln 2", -16400.0L * ln2, Subnormal},
        // t rounds to -16446 here: 2^-16446 is half the smallest subnormal, a tie that goes to
        // the even zero. The first value above gives the smallest subnormal.
        {"next above -16446 ln 2", std::nextafter(-below16446, 0.0L), SmallestSubnormal},
        {"above -16446 ln 2", -below16446, Zero},
        {"below -16446 ln 2", -above16446, Zero},
        {"-16447 ln 2", -16447.0L * ln2, Zero},
        {"-12000", -12000.0L, Zero},
        {"-1e4000", -1e4000L, Zero},
        {"-max", -kMax, Zero},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(Name(Classify(c.x)), Name(c.gives)) << c.what;
        // Results that underflow to a subnormal or to zero must leave the fault flags clear as
        // well.
        EXPECT_EQ(Status() & kFaults, 0) << "flags left after " << c.what;
    }
}

TEST(Fpu, ToDoubleNarrowsToNearestOrOverflows) {
    EXPECT_EQ(ToDouble(1.0L), 1.0);
    EXPECT_EQ(ToDouble(1.0L / 3.0L), 1.0 / 3.0);
    EXPECT_EQ(ToDouble(static_cast<long double>(DBL_MAX)), DBL_MAX);
    // 1 + 2^-53 is a tie: to even.
    EXPECT_EQ(ToDouble(1.0L + std::ldexp(1.0L, -53)), 1.0);
    // 3 * 2^-53 is one and a half double units above 1, a tie that goes to the even neighbour 1 +
    // 2^-51.
    EXPECT_EQ(ToDouble(1.0L + std::ldexp(3.0L, -53)), 1.0 + std::ldexp(1.0, -51));
    EXPECT_EQ(ToDouble(1e-400L), 0.0);
    // Underflow in narrowing is silent. The comparison accepts a zero of either sign.
    EXPECT_EQ(ToDouble(-1e-400L), 0.0);
    EXPECT_EQ(FaultOf([] { return ToDouble(1e400L); }), "EOverflow");
    EXPECT_EQ(FaultOf([] { return ToDouble(-1e400L); }), "EOverflow");
    // Twice DBL_MAX is an ordinary extended value, so the overflow comes from the narrowing and
    // not from the operand.
    EXPECT_EQ(FaultOf([] { return ToDouble(2.0L * DBL_MAX); }), "EOverflow");
    EXPECT_EQ(Status() & kFaults, 0);
}

TEST(Fpu, EnvironmentKeeperRestoresFlags) {
    // The keeper brings back the flags present when it was made, so they must be clear here for
    // the check after the scope to mean anything.
    ClearFlags();
    {
        TEnvironmentKeeper keep;
        // Volatile makes the division happen at run time and inside the scope; a folded constant
        // would raise no flag.
        volatile long double zero = 0.0L;
        volatile long double r = 1.0L / zero; // masked: infinity and a flag
        (void)r;
        EXPECT_NE(Status() & kZeroDivide, 0);
    }
    EXPECT_EQ(Status() & kFaults, 0);
    EXPECT_EQ(ControlWord(), kControlWord);
}

TEST(Fpu, EnvironmentKeeperLeavesTheRegistersAlone) {
    // The accumulator may live in a register across every scope.
    long double acc = 1.0L;
    for (int i = 0; i < 10; ++i) {
        TEnvironmentKeeper keep;
        acc = acc * 1.5L;
    }
    // 1.5^10 is 59049 / 1024, which is exact in extended precision, so any difference means that a
    // keeper disturbed the running value.
    EXPECT_EQ(acc, 57.6650390625L);
    EXPECT_EQ(Status() & kFaults, 0);
}

} // namespace

namespace {

TEST(Fpu, FencedExpEitherFlagsOrAgreesWithExp) {
    // Beyond its bounds the deferred exponential must never give a silent wrong value.
    for (long double x : {0.0L, 1.0L, -1.0L, 709.8L, 11356.0L, 11357.0L, 12001.0L, 1e30L, 1e4000L,
                          LDBL_MAX, -11300.0L, -11400.0L, -12001.0L, -1e30L, -1e4000L, -LDBL_MAX}) {
        // Faulted() must see only what this evaluation raises, so flags from the previous argument
        // are removed first.
        ClearFlags();
        TFencedArithmetic d;
        long double in = x;
        d.In(in);
        long double value = d.Exp(in);
        d.Out(value);
        const bool flagged = d.Faulted();
        ClearFlags();
        const std::string fault = FaultOf([&] { return Exp(x); });
        // The check is one-sided: a flag is allowed even where the checked Exp succeeds, but
        // without a flag the checked Exp must not throw and must give the same value.
        if (flagged) {
            continue; // the checked evaluation decides
        }
        EXPECT_EQ(fault, "none") << static_cast<double>(x);
        EXPECT_EQ(value, Exp(x)) << static_cast<double>(x);
    }
}

} // namespace

namespace {

TEST(Fpu, FencedArithmeticFlagsWhatCheckedArithmeticThrows) {
    // The same operations as plain expressions between fences: the operands pass In() so that
    // nothing is folded at compile time, and the result passes Out() before the test.
    struct Case {
        const char* what;
        long double a, b;
        // Both forms take two operands so that one table can hold every row; the exponential rows
        // ignore the second. The lambdas capture nothing and therefore convert to plain function
        // pointers.
        long double (*fenced)(TFencedArithmetic&, long double, long double);
        long double (*checked)(long double, long double);
    };
    const Case cases[] = {
        {"2/3", 2.0L, 3.0L,
         [](TFencedArithmetic& d, long double a, long double b) { return d.Div(a, b); },
         [](long double a, long double b) { return Div(a, b); }},
        {"1/0", 1.0L, 0.0L,
         [](TFencedArithmetic& d, long double a, long double b) { return d.Div(a, b); },
         [](long double a, long double b) { return Div(a, b); }},
        {"0/0", 0.0L, 0.0L,
         [](TFencedArithmetic& d, long double a, long double b) { return d.Div(a, b); },
         [](long double a, long double b) { return Div(a, b); }},
        {"max*2", LDBL_MAX, 2.0L,
         [](TFencedArithmetic& d, long double a, long double b) { return d.Mul(a, b); },
         [](long double a, long double b) { return Mul(a, b); }},
        {"max+max", LDBL_MAX, LDBL_MAX,
         [](TFencedArithmetic& d, long double a, long double b) { return d.Add(a, b); },
         [](long double a, long double b) { return Add(a, b); }},
        {"5-3", 5.0L, 3.0L,
         [](TFencedArithmetic& d, long double a, long double b) { return d.Sub(a, b); },
         [](long double a, long double b) { return Sub(a, b); }},
        {"1+eps", 1.0L, LDBL_EPSILON,
         [](TFencedArithmetic& d, long double a, long double b) { return d.Add(a, b); },
         [](long double a, long double b) { return Add(a, b); }},
        {"e^1", 1.0L, 0.0L,
         [](TFencedArithmetic& d, long double a, long double) { return d.Exp(a); },
         [](long double a, long double) { return Exp(a); }},
        {"e^11357", 11357.0L, 0.0L,
         [](TFencedArithmetic& d, long double a, long double) { return d.Exp(a); },
         [](long double a, long double) { return Exp(a); }},
    };
    for (const Case& c : cases) {
        ClearFlags();
        TFencedArithmetic d;
        // Copies, because the table is constant and In() is applied to variables; the checked form
        // reads the untouched table values.
        long double a = c.a, b = c.b;
        d.In(a);
        d.In(b);
        long double value = c.fenced(d, a, b);
        d.Out(value);
        const bool flagged = d.Faulted();
        // The fenced form leaves its flags raised, and they must not be charged to the checked
        // operation that follows.
        ClearFlags();
        // Here the match is required both ways: a flag exactly when the checked form throws.
        EXPECT_EQ(FaultOf([&] { return c.checked(c.a, c.b); }) != "none", flagged) << c.what;
        // A flagged value may be an infinity or a NaN, and a NaN never equals itself, so values
        // are compared only for clean results.
        if (!flagged) {
            EXPECT_EQ(value, c.checked(c.a, c.b)) << c.what;
        }
    }
}

} // namespace
