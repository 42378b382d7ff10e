#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace vyk {

class AppLocalizations;
struct SystemParams;

/// The counter actions a person may do: every one for an owner, else the keys.
struct CounterPermissionSet {
    bool isOwner = false;
    QStringList roleNames;
    QSet<QString> keys;

    bool can(const QString& key) const { return isOwner || keys.contains(key); }
    bool operator==(const CounterPermissionSet&) const = default;
};

enum class CounterVerdict { allowed, deniedByRole, deniedByStoreParam };

/// Refused by role when the set lacks the key; returns refused by the store
/// when it turns them off; else allowed.
CounterVerdict counterVerdict(const CounterPermissionSet& set, const QString& key, const SystemParams& params);

/// Why a counter action was refused, naming the roles and the action; in
/// counter mode it adds how to go on.
QString counterDeniedMessage(const QStringList& roleNames, const QString& key, const AppLocalizations& l10n,
                             bool counterMode);

}  // namespace vyk
