// Fuzzes TextToExtended. The first byte of an input chooses the decimal separator, the rest is
// the text. What must always hold: the conversion returns a finite value or throws
// EConvertError with the text in its message, and it leaves the floating-point environment
// (x87 control word and flags, SSE control and status) as it found it.
#include "runtime/convert.h"
#include "runtime/exceptions.h"
#include "runtime/fpu.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <xmmintrin.h>

namespace {

// One, two, three and four bytes in UTF-8, and characters that also play other parts.
constexpr char32_t kSeparators[] = {U'.',          U',', U'\u066B', U'\u2396',
                                    U'\U0001D7CE', U'e', U' ',      U'0'};

struct Environment {
    std::uint16_t controlWord;
    std::uint16_t flags;
    unsigned mxcsr;

    static Environment Current() {
        return {rt::fpu::ControlWord(), static_cast<std::uint16_t>(rt::fpu::Status() & 0x3F),
                _mm_getcsr()};
    }
    bool operator==(const Environment&) const = default;
};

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

    const Environment before = Environment::Current();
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
    if (!(Environment::Current() == before)) {
        Fail("floating-point environment changed", text);
    }
    if (accepted && !std::isfinite(value)) {
        Fail("accepted with a value that is not finite", text);
    }
    rt::fpu::ClearFlags();
    return 0;
}
