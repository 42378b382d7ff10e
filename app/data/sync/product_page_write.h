#pragma once

#include <QStringList>
#include <vector>

#include "domain/catalog/product.h"
#include "domain/gateway/pos_identity.h"

namespace vyk {

namespace db {
class PosDatabase;
}

/// The tables a product write changes.
const QStringList& productWriteTables();

/// Stores products as the server sent them, in one transaction whose commit
/// does not wait for the disk: withdrawn ones (status other than "1") go with
/// their units, the others replace their rows and, when a unit list came with
/// them, their units. Products saved only on this terminal are left as they
/// are. Throws the database's error, with nothing of the write kept.
void writeProductPage(db::PosDatabase& database, const PosIdentity& identity, const std::vector<Product>& products);

}  // namespace vyk
