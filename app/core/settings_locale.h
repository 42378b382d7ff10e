#pragma once

#include <QLocale>

namespace vyk {

class PosSettingsNotifier;

/// The interface locale the device settings choose ("vi" while they are
/// loading or unreadable), made the application's current locale first.
QLocale applySettingsLocale(const PosSettingsNotifier& settings);

}  // namespace vyk
