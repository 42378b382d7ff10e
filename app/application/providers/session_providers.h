#pragma once

#include <QString>
#include <optional>

#include "application/container/cell.h"
#include "application/container/family.h"
#include "application/container/notifier_cell.h"
// The store parameters (systemParamsProvider) load with the session.
#include "application/catalog_extras/system_params_loader.h"
#include "core/counter/counter_permission_set.h"
#include "core/permissions.h"
#include "core/session.h"
#include "domain/params/system_params.h"

namespace vyk {

/// The signed-in session (Part of every identity the terminal sends).
extern const NotifierCell<SessionNotifier> sessionProvider;
/// The scope key of the session; watchers hear only when its text changes.
extern const Cell<QString> sessionScopeProvider;
/// The effective role of the session; cashier when signed out.
extern const Cell<UserRole> currentRoleProvider;
/// Whether a permission is granted: the counter set decides the five keyed
/// permissions while it exists, the role table the rest.
extern const Family<Permission, Cell<bool>> canProvider;

/// The counter lock's permission set; none while role permissions are off.
extern const Cell<std::optional<CounterPermissionSet>> counterPermissionsProvider;
/// Counter mode: role permissions on and the store's PIN unlock switch on.
extern const Cell<bool> counterModeProvider;

/// The loaded store parameters, or the defaults.
const SystemParams& paramsOrDefaults(const std::optional<SystemParams>& params);

}  // namespace vyk
