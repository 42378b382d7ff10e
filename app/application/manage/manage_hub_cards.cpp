/*
 * Builds the hub's card list from a permission callback, along with the hub's two fixed texts.
 * Each card is appended behind its own permission check, so the order of the checks is the order
 * on screen. Titles and subtitles are picked in the language of `l` during the call and stored as
 * plain strings, so a language switch needs a new call.
 */
#include "application/manage/manage_hub_cards.h"

#include "l10n/app_localizations.h"

namespace vyk {

std::vector<ManageHubCard> manageHubCards(const std::function<bool(Permission)>& can, const AppLocalizations& l) {
    std::vector<ManageHubCard> cards;
    // The three checks are independent. A user with only managePromotions gets one card, at index
    // 0, so a card must be told by its `area` and not by its position.
    if (can(Permission::manageProducts)) {
        cards.push_back({ManageArea::Products,
                         l.pick(QStringLiteral("Sản phẩm"), QStringLiteral("Products"), QStringLiteral("Produit")),
                         l.pick(QStringLiteral("Thêm, sửa, xóa sản phẩm và giá bán"),
                                QStringLiteral("Add, edit, delete products and prices"),
                                QStringLiteral("Ajouter, modifier, supprimer des produits et des prix")),
                         QStringLiteral("/manage/products")});
    }
    // `can` is asked during the call and not kept, so a change of rights shows only in a newly
    // built list.
    if (can(Permission::manageCustomers)) {
        cards.push_back({ManageArea::Customers,
                         l.pick(QStringLiteral("Khách hàng"), QStringLiteral("Customers"), QStringLiteral("Client")),
                         l.pick(QStringLiteral("Thêm, sửa, xóa khách hàng"), QStringLiteral("Add, edit, delete customers"),
                                QStringLiteral("Ajouter, modifier, supprimer des clients")),
                         QStringLiteral("/manage/customers")});
    }
    if (can(Permission::managePromotions)) {
        cards.push_back(
            {ManageArea::Promotions,
             l.pick(QStringLiteral("Khuyến mãi"), QStringLiteral("Promotions"), QStringLiteral("Promotions")),
             l.pick(QStringLiteral("Chương trình giảm giá theo đơn / sản phẩm"),
                    QStringLiteral("Order / product discount programs"),
                    QStringLiteral("Programmes de réduction par commande / produit")),
             QStringLiteral("/manage/promotions")});
    }
    // Empty when all three checks fail; no placeholder card is added.
    return cards;
}

QString manageHubTitle(const AppLocalizations& l) {
    return l.pick(QStringLiteral("Quản lý dữ liệu"), QStringLiteral("Manage data"), QStringLiteral("Gérer les données"));
}

QString manageHubNoPermissionText(const AppLocalizations& l) {
    return l.pick(QStringLiteral("Bạn không có quyền quản lý dữ liệu."),
                  QStringLiteral("You don't have permission to manage data."),
                  QStringLiteral("Vous n'avez pas le droit de gérer les données."));
}

}  // namespace vyk
