#pragma once

#include <exception>
#include <optional>

#include <QString>

namespace vyk {

enum class HttpErrorKind;

/// The kind of an HTTP failure without any response (the server was not
/// reached); none for every other failure.
std::optional<HttpErrorKind> offlineKindOf(const std::exception_ptr& error);
/// Logs a failed download as a warning with tag "sync": `offline` followed by
/// the failure kind's name when the server was not reached, else `failed`
/// with the error's text.
void warnPullFailure(const QString& offline, const QString& failed, const std::exception_ptr& error);

}  // namespace vyk
