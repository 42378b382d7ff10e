#include "core/sync_engine_uploads.h"

#include <QPointer>

#include "data/sync/sync_engine.h"
#include "data/sync/sync_hub.h"

namespace vyk {

SyncEngineUploads::SyncEngineUploads(std::shared_ptr<SyncEngine> engine) : _engine(std::move(engine)) {}

void SyncEngineUploads::enqueueInvoice(SaleDocument& document, const LocalWrite& localWrite) {
    _engine->enqueueInvoice(document, localWrite);
}

void SyncEngineUploads::enqueueOrder(SaleDocument& document, const LocalWrite& localWrite) {
    _engine->enqueueOrder(document, localWrite);
}

void SyncEngineUploads::enqueueInvoiceDelete(SaleDocument& document, const LocalWrite& localWrite) {
    _engine->enqueueInvoiceDelete(document, localWrite);
}

void SyncEngineUploads::enqueueSessionOpen(const QString& shiftId, const QString& amount,
                                           const LocalWrite& localWrite) {
    _engine->enqueueSessionOpen(shiftId, amount, localWrite);
}

void SyncEngineUploads::enqueueSessionClose(const QString& shiftId, const QString& amount,
                                            const LocalWrite& localWrite) {
    _engine->enqueueSessionClose(shiftId, amount, localWrite);
}

Observable<InvoiceCodeAdopted> SyncEngineUploads::invoiceCodeAdopted() {
    QPointer<SyncHub> hub(&_engine->events());
    return Observable<InvoiceCodeAdopted>([hub](Observable<InvoiceCodeAdopted>::Listener listener) {
        if (!hub) return Subscription();
        const auto connection =
            QObject::connect(hub.data(), &SyncHub::invoiceCodeAdopted, hub.data(),
                             [listener = std::move(listener)](const InvoiceCodeAdopted& event) { listener(event); });
        return Subscription([hub, connection] {
            if (hub) QObject::disconnect(connection);
        });
    });
}

}  // namespace vyk
