#pragma once

#include <cstdint>
#include <vector>

#include <QDate>
#include <QString>

#include "domain/date_time.h"
#include "domain/observable.h"
#include "domain/sale/sale_document.h"
#include "domain/shift/order_summary.h"
#include "domain/shift/session_summary.h"

namespace vyk {

/// A page of a session's documents for its figures.
struct SessionFiguresPage {
    std::vector<SaleDocument> invoices{};
    std::vector<SaleDocument> deposits{};
    std::int64_t lastKey = 0;  ///< where the next page starts
    bool done = true;          ///< no page follows

    void add(SessionFiguresPage&& page) {
        for (auto& d : page.invoices) invoices.push_back(std::move(d));
        for (auto& d : page.deposits) deposits.push_back(std::move(d));
        lastKey = page.lastKey;
        done = page.done;
    }
};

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
    /// Bookings waiting for a table (status "1", no table) of the account and
    /// location whose check-in day lies from the day before `firstDay` to the
    /// day after `lastDay`: a coarse cut that any time zone of the stored time
    /// passes. The caller confirms the exact range on the documents. A store
    /// that keeps no bookings has none.
    virtual std::vector<SaleDocument> waitingBookings(const QString& accountId, const QString& locationId,
                                                      const QDate& firstDay, const QDate& lastDay) {
        (void)accountId, (void)locationId, (void)firstDay, (void)lastDay;
        return {};
    }
    virtual std::vector<SaleDocument> paidOrdersOfSession(const QString& sessionId, const DateTime& since) = 0;
    /// Deposits taken in the session.
    virtual std::vector<SaleDocument> depositOrdersOfSession(const QString& sessionId, const DateTime& since) = 0;
    /// One page of the documents behind the end-of-shift figures: those
    /// stored after `afterKey` (0 to start), at most `limit`; only the summed
    /// fields need be filled. A store that cannot page gives all at once.
    virtual SessionFiguresPage sessionFiguresPage(const QString& sessionId, const DateTime& since,
                                                  std::int64_t afterKey, int limit) {
        (void)limit;
        if (afterKey != 0) return {};
        return {paidOrdersOfSession(sessionId, since), depositOrdersOfSession(sessionId, since), 0, true};
    }
    /// The end-of-shift figures of the session's invoices and deposit orders.
    SessionSummary sessionSummary(const QString& sessionId, const DateTime& since, const Decimal& openingCash) {
        SessionFiguresPage all;
        for (std::int64_t key = 0;;) {
            SessionFiguresPage page = sessionFiguresPage(sessionId, since, key, 500);
            all.add(std::move(page));
            if (all.done) break;
            key = all.lastKey;
        }
        return SessionSummary::compute(all.invoices, openingCash, all.deposits);
    }
    /// Summaries of every stored document, by id descending, now and after
    /// every committed change.
    virtual Observable<std::vector<OrderSummary>> watchOrders() = 0;
};

}  // namespace vyk
