// SPDX-License-Identifier: MIT
// The class and message of the exception in flight.
#include "window/errors/error_report.h"

#include "runtime/exceptions.h"
#include "runtime/type_name.h"
#include "window/errors/memory_reserve.h"

#include <QCoreApplication>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>

namespace window {

namespace {

QString Demangled(const std::type_info& type) {
    return QString::fromStdString(rt::TypeName(type));
}

QString UnknownErrorText() {
    return QCoreApplication::translate("window::ErrorDisplay", "Unknown error");
}

} // namespace

// Rethrows the current exception to sort it by type, and leaves it in flight for the caller.
TErrorReport DescribeCurrentException() {
    if (!std::current_exception()) {
        return {QString(), UnknownErrorText()};
    }
    try {
        throw;
    } catch (const rt::Exception& e) {
        return {QString::fromUtf8(e.ClassName()), QString::fromStdString(e.Message())};
    } catch (const std::exception& e) {
        // typeid of the reference names the thrown class, not std::exception. A bad_alloc lands
        // here too, and OutOfMemoryInFlight chooses between the translated text and what().
        return {Demangled(typeid(e)),
                OutOfMemoryInFlight()
                    ? QCoreApplication::translate("window::ErrorDisplay", "Out of memory")
                    : QString::fromUtf8(e.what())};
    } catch (...) {
        // Here no object can be named, so the C++ ABI is asked for the type; it is null for an
        // exception foreign to C++, which leaves the class name empty.
        const std::type_info* type = abi::__cxa_current_exception_type();
        return {type ? Demangled(*type) : QString(), UnknownErrorText()};
    }
}

} // namespace window
