/*
 * Abstract, asynchronous access to paid sales: whole SaleDocument values are saved, then found
 * again by code or by a time range with filters.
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

/// Filters of an invoice search; "" means no filter.
struct InvoiceSearchFilter {
    // A default-constructed filter leaves its fields empty, so only the time range narrows the
    // search.
    QString customerId{};
    QString search{};
    QString user{};
};

/// Invoices (paid sales) on the server.
class InvoiceGateway {
public:
    virtual ~InvoiceGateway() = default;

    virtual QCoro::Task<SaveResult> saveInvoiceWithLog(PosIdentity identity, SaleDocument invoice) = 0;
    // Task<void> carries no outcome, unlike the SaveResult of a save, so a failure can reach the
    // awaiting caller only as an exception.
    virtual QCoro::Task<void> deleteInvoice(PosIdentity identity, QString invoiceId) = 0;
    virtual QCoro::Task<std::optional<SaleDocument>> getInvoiceByCode(PosIdentity identity, QString invoiceCode) = 0;
    virtual QCoro::Task<std::vector<SaleDocument>> searchInvoices(PosIdentity identity, DateTime from, DateTime to,
                                                                  InvoiceSearchFilter filter) = 0;
};

}  // namespace vyk
