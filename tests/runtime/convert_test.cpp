// SPDX-License-Identifier: MIT
#include "runtime/convert.h"
#include "runtime/exceptions.h"
#include "runtime/fpu.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>
#include <xmmintrin.h>

namespace {

using rt::TextToExtended;
using rt::TextToInteger;

constexpr char32_t kPoint = U'.';
constexpr char32_t kComma = U',';
constexpr char32_t kArabicSeparator = U'\u066B'; // two bytes in UTF-8: D9 AB

std::string RealMessage(const std::string& text) {
    return "'" + text + "' is not a valid floating point value";
}

std::string IntegerMessage(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}

// The message of the EConvertError that the conversion threw, or nothing when it accepted.
std::optional<std::string> RealError(const std::string& text, char32_t separator) {
    try {
        TextToExtended(text, separator);
        return std::nullopt;
    } catch (const rt::EConvertError& e) {
        return e.Message();
    }
}

std::optional<std::string> IntegerError(const std::string& text) {
    try {
        TextToInteger(text);
        return std::nullopt;
    } catch (const rt::EConvertError& e) {
        return e.Message();
    }
}

// Same value and same sign, so that -0 and 0 differ.
::testing::AssertionResult Identical(long double got, long double want) {
    if (got == want && std::signbit(got) == std::signbit(want)) {
        return ::testing::AssertionSuccess();
    }
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "got %La, want %La", got, want);
    return ::testing::AssertionFailure() << buffer;
}

// A non-negative integer in decimal, in limbs of nine digits, least significant first: enough
// to write out exactly the binary values that the rounding tests need.
class Decimal {
public:
    explicit Decimal(std::uint64_t v) {
        do {
            limbs_.push_back(static_cast<std::uint32_t>(v % kBase));
            v /= kBase;
        } while (v != 0);
    }
    // *this = *this * factor + addend, factor and addend below 2^32.
    void MulAdd(std::uint32_t factor, std::uint32_t addend = 0) {
        std::uint64_t carry = addend;
        for (auto& limb : limbs_) {
            const std::uint64_t t = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(t % kBase);
            carry = t / kBase;
        }
        while (carry != 0) {
            limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
            carry /= kBase;
        }
    }
    void MulPower(std::uint32_t base, int exponent) {
        for (; exponent > 0; --exponent) {
            MulAdd(base);
        }
    }
    std::string Digits() const {
        std::string s = std::to_string(limbs_.back());
        for (auto it = limbs_.rbegin() + 1; it != limbs_.rend(); ++it) {
            const std::string limb = std::to_string(*it);
            s += std::string(9 - limb.size(), '0') + limb;
        }
        return s;
    }

private:
    static constexpr std::uint64_t kBase = 1000000000;
    std::vector<std::uint32_t> limbs_;
};

// The exact decimal form of m * 2^q, with a point where it has a fraction.
std::string ExactDecimal(Decimal m, int q) {
    if (q >= 0) {
        m.MulPower(2, q);
        return m.Digits();
    }
    m.MulPower(5, -q); // m * 2^q = m * 5^-q / 10^-q
    std::string digits = m.Digits();
    const std::size_t fraction = static_cast<std::size_t>(-q);
    if (digits.size() <= fraction) {
        digits.insert(0, fraction - digits.size() + 1, '0');
    }
    digits.insert(digits.size() - fraction, ".");
    return digits;
}

// The exact decimal form of the midpoint between v >= 0 and the next extended value above it.
std::string MidpointAbove(long double v) {
    const int ulpExponent = std::max(v == 0 ? INT32_MIN : std::ilogb(v), LDBL_MIN_EXP - 1) - 63;
    const auto units = static_cast<std::uint64_t>(std::ldexp(v, -ulpExponent));
    Decimal odd(units);
    odd.MulAdd(2, 1);
    return ExactDecimal(odd, ulpExponent - 1);
}

// Texts a little above and a little below an exact positive decimal; the difference lies far
// beyond any digit that an extended value could need.
constexpr std::size_t kFarDigits = 20000;

std::string WithPoint(std::string s) {
    return s.find('.') == std::string::npos ? s + "." : s;
}

std::string JustAbove(const std::string& exact, std::size_t zeros = kFarDigits) {
    return WithPoint(exact) + std::string(zeros, '0') + "1";
}

std::string JustBelow(std::string exact) {
    // exact - 1 in its last digit, with the borrow carried, then nines.
    for (auto it = exact.rbegin(); it != exact.rend(); ++it) {
        if (*it == '.') {
            continue;
        }
        if (*it != '0') {
            --*it;
            break;
        }
        *it = '9';
    }
    return WithPoint(exact) + std::string(kFarDigits, '9');
}

long double Next(long double v) {
    return std::nextafter(v, HUGE_VALL);
}

bool EvenSignificand(long double v) {
    if (v == 0) {
        return true;
    }
    const int ulpExponent = std::max(std::ilogb(v), LDBL_MIN_EXP - 1) - 63;
    return static_cast<std::uint64_t>(std::ldexp(v, -ulpExponent)) % 2 == 0;
}

// ---------------------------------------------------------------------------------------------
// TextToExtended: which texts are accepted.

struct RealCase {
    const char* text;
    long double value;
};

TEST(TextToExtended, AcceptsTheWrittenForms) {
    const RealCase cases[] = {
        {"1", 1.0L},          {"4", 4.0L},
        {" 1 ", 1.0L},        {"     -2.5   ", -2.5L},
        {"+7", 7.0L},         {"5", 5.0L},
        {"5.", 5.0L},         {".5", 0.5L},
        {"-.5", -0.5L},       {".", 0.0L},
        {"+.", 0.0L},         {"-.", -0.0L},
        {"-0", -0.0L},        {"0", 0.0L},
        {"007.250", 7.25L},   {"1e", 1.0L},
        {"1e-", 1.0L},        {"1E+", 1.0L},
        {"1e ", 1.0L},        {".e5", 0.0L},
        {"1e+2", 100.0L},     {"1E2", 100.0L},
        {"2.5e-1", 0.25L},    {"-2.5E-1  ", -0.25L},
        {"25e-0001", 2.5L},   {"1e00000000000000000003", 1000.0L},
        {"1e-0600", 1e-600L}, {"1e-600", 1e-600L},
        {"1e499", 1e499L},    {"1e4932", 1e4932L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(Identical(TextToExtended(c.text, kPoint), c.value));
    }
}

TEST(TextToExtended, RejectsEveryOtherText) {
    const char* const texts[] = {
        // No mantissa.
        "", " ", "   ", "+", "-", "e5", "E5", "-e5", "+e", "+e5",
        // Blanks are the space character only, and stand only before and after the number.
        "\t1", "1\t", "1\n", "\n", "+ 1", "- 1", "1 2", "1 e5", "1e 5", "1e- 5", "\u00A01",
        "1\u00A0",
        // Exponents beyond the rule of 500.
        "1e5000", "1e-6000", "1e4999", "1e50000", "1e5000 ",
        // Anything else.
        "1..2", "1.2.3", "++1", "+-1", "1e+-5", "1e--5", "1e5.", "1e5e5", "1ee5", "1,5", "0x10",
        "$10", "inf", "-INF", "nan", "1f", "1d", "1_000", "1'000", "\uFF11", "\u066B5", "1e5x",
        "1x"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RealError(text, kPoint), RealMessage(text));
    }
    // The whole text as read, blanks included, stands in the message.
    EXPECT_EQ(RealError(" 1x ", kPoint), "' 1x ' is not a valid floating point value");
    EXPECT_EQ(RealError("", kPoint), "'' is not a valid floating point value");
    EXPECT_EQ(RealError("1e5000", kPoint), "'1e5000' is not a valid floating point value");
}

TEST(TextToExtended, ExponentDigitsAreTakenWhileBelowFiveHundred) {
    // Digits are taken until the number formed reaches 500; one digit more is invalid.
    EXPECT_TRUE(Identical(TextToExtended("1e-4999", kPoint), 0.0L)); // below the range: zero
    EXPECT_TRUE(Identical(TextToExtended("1e0004932", kPoint), 1e4932L));
    EXPECT_TRUE(Identical(TextToExtended("1e-499", kPoint), 1e-499L));
    EXPECT_TRUE(Identical(TextToExtended("1e-500", kPoint), 1e-500L));
    EXPECT_TRUE(Identical(TextToExtended("-1e-4999", kPoint), -0.0L));
    EXPECT_TRUE(Identical(TextToExtended("0e4999", kPoint), 0.0L));
    EXPECT_TRUE(Identical(TextToExtended("1e-4950", kPoint), 1e-4950L));
    // The exponent shifts the digits, so a long mantissa brings 10^4999 back into range.
    EXPECT_TRUE(
        Identical(TextToExtended("0." + std::string(600, '0') + "1e4999", kPoint), 1e4398L));
    EXPECT_TRUE(
        Identical(TextToExtended("1" + std::string(600, '0') + "e-4999", kPoint), 1e-4399L));
    for (const char* text : {"1e-6000", "1e5000", "1e-50000", "1e4999", "0e5000", "1e-49999"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RealError(text, kPoint), RealMessage(text));
    }
}

TEST(TextToExtended, SeparatorIsTheGivenCharacter) {
    struct Case {
        char32_t separator;
        const char* text;
        std::optional<long double> value; // nothing: rejected
    };
    const Case cases[] = {
        {kComma, "1,5", 1.5L},
        {kComma, " -1,25e1 ", -12.5L},
        {kComma, ",", 0.0L},
        {kComma, "+,", 0.0L},
        {kComma, ",5", 0.5L},
        {kComma, "4", 4.0L},
        {kComma, "1.5", std::nullopt},
        {kComma, ".", std::nullopt},
        {kComma, "1,5,", std::nullopt},
        {kPoint, "1.5", 1.5L},
        {kPoint, "1,5", std::nullopt},
        {kArabicSeparator, "1\u066B5", 1.5L},
        {kArabicSeparator, "-\u066B25", -0.25L},
        {kArabicSeparator, "\u066B", 0.0L},
        {kArabicSeparator, "1.5", std::nullopt},
        {kArabicSeparator, "1,5", std::nullopt},
        {kArabicSeparator, "1\xD9", std::nullopt},     // the separator cut short
        {kArabicSeparator, "1\xD9\x35", std::nullopt}, // its first byte alone
        {kArabicSeparator, "1\u066C5", std::nullopt},  // its neighbour, same first byte
        {U'\u2396', "3\u23965", 3.5L},                 // three bytes
        {U'\U0001D7CE', "3\U0001D7CE5", 3.5L},         // four bytes
        {U'\xD800', "1", 1.0L},                        // no character: nothing matches it
        {U'\xD800', "1\xED\xA0\x80\x35", std::nullopt},
        {U'\x110000', "1.5", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.value) {
            EXPECT_TRUE(Identical(TextToExtended(c.text, c.separator), *c.value));
        } else {
            EXPECT_EQ(RealError(c.text, c.separator), RealMessage(c.text));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TextToExtended: the values, rounded once to the nearest extended value.

TEST(TextToExtended, ExactBinaryValues) {
    const RealCase cases[] = {
        {"0.5", std::ldexp(1.0L, -1)},
        {"1099511627776", std::ldexp(1.0L, 40)},
        {"9.5367431640625e-7", std::ldexp(1.0L, -20)},
        {"-0.0000152587890625", -std::ldexp(1.0L, -16)},
        {"18446744073709551615", std::ldexp(1.0L, 64) - 1},    // 64 bits, all kept
        {"9223372036854775809", std::ldexp(1.0L, 63) + 1},     // the last bit of 64
        {"18446744073709551617", std::ldexp(1.0L, 64)},        // tie, to even below
        {"18446744073709551619", std::ldexp(1.0L, 64) + 4},    // tie, to even above
        {"18446744073709551618.5", std::ldexp(1.0L, 64) + 2},  // past the tie
        {"18446744073709551616.999999", std::ldexp(1.0L, 64)}, // short of the tie
        {"1.0000000000000000000542101086242752217003726400434970855712890625", 1.0L},
        {"1.00000000000000000005421010862427522170037264004349708557128906251",
         1.0L + std::ldexp(1.0L, -63)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(Identical(TextToExtended(c.text, kPoint), c.value));
    }
}

TEST(TextToExtended, AgreesWithTheCompilersLiterals) {
    // The compiler rounds its long double literals correctly too.
    const RealCase cases[] = {
        {"0.1", 0.1L},
        {"-0.3", -0.3L},
        {"3.141592653589793238462643383279502884197", 3.141592653589793238462643383279502884197L},
        {"2.718281828459045235360287471352662497757", 2.718281828459045235360287471352662497757L},
        {"123456789012345678901234567890", 123456789012345678901234567890.0L},
        {"2.2250738585072014e-308", 2.2250738585072014e-308L},
        {"1.18973149535723176502e4932", LDBL_MAX},
        {"3.36210314311209350626e-4932", LDBL_MIN},
        {"1e-4940", 1e-4940L}, // subnormal
        {"3.6e-4951", 3.6e-4951L},
        {"710", 710.0L},
        {"20000", 20000.0L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(Identical(TextToExtended(c.text, kPoint), c.value));
    }
}

// Around the midpoint between v and the next extended value: the exact midpoint goes to the
// even significand, anything above it up and anything below it down, however far after the
// first digits the difference lies.
TEST(TextToExtended, HalfwayCasesGoToEven) {
    const long double denormMin = std::nextafter(0.0L, 1.0L);
    const long double values[] = {
        0.0L,                                      // zero and the smallest subnormal
        denormMin,                                 // 1 and 2 units
        std::ldexp(1.0L, -16400) + denormMin * 77, // inside the subnormals
        LDBL_MIN - denormMin,                      // the largest subnormal and LDBL_MIN
        LDBL_MIN,
        std::nextafter(2 * LDBL_MIN, 0.0L), // the boundary with the most digits: 11515
        1e-4000L,
        std::nextafter(1e-300L, 0.0L),
        0.1L,
        1.0L,
        Next(1.0L),
        12345.678L,
        std::ldexp(1.0L, 64) - 1,
        1e300L,
        std::nextafter(LDBL_MAX, 0.0L),
    };
    for (const long double v : values) {
        const std::string midpoint = MidpointAbove(v);
        const long double even = EvenSignificand(v) ? v : Next(v);
        char name[64];
        std::snprintf(name, sizeof name, "%La", v);
        SCOPED_TRACE(name);
        EXPECT_TRUE(Identical(TextToExtended(midpoint, kPoint), even));
        EXPECT_TRUE(Identical(TextToExtended("-" + midpoint, kPoint), -even));
        EXPECT_TRUE(Identical(TextToExtended(JustBelow(midpoint), kPoint), v));
        for (const std::size_t zeros : {0, 100, 11000, 12000, 13000, 50000}) {
            SCOPED_TRACE(zeros);
            EXPECT_TRUE(Identical(TextToExtended(JustAbove(midpoint, zeros), kPoint), Next(v)));
        }
        // Zeros after the midpoint change nothing.
        EXPECT_TRUE(Identical(
            TextToExtended(WithPoint(midpoint) + std::string(kFarDigits, '0'), kPoint), even));
    }
}

TEST(TextToExtended, EdgesOfTheRange) {
    const long double denormMin = std::nextafter(0.0L, 1.0L);

    // The largest finite value, written out, and the texts around the midpoint above it: the
    // midpoint goes to the even neighbour, which lies beyond the range.
    const std::string max = ExactDecimal(Decimal(UINT64_MAX), LDBL_MAX_EXP - 64);
    EXPECT_TRUE(Identical(TextToExtended(max, kPoint), LDBL_MAX));
    EXPECT_TRUE(Identical(TextToExtended("-" + max, kPoint), -LDBL_MAX));
    const std::string beyond = MidpointAbove(LDBL_MAX);
    EXPECT_TRUE(Identical(TextToExtended(JustBelow(beyond), kPoint), LDBL_MAX));
    EXPECT_EQ(RealError(beyond, kPoint), RealMessage(beyond));
    EXPECT_EQ(RealError("-" + beyond, kPoint), RealMessage("-" + beyond));
    EXPECT_EQ(RealError(JustAbove(beyond), kPoint), RealMessage(JustAbove(beyond)));
    EXPECT_EQ(RealError("1.2e4932", kPoint), RealMessage("1.2e4932"));
    EXPECT_EQ(RealError("9e4999", kPoint), RealMessage("9e4999"));

    // The smallest subnormal, written out, and half of it (a tie with zero, which is even).
    const std::string smallest = ExactDecimal(Decimal(1), LDBL_MIN_EXP - 64);
    EXPECT_TRUE(Identical(TextToExtended(smallest, kPoint), denormMin));
    EXPECT_TRUE(Identical(TextToExtended("-" + smallest, kPoint), -denormMin));
    const std::string half = ExactDecimal(Decimal(1), LDBL_MIN_EXP - 65);
    EXPECT_TRUE(Identical(TextToExtended(half, kPoint), 0.0L));
    EXPECT_TRUE(Identical(TextToExtended("-" + half, kPoint), -0.0L));
    EXPECT_TRUE(Identical(TextToExtended(JustAbove(half), kPoint), denormMin));
    // Far below: zero, without an error.
    EXPECT_TRUE(Identical(TextToExtended("1e-4960", kPoint), 0.0L));
    EXPECT_TRUE(Identical(TextToExtended("-9.99e-4952", kPoint), -0.0L));
}

TEST(TextToExtended, LongTexts) {
    const std::string zeros(3000000, '0');
    EXPECT_TRUE(Identical(TextToExtended(zeros + "1.5", kPoint), 1.5L));
    EXPECT_TRUE(Identical(TextToExtended(" -" + zeros + "." + zeros + " ", kPoint), -0.0L));
    EXPECT_TRUE(Identical(TextToExtended("1." + zeros, kPoint), 1.0L));
    EXPECT_TRUE(Identical(TextToExtended("0." + zeros + "1", kPoint), 0.0L));
    EXPECT_TRUE(Identical(TextToExtended("0." + zeros + "1e4999", kPoint), 0.0L));
    EXPECT_TRUE(
        Identical(TextToExtended("1" + std::string(4000, '0') + "e-4999", kPoint), 1e-999L));
    EXPECT_TRUE(Identical(TextToExtended("0." + std::string(3000000, '3'), kPoint),
                          0.333333333333333333333333333333L));
    EXPECT_TRUE(Identical(TextToExtended(std::string(4000, '9') + "e-4000", kPoint),
                          1.0L)); // 1 - 10^-4000
    const std::string huge = "1" + zeros;
    EXPECT_EQ(RealError(huge, kPoint), RealMessage(huge));
    const std::string trailing = "1." + zeros + "x";
    EXPECT_EQ(RealError(trailing, kPoint), RealMessage(trailing));
}

// ---------------------------------------------------------------------------------------------
// TextToExtended: the floating-point environment.

struct X87Environment {
    std::uint16_t controlWord;
    std::uint16_t flags;
};

X87Environment CurrentX87() {
    return {rt::fpu::ControlWord(), static_cast<std::uint16_t>(rt::fpu::Status() & 0x3F)};
}

void LoadControlWord(std::uint16_t cw) {
    asm volatile("fldcw %0" : : "m"(cw));
}

class TextToExtendedEnvironment : public ::testing::Test {
protected:
    void SetUp() override { rt::fpu::Initialise(); }
    void TearDown() override {
        rt::fpu::Initialise();
        _mm_setcsr(0x1F80);
    }

    // Texts whose rounding flags every kind of x87 event: inexact, underflow to a subnormal and
    // to zero, and the overflow of a rejected text.
    static void ConvertAll() {
        for (const char* text : {"0.1", "1e-4940", "1e-4955", "1.2e4932", "1e4932", "1e5000"}) {
            try {
                TextToExtended(text, kPoint);
            } catch (const rt::EConvertError&) {
            }
        }
    }
};

TEST_F(TextToExtendedEnvironment, LeavesTheProgramsEnvironmentClear) {
    const unsigned mxcsr = _mm_getcsr();
    errno = 0;
    ConvertAll();
    EXPECT_EQ(rt::fpu::ControlWord(), rt::fpu::kControlWord);
    EXPECT_EQ(rt::fpu::Status() & 0x3F, 0);
    EXPECT_EQ(_mm_getcsr(), mxcsr);
    EXPECT_EQ(errno, 0);
}

TEST_F(TextToExtendedEnvironment, RoundsToNearestUnderAnyControlWordAndRestoresIt) {
    // Rounding towards zero, a 53-bit significand, invalid operations unmasked; the inexact
    // flag raised.
    const std::uint16_t foreign = 0x0E7E;
    volatile long double third = rt::fpu::Div(1.0L, 3.0L);
    (void)third;
    LoadControlWord(foreign);
    const X87Environment before = CurrentX87();
    ASSERT_NE(before.flags & rt::fpu::kInexact, 0);
    _mm_setcsr(0x1F80 | 0x6000 | 0x0020); // SSE: towards zero, inexact flag raised
    errno = 1234;

    // Just above the midpoint between 1 and its neighbour: nearest rounds up.
    EXPECT_TRUE(Identical(TextToExtended(JustAbove(MidpointAbove(1.0L)), kPoint), Next(1.0L)));
    ConvertAll();

    const X87Environment after = CurrentX87();
    const unsigned mxcsr = _mm_getcsr();
    const int error = errno;
    rt::fpu::Initialise();
    EXPECT_EQ(after.controlWord, foreign);
    EXPECT_EQ(after.flags, before.flags);
    EXPECT_EQ(mxcsr, 0x1F80u | 0x6000u | 0x0020u);
    EXPECT_EQ(error, 1234);
}

// ---------------------------------------------------------------------------------------------
// TextToInteger.

TEST(TextToInteger, AcceptsDecimalAndHexadecimalForms) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"0", 0},
        {"2", 2},
        {"500", 500},
        {" 2", 2},
        {"   -17", -17},
        {"+5", 5},
        {"-0", 0},
        {"007", 7},
        {"-007", -7},
        {"65538", 65538},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"00000000000000000002147483647", INT32_MAX},
        {"$2", 2},
        {"0x2", 2},
        {"0X2", 2},
        {"x2", 2},
        {"X2", 2},
        {"  $ff", 255},
        {"$aBcD", 0xABCD},
        {"0x0", 0},
        {"$0", 0},
        {"$7FFFFFFF", INT32_MAX},
        {"$80000000", INT32_MIN},
        {"$FFFFFFFF", -1},
        {"0xfffffffe", -2},
        {"$FFFF0000", -65536},
        {"$00000000000FFFFFFFF", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToInteger(c.text), c.value);
    }
}

TEST(TextToInteger, RejectsEveryOtherText) {
    const char* const texts[] = {// Nothing to convert.
                                 "", " ", "+", "-", "$", "x", "X", "0x", "0X",
                                 // Blanks only in front, and the space character only.
                                 "2 ", " 2 ", "$1 ", "\t2", "2\t", "\n2", "- 2", "+ 2", "$ 1",
                                 "\u00A02",
                                 // Beyond 32 bits.
                                 "2147483648", "-2147483649", "4294967296", "99999999999999999999",
                                 "$100000000", "0x1FFFFFFFF",
                                 // Signs with the hexadecimal form.
                                 "-$2", "+$2", "-0x2", "+x2", "$-2", "$+2", "0x-1",
                                 // Anything else.
                                 "--2", "$G", "0xg", "2.0", "2,0", "2e0", "2E0", "1e3", ".", "0b1",
                                 "00x2", "$$2", "0xx2", "1_000", "\xD9\xA2"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(IntegerError(text), IntegerMessage(text));
    }
    EXPECT_EQ(IntegerError("2 "), "'2 ' is not a valid integer value");
    EXPECT_EQ(IntegerError(""), "'' is not a valid integer value");
}

TEST(TextToInteger, LongTexts) {
    const std::string zeros(3000000, '0');
    EXPECT_EQ(TextToInteger(" " + zeros + "7"), 7);
    EXPECT_EQ(TextToInteger("-" + zeros + "2147483648"), INT32_MIN);
    EXPECT_EQ(TextToInteger("$" + zeros + "FFFFFFFF"), -1);
    const std::string wide = "$1" + zeros;
    EXPECT_EQ(IntegerError(wide), IntegerMessage(wide));
    const std::string spaced = zeros + "1 ";
    EXPECT_EQ(IntegerError(spaced), IntegerMessage(spaced));
}

} // namespace
