// SPDX-License-Identifier: MIT
// What an error is, as the error boxes tell it: the class and message of the error in flight.
#pragma once

#include <QString>

namespace window {

// What the error boxes say of an error: its class name and its message.
struct TErrorReport {
    QString className;
    QString message;
};

// Describes the exception in flight; call it only inside a catch block. The program's own
// errors give their class name and message; out of memory, any other C++ exception and
// anything else thrown give a plain message.
TErrorReport DescribeCurrentException();

} // namespace window
