// SPDX-License-Identifier: MIT
// Fuzzes TextToExtended. The first byte of an input chooses the decimal separator, the rest is
// the text. What must always hold: the conversion accepts exactly the texts that a reading of
// the grammar of its own accepts here, with the value that glibc's strtold gives for the same
// number written in C syntax (the bits compared, so the sign of a zero counts too); a text it
// refuses throws EConvertError with the text in its message; and it leaves the floating-point
// environment (x87 control word and flags, SSE control and status) as it found it.
#include "runtime/convert.h"
#include "runtime/exceptions.h"
#include "runtime/fpu.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <xmmintrin.h>

namespace {

// One, two, three and four bytes in UTF-8, and characters that also play other parts.
constexpr char32_t kSeparators[] = {U'.',          U',', U'\u066B', U'\u2396',
                                    U'\U0001D7CE', U'e', U' ',      U'0'};

struct TEnvironment {
    std::uint16_t controlWord;
    std::uint16_t flags;
    unsigned mxcsr;

    static TEnvironment Current() {
        return {rt::fpu::ControlWord(), static_cast<std::uint16_t>(rt::fpu::Status() & 0x3F),
                _mm_getcsr()};
    }
    bool operator==(const TEnvironment&) const = default;
};

// The UTF-8 bytes of a separator (all of them are Unicode scalar values).
std::string Utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// The text read by the grammar
//   blanks* [+|-] digits* [separator digits*] [(e|E) [+|-] digits*] blanks*
// with at least one character before the exponent, and rewritten in C syntax: sign, integer
// digits, ".", fraction digits, "e", exponent. The exponent's digits are taken while the
// number they form is below 500, so beyond its leading zeros it may have up to three digits,
// or four whose first three form a number below 500. Nothing when the text is not one.
std::optional<std::string> Normalised(std::string_view text, const std::string& separator) {
    std::size_t i = 0;
    auto run = [&](auto pred) {
        const std::size_t from = i;
        while (i < text.size() && pred(text[i])) {
            ++i;
        }
        return text.substr(from, i - from);
    };
    run([](char c) { return c == ' '; });
    std::string c;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        c += text[i++];
    }
    const std::string_view whole = run(Digit);
    bool point = false;
    std::string_view fraction;
    if (text.substr(i).starts_with(separator)) {
        point = true;
        i += separator.size();
        fraction = run(Digit);
    }
    if (whole.empty() && !point) {
        return std::nullopt;
    }
    c += whole.empty() ? "0" : std::string(whole);
    c += '.';
    c += fraction;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        std::string sign;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            sign = text[i++];
        }
        run([](char d) { return d == '0'; });
        const std::string_view exponent = run(Digit);
        if (exponent.size() > 4 || (exponent.size() == 4 && exponent.substr(0, 3) >= "500")) {
            return std::nullopt;
        }
        c += "e" + sign + (exponent.empty() ? "0" : std::string(exponent));
    }
    run([](char b) { return b == ' '; });
    if (i != text.size()) {
        return std::nullopt;
    }
    return c;
}

// The value of the text as strtold rounds it; nothing where the grammar refuses the text or
// the value rounds beyond the finite range.
std::optional<long double> Expected(std::string_view text, char32_t separator) {
    const std::optional<std::string> c = Normalised(text, Utf8(separator));
    if (!c) {
        return std::nullopt;
    }
    errno = 0;
    const long double value = std::strtold(c->c_str(), nullptr);
    rt::fpu::ClearFlags();
    if (std::isinf(value)) {
        return std::nullopt;
    }
    return value;
}

[[noreturn]] void Fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "TextToExtended: %s for the text '%.*s' (%zu bytes)\n", what,
                 static_cast<int>(text.size()), text.data(), text.size());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const char32_t separator = kSeparators[data[0] % std::size(kSeparators)];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    const TEnvironment before = TEnvironment::Current();
    bool accepted = false;
    long double value = 0;
    try {
        value = rt::TextToExtended(text, separator);
        accepted = true;
    } catch (const rt::EConvertError& e) {
        if (e.Message() != "'" + std::string(text) + "' is not a valid floating point value") {
            Fail("wrong message", text);
        }
    }
    if (!(TEnvironment::Current() == before)) {
        Fail("floating-point environment changed", text);
    }
    const std::optional<long double> expected = Expected(text, separator);
    if (accepted != expected.has_value()) {
        Fail(accepted ? "accepted a text that the grammar refuses"
                      : "refused a text that the grammar accepts",
             text);
    }
    if (accepted && std::memcmp(&value, &*expected, 10) != 0) {
        std::fprintf(stderr, "TextToExtended gives %La, strtold %La\n", value, *expected);
        Fail("wrong value", text);
    }
    rt::fpu::ClearFlags();
    return 0;
}
