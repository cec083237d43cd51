// SPDX-License-Identifier: MIT
// The readable name of a C++ type, for errors that do not know their class name.
//
// These are the errors that are not the program's own, such as those of the standard library.
#pragma once

#include <string>
#include <typeinfo>

namespace rt {

// The demangled name of the type, "std::bad_alloc" for instance; the name as the compiler
// gives it when it cannot be demangled.
std::string TypeName(const std::type_info& type);

} // namespace rt
