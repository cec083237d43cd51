// SPDX-License-Identifier: MIT
// The floating-point environment of the program and its checked extended-precision arithmetic.
//
// All arithmetic of the solver runs on the x87 unit with a 64-bit significand, rounding to
// nearest with ties to even. Invalid operations, divisions by zero and overflows are errors of
// the program (EInvalidOp, EZeroDivide, EOverflow); underflow, denormal operands and inexact
// results pass silently. The hardware keeps every fault masked: a trap cannot be turned into a
// C++ exception safely. Instead each checked operation below runs in one asm statement
// together with a read of the status word, so the compiler can neither reorder the operation
// around the test nor merge it with its neighbours. A faulting operation hands back nothing:
// its flags are cleared and the matching error is thrown before the result is stored anywhere.
// The fault flags are kept clear between operations, so a test sees only its own operation;
// the inexact, underflow and denormal flags are never looked at.
#pragma once

#include <cstdint>

namespace rt::fpu {

// Status word flags.
inline constexpr std::uint16_t kInvalid = 0x0001;
inline constexpr std::uint16_t kDenormal = 0x0002;
inline constexpr std::uint16_t kZeroDivide = 0x0004;
inline constexpr std::uint16_t kOverflow = 0x0008;
inline constexpr std::uint16_t kUnderflow = 0x0010;
inline constexpr std::uint16_t kInexact = 0x0020;
inline constexpr std::uint16_t kFaults = kInvalid | kZeroDivide | kOverflow;

// Control word in force: every exception masked, 64-bit significand, round to nearest.
inline constexpr std::uint16_t kControlWord = 0x037F;

// Loads the program's environment: an empty register stack, clear flags and kControlWord.
// Called once at start-up.
void Initialise();

// Reads the control word and the status word.
std::uint16_t ControlWord();
inline std::uint16_t Status() {
    std::uint16_t sw;
    asm volatile("fnstsw %0" : "=am"(sw));
    return sw;
}

// Clears every exception flag of the status word.
inline void ClearFlags() {
    asm volatile("fnclex");
}

// Clears the flags and throws the error of the highest-ranking fault flagged in status:
// EInvalidOp, then EZeroDivide, then EOverflow.
[[noreturn]] void RaiseFault(std::uint16_t status);

inline void Check(std::uint16_t status) {
    if (status & kFaults) [[unlikely]] {
        RaiseFault(status);
    }
}

// a + b, a - b, a * b, a / b, each rounded once.
inline long double Add(long double a, long double b) {
    long double r;
    std::uint16_t sw;
    asm volatile("fadd %3, %0\n\tfnstsw %1" : "=&t"(r), "=a"(sw) : "0"(a), "f"(b));
    Check(sw);
    return r;
}

inline long double Sub(long double a, long double b) {
    long double r;
    std::uint16_t sw;
    asm volatile("fsub %3, %0\n\tfnstsw %1" : "=&t"(r), "=a"(sw) : "0"(a), "f"(b));
    Check(sw);
    return r;
}

inline long double Mul(long double a, long double b) {
    long double r;
    std::uint16_t sw;
    asm volatile("fmul %3, %0\n\tfnstsw %1" : "=&t"(r), "=a"(sw) : "0"(a), "f"(b));
    Check(sw);
    return r;
}

inline long double Div(long double a, long double b) {
    long double r;
    std::uint16_t sw;
    asm volatile("fdiv %3, %0\n\tfnstsw %1" : "=&t"(r), "=a"(sw) : "0"(a), "f"(b));
    Check(sw);
    return r;
}

// e^x as 2^t with t = x * log2(e) rounded to extended, split into its nearest integer k and
// the remainder r (|r| <= 1/2); 2^r is evaluated directly and scaled by 2^k. Exactly 1 at 0;
// overflows above 16384 ln 2, becomes subnormal below -16382 ln 2 and zero below -16446 ln 2.
// The error is a few units in the last place for |x| up to about 4 and grows with |x|.
// The evaluation of e^x, shared by the checked and the fenced exponential.
#define RT_FPU_EXP_SEQUENCE                                                                        \
    "fldl2e\n\t"                                                                                   \
    "fmulp\n\t"              /* t = x * log2 e */                                                  \
    "fld %%st(0)\n\t"        /* t, t */                                                            \
    "frndint\n\t"            /* k, t */                                                            \
    "fxch\n\t"               /* t, k */                                                            \
    "fsub %%st(1), %%st\n\t" /* r = t - k, k */                                                    \
    "f2xm1\n\t"              /* 2^r - 1, k */                                                      \
    "fadds %[one]\n\t"       /* 2^r, k */                                                          \
    "fscale\n\t"             /* e^x = 2^r * 2^k, k */

inline constexpr float kOne = 1.0f;

// ExpCore evaluates without any test; the flags it raises stay in the status word. The
// evaluation needs one register beyond the operand: the statement leaves k behind it as a
// second output in st(1), so the compiler keeps that register free and pops k afterwards (a
// pop raises no flag). This is the form that GCC and Clang both accept for an x87 asm that
// grows the stack.
inline long double ExpCore(long double x) {
    long double r, k;
    asm volatile(RT_FPU_EXP_SEQUENCE : "=t"(r), "=u"(k) : "0"(x), [one] "m"(kOne));
    return r;
}

// The same evaluation followed by a read of the status word in the same statement.
inline long double ExpWithStatus(long double x, std::uint16_t& sw) {
    long double r, k;
    asm volatile(RT_FPU_EXP_SEQUENCE "fnstsw %2"
                 : "=t"(r), "=u"(k), "=a"(sw)
                 : "0"(x), [one] "m"(kOne));
    return r;
}

#undef RT_FPU_EXP_SEQUENCE

// e^x overflows above 16384 ln 2 (about 11356.5) and is zero below -16446 ln 2 (about
// -11399.5); beyond these bounds the result is long settled, and Exp gives it without
// evaluating: an overflow above, zero below. They also keep an infinite x away from the
// evaluation, where t - k would be an invalid operation. (x * log2 e itself leaves the
// extended range only near |x| = 8e4931.)
inline constexpr long double kExpOverflowBound = 12000.0L;
inline constexpr long double kExpZeroBound = -12000.0L;

inline long double Exp(long double x) {
    if (x > kExpOverflowBound) [[unlikely]] {
        RaiseFault(kOverflow);
    }
    if (x < kExpZeroBound) [[unlikely]] {
        return 0.0L;
    }
    std::uint16_t sw;
    long double r = ExpWithStatus(x, sw);
    Check(sw);
    return r;
}

// Narrows to the nearest double; a magnitude beyond the double range is an overflow.
inline double ToDouble(long double v) {
    double d;
    std::uint16_t sw;
    asm volatile("fstl %0\n\tfnstsw %1" : "=m"(d), "=a"(sw) : "t"(v));
    Check(sw);
    return d;
}

// Deferred checking. Testing the status word after every operation waits for each result in
// turn; a group of operations runs faster with one test at its end. When Faulted() says that
// the group raised a fault, the caller has stored none of the group's results; it clears the
// flags and runs the group again with the checked operations above, which throw the error of
// the first faulting operation. Both runs see the same operands and so compute the same values.
//
// The operations of the group are plain expressions of long double, rounded exactly as the ones
// above (the control word fixes the precision, and nothing is fused or reordered across a
// rounding), so the compiler keeps the values in registers and overlaps independent operations.
// Plain expressions are ordered only by what they read, so the group is fenced on both sides:
// every value that the group reads passes In() after the previous test of the status word, and
// every result passes Out() before Faulted(). Each fence is a volatile asm statement that claims
// to change the value, so no operation of the group can be made before the first fence or after
// the test, nor folded across the fences.
class TFencedArithmetic {
public:
    static void In(long double& v) { asm volatile("" : "+t"(v)); }
    static void Out(long double& v) { asm volatile("" : "+t"(v)); }

    long double Add(long double a, long double b) { return a + b; }
    long double Sub(long double a, long double b) { return a - b; }
    long double Mul(long double a, long double b) { return a * b; }
    long double Div(long double a, long double b) { return a / b; }
    // Needs no bounds: beyond them the evaluation either flags a fault (an overflow, or the
    // invalid operation of an infinite t) and the checked run decides, or it gives the same
    // zero as Exp.
    long double Exp(long double x) { return ExpCore(x); }

    // True when an operation of the group faulted; after every fence before it and before
    // every store that follows it.
    bool Faulted() const {
        std::uint16_t sw;
        asm volatile("fnstsw %0" : "=a"(sw) : : "memory");
        return (sw & kFaults) != 0;
    }
};

// The checked operations in the same shape, for code written once for both.
struct TCheckedArithmetic {
    long double Add(long double a, long double b) { return fpu::Add(a, b); }
    long double Sub(long double a, long double b) { return fpu::Sub(a, b); }
    long double Mul(long double a, long double b) { return fpu::Mul(a, b); }
    long double Div(long double a, long double b) { return fpu::Div(a, b); }
    long double Exp(long double x) { return fpu::Exp(x); }
};

// Keeps the control word and the exception flags of the scope's start and loads them again at
// its end, whatever the scope did to them in between. The register stack is left as the end of
// the scope has it, so values held in registers across the scope survive.
class TEnvironmentKeeper {
public:
    TEnvironmentKeeper() {
        asm volatile("fnstenv %0" : "=m"(saved_));
        // fnstenv masks every exception; put the control word back as it was.
        asm volatile("fldcw %0" : : "m"(saved_.control));
    }
    ~TEnvironmentKeeper() {
        TEnvironment now;
        asm volatile("fnstenv %0" : "=m"(now));
        now.control = saved_.control;
        now.status =
            static_cast<std::uint16_t>((now.status & kStackTop) | (saved_.status & ~kStackTop));
        asm volatile("fldenv %0" : : "m"(now));
    }
    TEnvironmentKeeper(const TEnvironmentKeeper&) = delete;
    TEnvironmentKeeper& operator=(const TEnvironmentKeeper&) = delete;

private:
    static constexpr std::uint16_t kStackTop = 0x3800;

    // The 28-byte environment of fnstenv in 32-bit protected mode layout.
    struct TEnvironment {
        std::uint16_t control, unused1;
        std::uint16_t status, unused2;
        std::uint16_t tags, unused3;
        std::uint32_t pointers[4];
    };
    TEnvironment saved_;
};

} // namespace rt::fpu
