/*
 * Builds the texts of a shortcut reference for the three sale screens. HotkeyTexts binds the
 * localizations to accessors for wording that more than one screen uses, and hotkeySections fills
 * one section per screen from these and from texts written in place. The title and the closing
 * note come from functions of their own, so a caller combines three separate results. What comes
 * back is plain strings in the language of the localizations passed in. No key is bound here: an
 * edit changes what the list says, not what a key does.
 */
#include "application/settings/hotkey_reference.h"

#include "l10n/app_localizations.h"

namespace vyk {

namespace {

/// The descriptions shared by several screens, by English text.
struct HotkeyTexts {
    // Held by reference, so a HotkeyTexts must not outlive the localizations it was built from. As
    // a local of hotkeySections it cannot.
    const AppLocalizations& l;
    // The order Vietnamese, English, French is positional: swapped arguments still compile and
    // show the wrong language. The texts arrive as char pointers, which QStringLiteral cannot
    // take, and contain accented letters, hence fromUtf8: the é of "Réduire" is two bytes that
    // become one character. All three strings are built on each call before one is picked.
    QString pick(const char* vi, const char* en, const char* fr) const {
        return l.pick(QString::fromUtf8(vi), QString::fromUtf8(en), QString::fromUtf8(fr));
    }
    QString pay() const { return pick("Thanh toán", "Pay", "Payer"); }
    QString payDebit() const { return pick("Thanh toán ghi nợ", "Pay by debit", "Paiement à crédit"); }
    QString note() const { return pick("Ghi chú hóa đơn", "Invoice note", "Note de facture"); }
    // Listed for F6 in button mode and normal mode. The restaurant gives F6 to the kitchen print
    // and lists no pause.
    QString pause() const {
        return pick("Tạm dừng (giữ đơn)", "Pause (hold the order)", "Pause (mettre la commande en attente)");
    }
    // One wording under two keys: Alt + F in button mode, F8 in normal mode. The restaurant words
    // its own search as one for orders.
    QString findInvoices() const { return pick("Tra cứu hóa đơn", "Find invoices", "Rechercher une facture"); }
    QString lock() const { return pick("Khóa màn hình", "Lock", "Fermer à clé"); }
    // Serves normal mode and the restaurant. Button mode has its own text for the same key, which
    // adds the condition that the Customers tab is open.
    QString addCustomer() const { return pick("Thêm khách hàng", "Add customer", "Ajouter un client"); }
    QString selectCustomer() const { return pick("Chọn khách hàng", "Select customer", "Choisir le client"); }
    // For the two screens that speak of an invoice. The restaurant's Alt + R says "order" in a
    // text of its own, so a change here does not reach it.
    QString reduceInvoice() const {
        return pick("Giảm giá hóa đơn", "Reduce invoice amount", "Réduire le montant de la facture");
    }
    QString orderMode() const { return pick("Đặt hàng", "Order mode", "Vente par commande"); }
    QString minimize() const { return pick("Thu nhỏ cửa sổ", "Minimize the window", "Réduire la fenêtre"); }
};

}  // namespace

// Builds the lists anew on each call, and the result owns its strings. A list obtained before a
// language change keeps its old wording until this is called again. A key has meaning only within
// its section: F8 is reorder in button mode, invoice search in normal mode and absent from the
// restaurant.
QList<HotkeySection> hotkeySections(const AppLocalizations& l) {
    const HotkeyTexts t{l};
    // Alt + C and Alt + P are described as tab switches here, while the other two sections
    // describe them as selecting a customer and moving to the search box. Alt + T here and Alt + H
    // in normal mode are counterparts, each naming the other screen, so renaming a screen means
    // changing its heading and the entry in the other section.
    HotkeySection quick{t.pick("Bán chọn sản phẩm", "Button Mode", "Vente"),
                        {
                            {QStringLiteral("Enter"), t.pay()},
                            {QStringLiteral("F3"), t.payDebit()},
                            {QStringLiteral("F4"), t.note()},
                            {QStringLiteral("F6"), t.pause()},
                            {QStringLiteral("F8"),
                             t.pick("Mua lại — chép hóa đơn cũ của khách sang đơn mới",
                                    "Reorder — copy an earlier invoice of this customer into a new order",
                                    "Racheter — copier une ancienne facture du client dans une nouvelle commande")},
                            {QStringLiteral("Esc"), t.lock()},
                            {QStringLiteral("Alt + A"),
                             t.pick("Thêm khách hàng (khi đang ở tab Khách hàng)",
                                    "Add customer (while on the Customers tab)",
                                    "Ajouter un client (dans l’onglet Clients)")},
                            {QStringLiteral("Alt + C"), t.pick("Chuyển sang tab Khách hàng",
                                                               "Switch to the Customers tab",
                                                               "Passer à l’onglet Clients")},
                            {QStringLiteral("Alt + P"), t.pick("Chuyển sang tab Sản phẩm", "Switch to the Products tab",
                                                               "Passer à l’onglet Produits")},
                            {QStringLiteral("Alt + F"), t.findInvoices()},
                            {QStringLiteral("Alt + R"), t.reduceInvoice()},
                            {QStringLiteral("Alt + T"), t.pick("Chuyển sang màn Bán thường",
                                                               "Switch to the Normal mode screen",
                                                               "Passer à l’écran Vente normale")},
                            {QStringLiteral("Alt + D"), t.orderMode()},
                            {QStringLiteral("Ctrl + L"), t.minimize()},
                        }};
    // Shares most keys with button mode, but not all meanings: invoice search is on F8 and there
    // is no Alt + F entry. Alt + B for Auto mode is listed in this section alone.
    HotkeySection normal{t.pick("Bán thường", "Normal mode", "Vente normale"),
                         {
                             {QStringLiteral("Enter"), t.pay()},
                             {QStringLiteral("F3"), t.payDebit()},
                             {QStringLiteral("F4"), t.note()},
                             {QStringLiteral("F6"), t.pause()},
                             {QStringLiteral("F8"), t.findInvoices()},
                             {QStringLiteral("Esc"), t.lock()},
                             {QStringLiteral("Alt + A"), t.addCustomer()},
                             {QStringLiteral("Alt + C"), t.selectCustomer()},
                             {QStringLiteral("Alt + P"),
                              t.pick("Chọn sản phẩm (đưa con trỏ về ô tìm)",
                                     "Select product (move the cursor to the search box)",
                                     "Choisir le produit (placer le curseur dans la zone de recherche)")},
                             {QStringLiteral("Alt + R"), t.reduceInvoice()},
                             {QStringLiteral("Alt + B"), t.pick("Bật/tắt chế độ Tự động", "Toggle Auto mode",
                                                                "Activer/désactiver le mode Auto")},
                             {QStringLiteral("Alt + H"), t.pick("Chuyển sang màn Bán chọn sản phẩm",
                                                                "Switch to the Button mode screen",
                                                                "Passer à l’écran Vente")},
                             {QStringLiteral("Alt + D"), t.orderMode()},
                             {QStringLiteral("Ctrl + L"), t.minimize()},
                         }};
    // Eleven entries against fourteen in each of the other two: F8, Alt + D and a switch to
    // another sale screen are not listed. Texts that would say "invoice" or "product" elsewhere
    // say "order" or "dish", which is why they are written in place.
    HotkeySection restaurant{t.pick("Nhà hàng", "Restaurant", "Restaurant"),
                             {
                                 {QStringLiteral("Enter"), t.pay()},
                                 {QStringLiteral("F3"), t.payDebit()},
                                 {QStringLiteral("F4"), t.note()},
                                 {QStringLiteral("F6"), t.pick("In bếp (món mới gọi)",
                                                               "Kitchen print (newly ordered items)",
                                                               "Impression en cuisine (nouveaux plats commandés)")},
                                 {QStringLiteral("Esc"), t.lock()},
                                 {QStringLiteral("Alt + A"), t.addCustomer()},
                                 {QStringLiteral("Alt + C"), t.selectCustomer()},
                                 {QStringLiteral("Alt + P"),
                                  t.pick("Chọn món (đưa con trỏ về ô tìm)",
                                         "Select dish (move the cursor to the search box)",
                                         "Choisir le plat (placer le curseur dans la zone de recherche)")},
                                 {QStringLiteral("Alt + F"),
                                  t.pick("Tra cứu đơn", "Find order", "Chercher la commande")},
                                 {QStringLiteral("Alt + R"), t.pick("Giảm giá đơn", "Reduce order amount",
                                                                    "Réduire le montant de la commande")},
                                 {QStringLiteral("Ctrl + L"), t.minimize()},
                             }};
    // The sections carry no identifier besides a translated heading, so their position is the only
    // language-independent way to tell them apart. Keep this order.
    return {quick, normal, restaurant};
}

// Adds the second meaning of Enter: the sections list it as payment, while this note covers a
// product being typed in the search box. It stands outside the sections because it applies to all
// of them.
QString hotkeyClosingNote(const AppLocalizations& l) {
    // The literals are written in place, so QStringLiteral works here without the conversion that
    // HotkeyTexts::pick needs. The French text is two literals joined by the compiler; the space
    // that ends the first keeps "sur" and "tous" apart.
    return l.pick(
        QStringLiteral("Enter thêm sản phẩm đang gõ vào đơn (ô tìm kiếm), hoạt động ở mọi màn."),
        QStringLiteral("Enter adds the product being typed in the search box to the order — on every screen."),
        QStringLiteral("Entrée ajoute à la commande le produit en cours de saisie dans la zone de recherche — sur "
                       "tous les écrans."));
}

QString hotkeysTitle(const AppLocalizations& l) {
    return l.pick(QStringLiteral("Phím tắt"), QStringLiteral("Shortcut"), QStringLiteral("Raccourci"));
}

}  // namespace vyk
