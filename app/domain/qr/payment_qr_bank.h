#pragma once

#include <optional>

#include <QString>

#include "domain/json_fwd.h"

namespace vyk {

/// The account that receives a QR payment.
struct PaymentQrBank {
    QString accountNumber{};
    QString accountName{};

    /// nullopt for anything but a JSON object.
    static std::optional<PaymentQrBank> fromJson(const Json& json);
};

}  // namespace vyk
