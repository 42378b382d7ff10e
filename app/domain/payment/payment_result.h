#pragma once

#include <optional>

#include <QString>

#include "domain/payment/payment_refusal.h"

namespace vyk {

/// Outcome of a payment assembly: success, or a refusal with the text to show.
struct PaymentResult {
    bool ok = true;
    std::optional<QString> message{};         ///< present only when refused
    std::optional<PaymentRefusal> refusal{};  ///< why, when refused

    static PaymentResult success() { return {}; }
    static PaymentResult refused(PaymentRefusal why, const QString& text) { return {false, text, why}; }
};

}  // namespace vyk
