#pragma once

#include <QString>

namespace vyk {

/// The search key of a text: lower case, combining marks (U+0300–U+036F)
/// dropped, Vietnamese letters folded to their ASCII base letter
/// ("Cà Phê Sữa Đá" → "ca phe sua da"). Other characters pass unchanged.
QString vnSearchKey(const QString& text);

/// The text with Vietnamese letters replaced by ASCII letters of the same case
/// ("Cà Phê Sữa Đá" → "Ca Phe Sua Da"); combining marks and everything else
/// stay.
QString vnAscii(const QString& text);

/// Normalised phone number for searching: separators (white space, ".", "-",
/// "(", ")") removed, a country prefix (+84, +, or 84 on an 11-character
/// number) and leading zeros stripped; "" when the text is not a phone number.
/// "0987 654 321", "+84 987-654-321" and "(098) 765.4321" all give "987654321".
QString vnPhoneKey(const QString& text);

}  // namespace vyk
