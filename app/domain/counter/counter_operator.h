#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "domain/counter/counter_permission_set.h"
#include "domain/json_fwd.h"

namespace vyk {

/// The person at the counter in counter mode; kept in memory only.
struct CounterOperator {
    QString userId;
    QString userName;
    QString fullName;
    QStringList roleNames;
    QSet<QString> keys;

    QString displayName() const { return fullName.isEmpty() ? userName : fullName; }
    /// Never an owner: an owner at the counter carries every key explicitly.
    CounterPermissionSet permissions() const { return CounterPermissionSet{false, roleNames, keys}; }
    bool operator==(const CounterOperator&) const = default;

    /// "user_id", "user_name", "full_name" (trimmed texts), "role_names" and
    /// "counter" (trimmed, empty items dropped).
    static CounterOperator fromJson(const Json& map);
};

}  // namespace vyk
