#pragma once

#include <QCoro/QCoroTask>

#include "application/counter/forgot_pin_sheet_state.h"

class QWidget;

namespace vyk {

class ProviderContainer;

/// "Choose your name": the store's staff, one to pick, "Notify manager".
/// Cancelled when closed without a request (Cancel, the close button, a tap
/// beside it).
QCoro::Task<ForgotPinOutcome> showForgotPinSheet(QWidget* context, ProviderContainer& container);

/// The user id role of the sheet's rows; a row's element key is
/// "counter-forgot-" + that id.
inline constexpr int kForgotPinUserIdRole = 0x0100 + 7;

}  // namespace vyk
