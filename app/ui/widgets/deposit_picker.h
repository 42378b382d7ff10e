#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

#include "application/pay/dialogs/deposit_amount_state.h"
#include "domain/decimal.h"
#include "domain/params/system_params.h"

class QWidget;

namespace vyk {

class ProviderContainer;
class V1DialogRoute;

/// The prepaid card dialog in deposit mode, for the deposit picker.
using PrepaidDepositRoute = std::function<QCoro::Task<std::optional<DepositResult>>(QWidget* context, Decimal)>;

/// Asks how an order's deposit is paid and how much. Completes with the
/// deposit, or nothing when the cashier closes a dialog. Without parameters
/// the defaults apply (prepaid and bank offered).
QCoro::Task<std::optional<DepositResult>> showDepositPicker(QWidget* context, Decimal orderAmount,
                                                            std::optional<SystemParams> params = std::nullopt,
                                                            PrepaidDepositRoute prepaidRoute = {});

/// showDepositPicker over the application: its store parameters and the
/// prepaid card dialog in deposit mode.
QCoro::Task<std::optional<DepositResult>> showDepositPicker(QWidget* context, ProviderContainer& container,
                                                            Decimal orderAmount);

/// The amount dialog's panel for `route`; it closes with a DepositResult.
QWidget* makeDepositAmountPanel(V1DialogRoute& route, DepositType type, const Decimal& orderAmount);

}  // namespace vyk
