// SPDX-License-Identifier: MIT
#include "runtime/exceptions.h"
#include "runtime/type_name.h"

#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <string>

namespace {

// Throws the runtime's error classes one by one and checks what a handler sees through the common
// base: class name, message, and whether the error counts as a math error. A separate test checks
// how type names are turned into readable text.
struct Case {
    std::function<void()> raise;
    const char* className;
    std::string message;
    bool isMathError;
};

TEST(Exceptions, ClassNamesAndMessages) {
    const Case cases[] = {
        {[] { throw rt::EInvalidOp(); }, "EInvalidOp", "Invalid floating point operation", true},
        {[] { throw rt::EZeroDivide(); }, "EZeroDivide", "Floating point division by zero", true},
        {[] { throw rt::EOverflow(); }, "EOverflow", "Floating point overflow", true},
        {[] { throw rt::EUnderflow(); }, "EUnderflow", "Floating point underflow", true},
        {[] { throw rt::EConvertError("'x' is not a valid integer value"); }, "EConvertError",
         "'x' is not a valid integer value", false},
        {[] { throw rt::ERangeError("too many"); }, "ERangeError", "too many", false},
        {[] { throw rt::Exception(""); }, "Exception", "", false},
        {[] { throw rt::EMathError("math"); }, "EMathError", "math", true},
    };
    for (const Case& c : cases) {
        try {
            c.raise();
            // Reached only when the thrower returns; the failure is recorded and the loop goes on
            // to the next row.
            ADD_FAILURE() << c.className << " not thrown";
        } catch (const rt::Exception& e) {
            EXPECT_STREQ(e.ClassName(), c.className);
            EXPECT_EQ(e.Message(), c.message);
            EXPECT_EQ(std::string(e.what()), c.message);
            // The cast succeeds only for EMathError and classes derived from it, so conversion and
            // range errors must give null here.
            EXPECT_EQ(dynamic_cast<const rt::EMathError*>(&e) != nullptr, c.isMathError)
                << c.className;
        }
    }
}

TEST(Exceptions, TypeNamesAreDemangled) {
    EXPECT_EQ(rt::TypeName(typeid(std::bad_alloc)), "std::bad_alloc");
    EXPECT_EQ(rt::TypeName(typeid(std::out_of_range)), "std::out_of_range");
    // The type name keeps its namespace, while ClassName() above gives the bare "EOverflow".
    EXPECT_EQ(rt::TypeName(typeid(rt::EOverflow)), "rt::EOverflow");
    EXPECT_EQ(rt::TypeName(typeid(int)), "int");
}

} // namespace
