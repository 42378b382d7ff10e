#pragma once

#include <QCoro/QCoroTask>
#include <optional>

#include "application/orders/order_actions.h"

class QWidget;

namespace vyk {

/// The action the sheet was closed with.
enum class OrderSheetAction { reopen, reprint, a4, a5 };

/// The document's sheet: 65 % of the window, dragged up to 92 %; its lines
/// and totals and the four actions (Reopen only when the lines are known).
/// Arrows move between the actions, Escape closes. Completes with the action
/// chosen, or nothing when closed.
QCoro::Task<std::optional<OrderSheetAction>> showOrderSheet(QWidget* context, OrderSheetContent content,
                                                            bool canReopen);

}  // namespace vyk
