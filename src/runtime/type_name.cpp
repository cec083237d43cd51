// SPDX-License-Identifier: MIT
#include "type_name.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace rt {

// Demangles through the C++ ABI library; the unique_ptr frees the malloc'ed buffer once the result
// has been copied out.
std::string TypeName(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> plain(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && plain ? plain.get() : type.name();
}

} // namespace rt
