#include "lan/local_table_order_store.h"

#include "lan/table_order_write_thread.h"

#include <stdexcept>

#include "core/transaction_code_generator.h"
#include "data/local/customer_walk_in_lookup.h"
#include "data/local/orders_table.h"
#include "data/local/pos_database.h"
#include "data/remote/order_json_dto.h"
#include "data/sync/sync_engine.h"
#include "domain/log.h"
#include "domain/payment/walk_in_loan_rejected.h"
#include "domain/table_order/order_conflict.h"
#include "domain/table_order/table_order_errors.h"

namespace vyk {

namespace {

const QString kOpenStatus = QStringLiteral("OPEN");
const QString kPaid = QStringLiteral("1");
/// Bounds the written-order memo; the open orders of a floor fit well within.
constexpr qsizetype kWrittenLimit = 512;

/// A text as the order's text form gives it back: written as UTF-8, so an
/// unpaired surrogate comes back replaced.
std::optional<QString> textReadBack(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    return QString::fromUtf8(text->toUtf8());
}

/// What the stored text of an open save reads back as, for an order that
/// read back the same before the save: the text form writes and reads each
/// field on its own, so only the fields a save sets (status, token, code,
/// remote id, version, time) can read back otherwise, each as its own text
/// gives it back.
SaleDocument readBackOfOpenSave(SaleDocument order) {
    order.dispStatus = *textReadBack(order.dispStatus);
    order.code = textReadBack(order.code);
    order.remoteId = textReadBack(order.remoteId);
    if (order.updDttm) order.updDttm = DateTime::tryParse(order.updDttm->toIso8601());
    return order;
}

}  // namespace

LocalTableOrderStore::LocalTableOrderStore(std::shared_ptr<db::PosDatabase> database,
                                           std::shared_ptr<SyncEngine> engine, TokenSource posToken, QString accountId,
                                           QString locationId, Clock clock)
    : _database(std::move(database)),
      _engine(std::move(engine)),
      _posToken(std::move(posToken)),
      _accountId(std::move(accountId)),
      _locationId(std::move(locationId)),
      _clock(std::move(clock)),
      _feed(_database, _accountId, _locationId) {}

std::optional<SaleDocument> LocalTableOrderStore::findOpenByTableNow(const QString& tableId) {
    const auto& orders = _database->orders();
    const auto rows = _database->select<db::Order>(
        orders,
        {.where = orders.column(u"table_id").equals(tableId) && orders.column(u"disp_status").equals(kOpenStatus) &&
                  orders.column(u"account_id").equals(_accountId) && orders.column(u"location_id").equals(_locationId),
         .orderBy = {orders.column(u"upd_dttm").desc()},
         .limit = 1});
    if (rows.empty()) return std::nullopt;
    // The open orders' feed has most texts decoded already (a table opened
    // on the floor plan is one of them).
    if (const auto known = _feed.decodedAs(rows.front().orderId, rows.front().payload)) return *known;
    return OrderJsonDto::decode(rows.front().payload);
}

QCoro::Task<std::optional<SaleDocument>> LocalTableOrderStore::findOpenByTable(QString tableId) {
    co_return findOpenByTableNow(tableId);
}

void LocalTableOrderStore::requireEngine() const {
    if (!_engine) throw TableOrderUploadUnavailable();
}

void LocalTableOrderStore::checkOwnDocument(const SaleDocument& order) const {
    if (order.accountId != _accountId || order.locationId != _locationId) throw ForeignTableOrder(order.id);
}

std::optional<LocalTableOrderStore::StoredOrder> LocalTableOrderStore::checkWritable(const SaleDocument& order,
                                                                                     bool isSave) {
    checkOwnDocument(order);
    // The row's owner and state, and whether it still holds exactly the text
    // this store wrote last: that text is compared where it is stored rather
    // than read out whole, and read only when it must be decoded.
    const auto written = _written.constFind(order.id);
    const bool remembered = written != _written.cend();
    const auto rows = _database->rawSelect(
        QStringLiteral("SELECT account_id, location_id, disp_status, payload = ? AS unchanged FROM orders "
                       "WHERE order_id = ?"),
        {remembered ? db::SqlValue(written->payload) : db::SqlValue(), order.id});
    if (rows.empty()) {
        // A stored order without a row was removed elsewhere (joined into
        // another table, emptied by a split, paid to its last part or
        // cancelled): writing it again would put its lines back.
        if (order.version > 0) throw OrderConflict(OrderConflictKind::stale, std::nullopt);
        if (isSave && !order.tableId.isEmpty()) {
            auto taken = findOpenByTableNow(order.tableId);
            if (taken && taken->id != order.id) throw OrderConflict(OrderConflictKind::tableTaken, std::move(taken));
        }
        return std::nullopt;
    }
    const db::ResultRow& row = rows.front();
    // A row of another account or store is never overwritten.
    if (row.text(u"account_id") != _accountId || row.text(u"location_id") != _locationId)
        throw ForeignTableOrder(order.id);
    if (row.text(u"disp_status") != kOpenStatus)
        throw OrderConflict(OrderConflictKind::finalized, OrderJsonDto::decode(storedPayload(order.id)));
    if (remembered && row.integer(u"unchanged") == 1) {
        if (written->stored.version != order.version)
            throw OrderConflict(OrderConflictKind::stale, OrderJsonDto::decode(storedPayload(order.id)));
        return written->stored;
    }
    SaleDocument decoded = OrderJsonDto::decode(storedPayload(order.id));
    if (decoded.version != order.version) throw OrderConflict(OrderConflictKind::stale, std::move(decoded));
    return StoredOrder{decoded.version, decoded.remoteId};
}

QString LocalTableOrderStore::storedPayload(const QString& orderId) {
    const auto rows = _database->rawSelect(QStringLiteral("SELECT payload FROM orders WHERE order_id = ?"), {orderId});
    return rows.empty() ? QString() : rows.front().text(u"payload").value_or(QString());
}

std::optional<AttemptStored> LocalTableOrderStore::repeatOf(const QString& attemptId, const SaleDocument& order) {
    checkOwnDocument(order);
    return storedByAttempt(*_database, attemptId, order.id);
}

QString LocalTableOrderStore::upsert(SaleDocument& order) {
    const DateTime now = _clock();
    order.updDttm = now;
    const QString payload = OrderJsonDto::encodeToString(order);
    db::OrdersCompanion row =
        db::OrdersCompanion::insert(order.id, order.accountId, order.accountNo, order.locationId, payload);
    row.orderCode = order.code;
    row.storeId = order.storeId;
    row.customerId = order.customerId;
    row.customerName = order.customerName;
    row.tableId = order.tableId;
    row.dispStatus = order.dispStatus;
    row.paymentStatus = order.paymentStatus;
    row.paymentType = order.paymentType;
    row.updDttm = std::optional<DateTime>(now);
    _database->insertOrUpdate(_database->orders(), row);
    rememberWritten(order, payload);
    return payload;
}

void LocalTableOrderStore::rememberWritten(const SaleDocument& order, QString payload) {
    if (order.dispStatus != kOpenStatus) {
        _written.remove(order.id);
        return;
    }
    if (_written.size() >= kWrittenLimit && !_written.contains(order.id)) _written.clear();
    // The remote id as the text gives it back: JSON carries UTF-8 only.
    std::optional<QString> remoteId;
    if (order.remoteId) remoteId = QString::fromStdString(order.remoteId->toStdString());
    // A write rolled back later leaves this entry behind harmlessly: the row
    // then holds other text, and the entry is not used.
    _written.insert(order.id, {std::move(payload), {order.version, std::move(remoteId)}});
}

SaleDocument LocalTableOrderStore::saveOpenIn(SaleDocument order, std::int64_t posToken, QString& payload,
                                              std::shared_ptr<const SaleDocument>& decoded, TextForm form) {
    const std::optional<StoredOrder> stored = checkWritable(order, true);
    if (!order.code) {
        order.posToken = posToken;
        order.code = TransactionCodeGenerator(*_database, posToken, _clock).nextOrderCode(order.locationId);
    }
    if (!order.remoteId || order.remoteId->isEmpty()) order.remoteId = stored ? stored->remoteId : std::nullopt;
    ++order.version;
    _engine->enqueueEncodedOrder(order, [&] { return payload = upsert(order); });
    decoded = decodeForListener(order, payload, form);
    return order;
}

SaleDocument LocalTableOrderStore::saveOpenWith(SaleDocument order, std::int64_t posToken, TextForm form) {
    requireEngine();
    QString payload;
    std::shared_ptr<const SaleDocument> decoded;
    _database->transaction([&] { order = saveOpenIn(std::move(order), posToken, payload, decoded, form); });
    tellWritten(order, payload, std::move(decoded));
    return order;
}

QCoro::Task<SaleDocument> LocalTableOrderStore::saveOpen(SaleDocument order) {
    requireEngine();
    std::int64_t posToken = order.posToken;
    if (!order.code) posToken = co_await _posToken();
    if (!_writeThread) co_return saveOpenWith(std::move(order), posToken);
    // Only copies past the await: the caller holds this store meanwhile.
    std::shared_ptr<TableOrderWriteThread> thread = _writeThread;
    std::shared_ptr<SyncEngine> engine = _engine;
    const SyncOwner owner = engine->queueOwner();
    if (!owner.isComplete()) throw SyncOwnerMissing();
    engine->settleBeforeQueuedElsewhere();
    TableOrderWriteThread::Saved saved = co_await thread->saveOpen(std::move(order), posToken, owner, _clock());
    adoptWrittenElsewhere(saved.writes);
    engine->queuedElsewhere();
    co_return std::move(saved.order);
}

SaleDocument LocalTableOrderStore::finalizePaidIn(SaleDocument order, std::int64_t posToken, QString& payload) {
    checkWritable(order, false);
    if (db::WalkInCustomerLookup(*_database).isWalkInLoanDoc(order)) {
        log::warn(log::tag::lan,
                  QStringLiteral("walk-in loan rejected order=%1 loan=%2").arg(order.id, order.loanAmount.toString()));
        throw WalkInLoanRejected(order.loanAmount);
    }
    ++order.version;
    order.dispStatus = kPaid;
    order.refTransactionCode = order.code;
    order.originOrderCode = order.code;
    order.remoteId.reset();
    order.posToken = posToken;
    order.code = TransactionCodeGenerator(*_database, posToken, _clock).nextInvoiceCode(order.locationId);
    _engine->enqueueInvoice(order, [&] { payload = upsert(order); });
    return order;
}

SaleDocument LocalTableOrderStore::finalizePaidWith(SaleDocument order, std::int64_t posToken,
                                                    const QString& attemptId) {
    requireEngine();
    QString payload;
    _database->transaction([&] {
        if (std::optional<AttemptStored> repeat = repeatOf(attemptId, order)) {
            order = std::move(repeat->order);
            return;
        }
        order = finalizePaidIn(std::move(order), posToken, payload);
        keepAttempt(*_database, attemptId, order.id, payload, std::nullopt, _clock());
    });
    // A repeat wrote nothing.
    if (!payload.isEmpty()) tellWritten(order, payload);
    return order;
}

PaidPart LocalTableOrderStore::finalizePartWith(SaleDocument paid, SaleDocument rest, std::int64_t posToken,
                                                const QString& attemptId) {
    requireEngine();
    if (paid.id == rest.id) throw std::invalid_argument("the paid part needs an order of its own");
    const QString restId = rest.id;
    PaidPart part;
    QString invoicePayload;
    QString restPayload;
    std::shared_ptr<const SaleDocument> restDecoded;
    bool removed = false;
    bool repeated = false;
    // One transaction: a refused or failed write of either rolls back both,
    // so the lines are never off the table without their invoice.
    _database->transaction([&] {
        if (std::optional<AttemptStored> repeat = repeatOf(attemptId, paid)) {
            part = {.invoice = std::move(repeat->order), .rest = std::move(repeat->rest)};
            repeated = true;
            return;
        }
        part.invoice = finalizePaidIn(std::move(paid), posToken, invoicePayload);
        if (rest.details.empty()) {
            removed = removeEmptiedIn(rest);
        } else {
            part.rest = saveOpenIn(std::move(rest), posToken, restPayload, restDecoded);
        }
        keepAttempt(*_database, attemptId, part.invoice.id, invoicePayload,
                    part.rest ? std::optional<QString>(restPayload) : std::nullopt, _clock());
    });
    if (repeated) return part;
    tellWritten(part.invoice, invoicePayload);
    if (part.rest) tellWritten(*part.rest, restPayload, std::move(restDecoded));
    if (removed) tellRemoved(restId);
    return part;
}

SaleDocument LocalTableOrderStore::saveJoinedWith(SaleDocument order, const QString& sourceId,
                                                  std::int64_t sourceVersion, std::int64_t posToken,
                                                  const QString& attemptId) {
    requireEngine();
    if (order.id == sourceId) throw std::invalid_argument("an order cannot be joined with itself");
    QString payload;
    std::shared_ptr<const SaleDocument> decoded;
    bool repeated = false;
    // One transaction: a refused or failed write of either rolls back both,
    // so the joined lines are never on both tables.
    _database->transaction([&] {
        if (std::optional<AttemptStored> repeat = repeatOf(attemptId, order)) {
            order = std::move(repeat->order);
            repeated = true;
            return;
        }
        order = saveOpenIn(std::move(order), posToken, payload, decoded);
        // Gone meanwhile (paid or cancelled elsewhere): its lines must not
        // be billed here a second time.
        if (!removeIn(sourceId, sourceVersion)) throw OrderConflict(OrderConflictKind::stale, std::nullopt);
        keepAttempt(*_database, attemptId, order.id, payload, std::nullopt, _clock());
    });
    if (repeated) return order;
    tellWritten(order, payload, std::move(decoded));
    tellRemoved(sourceId);
    return order;
}

QCoro::Task<SaleDocument> LocalTableOrderStore::saveJoined(SaleDocument order, QString sourceId,
                                                           std::int64_t sourceVersion) {
    requireEngine();
    std::int64_t posToken = order.posToken;
    if (!order.code) posToken = co_await _posToken();
    co_return saveJoinedWith(std::move(order), sourceId, sourceVersion, posToken);
}

SplitOrders LocalTableOrderStore::saveSplitWith(SaleDocument moved, SaleDocument rest, std::int64_t posToken,
                                                const QString& attemptId) {
    requireEngine();
    if (moved.id == rest.id) throw std::invalid_argument("the moved lines need an order of their own");
    const QString restId = rest.id;
    SplitOrders split;
    QString movedPayload;
    QString restPayload;
    std::shared_ptr<const SaleDocument> movedDecoded;
    std::shared_ptr<const SaleDocument> restDecoded;
    bool removed = false;
    bool repeated = false;
    // One transaction: a refused or failed write of either rolls back both,
    // so the moved lines are never on both tables.
    _database->transaction([&] {
        if (std::optional<AttemptStored> repeat = repeatOf(attemptId, moved)) {
            split = {.moved = std::move(repeat->order), .rest = std::move(repeat->rest)};
            repeated = true;
            return;
        }
        split.moved = saveOpenIn(std::move(moved), posToken, movedPayload, movedDecoded);
        if (rest.details.empty()) {
            removed = removeEmptiedIn(rest);
        } else {
            split.rest = saveOpenIn(std::move(rest), posToken, restPayload, restDecoded);
        }
        keepAttempt(*_database, attemptId, split.moved.id, movedPayload,
                    split.rest ? std::optional<QString>(restPayload) : std::nullopt, _clock());
    });
    if (repeated) return split;
    tellWritten(split.moved, movedPayload, std::move(movedDecoded));
    if (split.rest) tellWritten(*split.rest, restPayload, std::move(restDecoded));
    if (removed) tellRemoved(restId);
    return split;
}

QCoro::Task<SplitOrders> LocalTableOrderStore::saveSplit(SaleDocument moved, SaleDocument rest) {
    requireEngine();
    const std::int64_t posToken = co_await _posToken();
    co_return saveSplitWith(std::move(moved), std::move(rest), posToken);
}

QCoro::Task<PaidPart> LocalTableOrderStore::finalizePart(SaleDocument paid, SaleDocument rest) {
    requireEngine();
    const std::int64_t posToken = co_await _posToken();
    co_return finalizePartWith(std::move(paid), std::move(rest), posToken);
}

QCoro::Task<SaleDocument> LocalTableOrderStore::finalizePaid(SaleDocument order) {
    requireEngine();
    const std::int64_t posToken = co_await _posToken();
    co_return finalizePaidWith(std::move(order), posToken);
}

bool LocalTableOrderStore::removeIn(const QString& orderId, std::optional<std::int64_t> version) {
    const auto& orders = _database->orders();
    const auto row =
        _database->selectSingleOrNone<db::Order>(orders, {.where = orders.column(u"order_id").equals(orderId)});
    if (!row) return false;
    if (row->accountId != _accountId || row->locationId != _locationId) throw ForeignTableOrder(orderId);
    SaleDocument stored = OrderJsonDto::decode(row->payload);
    // A paid order stays: it is the invoice's local record.
    if (row->dispStatus != kOpenStatus) throw OrderConflict(OrderConflictKind::finalized, std::move(stored));
    if (version && stored.version != *version) throw OrderConflict(OrderConflictKind::stale, std::move(stored));
    requireEngine();
    _engine->enqueueOrderCancel(stored, [&] {
        _database->deleteWhere(orders, orders.column(u"order_id").equals(orderId));
        _written.remove(orderId);
    });
    return true;
}

bool LocalTableOrderStore::removeEmptiedIn(const SaleDocument& rest) {
    if (removeIn(rest.id, rest.version)) return true;
    // Stored once and gone now: removed elsewhere, its lines with it.
    if (rest.version > 0) throw OrderConflict(OrderConflictKind::stale, std::nullopt);
    return false;
}

void LocalTableOrderStore::removeNow(const QString& orderId, std::optional<std::int64_t> version) {
    bool removed = false;
    _database->transaction([&] { removed = removeIn(orderId, version); });
    if (removed) tellRemoved(orderId);
}

void LocalTableOrderStore::tellRemoved(const QString& orderId) {
    if (_writeListener) _writeListener(WrittenTableOrder{.orderId = orderId, .payload = {}, .order = {}});
}

std::shared_ptr<const SaleDocument> LocalTableOrderStore::decodeForListener(const SaleDocument& order,
                                                                             const QString& payload, TextForm form) {
    if (!_writeListener) return nullptr;
    // Before the commit: its notice runs the feed's read, which finds it.
    auto decoded = std::make_shared<const SaleDocument>(form == TextForm::readsBackSame
                                                            ? readBackOfOpenSave(order)
                                                            : OrderJsonDto::decode(payload));
    _feed.remember(order.id, payload, decoded);
    return decoded;
}

void LocalTableOrderStore::tellWritten(const SaleDocument& order, const QString& payload,
                                       std::shared_ptr<const SaleDocument> decoded) {
    if (!_writeListener) return;
    // Decoded from the stored text here, on the writer's thread: exactly the
    // document a later read of the row gives.
    if (!decoded) decoded = std::make_shared<const SaleDocument>(OrderJsonDto::decode(payload));
    _writeListener(WrittenTableOrder{.orderId = order.id, .payload = payload, .order = std::move(decoded)});
}

void LocalTableOrderStore::adoptWrittenElsewhere(const std::vector<WrittenTableOrder>& writes) {
    if (writes.empty()) return;
    std::vector<OpenOrderFeed::StoredElsewhere> stored;
    stored.reserve(writes.size());
    for (const WrittenTableOrder& write : writes) {
        if (write.order && write.order->dispStatus == kOpenStatus) {
            rememberWritten(*write.order, write.payload);
        } else {
            _written.remove(write.orderId);
        }
        stored.push_back({write.orderId, write.payload, write.order});
    }
    // The open orders' listeners get the new rows by id; the notice below
    // then tells every other watcher of these tables.
    _feed.patch(stored);
    _database->changedElsewhere({_database->orders().sqlName(), _database->syncQueue().sqlName(),
                                 _database->transactionCodes().sqlName()});
}

QCoro::Task<void> LocalTableOrderStore::remove(QString orderId, std::optional<std::int64_t> version) {
    removeNow(orderId, version);
    co_return;
}

Observable<std::set<QString>> LocalTableOrderStore::occupiedTables() {
    return _feed.rows().map([](const OpenOrderRows& rows) {
        std::set<QString> tables;
        for (const OpenOrderRow& row : *rows) tables.insert(row.tableId);
        return tables;
    });
}

Observable<std::set<QString>> LocalTableOrderStore::reservedTables() {
    return _feed.rows().map([clock = _clock](const OpenOrderRows& rows) {
        const DateTime now = clock();
        std::set<QString> tables;
        for (const OpenOrderRow& row : *rows)
            if (row.order->checkinDate && *row.order->checkinDate > now) tables.insert(row.tableId);
        return tables;
    });
}

Observable<std::set<QString>> LocalTableOrderStore::printedTables() {
    return _feed.rows().map([](const OpenOrderRows& rows) {
        std::set<QString> tables;
        for (const OpenOrderRow& row : *rows)
            if (row.order->provisionalPrintedAt) tables.insert(row.tableId);
        return tables;
    });
}

Observable<std::map<QString, OpenTableSummary>> LocalTableOrderStore::openTableSummaries() {
    return _feed.rows().map([](const OpenOrderRows& rows) {
        std::map<QString, OpenTableSummary> summaries;
        for (const OpenOrderRow& row : *rows) summaries[row.tableId] = OpenTableSummary::fromOrder(*row.order);
        return summaries;
    });
}

}  // namespace vyk
