// The question the sale screens ask before a past invoice, an order or a
// repeated sale replaces a cart that holds another sale's lines.
#pragma once

#include <QString>

namespace vyk {

struct SaleDocument;

/// Loading `incomingId` over `cart` would lose lines: the cart has some and
/// holds another document.
bool replacingCartLosesLines(const SaleDocument& cart, const QString& incomingId);

struct CartReplacementQuestion {
    QString message;
    QString title;
    QString yes;
    /// The safe answer, shown first.
    QString no;
};

/// The question's texts in the current language.
CartReplacementQuestion cartReplacementQuestion();

}  // namespace vyk
