/*
 * Builds the texts the user reads while editing an order or replacing the cart. Each text is given
 * to pickText in Vietnamese, English and French, in that order, and arguments are filled into the
 * one chosen. The three versions must therefore carry the same placeholders. The result is a plain
 * string, so one already shown does not follow a later change of language.
 */
#include "application/restaurant/restaurant_edit_texts.h"

#include "core/permissions.h"
#include "l10n/app_localizations.h"

namespace vyk::restaurant_edit_texts {

QString removeMealsDenied() {
    return pickText("Bạn không có quyền giảm bớt món", "You don't have the permission to remove the meals",
                    "Vous n’avez pas le droit d’enlever les plats");
}
QString notEnoughStock(const QString& productName, const QString& balance) {
    // Both values go in with a single arg call, which replaces in one pass. With two chained
    // calls, a product named "Tea %2" would have the balance written into its name.
    return pickText("Không đủ tồn: %1 (còn %2)", "Not enough stock: %1 (%2 left)", "Stock insuffisant: %1 (il reste %2)")
        .arg(productName, balance);
}
QString pickTableBeforeOrdering() {
    return pickText("Chọn bàn trước khi gọi món", "Pick a table before ordering",
                    "Choisissez une table avant de commander");
}
QString pickTableBeforeCustomer() {
    return pickText("Chọn bàn trước khi chọn khách hàng", "Pick a table before choosing a customer",
                    "Choisissez une table avant de choisir un client");
}
QString notAuthorizedToAddCustomer() {
    // The wording comes from the shared refusal, so editing it there changes it here too.
    return addCustomerRefusal();
}
QString notLinkedToTable() {
    return pickText("Đơn này không gắn với bàn nào", "This order is not linked to any table",
                    "Cette commande n'est liée à aucune table");
}
QString tableNotFound(const QString& name) {
    return pickText("Không tìm thấy bàn \"%1\"", "Table \"%1\" not found", "Table « %1 » introuvable").arg(name);
}
QString invoiceOpened(const QString& code) {
    return pickText("Đã mở hóa đơn %1", "Invoice %1 opened", "Facture %1 ouverte").arg(code);
}
QString replaceCartQuestion(const QString& code) {
    // Adjacent literals are joined into one text and only the commas separate the languages. The
    // space that ends a broken piece is needed, or two words would run together.
    return pickText("Giỏ hàng bán nhanh đang có sản phẩm của đơn khác. Mở %1 sẽ thay thế giỏ hàng — các dòng hiện tại "
                    "sẽ mất.",
                    "The quick sale cart holds lines of another sale. Opening %1 replaces the cart — its lines will "
                    "be lost.",
                    "Le panier de vente rapide contient les lignes d'une autre vente. Ouvrir %1 remplace le panier — "
                    "ses lignes seront perdues.")
        .arg(code);
}
QString returnReplacesCartQuestion() {
    // Has no code to name, hence no placeholder and no arg call.
    return pickText("Giỏ hàng bán nhanh đang có sản phẩm của đơn khác. Bắt đầu trả hàng sẽ thay thế giỏ hàng — các dòng "
                    "hiện tại sẽ mất.",
                    "The quick sale cart holds lines of another sale. Starting a return replaces the cart — its lines "
                    "will be lost.",
                    "Le panier de vente rapide contient les lignes d'une autre vente. Commencer un retour remplace le "
                    "panier — ses lignes seront perdues.");
}
QString keepCart() {
    return pickText("Giữ giỏ hàng", "Keep the cart", "Garder le panier");
}
QString replaceCart() {
    return pickText("Thay thế", "Replace", "Remplacer");
}

}  // namespace vyk::restaurant_edit_texts
