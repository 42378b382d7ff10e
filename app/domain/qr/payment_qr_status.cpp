/*
 * Maps the server's status word to the enum by exact comparison, so "paid" or "PAID " gives
 * unknown, as does any word without a line here; callers must be ready for unknown.
 */
#include "domain/qr/payment_qr_status.h"

namespace vyk {

PaymentQrStatus parsePaymentQrStatus(const std::optional<QString>& text) {
    if (!text) return PaymentQrStatus::unknown;
    if (*text == QLatin1String("PENDING")) return PaymentQrStatus::pending;
    if (*text == QLatin1String("PAID")) return PaymentQrStatus::paid;
    if (*text == QLatin1String("EXPIRED")) return PaymentQrStatus::expired;
    if (*text == QLatin1String("CANCELLED")) return PaymentQrStatus::cancelled;
    if (*text == QLatin1String("MISMATCH")) return PaymentQrStatus::mismatch;
    if (*text == QLatin1String("FAILED")) return PaymentQrStatus::failed;
    return PaymentQrStatus::unknown;
}

}  // namespace vyk
