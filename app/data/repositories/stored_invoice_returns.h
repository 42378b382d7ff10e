#pragma once

#include <QString>
#include <vector>

#include "domain/sale/sale_document.h"

namespace vyk {

namespace db {
class SqlDatabase;
}

/// The account's stored returns (documents worth less than nothing) of the
/// invoice coded `invoiceCode`, compared trimmed and in any letter case.
/// The reference is read through an index on the stored payload, so only the
/// matching documents are decoded; unreadable payloads are skipped.
std::vector<SaleDocument> storedReturnsOf(db::SqlDatabase& database, const QString& accountId,
                                          const QString& invoiceCode);

}  // namespace vyk
