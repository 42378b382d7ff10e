/*
 * Abstract, asynchronous access to unpaid sales, which are saved, cancelled, fetched by code or
 * searched within a time range. Saving and cancelling both report through SaveResult, so callers
 * must inspect it.
 */
#pragma once

#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>

#include "domain/date_time.h"
#include "domain/gateway/pos_identity.h"
#include "domain/gateway/save_result.h"
#include "domain/sale/sale_document.h"

namespace vyk {

/// Filters of an order search; "" means no filter.
struct OrderSearchFilter {
    // Fields start empty, so setting one narrows the search by that field alone.
    QString customerId{};
    QString search{};
    QString status{};
    QString user{};
};

/// Orders (unpaid sales) on the server.
class OrderGateway {
public:
    virtual ~OrderGateway() = default;

    virtual QCoro::Task<SaveResult> saveOrderWithLog(PosIdentity identity, SaleDocument order) = 0;
    // Needs the whole document, not just an id as deleteInvoice does.
    virtual QCoro::Task<SaveResult> cancelOrder(PosIdentity identity, SaleDocument order) = 0;
    virtual QCoro::Task<std::optional<SaleDocument>> getOrderByCode(PosIdentity identity, QString orderCode) = 0;
    virtual QCoro::Task<std::vector<SaleDocument>> searchOrders(PosIdentity identity, DateTime from, DateTime to,
                                                                OrderSearchFilter filter) = 0;
};

}  // namespace vyk
