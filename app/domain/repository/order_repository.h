#pragma once

#include <vector>

#include <QString>

#include "domain/date_time.h"
#include "domain/observable.h"
#include "domain/sale/sale_document.h"
#include "domain/shift/order_summary.h"
#include "domain/shift/session_summary.h"

namespace vyk {

/// Sale documents kept on the device. Calls are synchronous; database errors
/// are thrown to the caller.
class OrderRepository {
public:
    virtual ~OrderRepository() = default;

    /// Stores the document, inserting or replacing its row. It first adopts
    /// what the device already knows of the document (a stored twin, the
    /// server's id and code), changing the given document's id, session, remote
    /// id and code in place.
    virtual void save(SaleDocument& document) = 0;
    /// Removes a stored document; a blank id does nothing.
    virtual void remove(const QString& documentId) = 0;
    virtual std::vector<SaleDocument> pausedInvoices(const QString& accountId, const QString& locationId) = 0;
    virtual std::vector<SaleDocument> paidOrdersOfSession(const QString& sessionId, const DateTime& since) = 0;
    /// Deposits taken in the session.
    virtual std::vector<SaleDocument> depositOrdersOfSession(const QString& sessionId, const DateTime& since) = 0;
    /// The end-of-shift figures of the session's invoices and deposit
    /// orders. A store that can read the figures alone overrides this.
    virtual SessionSummary sessionSummary(const QString& sessionId, const DateTime& since, const Decimal& openingCash) {
        return SessionSummary::compute(paidOrdersOfSession(sessionId, since), openingCash,
                                       depositOrdersOfSession(sessionId, since));
    }
    /// Summaries of every stored document, by id descending, now and after
    /// every committed change.
    virtual Observable<std::vector<OrderSummary>> watchOrders() = 0;
};

}  // namespace vyk
