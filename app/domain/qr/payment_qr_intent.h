#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "domain/date_time.h"
#include "domain/json_fwd.h"
#include "domain/qr/payment_qr_bank.h"
#include "domain/qr/payment_qr_status.h"

namespace vyk {

/// The server's record of one dynamic QR payment.
struct PaymentQrIntent {
    QString intentId{};
    PaymentQrStatus status = PaymentQrStatus::unknown;
    std::int64_t amount = 0;
    std::optional<QString> qrData{};       ///< the QR text to show
    std::optional<QString> billContent{};  ///< the transfer note the payer must keep
    std::optional<DateTime> expiresAt{};
    std::optional<std::int64_t> paidAmount{};
    std::optional<QString> bankRef{};  ///< the bank's reference of the transfer
    std::optional<PaymentQrBank> receiveBank{};

    /// Tolerant: missing or odd values fall back, never throws.
    static PaymentQrIntent fromJson(const Json& json);
};

}  // namespace vyk
