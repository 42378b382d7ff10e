#pragma once

#include <QString>
#include <exception>

namespace vyk {

/// The text of a caught failure, for log lines: its what(), or
/// "unknown error" for something that is not a std::exception.
QString exceptionText(std::exception_ptr error);

/// The error text of an exception: its class name, ": " and what() (for
/// example "std::runtime_error: disk full").
QString describeError(const std::exception& error);

}  // namespace vyk
