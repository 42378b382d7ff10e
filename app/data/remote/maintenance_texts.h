#pragma once

// The user texts of the maintenance gateways (layout, favourite lists,
// invoice templates), shared by every back end, in the language of the texts
// the gateway was built with.
#include <QString>

namespace vyk {

class AppLocalizations;

namespace maintenance_texts {

enum class Entity { area, table, favouriteList, invoiceTemplate };

/// "khu vực" / "area" / "espace", …
QString word(const AppLocalizations& texts, Entity entity);
/// The word for a missing code: "rỗng" / "empty" / "vide".
QString emptyCode(const AppLocalizations& texts);
QString offline(const AppLocalizations& texts);
QString saveHttp(const AppLocalizations& texts, const QString& word, int status);
QString saveRefused(const AppLocalizations& texts, const QString& word, const QString& code);
QString saveConnectionLost(const AppLocalizations& texts, const QString& word);
QString deleteHttp(const AppLocalizations& texts, const QString& word, int status);
QString deleteRefused(const AppLocalizations& texts, const QString& word, const QString& code);
QString deleteConnectionLost(const AppLocalizations& texts, const QString& word);

}  // namespace maintenance_texts
}  // namespace vyk
