// SPDX-License-Identifier: MIT
#include "convert.h"

#include "exceptions.h"
#include "fpu.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace rt {
namespace {

// How many significant digits of a real are kept; the digits after them only tell whether
// they were all zeros.
//
// The value is rounded by glibc's strtold, which is correctly rounded, on a short text of our
// own: the kept digits, then a "1" standing for the dropped tail when that tail held any
// non-zero digit, then the exponent. That text rounds exactly like the full one. Let the kept
// digits form T, one unit of the last kept digit being u. The full value x lies in [T, T + u),
// and when the tail held a non-zero digit both x and the stand-in T + u/10 lie strictly inside
// (T, T + u). Rounding to nearest is constant between two neighbouring boundaries: the
// midpoints between neighbouring extended values, including the one between the largest finite
// value and the first power of two above it (overflow) and the one between zero and the
// smallest subnormal. A boundary inside (T, T + u) would share the first kept digits of T and
// have a non-zero digit after them, so it would need more significant digits than are kept.
// Every boundary is M * 2^q with M odd, M < 2^65 and q >= -16446; for q < 0 its exact decimal
// form has the significant digits of M * 5^-q, at most those of (2^65 - 1) * 5^16446: 11515
// digits; for q >= 0 it is an integer of at most 4933 digits. So no boundary lies between x and
// its stand-in, and a text without a non-zero tail is converted exactly as written.
constexpr std::size_t kKeptDigits = 12000;

// The decimal position of the leading digit (the value lies in [10^p, 10^(p+1))) beyond which
// the outcome is settled without rounding: above 4932 the value is at least 10^4933, beyond the
// largest finite extended value (about 1.19e4932); below -4952 it is under 10^-4951, less than
// half the smallest subnormal (about 1.82e-4951), and becomes zero.
constexpr long long kHighestLeadingPosition = 4932;
constexpr long long kLowestLeadingPosition = -4952;

// The exponent's digits are taken while the number they form is below this.
constexpr int kExponentDigitBound = 500;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The UTF-8 bytes of one Unicode character; none for a value that is no Unicode scalar value
// (a surrogate, or beyond U+10FFFF), which then matches no text.
class TUtf8Character {
public:
    explicit TUtf8Character(char32_t c) {
        if (c < 0x80) {
            Put(c);
        } else if (c < 0x800) {
            Put(0xC0 | (c >> 6));
            Put(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            if (c >= 0xD800 && c <= 0xDFFF) {
                return;
            }
            Put(0xE0 | (c >> 12));
            Put(0x80 | ((c >> 6) & 0x3F));
            Put(0x80 | (c & 0x3F));
        } else if (c <= 0x10FFFF) {
            Put(0xF0 | (c >> 18));
            Put(0x80 | ((c >> 12) & 0x3F));
            Put(0x80 | ((c >> 6) & 0x3F));
            Put(0x80 | (c & 0x3F));
        }
    }

    // True when the text continues with this character at position i.
    bool At(std::string_view text, std::size_t i) const {
        return size_ != 0 && text.substr(i).starts_with(std::string_view(bytes_, size_));
    }
    std::size_t Size() const { return size_; }

private:
    void Put(char32_t byte) {
        bytes_[size_++] = static_cast<char>(static_cast<unsigned char>(byte));
    }

    char bytes_[4] = {};
    std::size_t size_ = 0;
};

[[noreturn]] void InvalidReal(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

[[noreturn]] void InvalidInteger(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

// The floating-point environment of one rounding by the C library. The x87 environment is
// kept whole (storing it masks every x87 exception at once) and the program's control word is
// loaded: every exception masked, 64-bit significand, rounding to nearest (the library takes
// its rounding direction from the x87 control word). The SSE control and status register and
// errno, which the library may set, are kept too. Everything is loaded again at the end.
class TRoundingEnvironment {
public:
    TRoundingEnvironment() : savedErrno_(errno) {
        asm volatile("stmxcsr %0" : "=m"(savedMxcsr_));
        asm volatile("fldcw %0" : : "m"(fpu::kControlWord));
        const std::uint32_t mxcsr = 0x1F80; // every exception masked, nearest, no flags
        asm volatile("ldmxcsr %0" : : "m"(mxcsr));
    }
    ~TRoundingEnvironment() {
        asm volatile("ldmxcsr %0" : : "m"(savedMxcsr_));
        errno = savedErrno_;
    }
    TRoundingEnvironment(const TRoundingEnvironment&) = delete;
    TRoundingEnvironment& operator=(const TRoundingEnvironment&) = delete;

private:
    fpu::TEnvironmentKeeper x87_;
    std::uint32_t savedMxcsr_ = 0;
    int savedErrno_;
};

locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

// Rounds digits * 10^exponent to the nearest extended value; digits are at most
// kKeptDigits + 1 decimal digits, the first of them non-zero, and the value lies within the
// leading positions above. False when the value rounds beyond the finite range.
//
// Loading the kept x87 environment loads its register tags and stack top as well, so no value
// may stay in an x87 register across the end of the environment's scope. The result is popped
// into memory by an asm statement, which stays ordered before the load of the environment, and
// the function is never inlined, so that the register stack is empty (as at every call) where
// the environment is stored and where it is loaded again. The result is tested for infinity by
// its bits: a floating-point comparison of a subnormal would flag a denormal operand.
[[gnu::noinline]] bool Round(std::string& digits, long long exponent, long double& result) {
    digits += 'e';
    digits += std::to_string(exponent);
    long double rounded;
    {
        TRoundingEnvironment environment;
        // The text holds no decimal point and no grouping, so it reads the same in every
        // locale; the "C" locale only makes that explicit.
        const locale_t c = CLocale();
        const long double value = c != locale_t{} ? strtold_l(digits.c_str(), nullptr, c)
                                                  : std::strtold(digits.c_str(), nullptr);
        asm volatile("fstpt %0" : "=m"(rounded) : "t"(value) : "st");
    }
    unsigned char bytes[10];
    std::memcpy(bytes, &rounded, sizeof bytes);
    const unsigned biasedExponent = (bytes[8] | (bytes[9] << 8)) & 0x7FFFu;
    result = rounded;
    return biasedExponent != 0x7FFFu;
}

} // namespace

long double TextToExtended(std::string_view text, char32_t decimalSeparator) {
    const TUtf8Character separator(decimalSeparator);
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    // The significant digits (from the first non-zero one) as far as they are kept; the value
    // is their integer times 10^exponent, plus less than one unit of the last kept digit when
    // sticky says that a dropped digit was not zero.
    std::string digits;
    digits.reserve(std::min(n, kKeptDigits) + 24);
    long long exponent = 0;
    bool sticky = false;
    auto take = [&](char digit, bool fraction) {
        if (digits.size() < kKeptDigits) {
            if (!digits.empty() || digit != '0') {
                digits += digit;
            }
            if (fraction) {
                --exponent;
            }
        } else {
            if (!fraction) {
                ++exponent;
            }
            sticky = sticky || digit != '0';
        }
    };

    bool mantissa = false;
    for (; i < n && IsDigit(text[i]); ++i) {
        mantissa = true;
        take(text[i], false);
    }
    if (separator.At(text, i)) {
        mantissa = true;
        i += separator.Size();
        for (; i < n && IsDigit(text[i]); ++i) {
            take(text[i], true);
        }
    }
    if (!mantissa) {
        InvalidReal(text);
    }

    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        int written = 0;
        for (; i < n && IsDigit(text[i]) && written < kExponentDigitBound; ++i) {
            written = written * 10 + (text[i] - '0');
        }
        if (i < n && IsDigit(text[i])) {
            InvalidReal(text);
        }
        exponent += negativeExponent ? -written : written;
    }

    while (i < n && text[i] == ' ') {
        ++i;
    }
    if (i != n) {
        InvalidReal(text);
    }

    long double magnitude = 0.0L;
    if (!digits.empty()) {
        const long long leading = exponent + static_cast<long long>(digits.size()) - 1;
        if (leading > kHighestLeadingPosition) {
            InvalidReal(text);
        }
        if (leading >= kLowestLeadingPosition) {
            if (sticky) {
                digits += '1';
                --exponent;
            }
            if (!Round(digits, exponent, magnitude)) {
                InvalidReal(text);
            }
        }
    }
    return negative ? -magnitude : magnitude;
}

std::int32_t TextToInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    std::string_view rest = text.substr(i);

    std::size_t prefix = 0;
    if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
        prefix = 1;
    } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        prefix = 2;
    }

    if (prefix != 0) {
        rest.remove_prefix(prefix);
        if (rest.empty()) {
            InvalidInteger(text);
        }
        std::uint64_t value = 0;
        for (char c : rest) {
            unsigned digit;
            if (IsDigit(c)) {
                digit = static_cast<unsigned>(c - '0');
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<unsigned>(c - 'A' + 10);
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<unsigned>(c - 'a' + 10);
            } else {
                InvalidInteger(text);
            }
            value = value * 16 + digit;
            if (value > 0xFFFFFFFFu) {
                InvalidInteger(text);
            }
        }
        // From 2^31 on, the negative integer with the same 32 bits.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    bool negative = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty()) {
        InvalidInteger(text);
    }
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t value = 0;
    for (char c : rest) {
        if (!IsDigit(c)) {
            InvalidInteger(text);
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > limit) {
            InvalidInteger(text);
        }
    }
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value))
                    : static_cast<std::int32_t>(value);
}

} // namespace rt
