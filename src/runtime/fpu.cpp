// SPDX-License-Identifier: MIT
#include "fpu.h"

#include "exceptions.h"

namespace rt::fpu {

// Sets up and reads the x87 control word, and turns status flags into exceptions.
void Initialise() {
    const std::uint16_t cw = kControlWord;
    asm volatile("fninit\n\tfldcw %0" : : "m"(cw));
}

std::uint16_t ControlWord() {
    std::uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

void RaiseFault(std::uint16_t status) {
    // status is a copy, so clearing the hardware flags first loses nothing.
    ClearFlags();
    if (status & kInvalid) {
        throw EInvalidOp();
    }
    if (status & kZeroDivide) {
        throw EZeroDivide();
    }
    throw EOverflow();
}

} // namespace rt::fpu
