#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "domain/json_fwd.h"

namespace vyk {

/// The counter actions a person may do: every one for an owner, else the keys.
struct CounterPermissionSet {
    bool isOwner = false;
    QStringList roleNames;
    QSet<QString> keys;

    bool can(const QString& key) const { return isOwner || keys.contains(key); }
    bool operator==(const CounterPermissionSet&) const = default;

    /// The server's permission reply: "is_owner" only when the JSON true,
    /// the trimmed "name" of each object in "roles", the trimmed texts of
    /// "counter"; empty names and malformed lists are left out.
    static CounterPermissionSet fromJson(const Json& map);
};

/// The trimmed, non-empty text forms of a list's items (numbers as written);
/// empty when the value is not a list.
QStringList counterTextList(const Json& list);

}  // namespace vyk
