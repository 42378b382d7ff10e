#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

namespace vyk {

namespace db {
class PosDatabase;
}

/// Binds the local customers, the walk-in customer and the promotions to the
/// chosen account and store: another account's customers leave the table
/// (its unsent ones wait in that account's stash until it signs in here
/// again), another account's walk-in customer is forgotten and another
/// store's promotions are deleted. Does nothing for an empty account or
/// location id. `lastLocationId` is the store of the previous sign-in.
/// Fails with the first error (the customer step is one transaction).
QCoro::Task<void> bindLocalDataToSession(std::shared_ptr<db::PosDatabase> database, QString accountId,
                                         QString locationId, std::optional<QString> lastLocationId);

}  // namespace vyk
