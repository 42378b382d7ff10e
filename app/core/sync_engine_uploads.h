#pragma once

#include <memory>

#include "core/sale_uploads.h"

namespace vyk {

class SyncEngine;

/// SaleUploads through the sync engine: its enqueue operations and its
/// database's adopted-code events.
class SyncEngineUploads : public SaleUploads {
public:
    explicit SyncEngineUploads(std::shared_ptr<SyncEngine> engine);

    void enqueueInvoice(SaleDocument& document, const LocalWrite& localWrite) override;
    void enqueueOrder(SaleDocument& document, const LocalWrite& localWrite) override;
    void enqueueInvoiceDelete(SaleDocument& document, const LocalWrite& localWrite) override;
    void enqueueSessionOpen(const QString& shiftId, const QString& amount, const LocalWrite& localWrite) override;
    void enqueueSessionClose(const QString& shiftId, const QString& amount, const LocalWrite& localWrite) override;
    Observable<InvoiceCodeAdopted> invoiceCodeAdopted() override;

private:
    std::shared_ptr<SyncEngine> _engine;
};

}  // namespace vyk
