// SPDX-License-Identifier: MIT
// Fuzzes TextToInteger. What must always hold: the conversion accepts exactly the texts that a
// reading of the grammar of its own accepts here, with the value that strtoll gives for the
// digits (base 10 or 16); a text it refuses throws EConvertError with the text in its message;
// and the decimal text that std::to_string writes of a value converts back to it.
#include "runtime/convert.h"
#include "runtime/exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "TextToInteger: %s for the text '%.*s' (%zu bytes)\n", what,
                 static_cast<int>(text.size()), text.data(), text.size());
    std::abort();
}

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

bool HexDigit(char c) {
    return Digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The text read by the grammar
//   blanks* [+|-] digits+                  in -2^31 .. 2^31 - 1
//   blanks* ($|x|X|0x|0X) hex-digits+       up to 2^32 - 1, from 2^31 on the negative integer
//                                           with the same 32 bits
// and its value by strtoll; nothing when the text is not one.
std::optional<std::int32_t> Expected(std::string_view text) {
    std::string_view rest = text.substr(std::min(text.find_first_not_of(' '), text.size()));
    int base = 10;
    if (rest.starts_with("0x") || rest.starts_with("0X")) {
        base = 16;
        rest.remove_prefix(2);
    } else if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
        base = 16;
        rest.remove_prefix(1);
    }
    std::string written;
    if (base == 10 && (rest.starts_with('+') || rest.starts_with('-'))) {
        written += rest[0];
        rest.remove_prefix(1);
    }
    if (rest.empty()) {
        return std::nullopt;
    }
    for (const char c : rest) {
        if (!(base == 16 ? HexDigit(c) : Digit(c))) {
            return std::nullopt;
        }
    }
    written += rest;
    errno = 0;
    const long long value = std::strtoll(written.c_str(), nullptr, base);
    if (errno == ERANGE) {
        return std::nullopt;
    }
    if (base == 16) {
        if (value > 0xFFFFFFFFll) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> expected = Expected(text);
    std::int32_t value = 0;
    try {
        value = rt::TextToInteger(text);
    } catch (const rt::EConvertError& e) {
        if (e.Message() != "'" + std::string(text) + "' is not a valid integer value") {
            Fail("wrong message", text);
        }
        if (expected) {
            Fail("refused a text that the grammar accepts", text);
        }
        return 0;
    }
    if (!expected) {
        Fail("accepted a text that the grammar refuses", text);
    }
    if (value != *expected) {
        std::fprintf(stderr, "TextToInteger gives %d, strtoll %d\n", value, *expected);
        Fail("wrong value", text);
    }
    if (rt::TextToInteger(std::to_string(value)) != value) {
        Fail("std::to_string of the value does not convert back", text);
    }
    return 0;
}
