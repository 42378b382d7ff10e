#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "domain/observable.h"
#include "domain/sale/sale_document.h"

namespace vyk {

namespace db {
class PosDatabase;
}

/// One open table order as read from its row. The document is shared: a
/// read after a change decodes only the rows that changed and shares the rest.
struct OpenOrderRow {
    QString tableId;
    QString orderId;
    std::shared_ptr<const SaleDocument> order;
};

using OpenOrderRows = std::shared_ptr<const std::vector<OpenOrderRow>>;

/// The open orders of the account and store, read now (bad rows skipped).
OpenOrderRows readOpenOrders(db::PosDatabase& database, const QString& accountId, const QString& locationId);

/// The open orders of one account and store, watched by one query that is
/// decoded once per change however many listeners there are. A row whose
/// payload does not decode is left out with one warning.
class OpenOrderFeed {
public:
    OpenOrderFeed(std::shared_ptr<db::PosDatabase> database, QString accountId, QString locationId);

    Observable<OpenOrderRows> rows() const;
    /// The rows now, read afresh.
    OpenOrderRows readNow() const;
    /// One order as another connection stored it: the text and what it
    /// decodes to; no document when the row was deleted.
    struct StoredElsewhere {
        QString orderId;
        QString payload;
        std::shared_ptr<const SaleDocument> order;
    };
    /// Another connection committed `stored` (in that order), and nothing
    /// else changed the orders since this feed last read them: the listeners
    /// get the last rows with those orders put in, taken out or replaced by
    /// id, and the watch run by the next change notice of the orders table
    /// (which the caller gives at once) reads nothing. A read later decodes
    /// none of these texts again.
    void patch(const std::vector<StoredElsewhere>& stored);
    /// `order` is what `payload`, just written under `orderId` on this
    /// connection, decodes to: the read that the write's change notice runs
    /// takes it instead of decoding the text again.
    void remember(const QString& orderId, const QString& payload, std::shared_ptr<const SaleDocument> order);
    /// What `payload`, stored under `orderId`, decodes to when this feed has
    /// decoded that very text already; nothing otherwise.
    std::shared_ptr<const SaleDocument> decodedAs(const QString& orderId, const QString& payload) const;

private:
    struct Hub;
    struct Decoded;
    std::shared_ptr<db::PosDatabase> _database;
    QString _accountId;
    QString _locationId;
    std::shared_ptr<Hub> _hub;
    /// Shared by readNow() and the watch: each read decodes only the rows
    /// whose text changed since the one before.
    std::shared_ptr<Decoded> _decoded;
};

}  // namespace vyk
