#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "core/pos_settings.h"
#include "domain/decimal.h"
#include "domain/params/system_params.h"
#include "domain/qr/payment_qr_bank.h"

namespace vyk {

/// What the bank-transfer QR slip prints.
struct BankQrSlipRequest {
    std::optional<PosSettings> settings;  ///< the device settings; none when not loaded
    SystemParams params;                  ///< the store's bank account
    QString reference;                    ///< the document's reference
    Decimal amount;
    std::optional<QString> qrDataOverride;  ///< a dynamic intent's payload
    std::optional<PaymentQrBank> bankOverride;  ///< its receiving account (only with the payload)
};

/// Prints the QR slip: a one-page PDF on A4/A5 paper, else ESC/POS text on
/// the receipt printer. Completes with the message to show; print failures
/// come back as that message. A closed print dialog gives an empty text.
QCoro::Task<QString> printBankQrSlip(BankQrSlipRequest request);

/// The text shown when no receipt printer is set up for `transport`.
QString receiptPrinterNotConfiguredText(PrinterTransport transport);

}  // namespace vyk
