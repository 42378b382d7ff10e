#pragma once

// What the maintenance gateways (layout, favourite lists, invoice templates)
// of every back end share: their user texts, in the language of the texts the
// gateway was built with, and the online check before a write.
#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

namespace vyk {

class AppLocalizations;
class UtilGateway;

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

/// Asks the util gateway whether the server answers; throws
/// MaintenanceException with offline() when it does not (or fails).
QCoro::Task<void> requireOnline(std::shared_ptr<UtilGateway> util, const AppLocalizations& texts);

}  // namespace maintenance_texts
}  // namespace vyk
