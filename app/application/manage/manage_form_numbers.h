#pragma once

#include <optional>

#include <QString>

#include "domain/decimal.h"

namespace vyk {

class AppLocalizations;

/// A number field's text as a decimal: trimmed, "," read as ".", blank as 0;
/// text that is not a number is 0.
Decimal manageFormNumber(const QString& text);
/// The decimal text a number field starts from.
QString manageFormNumberText(const Decimal& value);
/// The text trimmed; nothing when it is blank.
std::optional<QString> manageFormTrimmedOrNone(const QString& text);
/// "Required" in the language.
QString manageRequiredText(const AppLocalizations& l);
/// "Error: " and the text, in the language.
QString manageErrorText(const AppLocalizations& l, const QString& text);

}  // namespace vyk
