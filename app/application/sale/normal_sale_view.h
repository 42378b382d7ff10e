#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "application/sale/cart_totals_rows.h"
#include "core/session.h"
#include "domain/catalog/product.h"
#include "domain/catalog/product_unit_product.h"
#include "domain/date_time.h"
#include "domain/decimal.h"
#include "domain/params/system_params.h"
#include "domain/sale/sale_document.h"

namespace vyk {

/// The buttons of the normal sale screen's totals panel and bottom bar.
enum class NormalSaleButton {
    pay,
    printQr,
    newInvoice,
    pause,
    remove,
    printPast,
    save,
    closePast,
    saveAndPrint,
};

struct NormalSaleButtonView {
    NormalSaleButton button{};
    QString label{};
    /// Row 1 or 2 of the action rows.
    int row = 1;
    bool enabled = true;
    /// Drawn green (the editing rows' saves).
    bool green = false;
    /// The counter key of the button's lock mark, empty for none.
    QString lockKey{};
};

/// One box of the product info row: its value, or its label when empty.
struct ProductInfoBox {
    QString label{};
    QString value{};
    /// 0 left, 1 centred, 2 right.
    int align = 0;
};

struct HeldChipView {
    QString id{};
    QString label{};
};

/// What the normal sale screen's widgets read; rebuilt whenever the cart,
/// the entry fields or the screen's inputs change.
struct NormalSaleView {
    bool orderMode = false;
    QString titleText{};
    QString storeCodeText{};
    QString emptyHint{};

    // Customer row.
    QString customerLabel{};
    bool customerHighlighted = false;
    bool clearCustomerShown = false;
    QString debtText{};

    // Product row.
    bool quantityEnabled = true;
    bool addEnabled = false;
    QStringList unitLabels{};
    int unitIndex = -1;
    QString unitHint{};
    /// The element key of the unit picker: it changes with the product and its units.
    QString unitPickerKey{};
    bool productInfoShown = true;
    std::vector<ProductInfoBox> productInfo{};

    // Totals panel.
    std::vector<CartTotalsRow> summaryRows{};
    QString amountText{};
    std::vector<NormalSaleButtonView> buttons{};
    std::vector<HeldChipView> heldChips{};

    // Invoice footer.
    QString invoiceNumber{};
    QString invoiceDiscount{};

    // Bottom bar.
    bool returnShown = true;
    bool endSessionShown = false;

    const NormalSaleButtonView* button(NormalSaleButton which) const {
        for (const auto& b : buttons)
            if (b.button == which) return &b;
        return nullptr;
    }
};

/// Everything the view is made from.
struct NormalSaleViewInputs {
    const SaleDocument* document = nullptr;
    bool editing = false;
    bool savedInvoiceLocked = false;
    bool orderMode = false;
    bool autoMode = false;
    std::optional<Product> picked{};
    std::vector<ProductUnitProduct> units{};
    std::optional<ProductUnitProduct> unit{};
    QString quantityText{};
    std::optional<Decimal> balance{};
    std::optional<SystemParams> params{};
    std::optional<Session> session{};
    DateTime now{};
    /// The previewed next invoice code, none while unknown.
    std::optional<QString> invoiceCodePreview{};
    /// The picked product's price, stock text and discount text.
    Decimal pickedPrice{};
    QString stockText{};
    QString reductionText{};
    bool endSessionShown = false;
    std::vector<SaleDocument> heldSales{};
};

NormalSaleView normalSaleView(const NormalSaleViewInputs& inputs);

/// `_customerHeaderLabel`: the name (or "Walk-in customer") with the points
/// held and earned.
QString normalSaleCustomerLabel(const SaleDocument& document);

/// The title bar's text: the day, then the user and the store.
QString normalSaleTitle(const std::optional<Session>& session, const DateTime& now);

}  // namespace vyk
