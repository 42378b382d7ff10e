#pragma once

#include <QList>
#include <QString>
#include <utility>

namespace vyk {

class AppLocalizations;

/// The label of an order's status code ("1" … "7", "9"); other codes unchanged.
QString orderDispStatusLabel(const QString& code, const AppLocalizations& l10n);
/// ("", All) then the codes "1" to "7" with their labels: the orders browser's filter.
QList<std::pair<QString, QString>> orderStatusFilterOptions(const AppLocalizations& l10n);

}  // namespace vyk
