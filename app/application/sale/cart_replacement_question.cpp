/*
 * Decides whether opening another document would cost the cart its lines, and supplies the texts
 * for asking the user first.
 */
#include "application/sale/cart_replacement_question.h"

#include "domain/sale/sale_document.h"
#include "l10n/app_localizations.h"

namespace vyk {

bool replacingCartLosesLines(const SaleDocument& cart, const QString& incomingId) {
    // An empty cart has nothing to lose, and reloading the document the cart already holds is not
    // a replacement, so neither needs the question.
    return !cart.details.empty() && cart.id != incomingId;
}

CartReplacementQuestion cartReplacementQuestion() {
    // The fields are filled by position: message, title, yes, no. They are all strings, so a
    // swapped pair would still compile.
    return {pickText(QStringLiteral("Giỏ hàng đang có sản phẩm của đơn khác. Mở chứng từ này sẽ thay thế giỏ hàng — "
                                    "các dòng hiện tại sẽ mất. Tiếp tục?"),
                     QStringLiteral("The cart holds lines of another sale. Opening this document replaces the cart — "
                                    "its lines will be lost. Go on?"),
                     QStringLiteral("Le panier contient les lignes d'une autre vente. Ouvrir ce document remplace le "
                                    "panier — ses lignes seront perdues. Continuer ?")),
            pickText(QStringLiteral("Thay giỏ hàng?"), QStringLiteral("Replace the cart?"),
                     QStringLiteral("Remplacer le panier ?")),
            pickText(QStringLiteral("Thay thế"), QStringLiteral("Replace"), QStringLiteral("Remplacer")),
            pickText(QStringLiteral("Giữ giỏ hàng"), QStringLiteral("Keep the cart"), QStringLiteral("Garder le panier"))};
}

}  // namespace vyk
