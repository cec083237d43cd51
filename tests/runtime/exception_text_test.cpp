// SPDX-License-Identifier: MIT
// The class and the message of an error in flight, for each kind of error.
#include "runtime/exception_text.h"
#include "runtime/exceptions.h"

#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace {

// Throws errors of several kinds and compares the class and message read back from each inside a
// catch-all handler. The helper asks for the text while the error is still being handled, since
// the call takes no argument and has to work from the current exception. A thrower that returns
// normally is recorded as a failure and yields an empty text.
rt::TExceptionText TextOf(const std::function<void()>& thrower) {
    try {
        thrower();
    } catch (...) {
        return rt::CurrentExceptionText();
    }
    ADD_FAILURE() << "nothing was thrown";
    return {};
}

TEST(ExceptionText, EachKindGivesItsClassAndMessage) {
    struct TCase {
        std::function<void()> thrower;
        const char* className;
        const char* message;
    };
    const TCase cases[] = {
        {[] { throw rt::EOverflow(); }, "EOverflow", "Floating point overflow"},
        {[] { throw rt::Exception("plain"); }, "Exception", "plain"},
        {[] { throw std::bad_alloc(); }, "std::bad_alloc", "Out of memory"},
        {[] { throw std::out_of_range("past the end"); }, "std::out_of_range", "past the end"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.className);
        const rt::TExceptionText text = TextOf(c.thrower);
        EXPECT_EQ(text.className, c.className);
        EXPECT_EQ(text.message, c.message);
    }
}

TEST(ExceptionText, AnythingElseIsThrownOn) {
    // An int gets no text: it passes out of the handler in the helper with its type kept.
    EXPECT_THROW(TextOf([] { throw 42; }), int);
}

} // namespace
