#pragma once

#include <QString>
#include <QStringList>

#include "domain/counter/counter_permission_set.h"

namespace vyk {

class AppLocalizations;
struct SystemParams;

enum class CounterVerdict { allowed, deniedByRole, deniedByStoreParam };

/// The eight counter action keys, in the order of the full list an owner carries.
QStringList allCounterKeys();
/// The action's name in the current language; an unknown key gives itself.
QString counterPermissionName(const QString& key, const AppLocalizations& l10n);
/// The action's verb ("take payment"); an unknown key gives itself.
QString counterVerb(const QString& key, const AppLocalizations& l10n);

/// Refused by role when the set lacks the key; returns refused by the store
/// when it turns them off; else allowed.
CounterVerdict counterVerdict(const CounterPermissionSet& set, const QString& key, const SystemParams& params);

/// Why a counter action was refused, naming the roles and the action; in
/// counter mode it adds how to go on.
QString counterDeniedMessage(const QStringList& roleNames, const QString& key, const AppLocalizations& l10n,
                             bool counterMode);

}  // namespace vyk
