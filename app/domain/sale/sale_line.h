#pragma once

#include <optional>

#include <QString>

#include "domain/date_time.h"
#include "domain/decimal.h"
#include "domain/sale/ordered_text_map.h"

namespace vyk {

/// One line of a sale document. A plain mutable record: the order calculator
/// writes its amounts; build it with designated initialisers, every field not
/// named keeps the default below.
struct SaleLine {
    QString id{};  ///< line id (genNextId); JSON key "orderDetailId"
    QString productId{};
    QString productCode{};
    QString productType = QStringLiteral("1");  ///< only type "1" takes the wholesale price
    QString productName{};
    QString productCategoryId{};  ///< the product's default category
    std::optional<QString> categoryName{};
    QString manufactureId{};
    std::optional<QString> manufactureName{};
    std::optional<QString> productMaterialOption{};
    std::optional<QString> productBalanceOption{};
    QString baseUnitId{};     ///< the calculator writes the selling unit's id here too
    QString productUnitId{};  ///< selling unit of the line
    std::optional<QString> baseUnitName{};
    std::optional<QString> unitName{};
    Decimal quantity{};          ///< in the selling unit; negative on returns
    Decimal baseQuantity{};      ///< quantity × base units per selling unit
    Decimal issueQuantity{};     ///< issued from stock
    Decimal receiveQuantity{};   ///< received into stock
    Decimal productPrice{};      ///< list unit price before the line reduction
    Decimal price{};             ///< unit price after the line reduction
    Decimal wholesalePrice{};    ///< unit cost used for profit
    Decimal reductionPrice{};    ///< line reduction per unit, as an amount
    Decimal reductionPercent{};  ///< line reduction as a percent (wins over reductionPrice)
    Decimal reductionAmount{};   ///< total line reduction
    Decimal amount{};            ///< line amount after the line reduction
    Decimal productAmount{};     ///< line amount at list price
    Decimal wholesaleAmount{};   ///< line cost
    Decimal receiveAmount{};     ///< equal to the line amount
    Decimal issueAmount{};       ///< always zero after a calculation
    Decimal profitAmount{};      ///< amount − wholesaleAmount
    Decimal taxPercent{};        ///< VAT percent of the line
    QString taxCategoryId{};     ///< "" and "0" mean none
    Decimal taxAmount{};
    Decimal includeTaxAmount{};         ///< amount + taxAmount
    Decimal invoiceReductionPercent{};  ///< copy of the document's reductionPercent
    Decimal invoiceSurchargePercent{};  ///< copy of the document's surchargePercent
    /// "1" on every line the calculator makes; invoice rules skip "9", the
    /// shift product list skips "4".
    QString dispStatus = QStringLiteral("1");
    QString receiveIssue = QStringLiteral("2");  ///< stock direction code
    std::optional<QString> updUser{};
    std::optional<DateTime> updDttm{};     ///< last change of the line
    std::optional<DateTime> cfrDttm{};     ///< when the line was confirmed (added or merged)
    Decimal printedQuantity{};             ///< quantity already sent to the kitchen
    /// While a change of the line has reached some of its kitchen printers
    /// and not all: the quantity each of those printers holds, by printer
    /// key. Travels with the line (stored, shared over the LAN, carried by a
    /// split or a join), so no printer gets a dish twice; empty once sent.
    OrderedTextMap kitchenPrinted{};
    std::optional<QString> description{};  ///< line note
    OrderedTextMap customFields{};         ///< custom field values by field id
};

}  // namespace vyk
