/*
 * Turns a sale document and the screen's other inputs into a NormalSaleView, a plain value with
 * texts that are ready to show. normalSaleView drives the build: it puts an empty sale in place of
 * a null document, passes that adjusted copy to the private builders for the buttons and the
 * product boxes, and fills the other fields itself. Nothing carries over from one call to the
 * next, since the one static object is a constant empty sale. Labels take their language at the
 * time of the call, so a language change shows only after a new build.
 */
#include "application/sale/normal_sale_view.h"

#include <QDateTime>

#include "core/money_format.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

bool nsHasLines(const SaleDocument& document) { return !document.details.empty(); }

std::vector<NormalSaleButtonView> nsButtons(const NormalSaleViewInputs& in) {
    // Dereferenced without a check, so this needs the copy in which normalSaleView has already
    // replaced a null document.
    const SaleDocument& doc = *in.document;
    const bool lines = nsHasLines(doc);
    std::vector<NormalSaleButtonView> out;
    if (in.editing) {
        // The lock greys out the two saving buttons only; printing and leaving the past invoice
        // stay possible.
        const bool open = !in.savedInvoiceLocked;
        out.push_back({NormalSaleButton::printPast, pickText("IN", "PRINT", "IMPRIMER"), 1, true, false, {}});
        out.push_back({NormalSaleButton::save, pickText("LƯU", "SAVE", "ENREGISTRER"), 1, open, true, {}});
        out.push_back(
            {NormalSaleButton::closePast, pickText("Bán hàng", "New invoice", "Nouvelle facture"), 2, true, false, {}});
        out.push_back({NormalSaleButton::saveAndPrint,
                       pickText("LƯU + IN", "SAVE+PRINT", "SAUVEGARDER + IMPRIMER"),
                       2,
                       open,
                       true,
                       {}});
        return out;
    }
    // Order mode changes the label but not the enum value, so NormalSaleView::button finds this
    // entry under pay in both modes.
    out.push_back(
        {NormalSaleButton::pay,
         in.orderMode ? pickText("ĐẶT HÀNG", "ORDER", "COMMANDER") : pickText("THANH TOÁN", "CHECKOUT", "PAYER"),
         1,
         lines,
         false,
         {}});
    // Parameters that are not there count as bank payment allowed, so the button is hidden only by
    // an explicit setting. returnShown follows the same rule.
    if (!in.params || in.params->paymentByBank)
        out.push_back({NormalSaleButton::printQr, pickText("In QR", "Print QR", "Imprimer QR"), 1, lines, false, {}});
    // A return bill offers a way out that is enabled even without lines, in place of pause and
    // delete, which both need at least one line.
    if (doc.isReturnBill()) {
        out.push_back({NormalSaleButton::newInvoice,
                       pickText("Bán hàng", "New invoice", "Nouvelle facture"),
                       2,
                       true,
                       false,
                       {}});
    } else {
        out.push_back({NormalSaleButton::pause, pickText("Tạm dừng", "Pause"), 2, lines, false, {}});
        out.push_back({NormalSaleButton::remove, pickText("Xóa", "Delete", "Supprimer"), 2, lines, false,
                       QStringLiteral("counter.void_draft")});
    }
    return out;
}

std::vector<ProductInfoBox> nsProductInfo(const NormalSaleViewInputs& in) {
    // The boxes exist even when no product is picked, with empty values so that their labels show.
    // The assignments below go by index, so a change of order here must be made there too.
    std::vector<ProductInfoBox> boxes{
        {pickText("Tên sản phẩm", "Product name", "Nom du produit"), {}, 0},
        {pickText("Tồn", "Stock"), {}, 1},
        {pickText("ĐVT", "Unit", "Unité"), {}, 0},
        {pickText("Giá bán", "Price", "Prix"), {}, 2},
        {pickText("Giảm giá", "Discount", "Remise"), {}, 2},
        {pickText("Thành tiền", "Amount", "Montant"), {}, 2},
    };
    if (!in.picked) return boxes;
    const Product& p = *in.picked;
    boxes[0].value = p.productCode.isEmpty() ? p.productName : p.productCode + QStringLiteral(" - ") + p.productName;
    boxes[1].value = in.stockText;
    boxes[2].value = in.unit ? in.unit->unitName : p.unitName.value_or(QString());
    boxes[3].value = fmtMoney(in.pickedPrice);
    boxes[4].value = in.reductionText;
    // Text that does not parse as a number counts as a quantity of 1: at a price of 20000, "3"
    // gives 60000 and "abc" gives 20000.
    const auto quantity = Decimal::tryParse(in.quantityText.trimmed());
    boxes[5].value = fmtMoney(in.pickedPrice * quantity.value_or(Decimal(1)));
    return boxes;
}

}  // namespace

QString normalSaleCustomerLabel(const SaleDocument& document) {
    const QString name = document.customerName && !document.customerName->isEmpty()
                             ? *document.customerName
                             : pickText("Khách lẻ", "Walk-in customer", "Client de passage");
    // Points are shown only beside a document with a customer id, even if a walk-in sale carries
    // earned points.
    if (document.customerId.isEmpty()) return name;
    QStringList extras;
    if (document.memberCurrentPoints && *document.memberCurrentPoints > 0)
        extras << pickText("Điểm: ", "Points: ") + fmtInt(*document.memberCurrentPoints);
    if (document.loyaltyPoints > 0)
        extras << pickText("Tích: +", "Earned: +", "Cumulés: +") + fmtInt(document.loyaltyPoints);
    if (extras.isEmpty()) return name;
    // With 120 points held and 5 earned the English label reads "name · Points: 120 · Earned: +5";
    // a part that is zero is left out with its separator.
    return name + QStringLiteral(" · ") + extras.join(QStringLiteral(" · "));
}

QString normalSaleTitle(const std::optional<Session>& session, const DateTime& now) {
    QStringList parts;
    parts << now.toLocal().toQDateTime().toString(QStringLiteral("dd/MM/yyyy"));
    // The user and the store are joined first, so a missing one leaves no stray bar, and if both
    // are missing the title is the day alone.
    if (session) {
        QStringList who;
        if (!session->displayName().isEmpty()) who << session->displayName();
        if (session->locationName && !session->locationName->isEmpty()) who << *session->locationName;
        if (!who.isEmpty()) parts << who.join(QStringLiteral(" | "));
    }
    return parts.join(QStringLiteral("  "));
}

NormalSaleView normalSaleView(const NormalSaleViewInputs& in) {
    NormalSaleView v;
    static const SaleDocument kEmptySale;
    // Only the document pointer differs from the caller's inputs. Helpers that dereference it must
    // get this copy; the other fields can be read from either.
    NormalSaleViewInputs safe = in;
    if (!safe.document) safe.document = &kEmptySale;
    const SaleDocument& doc = *safe.document;
    v.orderMode = in.orderMode;
    v.titleText = normalSaleTitle(in.session, in.now);
    v.storeCodeText = pickText("Mã cửa hàng: ", "Store code: ", "Code magasin : ") +
                      (in.session ? in.session->accountNo : QStringLiteral("---"));
    v.emptyHint = in.orderMode
                      ? pickText("Chế độ Đặt hàng — chọn hàng rồi bấm ĐẶT HÀNG (Alt+D để quay lại Bán thường)",
                                 "Order mode — pick the goods, then press ORDER (Alt+D goes back to Normal sale)",
                                 "Mode commande — choisissez les articles, puis COMMANDER (Alt+D revient à la vente "
                                 "normale)")
                      : pickText("Bán thường — nhập/quét sản phẩm, số lượng rồi bấm Thêm",
                                 "Normal sale — type or scan a product, set the quantity, then press Add",
                                 "Vente normale — saisissez ou scannez un produit, la quantité, puis Ajouter");

    v.customerLabel = normalSaleCustomerLabel(doc);
    v.customerHighlighted = !doc.customerId.isEmpty() &&
                            (doc.loyaltyPoints > 0 || (doc.memberCurrentPoints && *doc.memberCurrentPoints >= 1));
    // On a return bill the customer can be cleared only when the reference code is "BL"; on other
    // documents it is enough that a customer other than the default is set.
    v.clearCustomerShown = !doc.customerId.isEmpty() && !doc.isDefaultCustomer &&
                           (!doc.isReturnBill() || doc.refTransactionCode == QStringLiteral("BL"));
    // An unknown balance leaves the text empty, while a known balance of zero is still formatted
    // as an amount.
    v.debtText = in.balance ? fmtMoney(*in.balance) : QString();

    v.quantityEnabled = !in.autoMode;
    v.addEnabled = !in.autoMode && in.picked.has_value();
    if (!in.autoMode) {
        // Labels keep the order of the units, so unitIndex is valid for both lists. In auto mode
        // the list stays empty and the index stays -1.
        for (const auto& unit : in.units)
            v.unitLabels << (unit.unitName.isEmpty() ? pickText("(mặc định)", "(default)", "(par défaut)")
                                                     : unit.unitName);
        if (in.unit) {
            // The first unit of that id, as the state picks it: what is shown
            // is what Add sells, also when a product lists one id twice.
            for (std::size_t i = 0; i < in.units.size(); ++i) {
                if (in.units[i].unitId == in.unit->unitId) {
                    v.unitIndex = static_cast<int>(i);
                    break;
                }
            }
        }
    }
    v.unitHint = in.picked && !in.picked->unitName.value_or(QString()).isEmpty() ? *in.picked->unitName
                                                                                 : pickText("ĐVT", "Unit", "Unité");
    // The unit count is part of the key because units can arrive after the product: for product P1
    // the key goes from "unit-P1-0" to "unit-P1-3" once three are there.
    v.unitPickerKey = QStringLiteral("unit-%1-%2")
                          .arg(in.picked ? in.picked->productId : QString())
                          .arg(in.units.size());
    v.productInfoShown = !in.autoMode;
    v.productInfo = nsProductInfo(safe);

    v.summaryRows = cartTotalsRows(doc, CartTotalsForm::normalSale, appL10n().language());
    v.amountText = fmtMoney(doc.amount);
    v.buttons = nsButtons(safe);
    for (const SaleDocument& held : in.heldSales) {
        // A held sale without a code is labelled from its id, so id 42 shows as "BL42".
        v.heldChips.push_back({held.id, held.code && !held.code->isEmpty() ? *held.code : QStringLiteral("BL") + held.id});
    }

    // The document's own code wins over the preview, and dashes stand in when there is neither.
    if (doc.code && !doc.code->isEmpty()) {
        v.invoiceNumber = *doc.code;
    } else {
        v.invoiceNumber = in.invoiceCodePreview.value_or(QStringLiteral("---"));
    }
    // A percentage above zero hides the fixed amount: 12.5 percent shows as "12.5%", and otherwise
    // the amount is shown, even when it is zero.
    v.invoiceDiscount = doc.reductionPercent > Decimal(0) ? plainAmount(doc.reductionPercent) + QStringLiteral("%")
                                                           : fmtMoney(doc.reductionAmount);
    v.returnShown = !in.params || in.params->sellReturn;
    v.endSessionShown = in.endSessionShown;
    return v;
}

}  // namespace vyk
