#pragma once

#include "application/settings/settings_page_layout.h"
#include "ui/widgets/feature_icon.h"

namespace vyk {

/// The line drawing of a settings section, for its card's tile and its rail
/// entry.
FeatureGlyph settingsSectionGlyph(SettingsSection section);

/// The warning mark of the "Advanced settings" group.
FeatureGlyph settingsAdvancedGlyph();

}  // namespace vyk
