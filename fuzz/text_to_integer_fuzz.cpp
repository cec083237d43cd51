// Fuzzes TextToInteger. What must always hold: the conversion returns or throws EConvertError
// with the text in its message; an accepted decimal text is the value that std::to_string
// writes, give or take leading blanks, a "+" and leading zeros, and that writing converts back
// to the value; an accepted hexadecimal text holds the value's 32 bits.
#include "runtime/convert.h"
#include "runtime/exceptions.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "TextToInteger: %s for the text '%.*s' (%zu bytes)\n", what,
                 static_cast<int>(text.size()), text.data(), text.size());
    std::abort();
}

// The digits without their leading zeros ("0" when there are only zeros).
std::string_view Significant(std::string_view digits) {
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view("0") : digits.substr(first);
}

void CheckAccepted(std::string_view text, std::int32_t value) {
    std::string_view rest = text.substr(std::min(text.find_first_not_of(' '), text.size()));
    std::size_t prefix = 0;
    if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
        prefix = 1;
    } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
        prefix = 2;
    }

    if (prefix != 0) {
        char written[16];
        std::snprintf(written, sizeof written, "%X", static_cast<std::uint32_t>(value));
        std::string digits(Significant(rest.substr(prefix)));
        for (char& c : digits) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if (digits != written) {
            Fail("hexadecimal value differs from its digits", text);
        }
        return;
    }

    const bool negative = !rest.empty() && rest[0] == '-';
    if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
        rest.remove_prefix(1);
    }
    const std::string_view digits = Significant(rest);
    const std::string expected = (negative && digits != "0" ? "-" : "") + std::string(digits);
    const std::string written = std::to_string(value);
    if (written != expected) {
        Fail("decimal value differs from its digits", text);
    }
    if (rt::TextToInteger(written) != value) {
        Fail("std::to_string of the value does not convert back", text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        CheckAccepted(text, rt::TextToInteger(text));
    } catch (const rt::EConvertError& e) {
        if (e.Message() != "'" + std::string(text) + "' is not a valid integer value") {
            Fail("wrong message", text);
        }
    }
    return 0;
}
