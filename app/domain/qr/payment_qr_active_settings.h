#pragma once

#include <optional>

#include <QString>

#include "domain/json_fwd.h"
#include "domain/qr/payment_qr_bank.h"

namespace vyk {

/// The location's active QR payment provider.
struct PaymentQrActiveSettings {
    QString name{};
    std::optional<PaymentQrBank> receiveBank{};

    static PaymentQrActiveSettings fromJson(const Json& json);
};

}  // namespace vyk
