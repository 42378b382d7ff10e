#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "domain/qr/payment_qr_active_settings.h"
#include "domain/qr/payment_qr_intent.h"

namespace vyk {

/// Bank-transfer QR payment intents.
class PaymentQrGateway {
public:
    virtual ~PaymentQrGateway() = default;

    virtual QCoro::Task<std::optional<PaymentQrActiveSettings>> activeSettings(QString locationId) = 0;
    /// `amount` in whole dong; `refType` "INVOICE" for sales.
    virtual QCoro::Task<PaymentQrIntent> createIntent(std::int64_t amount, QString locationId, QString posToken,
                                                      QString refCode, QString refType) = 0;
    virtual QCoro::Task<PaymentQrIntent> getIntent(QString intentId) = 0;
    /// getIntent whose request gives up after `limit`, so a poll never leaves
    /// a request behind. Without support for that, plain getIntent.
    virtual QCoro::Task<PaymentQrIntent> pollIntent(QString intentId, std::chrono::milliseconds limit) {
        (void)limit;
        co_return co_await getIntent(std::move(intentId));
    }
    virtual QCoro::Task<PaymentQrIntent> claim(QString intentId, QString refId) = 0;
    virtual QCoro::Task<PaymentQrIntent> cancel(QString intentId) = 0;
};

}  // namespace vyk
