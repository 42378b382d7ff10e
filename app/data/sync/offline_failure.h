#pragma once

#include <exception>
#include <optional>

namespace vyk {

enum class HttpErrorKind;

/// The kind of an HTTP failure without any response (the server was not
/// reached); none for every other failure.
std::optional<HttpErrorKind> offlineKindOf(const std::exception_ptr& error);

}  // namespace vyk
