#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>

#include <QString>

namespace vyk {

/// Raised by the payment-QR gateway. `code` is the server's error message,
/// "unknown" when it sent none, or "network" when no answer came.
class PaymentQrException : public std::runtime_error {
public:
    PaymentQrException(const QString& code, bool providerError = false,
                       std::optional<std::int64_t> statusCode = std::nullopt)
        : std::runtime_error(("PaymentQrException(" + code + ")").toStdString()),
          _code(code),
          _providerError(providerError),
          _statusCode(statusCode) {}

    const QString& code() const { return _code; }
    /// The provider behind the server failed (status 502 or
    /// "payment_qr_provider_error").
    bool providerError() const { return _providerError; }
    std::optional<std::int64_t> statusCode() const { return _statusCode; }
    /// "PaymentQrException(<code>)".
    QString toString() const { return QString::fromStdString(what()); }

private:
    QString _code{};
    bool _providerError{};
    std::optional<std::int64_t> _statusCode{};
};

}  // namespace vyk
