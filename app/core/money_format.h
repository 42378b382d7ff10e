#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "domain/decimal.h"

namespace vyk {

// Money texts follow the store's number-format parameter, not the interface
// language: "vi_VN" (group ".", decimal ",") at start, "en_US" (group ",",
// decimal ".") for any other code. Amounts stay Decimal throughout.

/// Selects the money locale from SP_FORMAT_NUMBER: empty or "vi" (any case,
/// trimmed) is "vi_VN", anything else "en_US".
void applyNumberFormat(const QString& code);
/// "vi_VN" or "en_US".
QString moneyLocale();
QChar decimalSeparator();
QChar groupSeparator();

/// "#,##0" for whole amounts, "#,##0.00" otherwise; places beyond two are
/// rounded half away from zero (1.005 → "1,01", -1.005 → "-1,01").
QString fmtMoney(const Decimal& amount);
QString fmtInt(std::int64_t value);
/// The plain decimal text, with "," for the point in "vi_VN"; never grouped.
QString fmtQty(const Decimal& quantity);
/// Plain text for input fields and payloads: "12000", "0.5"; never grouped.
QString plainAmount(const Decimal& amount);

/// Reads what a user typed ("1.234.567 đ", "12,5"); none when unreadable.
std::optional<Decimal> tryParseMoney(const QString& text);
/// tryParseMoney(), or 0.
Decimal parseMoney(const QString& text);
/// A keypad's text: "." is the point, no grouping, one trailing "." ignored;
/// anything unreadable is 0.
Decimal parseRawAmount(const QString& text);

}  // namespace vyk
