#pragma once

#include <QString>
#include <cstdint>

namespace vyk {

struct ApiConfig;

/// The server an upload goes to: the current API's origin when orders go
/// there, else the legacy service's ("scheme://host:port", lower case).
QString uploadServerOf(const ApiConfig& config);

namespace db {

class PosDatabase;

/// Uploads held back for a server that is no longer the current one (table
/// upload_holds). The queue and the customer upload skip a held item, as they
/// skip another account's, until its server is set again.
namespace upload_holds {

/// SQL true for a sync_queue row that is not held (reads its `id`).
extern const QString kQueueRowFree;
/// SQL true for a customers row that is not held (reads its `customer_id`).
extern const QString kCustomerFree;

/// The waiting queue rows and marked customers not held yet: what a change
/// of server would hold back.
std::int64_t countHoldable(PosDatabase& database);

/// The server moved from `left` to `current`: every waiting queue row and
/// marked customer not held yet is held for `left`, then what was held for
/// `current` is freed. Nothing when both are the same.
void onServerChange(PosDatabase& database, const QString& left, const QString& current);

}  // namespace upload_holds
}  // namespace db
}  // namespace vyk
