#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "domain/counter/counter_operator.h"
#include "domain/date_time.h"
#include "domain/json_fwd.h"

namespace vyk {

/// One person of the offline staff bundle, with the one-way hashes of the
/// PIN and card (never the PIN or card themselves).
struct CounterBundleStaff {
    QString userId;
    QString userName;
    QString fullName;
    QStringList roleNames;
    QSet<QString> keys;
    /// "active", "temporary" or "none".
    QString pinStatus = QStringLiteral("none");
    std::optional<QString> pinOfflineHash;
    std::optional<QString> cardOfflineHash;

    CounterOperator toOperator() const { return CounterOperator{userId, userName, fullName, roleNames, keys}; }
    bool operator==(const CounterBundleStaff&) const = default;

    static CounterBundleStaff fromJson(const Json& map);
};

/// The store's staff list for opening the counter without the server.
struct CounterStaffBundle {
    DateTime expiresAt;
    QByteArray pinSalt;
    int pinIterations = 0;
    QByteArray cardSalt;
    QList<CounterBundleStaff> staff;
    /// The compact JSON text of the object it was read from, for storage.
    QByteArray raw;

    /// The expiry instant itself is still usable.
    bool usableAt(const DateTime& time) const { return time <= expiresAt; }

    /// Nothing when "generated_at", a salt or "pin_iterations" is missing or
    /// unreadable (or above 10 000 000 iterations); a missing expiry is three
    /// days after generation.
    static std::optional<CounterStaffBundle> fromJson(const Json& map);
};

}  // namespace vyk
