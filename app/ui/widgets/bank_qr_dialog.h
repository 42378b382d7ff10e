#pragma once

#include <QCoro/QCoroTask>
#include <optional>

#include "application/pay/dialogs/bank_qr_services.h"
#include "domain/decimal.h"

class QWidget;

namespace vyk {

class ProviderContainer;
struct SaleDocument;

/// The bank-transfer step: a dynamic QR of a payment intent when the store
/// has QR payment, else the store's static QR. Completes with true when the
/// transfer counts as received, false when not, and nothing when the screen
/// went away or the static dialog was closed. Sets the document's
/// `paidQrIntentId` when the intent was paid or its mismatch accepted, and
/// clears it after a manual confirmation.
QCoro::Task<std::optional<bool>> showBankQrDialog(QWidget* context, ProviderContainer& container,
                                                  SaleDocument& document, Decimal amount, bool printOnOpen = false);

/// showBankQrDialog over services given by the caller (tests, benchmarks).
QCoro::Task<std::optional<bool>> showBankQrDialogWith(QWidget* context, BankQrServices services,
                                                      SaleDocument& document, Decimal amount,
                                                      bool printOnOpen = false);

}  // namespace vyk
