// SPDX-License-Identifier: MIT
// The program's errors, each with its message and its class name.
//
// Every failure that reaches the user is one of these classes; each carries its message and
// knows its class name, which the start-up failure box shows.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace rt {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const std::string& Message() const noexcept { return message_; }
    virtual const char* ClassName() const noexcept { return "Exception"; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

#define RT_DECLARE_EXCEPTION(Name, Base)                                                           \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
        const char* ClassName() const noexcept override { return #Name; }                          \
    }

RT_DECLARE_EXCEPTION(EMathError, Exception);
RT_DECLARE_EXCEPTION(EConvertError, Exception);
RT_DECLARE_EXCEPTION(ERangeError, Exception);

#undef RT_DECLARE_EXCEPTION

// The arithmetic faults have fixed messages.
#define RT_DECLARE_MATH_ERROR(Name, Text)                                                          \
    class Name : public EMathError {                                                               \
    public:                                                                                        \
        Name() : EMathError(Text) {}                                                               \
        const char* ClassName() const noexcept override { return #Name; }                          \
    }

RT_DECLARE_MATH_ERROR(EInvalidOp, "Invalid floating point operation");
RT_DECLARE_MATH_ERROR(EZeroDivide, "Floating point division by zero");
RT_DECLARE_MATH_ERROR(EOverflow, "Floating point overflow");
RT_DECLARE_MATH_ERROR(EUnderflow, "Floating point underflow");

#undef RT_DECLARE_MATH_ERROR

} // namespace rt
