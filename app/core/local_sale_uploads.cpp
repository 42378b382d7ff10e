/*
 * Queues sales and shift events for upload together with the local write that belongs to each, and
 * passes adopted invoice codes on to subscribers. The public enqueue functions differ in kind and
 * payload and end in one enqueue, which runs the local write and the queue insert in a single
 * transaction. Adoption listeners sit in a shared list that announceAdopted walks.
 */
#include "core/local_sale_uploads.h"

#include <algorithm>

#include "data/local/pos_database.h"
#include "data/local/sync_queue.h"
#include "data/remote/order_json_dto.h"
#include "domain/json.h"
#include "domain/sale/sale_document.h"

namespace vyk {

LocalSaleUploads::LocalSaleUploads(std::shared_ptr<db::PosDatabase> database,
                                   std::function<std::optional<Session>()> session)
    : _database(std::move(database)), _session(std::move(session)) {}

void LocalSaleUploads::enqueue(const QString& kind, const QString& entityId, const std::function<QString()>& payload,
                               const LocalWrite& localWrite, const std::function<QueuePayloadKeys()>& keys) {
    const auto session = _session();
    // Signed out, the entry is still queued, with three empty owner fields.
    const SyncOwner owner{session ? session->accountId : QString(), session ? session->username : QString(),
                          session ? session->locationId : QString()};
    _database->transaction([&] {
        // The local write comes first because payload and keys are callbacks run after it: what it
        // changes in a document is what gets encoded. Sharing the transaction keeps a sale from
        // being saved without its queue entry.
        if (localWrite) localWrite();
        SyncQueue(*_database).enqueueSync(kind, entityId, payload(), owner, keys ? keys() : QueuePayloadKeys{});
    });
}

void LocalSaleUploads::enqueueDocument(const QString& kind, SaleDocument& document, const LocalWrite& localWrite) {
    // Both lambdas hold the document by reference, which is sound because enqueue calls them
    // before it returns.
    enqueue(
        kind, document.id, [&] { return OrderJsonDto::encodeToString(document); }, localWrite,
        [&] { return QueuePayloadKeys::of(document); });
}

void LocalSaleUploads::enqueueInvoice(SaleDocument& document, const LocalWrite& localWrite) {
    enqueueDocument(QStringLiteral("Invoice"), document, localWrite);
}

void LocalSaleUploads::enqueueOrder(SaleDocument& document, const LocalWrite& localWrite) {
    enqueueDocument(QStringLiteral("Order"), document, localWrite);
}

void LocalSaleUploads::enqueueInvoiceDelete(SaleDocument& document, const LocalWrite& localWrite) {
    enqueueDocument(QStringLiteral("InvoiceDelete"), document, localWrite);
}

namespace {
QString amountPayload(const QString& amount) {
    Json json = Json::object();
    json["amount"] = json::fromQString(amount);
    return json::dumpString(json);
}
}  // namespace

void LocalSaleUploads::enqueueSessionOpen(const QString& shiftId, const QString& amount, const LocalWrite& localWrite) {
    // The shift id serves as the entity id; with no keys callback the entry gets default
    // QueuePayloadKeys.
    enqueue(
        QStringLiteral("SessionOpen"), shiftId, [&] { return amountPayload(amount); }, localWrite);
}

void LocalSaleUploads::enqueueSessionClose(const QString& shiftId, const QString& amount,
                                           const LocalWrite& localWrite) {
    enqueue(
        QStringLiteral("SessionClose"), shiftId, [&] { return amountPayload(amount); }, localWrite);
}

Observable<InvoiceCodeAdopted> LocalSaleUploads::invoiceCodeAdopted() {
    // The observable captures the list, not this, so it can still be subscribed to after this
    // object is gone.
    auto listeners = _listeners;
    return Observable<InvoiceCodeAdopted>([listeners](Observable<InvoiceCodeAdopted>::Listener listener) {
        // The shared pointer gives the listener an identity by which cancelling finds and erases
        // exactly this entry.
        auto held = std::make_shared<Observable<InvoiceCodeAdopted>::Listener>(std::move(listener));
        listeners->push_back(held);
        // Held weakly, so a subscription does not keep the list alive, and cancelling after the
        // list is gone does nothing.
        std::weak_ptr<std::vector<std::shared_ptr<Observable<InvoiceCodeAdopted>::Listener>>> weak = listeners;
        return Subscription([weak, held] {
            if (auto list = weak.lock()) list->erase(std::remove(list->begin(), list->end(), held), list->end());
        });
    });
}

void LocalSaleUploads::announceAdopted(const InvoiceCodeAdopted& event) {
    // Walks a copy, so a listener may subscribe or cancel during its call without upsetting the
    // loop. A listener cancelled midway still gets this event, and one added midway gets the next.
    const auto listeners = *_listeners;
    for (const auto& listener : listeners) (*listener)(event);
}

}  // namespace vyk
