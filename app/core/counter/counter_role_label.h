#pragma once

#include <QString>
#include <QStringList>

#include "domain/counter/counter_permission_set.h"

namespace vyk {

/// The set's role names joined by ", ", in their order.
inline QString roleLabel(const CounterPermissionSet& set) { return set.roleNames.join(QStringLiteral(", ")); }

}  // namespace vyk
