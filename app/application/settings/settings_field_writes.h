#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/pos_settings_notifier.h"

namespace vyk {

/// Applies an edit to the stored document (PosSettingsNotifier::update).
using SettingsUpdate = std::function<QCoro::Task<void>(PosSettingsNotifier::Edit)>;

/// Writes the language alone onto the document as stored; over a document
/// that cannot be read nothing is written. Gives the failure's text, or none.
QCoro::Task<std::optional<QString>> writeLocaleCode(SettingsUpdate update, QString code);

/// Writes the cash-drawer switch alone, as writeLocaleCode.
QCoro::Task<std::optional<QString>> writeOpenDrawer(SettingsUpdate update, bool on);

/// "English", "Français", else "Tiếng Việt": the same in every language.
QString localeDisplayName(const QString& code);

/// The two other languages offered by the picker, in its order.
QStringList otherLocaleCodes(const QString& current);

}  // namespace vyk
