/*
 * Turns the cart's document and its surroundings into the finished texts, flags and buttons of the
 * panel. cartPanelView() carries nothing over between calls: it reads the inputs, falls back to
 * defaults where the document, session, permissions or settings are absent, and returns a new
 * view. The caller can then look a button up in that view by its action.
 */
#include "application/cart/cart_panel_view.h"

#include "core/money_format.h"
#include "domain/sale/sale_document.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

// Without a permission set nothing counts as missing; only a set that denies the key locks a
// control.
bool panelLacks(const std::optional<CounterPermissionSet>& counter, const char* key) {
    return counter && !counter->can(QString::fromLatin1(key));
}

// The percent with "%" when above 0, else the amount.
QString adjustmentText(const Decimal& percent, const Decimal& amount) {
    // A percent wins over the amount: 10 percent with an amount of 50000 shows "10%".
    if (percent.sign() > 0) return percent.toString() + QLatin1Char('%');
    return fmtMoney(amount);
}

}  // namespace

// The pointer leads into this view's own rows, so it is valid only while the view exists and is
// not reassigned. Hidden buttons are found too; the caller has to test shown.
const CartPanelButton* CartPanelView::button(CartPanelAction action) const {
    for (const auto* row : {&firstRow, &secondRow})
        for (const CartPanelButton& b : *row)
            if (b.action == action) return &b;
    return nullptr;
}

QString cartCustomerSubtitle(const SaleDocument& document, const std::vector<CustomerCategory>& categories) {
    QString group;
    if (document.customerId.isEmpty()) {
        group = pickText("Nhóm khách lẻ", "Walk-in group", "Groupe de passage");
    } else {
        // The loop runs to the end, so the last matching category wins. No match, or a match with
        // an empty name, falls back to the plain customer label.
        for (const CustomerCategory& category : categories)
            if (category.categoryId == document.customerCategoryId) group = category.categoryName;
        if (group.isEmpty()) group = pickText("Khách hàng", "Customer", "Client");
    }
    // A customer in group VIP with 120 points who earns 5 reads "VIP · Points: 120 · Earned: +5"
    // in English; a walk-in sale shows only its group.
    QStringList parts{group};
    if (!document.customerId.isEmpty()) {
        if (document.memberCurrentPoints && *document.memberCurrentPoints > 0)
            parts << pickText("Điểm: ", "Points: ") + fmtInt(*document.memberCurrentPoints);
        if (document.loyaltyPoints > 0)
            parts << pickText("Tích: +", "Earned: +", "Gagnés : +") + fmtInt(document.loyaltyPoints);
    }
    return parts.join(QStringLiteral(" · "));
}

CartPanelView cartPanelView(const CartPanelInputs& in) {
    static const SaleDocument kNoDocument;
    const SaleDocument& doc = in.document ? *in.document : kNoDocument;
    CartPanelView v;

    // Customer band.
    v.customerName = doc.customerName.value_or(QString());
    if (v.customerName.isEmpty()) v.customerName = pickText("Khách lẻ", "Walk-in customer", "Client de passage");
    v.customerSubtitle = cartCustomerSubtitle(doc, in.categories);
    v.subtitleAmber = !doc.customerId.isEmpty() &&
                      (doc.loyaltyPoints > 0 || (doc.memberCurrentPoints && *doc.memberCurrentPoints >= 1));
    // Clearing is offered for a named customer who is not the default one. A return made against a
    // bill keeps its customer; a return without a bill may drop it.
    v.showClearCustomer = !doc.customerId.isEmpty() && !doc.isDefaultCustomer &&
                          (!doc.isReturnBill() || doc.isReturnWithoutBill());
    v.customerTappable = !in.customerLocked;

    v.amount = fmtMoney(doc.amount);

    // Adjustment header.
    v.code = doc.code.value_or(QString());
    v.discountLabel = in.compact ? pickText("CK", "Disc.", "Rem.")
                                 : pickText("Chiết khấu", "Invoice Discount", "Réduction de facture");
    v.discountValue = adjustmentText(doc.reductionPercent, doc.reductionAmount);
    v.discountDimmed = doc.reductionPercent.sign() <= 0 && doc.reductionAmount.sign() <= 0;
    v.discountLocked = panelLacks(in.counter, "counter.discount");
    v.showSurchargeRow = !in.compact;
    v.surchargeLabel = pickText("Phụ thu", "Surcharge", "Surtaxe");
    v.surchargeValue = adjustmentText(doc.surchargePercent, doc.surchargeAmount);
    v.surchargeDimmed = doc.surchargePercent.sign() <= 0 && doc.surchargeAmount.sign() <= 0;

    v.staffLabel = pickText("NV Bán hàng:", "Staff:", "Employé:");
    QString seller = doc.invoiceFullName.value_or(QString());
    // The name on the document comes first, then the session's. sellerName can stay empty, while
    // an empty sellerFallbackName becomes a dash.
    if (seller.isEmpty() && in.session) seller = in.session->displayName();
    v.sellerName = seller;
    v.sellerUserId = doc.updUser.value_or(QString());
    v.sellerFallbackId = in.session ? in.session->userId : QString();
    v.sellerFallbackName = in.session ? in.session->displayName() : QString();
    if (v.sellerFallbackName.isEmpty()) v.sellerFallbackName = QStringLiteral("—");

    // Lines.
    v.empty = doc.details.empty();
    v.emptyText = pickText("Chưa có sản phẩm trong đơn", "No items in the order yet", "Aucun article dans la commande");
    v.lineDiscountLocked = panelLacks(in.counter, "counter.discount");
    v.linePriceLocked = panelLacks(in.counter, "counter.edit_price");

    v.note = doc.invoiceNote;
    v.noteHint = pickText("Ghi chú hóa đơn...", "Invoice note...", "Note de facture...");

    // Action bar.
    const bool editing = in.editing;
    const bool empty = v.empty;
    const bool locked = in.savedInvoiceLocked;
    // Editing a saved return counts as editing, not as a return, so it gets the exit and save
    // buttons rather than New invoice.
    const bool isReturn = doc.isReturnBill() && !editing;
    const bool bankShown = !in.params || in.params->paymentByBank;
    auto button = [](CartPanelAction action, QString label, CartButtonFace face, bool shown, bool enabled,
                     bool lock = false, bool black = false) {
        return CartPanelButton{action, std::move(label), face, black, shown, enabled, lock};
    };
    // Buttons that do not apply stay in the rows with shown off, so a lookup still finds them.
    // Editing swaps Pay for the two save buttons; a saved-invoice lock disables those two but
    // leaves Print.
    v.firstRow = {
        button(CartPanelAction::save, pickText("Lưu", "Save", "Sauvegarder"), CartButtonFace::save, editing,
               !empty && !locked),
        button(CartPanelAction::saveAndPrint, pickText("Lưu + In", "Save + Print", "Enregistrer + Imprimer"),
               CartButtonFace::save, editing, !empty && !locked),
        button(CartPanelAction::pay, pickText("Thanh toán", "Pay", "Payer"), CartButtonFace::pay, !editing, !empty,
               panelLacks(in.counter, "counter.sell"), true),
        button(CartPanelAction::print, pickText("In", "Print", "Imprimer"), CartButtonFace::dialog, true, !empty),
    };
    // With bank payment on, an edited invoice shows Exit and Print QR, a return New invoice and
    // Print QR, and an ordinary sale Pause, Print QR and Delete.
    v.secondRow = {
        button(CartPanelAction::exit, pickText("Thoát", "Exit", "Quitter"), CartButtonFace::dialog, editing, true),
        button(CartPanelAction::newInvoice, pickText("Bán hàng", "New invoice", "Nouvelle facture"),
               CartButtonFace::dialog, isReturn, true),
        button(CartPanelAction::pause, pickText("Tạm dừng", "Pause"), CartButtonFace::save, !editing && !isReturn,
               !empty),
        button(CartPanelAction::printQr, pickText("In QR", "Print QR", "Imprimer QR"), CartButtonFace::dialog,
               bankShown, !empty),
        button(CartPanelAction::remove, pickText("Xóa", "Delete", "Supprimer"), CartButtonFace::danger,
               !isReturn && !editing, !empty, panelLacks(in.counter, "counter.void_draft")),
    };
    return v;
}

}  // namespace vyk
