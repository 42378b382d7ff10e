#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "core/sale_uploads.h"
#include "core/session.h"
#include "data/local/queue_payload_keys.h"

namespace vyk {

namespace db {
class PosDatabase;
}

/// The queue side of SaleUploads without the pushing: the local write and the
/// queued row in one transaction, owned by the signed-in user. Used while no
/// sync engine can be built (no back end yet); its rows wait for one.
class LocalSaleUploads : public SaleUploads {
public:
    LocalSaleUploads(std::shared_ptr<db::PosDatabase> database, std::function<std::optional<Session>()> session);

    void enqueueInvoice(SaleDocument& document, const LocalWrite& localWrite) override;
    void enqueueOrder(SaleDocument& document, const LocalWrite& localWrite) override;
    void enqueueInvoiceDelete(SaleDocument& document, const LocalWrite& localWrite) override;
    void enqueueSessionOpen(const QString& shiftId, const QString& amount, const LocalWrite& localWrite) override;
    void enqueueSessionClose(const QString& shiftId, const QString& amount, const LocalWrite& localWrite) override;
    Observable<InvoiceCodeAdopted> invoiceCodeAdopted() override;

    /// Tells listeners of an adoption (what the engine does after an upload).
    void announceAdopted(const InvoiceCodeAdopted& event);

private:
    void enqueue(const QString& kind, const QString& entityId, const std::function<QString()>& payload,
                 const LocalWrite& localWrite, const std::function<QueuePayloadKeys()>& keys = {});
    void enqueueDocument(const QString& kind, SaleDocument& document, const LocalWrite& localWrite);

    std::shared_ptr<db::PosDatabase> _database;
    std::function<std::optional<Session>()> _session;
    std::shared_ptr<std::vector<std::shared_ptr<Observable<InvoiceCodeAdopted>::Listener>>> _listeners =
        std::make_shared<std::vector<std::shared_ptr<Observable<InvoiceCodeAdopted>::Listener>>>();
};

}  // namespace vyk
