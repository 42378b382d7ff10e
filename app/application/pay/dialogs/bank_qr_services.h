#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "application/pay/dialogs/bank_qr_flow.h"
#include "core/pos_settings.h"
#include "domain/params/system_params.h"

namespace vyk {

class PaymentQrGateway;
class ProviderContainer;
struct SaleDocument;

/// What the bank-transfer QR step reads of the application.
struct BankQrServices {
    SystemParams params{};
    std::shared_ptr<PaymentQrGateway> gateway;
    bool dynamicEnabled = false;
    QString locationId{};
    QString deviceName{};  ///< the POS token when the document has none
    /// The active QR settings now (none while loading or after a failure).
    std::function<std::optional<PaymentQrActiveSettings>()> currentSettings{};
    /// Reloads the settings and waits for them (none on failure).
    std::function<QCoro::Task<std::optional<PaymentQrActiveSettings>>()> refreshSettings{};
    /// The device settings for the QR slip; none while not loaded.
    std::function<std::optional<PosSettings>()> posSettings{};
    /// Written at once when the money is in.
    std::function<void(const PaidQrIntent&)> recordPaid{};
    std::function<DateTime()> clock{};
    std::chrono::milliseconds tick{1000};
    std::chrono::milliseconds closeDelay{1000};
    std::chrono::milliseconds createLimit{8000};
    std::chrono::milliseconds cancelLimit{8000};
    std::chrono::milliseconds pollPeriod = PaymentQrPollController::kPeriod;

    static BankQrServices fromContainer(ProviderContainer& container);
};

/// The reference of a transfer: the document's code, else "DH" + its id.
QString bankQrReference(const SaleDocument& document);

/// The flow's set-up for `document`'s transfer of `amount`, from the services
/// (printing left to the caller).
BankQrFlow::Setup bankQrFlowSetup(const BankQrServices& services, const SaleDocument& document, Decimal amount,
                                  std::optional<PaymentQrActiveSettings> settings);
/// The transfer memo: the reference with only A-Z, a-z, 0-9 and spaces left.
QString bankQrMemo(const QString& reference);
/// The POS token of an intent: the document's number when above 0, else the
/// device name.
QString bankQrPosToken(const SaleDocument& document, const QString& deviceName);

/// The active settings as the QR step wants them: the current value, else,
/// when dynamic QR is on and a refresh is due, a refreshed one; an empty
/// refresh holds further refreshes off for 120 s.
QCoro::Task<std::optional<PaymentQrActiveSettings>> bankQrSettings(BankQrServices services);

}  // namespace vyk
