#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>
#include <vector>

#include "application/restaurant/restaurant_host.h"
#include "application/restaurant/split_equal_state.h"

class QWidget;

namespace vyk {

/// "Split bill": "Equal splitting" or "Split by items"; none when closed.
QCoro::Task<std::optional<SplitMethod>> showSplitMethodDialog(QWidget* context);

/// The equal split: ways with minus and plus, the share's lines and totals,
/// "Pay" (true) when `mayPay`, "Print" and "Print all" when given (they
/// leave the dialog open). False when closed.
QCoro::Task<bool> showSplitEqualDialog(QWidget* context, SaleDocument order, SplitEqualState::ShareBuilder buildShare,
                                       bool mayPay, std::function<QCoro::Task<void>(SaleDocument)> printOne,
                                       std::function<QCoro::Task<void>(SaleDocument, int)> printAll);

/// The item quantity picker: a count per line with minus and plus; the
/// confirm button answers the lines with a count above 0.
QCoro::Task<std::optional<std::vector<LinePick>>> showItemPickDialog(QWidget* context, SaleDocument order,
                                                                     QString title, QString confirmLabel);

}  // namespace vyk
