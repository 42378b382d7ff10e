#pragma once

// A table-order store in front of a real one that can play an unreachable
// LAN server or hold its reads and saves for a while.

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

#include <QCoro/QCoroTimer>

#include "domain/table_order/table_order_errors.h"
#include "domain/table_order/table_order_store.h"

namespace vyk::test {

class GatedStore : public TableOrderStore {
public:
    explicit GatedStore(std::shared_ptr<TableOrderStore> inner) : _inner(std::move(inner)) {}

    bool down = false;
    /// The paying write fails with a local error (the store's disk).
    bool finalizeFails = false;
    /// A serving terminal of an earlier version: the one-step writes (part
    /// payment, join, split) are unknown routes there.
    bool oneStepWritesUnknown = false;
    /// Joins and splits fail with a local error.
    bool tableWritesFail = false;
    std::chrono::milliseconds readDelay{0};
    /// A read's answer held this long after it was read: it arrives late.
    std::chrono::milliseconds readAnswerDelay{0};
    std::chrono::milliseconds saveDelay{0};
    /// The saves of one table's order held this long: a slow write of that
    /// order alone.
    QString slowTableId;
    std::chrono::milliseconds slowTableDelay{0};
    int saves = 0;
    int reads = 0;
    int savesRunning = 0;
    int mostSavesAtOnce = 0;
    /// The paying write is stored, but its answer never comes back.
    bool finalizeUnanswered = false;
    /// The next save of an open order is stored, but its answer never
    /// comes back.
    bool saveUnanswered = false;
    /// Runs as a join reaches the store: another terminal's change in between.
    std::function<void()> beforeJoin;
    /// Runs with what each read of a table found, before it is answered.
    std::function<void(const std::optional<SaleDocument>&)> afterRead;

    QCoro::Task<std::optional<SaleDocument>> findOpenByTable(QString tableId) override {
        ++reads;
        if (readDelay.count() > 0) co_await QCoro::sleepFor(readDelay);
        check();
        std::optional<SaleDocument> found = co_await _inner->findOpenByTable(tableId);
        if (readAnswerDelay.count() > 0) co_await QCoro::sleepFor(readAnswerDelay);
        if (afterRead) afterRead(found);
        co_return found;
    }
    QCoro::Task<SaleDocument> saveOpen(SaleDocument order) override {
        ++saves;
        ++savesRunning;
        mostSavesAtOnce = std::max(mostSavesAtOnce, savesRunning);
        if (saveDelay.count() > 0) co_await QCoro::sleepFor(saveDelay);
        if (!slowTableId.isEmpty() && order.tableId == slowTableId) co_await QCoro::sleepFor(slowTableDelay);
        --savesRunning;
        check();
        SaleDocument saved = co_await _inner->saveOpen(std::move(order));
        if (saveUnanswered) {
            saveUnanswered = false;
            throw LanServerUnreachable(QStringLiteral("10.0.0.9"), QStringLiteral("timed out"));
        }
        co_return saved;
    }
    QCoro::Task<SaleDocument> finalizePaid(SaleDocument order) override {
        check();
        if (finalizeFails) throw std::runtime_error("disk I/O error");
        SaleDocument paid = co_await _inner->finalizePaid(std::move(order));
        if (finalizeUnanswered) throw LanServerUnreachable(QStringLiteral("10.0.0.9"), QStringLiteral("timed out"));
        co_return paid;
    }
    QCoro::Task<PaidPart> finalizePart(SaleDocument paid, SaleDocument rest) override {
        check();
        checkRoute(QStringLiteral("qj/orders/payPart"));
        if (finalizeFails) throw std::runtime_error("disk I/O error");
        co_return co_await _inner->finalizePart(std::move(paid), std::move(rest));
    }
    QCoro::Task<SaleDocument> saveJoined(SaleDocument order, QString sourceId, std::int64_t sourceVersion) override {
        check();
        if (beforeJoin) beforeJoin();
        checkRoute(QStringLiteral("qj/orders/join"));
        if (tableWritesFail) throw std::runtime_error("disk I/O error");
        co_return co_await _inner->saveJoined(std::move(order), sourceId, sourceVersion);
    }
    QCoro::Task<SplitOrders> saveSplit(SaleDocument moved, SaleDocument rest) override {
        check();
        checkRoute(QStringLiteral("qj/orders/split"));
        if (tableWritesFail) throw std::runtime_error("disk I/O error");
        co_return co_await _inner->saveSplit(std::move(moved), std::move(rest));
    }
    QCoro::Task<void> remove(QString orderId, std::optional<std::int64_t> version) override {
        check();
        co_await _inner->remove(orderId, version);
    }
    Observable<std::set<QString>> occupiedTables() override { return _inner->occupiedTables(); }
    Observable<std::set<QString>> reservedTables() override { return _inner->reservedTables(); }
    Observable<std::set<QString>> printedTables() override { return _inner->printedTables(); }
    Observable<std::map<QString, OpenTableSummary>> openTableSummaries() override {
        return _inner->openTableSummaries();
    }

private:
    void check() const {
        if (down) throw LanServerUnreachable(QStringLiteral("10.0.0.9"), QStringLiteral("connection refused"));
    }
    void checkRoute(const QString& route) const {
        if (oneStepWritesUnknown) throw LanServerOutdated(QStringLiteral("10.0.0.9"), route);
    }
    std::shared_ptr<TableOrderStore> _inner;
};

}  // namespace vyk::test
