#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace vyk {

class AppLocalizations;

/// The cashier's text for a stored or received error: a code of the server or
/// of the upload queue, the HTTP client's description of a failed request, or
/// anything else (returned trimmed). `l10n` defaults to the current texts.
QString syncErrorMessage(const std::optional<QString>& raw, const AppLocalizations* l10n = nullptr);

/// A short reason, naming the server's host, for a failed live request;
/// callers put it in brackets inside their own sentence.
QString serverErrorReason(const AppLocalizations& l10n, std::exception_ptr failure);

}  // namespace vyk
