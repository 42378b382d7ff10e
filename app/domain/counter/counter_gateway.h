#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "domain/counter/counter_permission_set.h"
#include "domain/counter/counter_staff_bundle.h"
#include "domain/counter/counter_unlock_result.h"

namespace vyk {

/// One offline unlock event for the server's report.
struct CounterOfflineEvent {
    /// "success", "fail" or "lock".
    QString kind;
    DateTime at;
    bool operator==(const CounterOfflineEvent&) const = default;
};

/// The server side of the cashier counter lock. Every operation fails with
/// CounterOffline without a response and CounterRequestFailed when the server
/// refuses; unlock and setNewPin turn a refusal into a result instead. PINs
/// and cards pass through unchanged and are never stored or logged.
class CounterGateway {
public:
    virtual ~CounterGateway() = default;

    /// A PIN wins over a card; with neither only the identifying keys go.
    virtual QCoro::Task<CounterUnlockResult> unlock(QString locationId, QString posSerial, std::optional<QString> pin,
                                                    std::optional<QString> card) = 0;
    virtual QCoro::Task<CounterUnlockResult> setNewPin(QString locationId, QString newPin, QString newPinConfirm,
                                                       QString posSerial, QString tempPin) = 0;
    /// The names of the managers told.
    virtual QCoro::Task<QStringList> forgotPin(QString locationId, QString posSerial, QString userId) = 0;
    virtual QCoro::Task<QList<CounterStaff>> staff(QString locationId, QString posSerial) = 0;
    virtual QCoro::Task<CounterStaffBundle> staffBundle(QString locationId, QString posSerial) = 0;
    /// The number of events the server accepted.
    virtual QCoro::Task<int> offlineReport(QList<CounterOfflineEvent> events, QString locationId, QString posSerial,
                                           QString reportId) = 0;
    virtual QCoro::Task<CounterPermissionSet> myPermissions(QString locationId) = 0;
};

}  // namespace vyk
