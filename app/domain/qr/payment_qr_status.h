#pragma once

#include <optional>

#include <QString>

namespace vyk {

enum class PaymentQrStatus { pending, paid, expired, cancelled, mismatch, failed, unknown };

/// "PENDING", "PAID", "EXPIRED", "CANCELLED", "MISMATCH", "FAILED" (exact
/// upper case); anything else or nothing gives unknown.
PaymentQrStatus parsePaymentQrStatus(const std::optional<QString>& text);

}  // namespace vyk
