#pragma once

#include <QLocale>

#include "application/container/cell.h"
#include "application/container/notifier_cell.h"
#include "core/pos_settings_notifier.h"

namespace vyk {

/// The device settings document over the database of `databaseProvider`; a
/// new database loads it again. Saving publishes the API configuration to
/// `apiConfigProvider`.
extern const NotifierCell<PosSettingsNotifier> posSettingsProvider;

/// The interface locale the device settings choose ("vi" while they load or
/// fail); each evaluation makes it the application's current locale first.
extern const Cell<QLocale> localeProvider;

}  // namespace vyk
