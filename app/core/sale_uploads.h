#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "data/sync/sync_events.h"
#include "domain/observable.h"

namespace vyk {

struct SaleDocument;

/// The upload queue's entry points for sale documents and shifts: each runs
/// its local write and queues the row for the signed-in owner in one
/// transaction (a failure leaves neither). The sync engine stands behind it.
class SaleUploads {
public:
    using LocalWrite = std::function<void()>;

    virtual ~SaleUploads() = default;

    /// Queues an "Invoice" row with the document's JSON as the local write left it.
    virtual void enqueueInvoice(SaleDocument& document, const LocalWrite& localWrite) = 0;
    /// Queues an "Order" row (a customer order, code "DH…") the same way.
    virtual void enqueueOrder(SaleDocument& document, const LocalWrite& localWrite) = 0;
    virtual void enqueueInvoiceDelete(SaleDocument& document, const LocalWrite& localWrite) = 0;
    /// Payload {"amount": amount}.
    virtual void enqueueSessionOpen(const QString& shiftId, const QString& amount, const LocalWrite& localWrite) = 0;
    virtual void enqueueSessionClose(const QString& shiftId, const QString& amount, const LocalWrite& localWrite) = 0;
    /// Invoices that got their server code.
    virtual Observable<InvoiceCodeAdopted> invoiceCodeAdopted() = 0;
};

}  // namespace vyk
