// SPDX-License-Identifier: MIT
// The class and the message of the exception in flight.
#include "exception_text.h"

#include "exceptions.h"
#include "type_name.h"

#include <exception>
#include <new>
#include <typeinfo>

namespace rt {

TExceptionText CurrentExceptionText() {
    try {
        throw;
    } catch (const Exception& e) {
        return {e.ClassName(), e.Message()};
    } catch (const std::bad_alloc&) {
        return {"std::bad_alloc", "Out of memory"};
    } catch (const std::exception& e) {
        return {TypeName(typeid(e)), e.what()};
    }
}

} // namespace rt
