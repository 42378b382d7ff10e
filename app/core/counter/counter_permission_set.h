#pragma once

#include <QString>
#include <QStringList>

#include "domain/counter/counter_permission_set.h"

namespace vyk {

class AppLocalizations;
struct SystemParams;

enum class CounterVerdict { allowed, deniedByRole, deniedByStoreParam };

/// Refused by role when the set lacks the key; returns refused by the store
/// when it turns them off; else allowed.
CounterVerdict counterVerdict(const CounterPermissionSet& set, const QString& key, const SystemParams& params);

/// Why a counter action was refused, naming the roles and the action; in
/// counter mode it adds how to go on.
QString counterDeniedMessage(const QStringList& roleNames, const QString& key, const AppLocalizations& l10n,
                             bool counterMode);

}  // namespace vyk
