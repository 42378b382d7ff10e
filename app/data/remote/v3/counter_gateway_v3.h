#pragma once

#include <memory>

#include "domain/counter/counter_gateway.h"
#include "domain/json_fwd.h"

namespace vyk {

class HttpClient;
struct HttpRequest;

/// The counter lock on the current API. Keeps no state; PINs and cards are
/// sent as entered and never logged.
class CounterGatewayV3 : public CounterGateway {
public:
    explicit CounterGatewayV3(std::shared_ptr<HttpClient> client);

    QCoro::Task<CounterUnlockResult> unlock(QString locationId, QString posSerial, std::optional<QString> pin,
                                            std::optional<QString> card) override;
    QCoro::Task<CounterUnlockResult> setNewPin(QString locationId, QString newPin, QString newPinConfirm,
                                               QString posSerial, QString tempPin) override;
    QCoro::Task<QStringList> forgotPin(QString locationId, QString posSerial, QString userId) override;
    QCoro::Task<QList<CounterStaff>> staff(QString locationId, QString posSerial) override;
    QCoro::Task<CounterStaffBundle> staffBundle(QString locationId, QString posSerial) override;
    QCoro::Task<int> offlineReport(QList<CounterOfflineEvent> events, QString locationId, QString posSerial,
                                   QString reportId) override;
    QCoro::Task<CounterPermissionSet> myPermissions(QString locationId) override;

    /// An unlock or PIN-change reply body as a result.
    static CounterUnlockResult unlockResult(const Json& body);
    /// Local time with its UTC offset ("…+07:00"); a UTC time as plain ISO-8601.
    static QString isoWithOffset(const DateTime& time);

private:
    /// The reply body as an object, refused statuses included; CounterOffline
    /// without a reply, CounterRequestFailed("http_<status>") for a body that
    /// is not an object.
    QCoro::Task<Json> _call(HttpRequest request);
    /// _call, then the envelope's "data" or CounterRequestFailed(message).
    QCoro::Task<Json> _callData(HttpRequest request);

    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
