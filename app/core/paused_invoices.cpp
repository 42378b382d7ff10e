/*
 * Saves, checks and deletes paused invoices while the same invoice may also be settled on this
 * terminal or altered on the server. Local state comes from the stored display status and the
 * pending rows of the sync queue, and both are consulted before the server is asked. remove()
 * builds on checkOnServer(), which in turn relies on isSynced() and the remote id that
 * adoptStoredRemote() fills in. Several methods therefore write to the caller's document as well
 * as reading it.
 */
#include "core/paused_invoices.h"

#include "core/app_log.h"
#include "core/error_handling.h"
#include "core/sale_uploads.h"
#include "data/local/order_adoption.h"
#include "data/local/pos_database.h"
#include "data/local/sync_queue.h"
#include "data/local/sync_queue_inspection.h"
#include "domain/gateway/invoice_gateway.h"
#include "domain/repository/order_repository.h"
#include "domain/sale/sale_document.h"
#include "domain/wait_at_most.h"
#include "l10n/app_localizations.h"

namespace vyk {
namespace {

/// The server's copy of an invoice; the gateway lives as long as the request,
/// which may outlast a caller that stopped waiting for it.
QCoro::Task<std::optional<SaleDocument>> invoiceByCode(std::shared_ptr<InvoiceGateway> gateway, PosIdentity identity,
                                                       QString code) {
    co_return co_await gateway->getInvoiceByCode(identity, code);
}

// Display status "1" or "2" counts as settled; any other stored value, such as the "4" that
// persist() writes, leaves the invoice open to change.
bool settledOnDevice(db::PosDatabase& database, const QString& documentId) {
    const auto status = OrderAdoption(database).storedDispStatus(documentId);
    return status == QStringLiteral("1") || status == QStringLiteral("2");
}

/// The unsent invoice rows and the orders row, in one transaction, unless the
/// document was settled here meanwhile.
void dropLocalRows(db::PosDatabase& database, OrderRepository& orders, const QString& documentId) {
    database.transaction([&] {
        // Checked inside the transaction, so the answer and the two removals belong together; a
        // check made earlier could be outdated by the time the rows go.
        if (settledOnDevice(database, documentId)) return;
        SyncQueue(database).dropUnsentInvoiceRows(documentId);
        orders.remove(documentId);
    });
}

}  // namespace

PausedInvoices::PausedInvoices(Parts parts) : _parts(std::move(parts)) {}

bool PausedInvoices::isSettledOnDevice(const QString& documentId) {
    return settledOnDevice(*_parts.database, documentId);
}

// A refusal returns before any field is touched, so the document keeps its values. Otherwise the
// caller's object itself takes on the paused status, unpaid fields and new update time.
bool PausedInvoices::persist(SaleDocument& document) {
    if (isSettledOnDevice(document.id)) {
        AppLog::warn(QStringLiteral("sale"), QStringLiteral("pause refused: invoice already saved code=") +
                                                 document.code.value_or(document.id));
        return false;
    }
    document.dispStatus = QStringLiteral("4");
    document.paymentStatus = QStringLiteral("0");
    document.paymentType = QStringLiteral("0");
    document.updDttm = _parts.clock();
    auto orders = _parts.orders;
    // The order is saved from the callback handed to the upload queue, which ties the stored order
    // to its queued row instead of writing them in two separate steps.
    _parts.uploads->enqueueInvoice(document, [&] { orders->save(document); });
    return true;
}

// Fills in a remote id learned after this copy of the document was loaded. An id already present
// is kept, an empty one counts as missing, and the code is replaced only by a non-empty one.
void PausedInvoices::adoptStoredRemote(SaleDocument& document) {
    if (document.remoteId && !document.remoteId->isEmpty()) return;
    const auto known = OrderAdoption(*_parts.database).knownRemote(document.id, false);
    if (!known) return;
    document.remoteId = known->remoteId;
    if (known->code && !known->code->isEmpty()) document.code = known->code;
}

// Needs both a remote id and no invoice row still waiting: an invoice sent once and then edited
// offline has the id but is not synced. May change the document through adoptStoredRemote().
bool PausedInvoices::isSynced(SaleDocument& document) {
    adoptStoredRemote(document);
    return document.remoteId && !document.remoteId->isEmpty() &&
           !SyncQueueInspection(*_parts.database).hasPendingInvoiceRow(document.id);
}

// The document is taken by reference and used across the wait, so the caller must keep it alive
// until the task ends. An unsynced invoice is reported as open without a request, because the
// server does not yet hold its latest state.
QCoro::Task<PausedServerState> PausedInvoices::checkOnServer(SaleDocument& document) {
    if (!isSynced(document)) co_return PausedServerState::open;
    const auto identity = _parts.identity ? _parts.identity() : std::nullopt;
    const QString code = document.code.value_or(QString()).trimmed();
    if (!identity || code.isEmpty()) co_return PausedServerState::unreachable;
    const QString localRemote = document.remoteId.value_or(QString()).trimmed();
    // Two layers of optional: the outer is empty when time ran out, the inner when the server
    // answered without an invoice. The first leads to unreachable, the second to changed.
    std::optional<std::optional<SaleDocument>> answer;
    try {
        // The gateway is fetched inside the try because obtaining it may throw; that too then ends
        // as unreachable.
        auto request = invoiceByCode(_parts.invoiceGateway(), *identity, code);
        answer = co_await waitAtMost(_parts.serverCheckLimit, std::move(request));
        // Thrown only to reach the catch below, so a timeout is logged and answered like a failed
        // request.
        if (!answer) throw std::runtime_error("no answer in time");
    } catch (...) {
        AppLog::warn(QStringLiteral("sale"), QStringLiteral("paused invoice check failed code=") + code,
                     exceptionText(std::current_exception()));
        co_return PausedServerState::unreachable;
    }
    const auto& server = *answer;
    if (server && server->dispStatus == QLatin1String("4")) {
        // Status "4" alone is not enough: the same code under another remote id is a different
        // record and counts as changed. The server's own id stands in when it gives no remote id.
        const QString serverRemote = server->remoteId.value_or(server->id).trimmed();
        if (serverRemote == localRemote) co_return PausedServerState::open;
    }
    AppLog::info(QStringLiteral("sale"), QStringLiteral("paused invoice changed on server code=") + code +
                                             QStringLiteral(" disp=") +
                                             (server ? server->dispStatus : QStringLiteral("null")));
    co_return PausedServerState::changed;
}

void PausedInvoices::dropLocal(const SaleDocument& document) {
    dropLocalRows(*_parts.database, *_parts.orders, document.id);
}

// Local reasons to refuse come first and need no network. An invoice without a remote id is
// dropped locally at once; the others are deleted only after the server confirms they are still
// open.
QCoro::Task<PausedDeleteOutcome> PausedInvoices::remove(SaleDocument& document) {
    if (isSettledOnDevice(document.id)) co_return PausedDeleteOutcome::changed;
    if (SyncQueueInspection(*_parts.database).hasPendingInvoiceRow(document.id)) {
        co_return PausedDeleteOutcome::unsynced;
    }
    adoptStoredRemote(document);
    if (!document.remoteId || document.remoteId->isEmpty()) {
        dropLocal(document);
        co_return PausedDeleteOutcome::deleted;
    }
    // Held across the server question: the provider may rebuild this object.
    auto database = _parts.database;
    auto orders = _parts.orders;
    auto uploads = _parts.uploads;
    // Pending rows and a missing remote id were ruled out above, so open here rests on the
    // server's answer and not on the shortcut for unsynced invoices.
    const PausedServerState state = co_await checkOnServer(document);
    switch (state) {
        case PausedServerState::unreachable:
            co_return PausedDeleteOutcome::unreachable;
        case PausedServerState::open:
            // The local rows are removed in the callback of the queued delete, so the removal goes
            // with the request that tells the server.
            uploads->enqueueInvoiceDelete(document, [&] {
                SyncQueue(*database).dropUnsentInvoiceRows(document.id);
                orders->remove(document.id);
            });
            co_return PausedDeleteOutcome::deleted;
        case PausedServerState::changed:
            // The local copy is outdated and goes too, but through dropLocalRows(), which looks
            // again for a settlement made during the wait.
            dropLocalRows(*database, *orders, document.id);
            co_return PausedDeleteOutcome::changed;
    }
    co_return PausedDeleteOutcome::unreachable;
}

QString pausedDeleteText(PausedDeleteOutcome outcome) {
    switch (outcome) {
        case PausedDeleteOutcome::deleted:
            return pickText(QStringLiteral("Đã xóa hóa đơn tạm dừng"), QStringLiteral("Paused invoice deleted"));
        case PausedDeleteOutcome::unsynced:
            return pickText(QStringLiteral("Bạn không được xóa hóa đơn lưu tạm khi hóa đơn chưa đồng bộ lên máy chủ"),
                            QStringLiteral("You cannot delete a paused invoice before it has been synced to the "
                                           "server"));
        case PausedDeleteOutcome::changed:
            return pickText(QStringLiteral("Hóa đơn lưu tạm đã được thay đổi. Vui lòng thử lại!"),
                            QStringLiteral("The paused invoice has been changed. Please try again!"));
        case PausedDeleteOutcome::unreachable:
            return pickText(QStringLiteral("Chỉ sửa và thanh toán được hoá đơn lưu tạm khi có mạng. Vui lòng kiểm tra "
                                           "lại đường truyền internet."),
                            QStringLiteral("Paused invoices can only be edited and paid while online. Please check "
                                           "your internet connection."));
    }
    return {};
}

}  // namespace vyk
