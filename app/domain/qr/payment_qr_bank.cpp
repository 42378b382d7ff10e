/*
 * Reads an account from JSON, telling no account (nullopt for a non-object) apart from an object
 * with missing fields, which gives empty texts.
 */
#include "domain/qr/payment_qr_bank.h"

#include "domain/json.h"
#include "domain/qr/payment_qr_json.h"

namespace vyk {

std::optional<PaymentQrBank> PaymentQrBank::fromJson(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    return PaymentQrBank{
        .accountNumber = payment_qr::_strOrNull(json::member(json, "accountNumber")).value_or(QString()),
        .accountName = payment_qr::_strOrNull(json::member(json, "accountName")).value_or(QString()),
    };
}

}  // namespace vyk
