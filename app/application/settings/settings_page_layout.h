#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/pos_settings_enums.h"

namespace vyk {

/// What the settings page shows at a width, for the held paper.
struct SettingsPageLayout {
    static constexpr int kRailMinWidth = 980;
    static constexpr int kSidePreviewMinWidth = 1360;
    static constexpr int kColumnWidthBesidePreview = 720;

    bool rail = false;
    bool sidePreview = false;
    /// "Preview invoice" in the printer section: sheet paper without the side preview.
    bool previewButton = false;
    bool operator==(const SettingsPageLayout&) const = default;
};

SettingsPageLayout settingsPageLayout(int width, PaperSize paper);

/// The sections of the page, in page order.
enum class SettingsSection { language, display, store, printer, loyalty, server, lan, api };

/// The id a route names a section by ("language" … "api").
QString settingsSectionId(SettingsSection section);

/// The sections shown: the API section only for those allowed to switch the back end.
QList<SettingsSection> settingsSections(bool canSwitchApiBackend);

/// The index of the section a route names; none for an unknown id or a
/// section not shown.
std::optional<int> settingsSectionIndex(const QList<SettingsSection>& sections, const std::optional<QString>& id);

/// The active section while scrolling: the last whose top lies no more than 80
/// below the list's top (the first when none does). `tops` are relative to
/// the list's top, in page order.
int activeSettingsSection(const QList<int>& tops);

}  // namespace vyk
