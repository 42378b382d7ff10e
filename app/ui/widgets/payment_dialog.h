#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

#include "application/pay/dialogs/payment_dialog_services.h"
#include "application/sale/payment_outcome.h"
#include "domain/sale/sale_document.h"

class QWidget;

namespace vyk {

class ProviderContainer;
class V1DialogRoute;

/// The prepaid card route of the payment dialog.
using PrepaidPaymentRoute = std::function<QCoro::Task<std::optional<PaymentOutcome>>(QWidget* context, SaleDocument)>;

/// The payment dialog: the methods the store allows, the picker when there
/// is a choice (or `presetMethod`), then the method's own dialog. Completes
/// with the outcome, or nothing when the cashier closes a dialog or a preset
/// method is refused. The document is never changed.
QCoro::Task<std::optional<PaymentOutcome>> showPaymentDialog(QWidget* context, ProviderContainer& container,
                                                             SaleDocument document,
                                                             std::optional<PaymentMethod> presetMethod = std::nullopt);

/// showPaymentDialog over services given by the caller (tests, benchmarks).
QCoro::Task<std::optional<PaymentOutcome>> showPaymentDialogWith(QWidget* context, PaymentDialogServices services,
                                                                 SaleDocument document,
                                                                 std::optional<PaymentMethod> presetMethod = std::nullopt,
                                                                 PrepaidPaymentRoute prepaidRoute = {});

/// The cash, debt or bank-transfer dialog alone.
QCoro::Task<std::optional<PaymentOutcome>> showMethodPaymentDialog(QWidget* context, PaymentDialogServices services,
                                                                   SaleDocument document, PaymentMethod method);

/// The method dialog's panel for `route` (the benchmark builds it directly).
QWidget* makeMethodPaymentPanel(V1DialogRoute& route, const PaymentDialogServices& services,
                                const SaleDocument& document, PaymentMethod method);

}  // namespace vyk
