#pragma once

// A client whose table write got no answer (the serving terminal stopped or
// killed after its commit, a dropped connection, a late reply) sends it again
// as it was, under the id it drew for that one write. The serving terminal
// keeps what each such attempt stored, in the write's own transaction, and
// answers a repeat from that. Another writer's write is another attempt,
// however alike the two are: it is checked and refused as any write is.

#include <optional>
#include <stdexcept>

#include <QString>

#include "domain/date_time.h"
#include "domain/sale/sale_document.h"

namespace vyk {

namespace db {
class PosDatabase;
}

/// What one write attempt stored: the document written for the order it
/// names, and the rest of the table's order written with it (none when there
/// was no rest, or it was removed).
struct AttemptStored {
    SaleDocument order;
    std::optional<SaleDocument> rest;
};

/// An attempt id sent for another order than the one it was first sent for:
/// a writer draws a new one for each write, so the request is refused.
class ReusedWriteAttempt : public std::runtime_error {
public:
    ReusedWriteAttempt() : std::runtime_error("write attempt id already used for another order") {}
};

/// What the attempt `attemptId` stored, when it was stored already; nothing
/// for a new attempt or an empty id (a write that is never sent again).
/// Raises ReusedWriteAttempt when the attempt wrote another order than
/// `orderId`.
std::optional<AttemptStored> storedByAttempt(db::PosDatabase& database, const QString& attemptId,
                                             const QString& orderId);

/// Keeps, in the caller's transaction, what the attempt `attemptId` stored
/// for `orderId` (the texts written), and forgets attempts kept long before
/// `now`: a client sends a write again for well under a minute. Nothing for an
/// empty id.
void keepAttempt(db::PosDatabase& database, const QString& attemptId, const QString& orderId, const QString& payload,
                 const std::optional<QString>& restPayload, const DateTime& now);

}  // namespace vyk
