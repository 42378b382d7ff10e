/*
 * Reads the provider's name and receiving account from JSON; a missing name becomes empty, while
 * an account that is not an object stays nullopt.
 */
#include "domain/qr/payment_qr_active_settings.h"

#include "domain/json.h"
#include "domain/qr/payment_qr_json.h"

namespace vyk {

PaymentQrActiveSettings PaymentQrActiveSettings::fromJson(const Json& json) {
    return PaymentQrActiveSettings{
        .name = payment_qr::_strOrNull(json::member(json, "name")).value_or(QString()),
        .receiveBank = PaymentQrBank::fromJson(json::member(json, "receiveBank")),
    };
}

}  // namespace vyk
