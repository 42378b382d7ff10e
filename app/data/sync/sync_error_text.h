#pragma once

#include <exception>
#include <optional>

#include <QString>

namespace vyk {

enum class HttpErrorKind;

/// The text form of a failure: its what(), or "unknown error".
QString syncErrorText(const std::exception_ptr& error);
/// The kind of an HTTP failure without any response (the server was not
/// reached); none for every other failure.
std::optional<HttpErrorKind> offlineKindOf(const std::exception_ptr& error);

}  // namespace vyk
