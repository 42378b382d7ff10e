#pragma once

#include <QHash>
#include <functional>
#include <memory>

#include "domain/gateway/payment_qr_gateway.h"
#include "domain/json_fwd.h"

namespace vyk {

class HttpClient;
struct HttpRequest;

/// Bank-transfer QR payment intents on the current JSON API. An intent keeps
/// the store it was opened for, even when the signed-in store changes later.
/// Failures are PaymentQrException.
class PaymentQrGatewayV3 : public PaymentQrGateway {
public:
    /// The signed-in session's location id, "" when nobody is signed in.
    using LocationReader = std::function<QString()>;

    PaymentQrGatewayV3(std::shared_ptr<HttpClient> client, LocationReader currentLocation);

    QCoro::Task<std::optional<PaymentQrActiveSettings>> activeSettings(QString locationId) override;
    QCoro::Task<PaymentQrIntent> createIntent(std::int64_t amount, QString locationId, QString posToken,
                                              QString refCode, QString refType) override;
    QCoro::Task<PaymentQrIntent> getIntent(QString intentId) override;
    /// The request is aborted after `limit` (PaymentQrException "network").
    QCoro::Task<PaymentQrIntent> pollIntent(QString intentId, std::chrono::milliseconds limit) override;
    QCoro::Task<PaymentQrIntent> claim(QString intentId, QString refId) override;
    QCoro::Task<PaymentQrIntent> cancel(QString intentId) override;

private:
    QString _scopeOf(const QString& intentId) const;
    HttpRequest _intentRequest(const QString& intentId) const;
    QCoro::Task<Json> _call(HttpRequest request);
    static PaymentQrIntent _intent(const Json& data);

    std::shared_ptr<HttpClient> _client;
    LocationReader _currentLocation;
    QHash<QString, QString> _intentScopes;
};

}  // namespace vyk
