#pragma once

#include <QString>

namespace vyk {

struct SaleDocument;

/// The customer display's texts and figures.
struct CustomerDisplayTexts {
    static QString brand() { return QStringLiteral("KELVARUNDA"); }
    static QString welcome();
    static QString totalCaption();
};

/// The document's amount (not a sum of the listed lines) and " đ".
QString customerDisplayTotal(const SaleDocument& document);
/// The left part of a line: the name, two blanks, "x" and the quantity.
QString customerDisplayLineText(const QString& productName, const QString& quantity);

}  // namespace vyk
