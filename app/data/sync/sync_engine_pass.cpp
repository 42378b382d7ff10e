// One drain pass of SyncEngine: the due rows of the signed-in owner, oldest
// first, each pushed through the gateway of its kind and settled from the answer.
#include <algorithm>
#include <map>
#include <set>

#include "data/local/order_adoption.h"
#include "data/local/pos_database.h"
#include "data/local/queue_payload.h"
#include "data/local/sync_queue_inspection.h"
#include "data/remote/http_error.h"
#include "data/remote/order_json_dto.h"
#include "data/remote/v3/v3_wire.h"
#include "data/sync/sync_backoff.h"
#include "data/sync/sync_engine.h"
#include "data/sync/sync_hub.h"
#include "domain/exception_text.h"
#include "domain/gateway/invoice_gateway.h"
#include "domain/gateway/order_gateway.h"
#include "domain/gateway/pos_session_gateway.h"
#include "domain/gateway/util_gateway.h"
#include "domain/json.h"
#include "domain/log.h"
#include "domain/sale/sale_document.h"

namespace vyk {

namespace {

const QString kWaitingSessionOrder = QStringLiteral("pos_error_waiting_session_order");
// Also noted on an order cancel or an invoice deletion that waits for its own document to go up,
// not just on an invoice waiting for its source order.
const QString kWaitingSourceOrder = QStringLiteral("pos_error_waiting_source_order");
const QString kAuthExpired = QStringLiteral("pos_error_auth_expired");
const QString kPermissionDenied = QStringLiteral("error_permission_denied");

// The pointer is rethrown because that is how the type behind an exception_ptr is found. hasReply
// is asked before the status, so a request that got no reply does not count as a 401.
bool isStatus401(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& httpError) {
        return httpError.hasReply() && httpError.statusCode() == 401;
    } catch (...) {
        return false;
    }
}

QString trimmedOf(const std::optional<QString>& text) {
    return text.value_or(QString()).trimmed();
}

/// The message up to its first " — ", trimmed.
QString messageHead(const std::optional<QString>& message) {
    // Text after the dash is detail for people, so callers compare just the part in front:
    // "order_not_found — no such row" gives "order_not_found". Text without a dash is used whole,
    // and no message gives an empty string.
    const QString text = message.value_or(QString());
    const qsizetype dash = text.indexOf(QStringLiteral(" — "));
    return (dash < 0 ? text : text.left(dash)).trimmed();
}

// How far the code counter jumps after repeated collisions: attempts 0, 1, 2 and 3 give 0, 9, 99
// and 999. The clamp keeps negative counts at 0 and larger ones at 999.
std::int64_t collisionSkip(std::int64_t attempts) {
    std::int64_t power = 1;
    for (std::int64_t i = 0; i < std::clamp<std::int64_t>(attempts, 0, 3); ++i) power *= 10;
    return power - 1;
}

// The gateways take the amount as text. A string goes through as it stands, so its digits are not
// reformatted; another value is written out as JSON, and null counts as "0".
QString payloadAmount(const Json& payload) {
    const Json& amount = json::member(payload, "amount");
    if (amount.is_null()) return QStringLiteral("0");
    if (amount.is_string()) return json::textOr(amount);
    return json::dumpString(amount);
}

/// Whether the stored document may hold a server id: a cheap look at its text
/// before knownRemote decodes it (the codec writes "remoteId":null when none).
bool mayKnowRemote(db::PosDatabase& database, const QString& documentId) {
    return !database
                .rawSelect(
                    QStringLiteral("SELECT 1 FROM orders WHERE order_id = ? AND instr(payload, '\"remoteId\"') > 0 "
                                   "AND instr(payload, '\"remoteId\":null') = 0"),
                    {documentId})
                .empty();
}

/// Whether the server gave the document another code than the one queued.
bool renamesCode(const std::optional<QString>& localCode, const std::optional<QString>& serverCode) {
    // A missing or empty code on either side is not a rename, so a reply without a code leaves the
    // local one in force.
    return localCode && !localCode->isEmpty() && serverCode && !serverCode->isEmpty() && *localCode != *serverCode;
}

/// Whether the queued invoice may name a source order: a cheap look at its
/// text before the payload is decoded (the codec writes
/// "refTransactionCode":null when there is none, at most once per payload).
bool mayNameSourceOrder(const QString& payload) {
    // One key that is not null gives 1 and 0, so true; one null key gives 1 and 1, so false. A
    // true answer merely costs a decode, since waitsForSourceOrder then reads the field itself.
    const qsizetype keys = payload.count(QStringLiteral("\"refTransactionCode\""));
    return keys > 0 && keys != payload.count(QStringLiteral("\"refTransactionCode\":null"));
}

}  // namespace

// What one pass learns as it goes. Rows are copied out of the database a page at a time, so a
// change made by settling one row does not show in those already read; the maps here carry it
// forward to them.
struct SyncEngine::Pass {
    // Taken once and used for each page, so a long pass keeps one idea of which rows are due.
    DateTime now;
    SyncOwner owner;
    // Pending rows whose time has not come: not pushed here, but later rows may have to wait for
    // them. `cursor` is the first one not yet passed.
    std::vector<db::SyncQueueData> scheduled{};
    std::size_t cursor = 0;
    // Sessions whose opening has not reached the server; their orders and invoices are held back
    // in this pass.
    std::set<QString> heldSessions{};
    // Set once a row older than the next one stays unsent. It is not cleared within the pass, so
    // session openings and closings after it wait.
    bool earlierUnsent = false;
    // Entity id to server id, for orders accepted in this pass; a cancel read in the same page
    // finds its order here.
    std::map<QString, QString> learnedRemoteIds{};
    // Queued code to the code the server gave instead, for invoices that still name the old one.
    std::map<QString, QString> orderRenames{};
    std::int64_t pushed = 0;
    std::int64_t failed = 0;
    // Rows given a new id or code after a collision and left for a later try; they are not counted
    // as failed.
    std::int64_t requeued = 0;
    bool authRequired = false;
    std::optional<QString> lastReason{};
    bool newInvoice = false;  ///< the row in hand is an invoice the server has not seen
};

// Runs in a fixed order: bring back failed rows that are due, read a page, check the connection,
// then push row by row. Held settles are committed before the counts are returned.
QCoro::Task<SyncPushResult> SyncEngine::drainPass(bool drainAll) {
    SyncQueue& queue = this->queue();
    Pass pass{.now = now(), .owner = currentOwner()};

    queue.requeueDueFailed(pass.now, pass.owner);
    std::vector<db::SyncQueueData> page = queue.pendingSync(pass.now, pass.owner);
    // With nothing due the server is not pinged, except when it was last seen offline and
    // scheduled rows exist: the ping is then what notices the connection is back. An unknown state
    // (no value yet) does not count as offline.
    if (page.empty() && (_reachable != false || !queue.hasScheduledRows(pass.owner))) {
        co_return SyncPushResult::idleResult();
    }
    // Must be read before noteConnectivity is given the new result, or the change from offline to
    // online could not be told.
    const bool wasOffline = _reachable == false;
    bool reachable = false;
    try {
        reachable = co_await _deps.util->ping();
    } catch (...) {
        reachable = false;
    }
    noteConnectivity(reachable);
    if (!reachable) co_return SyncPushResult::offlineResult();
    // Back online, the scheduled rows are brought forward instead of waiting out their back-off.
    // The page was read before that, so it has to be read again.
    if (wasOffline && queue.expediteScheduledRows(pass.now, pass.owner) > 0) {
        queue.requeueDueFailed(pass.now, pass.owner);
        page = queue.pendingSync(pass.now, pass.owner);
    }
    if (page.empty()) co_return SyncPushResult::idleResult();
    // Read after the bringing forward, so that rows just made due are not taken for ones that
    // still hold others back.
    pass.scheduled = queue.scheduledPending(pass.now, pass.owner);

    bool ended = false;
    while (!ended) {
        for (const db::SyncQueueData& row : page) {
            // stop() may run while a push is suspended, so the flag is looked at again before each
            // row.
            if (_stopped || !(co_await pushRow(pass, row))) {
                ended = true;
                break;
            }
        }
        // A page shorter than kPageSize was the last one, and without drainAll one page is the
        // limit.
        if (ended || !drainAll || static_cast<int>(page.size()) < SyncQueue::kPageSize) break;
        commitSettles();
        // The next page starts after the last id read. Rows that were held or requeued stay behind
        // that point, which keeps the loop from meeting them again and running forever.
        page = queue.pendingSync(pass.now, pass.owner, page.back().id);
        if (page.empty()) break;
    }
    // Also reached when the pass ended early, so invoices accepted before a stop, a 401 or a
    // network failure are still settled.
    commitSettles();

    if (pass.pushed + pass.failed + pass.requeued > 0 || pass.authRequired || pass.lastReason) {
        QString line =
            QStringLiteral("push pushed=%1 failed=%2 requeued=%3").arg(pass.pushed).arg(pass.failed).arg(pass.requeued);
        if (pass.authRequired) line += QStringLiteral(" authRequired");
        // The reason is folded to one line and cut to 200 characters, to keep the log entry to a
        // single line.
        if (pass.lastReason) line += QStringLiteral(" last=") + pass.lastReason->simplified().left(200);
        log::info(log::tag::sync, line);
    }
    co_return SyncPushResult{.pushed = pass.pushed,
                             .failed = pass.failed,
                             .requeued = pass.requeued,
                             .authRequired = pass.authRequired,
                             .lastError = pass.lastReason};
}

// An opening waits for anything older that is unsent. A closing waits for that too, and for
// pending documents of its session. An order or invoice waits just when the opening of its own
// session is held. Cancels and deletions are not held here.
bool SyncEngine::heldForSessionOrder(Pass& pass, const db::SyncQueueData& row) {
    bool held = false;
    if (row.syncType == SyncType::kSessionOpen) {
        held = pass.earlierUnsent;
    } else if (row.syncType == SyncType::kSessionClose) {
        held = pass.earlierUnsent || inspection().hasPendingDocsOfSession(row.entityId, pass.owner);
    } else if (row.syncType == SyncType::kOrder || row.syncType == SyncType::kInvoice) {
        // The payload is searched for its session id only if some session is held, which spares
        // the work in the usual case.
        if (!pass.heldSessions.empty()) {
            const auto session = SyncQueueInspection::sessionIdOfPayload(row.payload);
            held = session && pass.heldSessions.contains(*session);
        }
    }
    return held;
}

// The tests run from cheap to costly: row kind, text search, field read, then the database. An
// invoice must not go up while its order is pending, because the server may still give that order
// another code.
bool SyncEngine::waitsForSourceOrder(Pass& pass, const db::SyncQueueData& row) {
    if (row.syncType != SyncType::kInvoice || !mayNameSourceOrder(row.payload)) return false;
    const auto source = OrderAdoption::payloadField(row.payload, "refTransactionCode");
    // A code in the map belongs to a document accepted in this pass; pushDocument puts the new
    // code in, so there is nothing to wait for.
    if (!source || pass.orderRenames.contains(*source)) return false;
    commitSettles();  // a held invoice of that code has gone up
    return inspection().hasPendingOrderWithCode(*source, row.id, pass.owner);
}

// Returns false, ending the pass, for a 401 or a network failure, where the next rows would meet
// the same trouble. Other failures are recorded on the row and the pass goes on.
QCoro::Task<bool> SyncEngine::pushRow(Pass& pass, const db::SyncQueueData& row) {
    SyncQueue& queue = this->queue();
    // Only invoices are settled in batches; other kinds may ask after them.
    if (row.syncType != SyncType::kInvoice) commitSettles();
    // Walks the scheduled rows alongside the due ones, both in id order. With scheduled ids 3 and
    // 8 and due rows 5 and 9, row 5 passes 3 and row 9 passes 8, so each row knows what older work
    // is still unsent.
    while (pass.cursor < pass.scheduled.size() && pass.scheduled[pass.cursor].id < row.id) {
        pass.earlierUnsent = true;
        const auto& earlier = pass.scheduled[pass.cursor];
        if (earlier.syncType == SyncType::kSessionOpen) pass.heldSessions.insert(earlier.entityId);
        ++pass.cursor;
    }
    const bool isSessionOpen = row.syncType == SyncType::kSessionOpen;
    // A held row just gets a note: fail() is not called and no counter moves. A held opening in
    // turn holds the documents of its session.
    if (heldForSessionOrder(pass, row)) {
        queue.noteSyncError(row.id, kWaitingSessionOrder);
        if (isSessionOpen) pass.heldSessions.insert(row.entityId);
        pass.earlierUnsent = true;
        co_return true;
    }
    if (waitsForSourceOrder(pass, row)) {
        queue.noteSyncError(row.id, kWaitingSourceOrder);
        pass.earlierUnsent = true;
        co_return true;
    }

    // Cleared for each row because only pushDocument sets it. A value left from the row before
    // would mislead noSaleRightReason below.
    pass.newInvoice = false;
    // The exception is carried out of the handler because co_await is not allowed inside a catch
    // block, and the handling below has to await.
    std::exception_ptr error;
    try {
        if (row.syncType == SyncType::kSessionOpen || row.syncType == SyncType::kSessionClose) {
            co_await pushSession(pass, row);
        } else if (row.syncType == SyncType::kOrderCancel) {
            co_await pushOrderCancel(pass, row);
        } else if (row.syncType == SyncType::kInvoiceDelete) {
            co_await pushInvoiceDelete(pass, row);
        } else {
            co_await pushDocument(pass, row);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) co_return true;

    // An expired sign-in says nothing about the document, so the row is noted and not failed.
    if (isStatus401(error)) {
        queue.noteSyncError(row.id, kAuthExpired);
        pass.authRequired = true;
        pass.lastReason = kAuthExpired;
        co_return false;
    }
    // A refusal by the server is final, so the row fails as not retriable. The reason is chosen
    // from the most exact to the least: no sale right at the store, then a denial worded for the
    // row's kind, then the server's code itself.
    if (const auto code = v3::serverRejectionCode(error)) {
        std::optional<QString> reason = co_await noSaleRightReason(row, *code, pass.newInvoice);
        if (!reason && *code == kPermissionDenied) {
            if (row.syncType == SyncType::kOrderCancel) {
                reason = QStringLiteral("pos_error_order_cancel_denied");
            } else if (row.syncType == SyncType::kInvoice) {
                reason = *code;
            } else {
                reason = QStringLiteral("pos_error_permission_denied");
            }
        }
        if (!reason) reason = *code;
        log::warn(log::tag::sync, QStringLiteral("push rejected type=") + row.syncType + QStringLiteral(" code=") + *code);
        fail(row, *reason, false);
        ++pass.failed;
        pass.lastReason = cleanReason(*reason);
        if (isSessionOpen) pass.heldSessions.insert(row.entityId);
        pass.earlierUnsent = true;
        co_return true;
    }
    log::error(log::tag::sync, QStringLiteral("push document failed"), exceptionText(error));
    // Whatever is left is treated as passing trouble and stays retriable; the classification
    // supplies the reason and tells whether the network was at fault.
    const SyncFailure failure = SyncBackoff::classify(error);
    fail(row, failure.reason, true);
    ++pass.failed;
    pass.lastReason = cleanReason(failure.reason);
    if (isSessionOpen) pass.heldSessions.insert(row.entityId);
    // earlierUnsent need not be set here, as no later row is looked at in this pass.
    if (failure.network) {
        noteConnectivity(false);
        co_return false;
    }
    pass.earlierUnsent = true;
    co_return true;
}

// A refusal returned in the answer is settled here, while a thrown error goes up to pushRow. Both
// paths hold the session after a failed opening, so its orders and invoices do not go up ahead of
// it.
QCoro::Task<void> SyncEngine::pushSession(Pass& pass, const db::SyncQueueData& row) {
    const Json payload = QueuePayload::decodeObject(row.payload);
    const QString amount = payloadAmount(payload);
    const PosIdentity identity = identityFor(row);
    SaveResult answer;
    if (row.syncType == SyncType::kSessionOpen) {
        answer = co_await _deps.sessions->startSession(identity, amount);
    } else {
        answer = co_await _deps.sessions->finishSession(identity, amount);
    }
    if (answer.ok) {
        _deps.database->relaxedTransaction([&] { queue().markSynced(row.id); });
        ++pass.pushed;
        co_return;
    }
    const QString reason = answer.message.value_or(QStringLiteral("unknown"));
    pass.lastReason = cleanReason(reason);
    fail(row, reason, answer.retriable);
    ++pass.failed;
    if (row.syncType == SyncType::kSessionOpen) pass.heldSessions.insert(row.entityId);
    pass.earlierUnsent = true;
}

// The server id comes from the payload, or else from an order accepted earlier in this pass. The
// database copy of this row may have been given the id since, but the row in hand was read before.
QCoro::Task<void> SyncEngine::pushOrderCancel(Pass& pass, const db::SyncQueueData& row) {
    db::PosDatabase& database = *_deps.database;
    SaleDocument document = OrderJsonDto::decode(row.payload);
    if (trimmedOf(document.remoteId).isEmpty()) {
        const auto learned = pass.learnedRemoteIds.find(row.entityId);
        if (learned != pass.learnedRemoteIds.end()) document.remoteId = learned->second;
    }
    // Without an id, and with the order's own row still pending, the cancel stays queued until the
    // order has been dealt with.
    if (trimmedOf(document.remoteId).isEmpty() && inspection().hasPendingOrderRow(row.entityId)) {
        queue().noteSyncError(row.id, kWaitingSourceOrder);
        pass.earlierUnsent = true;
        co_return;
    }
    const SaveResult answer = co_await _deps.orders->cancelOrder(identityFor(row), document);
    if (answer.ok) {
        // One transaction, so the cancel is not marked done while unsent versions of the order
        // remain that could be pushed after it.
        database.relaxedTransaction([&] {
            SyncQueue& queue = this->queue();
            queue.dropUnsentOrderRows(row.entityId);
            queue.markSynced(row.id);
        });
        ++pass.pushed;
        co_return;
    }
    const QString reason = answer.message.value_or(QStringLiteral("unknown"));
    pass.lastReason = cleanReason(reason);
    fail(row, reason, answer.retriable);
    ++pass.failed;
    pass.earlierUnsent = true;
}

QCoro::Task<std::optional<QString>> SyncEngine::remoteIdForDelete(const db::SyncQueueData& row,
                                                                  const SaleDocument& document) {
    // A deletion queued before its invoice went up carries no remote id. When
    // that invoice was sent or tried, the server may hold it: find its id.
    db::PosDatabase& database = *_deps.database;
    const auto latest = inspection().latestSyncRow(row.entityId);
    if (!latest) co_return std::nullopt;
    // A failed or repeated attempt counts as well as a success: the server may have stored the
    // invoice although its answer never arrived. With no attempt at all there is nothing to look
    // for.
    const bool tried =
        latest->syncStatus == SyncStatus::kSuccess || latest->syncStatus == SyncStatus::kFailed || latest->attempts > 0;
    if (!tried) co_return std::nullopt;
    // The locally known id is tried first, since it saves a request; the lookup by code is the
    // last resort.
    if (const auto known = OrderAdoption(database).knownRemote(row.entityId, false)) {
        if (!known->remoteId.trimmed().isEmpty()) co_return known->remoteId.trimmed();
    }
    const QString code = trimmedOf(document.code);
    if (code.isEmpty()) co_return std::nullopt;
    const auto found = co_await _deps.invoices->getInvoiceByCode(identityFor(row), code);
    if (!found) co_return std::nullopt;
    const QString remote = found->remoteId ? found->remoteId->trimmed() : found->id.trimmed();
    if (remote.isEmpty()) co_return std::nullopt;
    co_return remote;
}

// Waits while the invoice itself is pending, then finds its server id. If none turns up, no
// request is made and the row is settled, as the deletion then matters only locally. A failed
// deleteInvoice throws, which skips the settling and leaves the error to pushRow.
QCoro::Task<void> SyncEngine::pushInvoiceDelete(Pass& pass, const db::SyncQueueData& row) {
    db::PosDatabase& database = *_deps.database;
    const SaleDocument document = OrderJsonDto::decode(row.payload);
    QString remote = trimmedOf(document.remoteId);
    if (remote.isEmpty() && inspection().hasPendingInvoiceRow(row.entityId)) {
        queue().noteSyncError(row.id, kWaitingSourceOrder);
        pass.earlierUnsent = true;
        co_return;
    }
    if (remote.isEmpty()) remote = (co_await remoteIdForDelete(row, document)).value_or(QString());
    if (!remote.isEmpty()) co_await _deps.invoices->deleteInvoice(identityFor(row), remote);
    database.relaxedTransaction([&] {
        SyncQueue& queue = this->queue();
        queue.dropUnsentInvoiceRows(row.entityId);
        queue.markSynced(row.id);
    });
    ++pass.pushed;
}

void SyncEngine::rememberServerOrderCode(Pass& pass, const std::optional<QString>& localCode,
                                         const std::optional<QString>& serverCode) {
    if (!renamesCode(localCode, serverCode)) return;
    // The map serves rows this pass has already read; the rewrite below it serves what is stored.
    pass.orderRenames[*localCode] = *serverCode;
    OrderAdoption(*_deps.database).rewriteSourceOrderCode(*localCode, *serverCode);
}

// Completes the payload with what has been learned since it was queued, sends it, and then takes
// one of four ways: settled, superseded, requeued under a new id or code, or failed.
QCoro::Task<void> SyncEngine::pushDocument(Pass& pass, const db::SyncQueueData& row) {
    db::PosDatabase& database = *_deps.database;
    OrderAdoption adoption(database);
    const bool isOrder = row.syncType == SyncType::kOrder;
    const bool isInvoice = row.syncType == SyncType::kInvoice;
    // The payload's parse is kept: the stored document usually holds the same
    // text, and settling patches that parse instead of decoding it again.
    std::optional<Json> queued = json::parse(row.payload);
    SaleDocument document = queued ? OrderJsonDto::fromJson(*queued) : OrderJsonDto::decode(row.payload);
    // Kept before the lookup below can replace document.code; a rename has to be judged against
    // the code that was queued.
    const std::optional<QString> queuedCode = document.code;  // the payload's "orderCode"

    if (isInvoice) {
        // An invoice made from an order may still carry the order's server id.
        if (!trimmedOf(document.remoteId).isEmpty() && OrderAdoption::isOrderCode(document.code)) {
            // Otherwise the order's id would pass for the invoice's own, and the invoice would not
            // count as new.
            document.remoteId.reset();
        }
        if (document.refTransactionCode) {
            const auto renamed = pass.orderRenames.find(*document.refTransactionCode);
            if (renamed != pass.orderRenames.end()) document.refTransactionCode = renamed->second;
        }
    }
    // An earlier version may have been accepted after this one was queued. Taking over its id and
    // code ties this version to the document the server already holds.
    if ((isOrder || isInvoice) && trimmedOf(document.remoteId).isEmpty() && mayKnowRemote(database, row.entityId)) {
        if (const auto known = adoption.knownRemote(row.entityId, isOrder)) {
            document.remoteId = known->remoteId;
            document.code = known->code;
        }
    }
    // The order has since become an invoice that is already up, so this older order version is
    // marked synced without being sent or counted.
    if (isOrder && trimmedOf(document.remoteId).isEmpty() && adoption.storedIsOrder(row.entityId) == false) {
        const auto latestInvoice = inspection().latestSyncRow(row.entityId);
        if (latestInvoice && latestInvoice->syncStatus == SyncStatus::kSuccess) {
            log::info(log::tag::sync, QStringLiteral("stale order row dropped after payment entity=") + row.entityId);
            database.relaxedTransaction([&] { queue().markSynced(row.id); });
            co_return;
        }
    }
    // Worked out after the lookups, when an empty id really means that none is known here.
    pass.newInvoice = isInvoice && trimmedOf(document.remoteId).isEmpty();
    const PosIdentity identity = identityFor(row);

    SaveResult answer;
    if (isOrder) {
        answer = co_await _deps.orders->saveOrderWithLog(identity, document);
    } else if (isInvoice) {
        answer = co_await _deps.invoices->saveInvoiceWithLog(identity, document);
    } else {
        // An unknown kind becomes an ordinary refused answer and takes the failure path below.
        answer = SaveResult{.ok = false, .message = QStringLiteral("unknown syncType ") + row.syncType};
    }

    // The server refuses the order because of its state while the local document is no longer an
    // order: the invoice has taken its place. Trying again would gain nothing, so the row is
    // settled and counted as pushed.
    if (isOrder && !answer.ok) {
        const QString head = messageHead(answer.message);
        if ((head == u"order_status_invalid" || head == u"order_not_found") &&
            adoption.storedIsOrder(row.entityId) == false) {
            log::info(log::tag::sync, QStringLiteral("order row superseded by invoice entity=") + row.entityId +
                                 QStringLiteral(" reason=") + answer.message.value_or(QString()));
            database.relaxedTransaction([&] { queue().markSynced(row.id); });
            ++pass.pushed;
            co_return;
        }
    }

    // Attempts 0 to 3 may still be given a fresh id or code; from 4 on a collision is a final
    // failure, which keeps a row from being renumbered endlessly.
    const bool atLimit = row.attempts >= 4;
    // A renamed invoice takes the long way below, because later rows may name its old code and
    // must see the new one. The parse is moved into the batch, so `queued` must not be used after
    // this call.
    if (answer.ok && isInvoice && queued && !renamesCode(queuedCode, answer.remoteCode)) {
        // The common case of a long drain: nothing later in the pass reads this
        // settle before the batch is committed.
        holdSettle(row, trimmedOf(answer.remoteId), answer.remoteCode, std::move(*queued));
        ++pass.pushed;
        co_return;
    }
    // Held settles go in first, so the changes below work on a database that already has the
    // earlier results.
    commitSettles();
    if (answer.ok) {
        const QString remote = trimmedOf(answer.remoteId);
        std::optional<InvoiceCodeAdopted> invoiceEvent;
        std::optional<OrderCodeAdopted> orderEvent;
        // Settling may be lost in a power cut: the document is then sent again
        // and the server answers with the copy it holds.
        database.relaxedTransaction([&] {
            if (isOrder || isInvoice) rememberServerOrderCode(pass, queuedCode, answer.remoteCode);
            if (isOrder && !remote.isEmpty()) {
                // Later rows of the same order are covered twice: the map for a cancel already
                // read, the two attach calls for rows still stored.
                pass.learnedRemoteIds[row.entityId] = remote;
                adoption.attachRemoteToPendingCancels(row.entityId, remote, answer.remoteCode);
                adoption.attachRemoteToPendingOrders(row.entityId, remote, answer.remoteCode);
            }
            // When the stored document has become an invoice, the order's server id must not be
            // written onto it. The row is still marked synced.
            if (!remote.isEmpty() && !(isOrder && adoption.storedIsOrder(row.entityId) == false)) {
                document.remoteId = remote;
                if (answer.remoteCode && !answer.remoteCode->isEmpty()) document.code = answer.remoteCode;
                adoption.attachRemoteResult(row.entityId, answer.remoteCode, json::fromQString(remote), row.payload,
                                            queued ? std::move(*queued) : Json());
                if (isOrder) orderEvent = OrderCodeAdopted{row.entityId, remote, answer.remoteCode};
                if (isInvoice) invoiceEvent = InvoiceCodeAdopted{row.entityId, remote, answer.remoteCode};
            }
            queue().markSynced(row.id);
        });
        ++pass.pushed;
        // Sent after the transaction, so a listener that reads the document finds the adopted id
        // and code.
        if (orderEvent) emit events().orderCodeAdopted(*orderEvent);
        if (invoiceEvent) emit events().invoiceCodeAdopted(*invoiceEvent);
        co_return;
    }
    // The id is taken on the server, so document and row move to a new one together. The row is
    // behind the page position now and goes up in a later pass, hence earlierUnsent.
    if (answer.duplicateId && !atLimit) {
        document.id = _deps.genId();
        adoption.reassignSyncEntityId(row.id, document.id, OrderJsonDto::encodeToString(document));
        ++pass.requeued;
        pass.earlierUnsent = true;
        co_return;
    }
    if (answer.duplicateCode && !atLimit) {
        // The server's own codes are asked first. If they give none, the local counter jumps by
        // the number of earlier attempts: with 2 attempts it skips 99 and takes the next code.
        std::optional<QString> code = co_await reseedCodeFromServer(document.locationId, isInvoice, identity);
        if (!code) {
            const std::int64_t token = co_await _deps.posTokenOf();
            code = _deps.codes.next(isInvoice, document.locationId, token, collisionSkip(row.attempts));
        }
        document.code = code;
        adoption.reassignSyncCode(row.id, *code, OrderJsonDto::encodeToString(document));
        ++pass.requeued;
        pass.earlierUnsent = true;
        co_return;
    }
    QString reason;
    // Reached with a collision just when the limit is met. Trying again would collide again, so
    // the failure is not retriable.
    if (answer.duplicateId || answer.duplicateCode) {
        reason = answer.duplicateId ? QStringLiteral("pos_error_duplicate_id_persists")
                                    : QStringLiteral("pos_error_duplicate_code_persists");
        fail(row, reason, false);
    } else {
        const QString message = answer.message.value_or(QString());
        const auto noRight = co_await noSaleRightReason(row, message, pass.newInvoice);
        reason = noRight ? *noRight : (message.isEmpty() ? QStringLiteral("unknown") : message);
        fail(row, reason, answer.retriable);
    }
    ++pass.failed;
    pass.lastReason = cleanReason(reason);
    pass.earlierUnsent = true;
}

// Turns a bare permission denial into one naming the store and the user, or returns none so that
// the caller keeps its own wording.
QCoro::Task<std::optional<QString>> SyncEngine::noSaleRightReason(const db::SyncQueueData& row, const QString& text,
                                                                  bool newInvoice) {
    if (text.trimmed() != kPermissionDenied) co_return std::nullopt;
    // The store of the queued row, which can differ from the one the terminal is signed in to now.
    const QString location = identityFor(row).locationId.trimmed();
    if (location.isEmpty()) co_return std::nullopt;
    // At the current store, a denial for a document that is not a new invoice may concern
    // something other than selling, so it keeps the general reason.
    if (location == _deps.identityOf().locationId && !newInvoice) co_return std::nullopt;
    std::optional<QString> name;
    if (_deps.locationNameOf) {
        // A failed name lookup must not hide the refusal being reported. pushRow also calls this
        // outside its try block, where an exception would break off the whole pass.
        try {
            name = co_await _deps.locationNameOf(location);
        } catch (...) {
            log::warn(log::tag::sync, QStringLiteral("location name lookup failed id=") + location,
                      exceptionText(std::current_exception()));
            name.reset();
        }
    }
    const QString shown = name && !name->isEmpty() ? *name : location;
    // The key stands before the dash and the details after it, parted by a bar:
    // "pos_error_no_sale_right_at_store — Main store|user1". Without a name the store's id is
    // shown.
    co_return QStringLiteral("pos_error_no_sale_right_at_store — ") + shown + u'|' + _deps.userNameOf();
}

}  // namespace vyk
