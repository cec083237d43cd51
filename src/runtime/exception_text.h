// SPDX-License-Identifier: MIT
// The class and the message of an error, as the program's reports and the trace name them.
#pragma once

#include <string>

namespace rt {

struct TExceptionText {
    std::string className;
    std::string message;
};

// Of the exception in flight; call it only inside a catch block. The program's own errors give
// their class name and message; std::bad_alloc gives "std::bad_alloc" and "Out of memory"
// (short enough to take no memory of their own); any other std::exception its demangled type
// name and what(). Other exceptions are thrown on.
TExceptionText CurrentExceptionText();

} // namespace rt
