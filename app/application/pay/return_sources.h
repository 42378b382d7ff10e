#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "domain/date_time.h"
#include "domain/decimal.h"
#include "domain/sale/sale_document.h"

namespace vyk {

class SaleScreenHost;

/// An invoice being returned and, per line, what may still come back.
struct ReturnSource {
    SaleDocument invoice;
    std::vector<Decimal> returnable;
};

/// What finding an invoice's earlier returns reads.
struct ReturnLookupServices {
    /// The stored documents worth less than nothing (returns), decoded.
    std::function<std::vector<SaleDocument>()> localReturns;
    /// The server's invoices matching the code between two times; empty
    /// without a signed-in store.
    std::function<QCoro::Task<std::vector<SaleDocument>>(DateTime from, DateTime to, QString code)> searchServer;
    std::function<DateTime()> now;
    std::chrono::milliseconds serverWait{15000};
    /// The customer is in the local list and inactive.
    std::function<bool(const QString& customerId)> customerInactive;
};

/// The server's returns first, then the local ones it does not know (by id or
/// code): a return not yet uploaded counts, one known to both counts once.
std::vector<SaleDocument> mergePreviousReturns(const std::vector<SaleDocument>& server,
                                               const std::vector<SaleDocument>& local);

/// The earlier returns of `invoice`, locally and on the server (bounded; the
/// local list alone after a failure or time-out).
QCoro::Task<std::vector<SaleDocument>> previousReturnsOf(ReturnLookupServices services, SaleDocument invoice);

/// What of the invoice may still be returned; none after a message (points,
/// fully returned, not returnable, inactive customer).
QCoro::Task<std::optional<ReturnSource>> returnSourceOf(ReturnLookupServices services, SaleScreenHost& host,
                                                        SaleDocument invoice);

QString inactiveCustomerText();

}  // namespace vyk
