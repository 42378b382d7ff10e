/*
 * Decides which parts of the settings page appear for a width and paper, and maps between
 * sections, their ids and their positions. A position counts within the list of shown sections, so
 * the index found for an id depends on whether the API section is included.
 */
#include "application/settings/settings_page_layout.h"

namespace vyk {

SettingsPageLayout settingsPageLayout(int width, PaperSize paper) {
    SettingsPageLayout layout;
    layout.rail = width >= SettingsPageLayout::kRailMinWidth;
    layout.sidePreview = isSheet(paper) && width >= SettingsPageLayout::kSidePreviewMinWidth;
    // At 1200 wide, sheet paper gets the rail and the preview button; at 1360 the side preview
    // replaces the button. Other paper gets neither preview at any width.
    layout.previewButton = isSheet(paper) && !layout.sidePreview;
    return layout;
}

QString settingsSectionId(SettingsSection section) {
    switch (section) {
        case SettingsSection::language: return QStringLiteral("language");
        case SettingsSection::display: return QStringLiteral("display");
        case SettingsSection::store: return QStringLiteral("store");
        case SettingsSection::printer: return QStringLiteral("printer");
        case SettingsSection::loyalty: return QStringLiteral("loyalty");
        case SettingsSection::server: return QStringLiteral("server");
        case SettingsSection::lan: return QStringLiteral("lan");
        case SettingsSection::api: return QStringLiteral("api");
    }
    return {};
}

QList<SettingsSection> settingsSections(bool canSwitchApiBackend) {
    QList<SettingsSection> sections{SettingsSection::language, SettingsSection::display, SettingsSection::store,
                                    SettingsSection::printer,  SettingsSection::loyalty, SettingsSection::server,
                                    SettingsSection::lan};
    if (canSwitchApiBackend) sections << SettingsSection::api;
    return sections;
}

std::optional<int> settingsSectionIndex(const QList<SettingsSection>& sections, const std::optional<QString>& id) {
    if (!id) return std::nullopt;
    for (int i = 0; i < sections.size(); ++i) {
        if (settingsSectionId(sections[i]) == *id) return i;
    }
    return std::nullopt;
}

int activeSettingsSection(const QList<int>& tops) {
    int active = 0;
    for (int i = 0; i < tops.size(); ++i) {
        // No early stop: the last match wins. Tops of -500, 60 and 400 give 1; a top of 80 still
        // counts, 81 does not.
        if (tops[i] <= 80) active = i;
    }
    return active;
}

}  // namespace vyk
