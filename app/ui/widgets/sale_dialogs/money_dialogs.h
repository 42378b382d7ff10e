#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "application/sale_dialogs/keypad_entry.h"
#include "domain/decimal.h"

class QWidget;

namespace vyk {

/// The invoice reduction as an amount or a percent, typed in one field.
/// `maxAmount` (the invoice total) bounds an amount; a percent stops at 100.
/// (0, false) clears the reduction; none leaves the cart as it was.
QCoro::Task<std::optional<AdjustmentValue>> showDiscountDialog(QWidget* context, Decimal currentAmount,
                                                               Decimal currentPercent,
                                                               std::optional<Decimal> maxAmount = std::nullopt);

/// A line's per-unit reduction; `unitPrice` bounds an amount.
QCoro::Task<std::optional<AdjustmentValue>> showLineDiscountDialog(QWidget* context, Decimal currentAmount,
                                                                   Decimal currentPercent, QString productName,
                                                                   std::optional<Decimal> unitPrice = std::nullopt);

/// What the keypad reduction dialog starts from and how far a discount may go.
struct KeypadDiscountOptions {
    std::optional<Decimal> currentAmount{};
    std::optional<Decimal> currentPercent{};
    bool isDiscount = true;              ///< false for a surcharge: unbounded
    std::optional<Decimal> maxAmount{};  ///< a discount's amount bound
};

/// A reduction on the number keypad, with a "By %" box (an overload, not a
/// default argument, starts from nothing: see showV1Confirm).
QCoro::Task<std::optional<AdjustmentValue>> showKeypadDiscountDialog(QWidget* context, QString title,
                                                                     KeypadDiscountOptions options);
QCoro::Task<std::optional<AdjustmentValue>> showKeypadDiscountDialog(QWidget* context, QString title);

/// The invoice surcharge from preset percents and amounts, or "Other" on the
/// keypad; (0, false) from Delete.
QCoro::Task<std::optional<AdjustmentValue>> showSurchargeDialog(QWidget* context, Decimal currentAmount,
                                                                Decimal currentPercent);

/// A new unit price on the keypad; typed and pasted digits count too.
QCoro::Task<std::optional<Decimal>> showPriceDialog(QWidget* context, Decimal currentPrice, QString productName);

/// The surcharge dialog's header label: "2,50%", "30.000" or "0".
QString surchargeCurrentLabel(const Decimal& amount, const Decimal& percent);

}  // namespace vyk
