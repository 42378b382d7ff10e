/*
 * Maps the server's JSON to an intent through the shared tolerant readers. Plain members fall back
 * to empty, unknown or 0, while optional ones stay nullopt when absent. A paidAmount of 0 can
 * therefore mean a real zero or an unreadable value, but not a missing one.
 */
#include "domain/qr/payment_qr_intent.h"

#include "domain/json.h"
#include "domain/qr/payment_qr_json.h"

namespace vyk {

PaymentQrIntent PaymentQrIntent::fromJson(const Json& json) {
    using namespace payment_qr;
    return PaymentQrIntent{
        .intentId = _strOrNull(json::member(json, "intentId")).value_or(QString()),
        .status = parsePaymentQrStatus(_strOrNull(json::member(json, "status"))),
        .amount = _int(json::member(json, "amount")),
        .qrData = _strOrNull(json::member(json, "qrData")),
        .billContent = _strOrNull(json::member(json, "billContent")),
        .expiresAt = parseServerDateTime(json::member(json, "expiresAt")),
        .paidAmount = _intOrNull(json::member(json, "paidAmount")),
        .bankRef = _strOrNull(json::member(json, "bankRef")),
        .receiveBank = PaymentQrBank::fromJson(json::member(json, "receiveBank")),
    };
}

}  // namespace vyk
