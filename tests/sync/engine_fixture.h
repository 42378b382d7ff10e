/*
 * Gives each test its own temporary database file and a sync engine wired to in-memory gateways.
 * Documents go in through queue(), which keeps the engine stopped while it writes the order and
 * its queue row; push() then starts the engine and waits for a drain, and rows(), rowOf() and
 * stored() read the result back from the database. The engine's callbacks capture the fixture, so
 * an engine must be stopped before the fixture goes away; TearDown does this for the one held in
 * engine, and a test does it for others it makes.
 */
#pragma once

// A real database file, the engine on in-memory gateways, a settable clock
// and spread, and helpers to queue documents and read rows.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "core/transaction_code_generator.h"
#include "data/local/pos_database.h"
#include "data/local/sync_queue.h"
#include "data/local/sync_queue_table.h"
#include "data/remote/order_json_dto.h"
#include "data/repositories/local_order_repository.h"
#include "data/sync/customer_uploader.h"
#include "data/sync/sync_engine.h"
#include "data/sync/sync_hub.h"
#include "domain/log.h"
#include "memory_gateways.h"
#include "support/fake_event_loop.h"

namespace vyk::test {

// The result is dereferenced unchecked, so the parts must form a valid local time.
inline DateTime localAt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return *DateTime::local(y, mo, d, h, mi, s);
}

/// Every log line written while it lives, as "level tag: message".
class LogLines {
public:
    LogLines() {
        // The list is static and outlives each instance: without the clearing, lines from an
        // earlier test could satisfy has().
        lines().clear();
        log::setSink(&capture);
    }
    // Ends the capture for any other LogLines too, since they share one sink and one list. Keep a
    // single instance alive at a time.
    ~LogLines() { log::setSink(nullptr); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;
    static QStringList& lines() {
        static QStringList list;
        return list;
    }
    // Compares whole lines, so level, tag and message must all match; filter lines() to look for a
    // part.
    bool has(const QString& line) const { return lines().contains(line); }

private:
    static void capture(log::Level level, const QString& tag, const QString& message, const QString&) {
        // Indexed by the numeric value of log::Level, so the order here must follow the enum.
        static const char* names[] = {"debug", "info", "warn", "error"};
        lines().append(QString::fromUtf8(names[static_cast<int>(level)]) + u' ' + tag + QStringLiteral(": ") + message);
    }
};

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        engine = makeEngine();
    }
    void TearDown() override {
        // Null when the assertion in SetUp failed, as TearDown still runs then, or when a test has
        // reset it.
        if (engine) engine->stop();
    }

    // Neither starts nor keeps the engine; that is up to the caller. Two engines made here work on
    // the same database, gateways, clock and id counter.
    std::shared_ptr<SyncEngine> makeEngine() {
        SyncEngine::Dependencies deps;
        deps.database = database;
        deps.orders = orders;
        deps.invoices = invoices;
        deps.util = util;
        deps.sessions = sessions;
        // Copied now, unlike the values read through callbacks below: a test that sets customers
        // later must build a new engine. It is null by default.
        deps.customers = customers;
        deps.identityOf = [this] { return identity; };
        deps.userNameOf = [this] { return user; };
        deps.locationNameOf = [this](QString id) -> QCoro::Task<std::optional<QString>> {
            co_return storeNames.contains(id) ? std::optional<QString>(storeNames.value(id)) : std::nullopt;
        };
        deps.posTokenOf = []() -> QCoro::Task<std::int64_t> { co_return 7; };
        // Long enough that no interval run falls within a test. The two limits below are short, so
        // tests with a slow drain reach them quickly.
        deps.interval = std::chrono::hours(1);
        deps.quiesceLimit = std::chrono::milliseconds(200);
        deps.outcomeWait = std::chrono::milliseconds(300);
        deps.codes.prefix = [this](bool invoice, std::int64_t token) {
            const TransactionCodeGenerator generator(*database, token, [this] { return clock; });
            return invoice ? generator.invoicePrefix() : generator.orderPrefix();
        };
        deps.codes.next = [this](bool invoice, const QString& location, std::int64_t token, std::int64_t skip) {
            const TransactionCodeGenerator generator(*database, token, [this] { return clock; });
            return invoice ? generator.nextInvoiceCode(location, skip) : generator.nextOrderCode(location, skip);
        };
        // The counter belongs to the fixture, so ids run on across engines: NEW1, NEW2 and so on.
        deps.genId = [this] { return QStringLiteral("NEW%1").arg(++ids); };
        deps.clock = [this] { return clock; };
        deps.spread = [this] { return spread; };
        return SyncEngine::create(std::move(deps));
    }

    // Takes account and location from identity as it is now, so change identity before calling
    // this.
    SaleDocument document(const QString& id, const QString& code, const QString& sessionId = QStringLiteral("S1")) {
        return SaleDocument{.id = id,
                            .code = code,
                            .accountId = identity.accountId,
                            .accountNo = identity.accountNo,
                            .locationId = identity.locationId,
                            .sessionId = sessionId};
    }

    /// Saves and queues with the engine stopped, so no drain starts.
    void queue(const QString& syncType, SaleDocument doc) {
        // Remembered so that a running engine runs again afterwards and a stopped one stays
        // stopped.
        const bool wasStopped = engine->isStopped();
        engine->stop();
        LocalOrderRepository repository(*database, identity.accountId);
        // Holds doc by reference, so it saves the document as it stands when the engine calls it
        // during the enqueue.
        const auto write = [&] { repository.save(doc); };
        // A sync type outside these four queues nothing and raises no error.
        if (syncType == SyncType::kInvoice) engine->enqueueInvoice(doc, write);
        if (syncType == SyncType::kOrder) engine->enqueueOrder(doc, write);
        if (syncType == SyncType::kOrderCancel) engine->enqueueOrderCancel(doc, write);
        if (syncType == SyncType::kInvoiceDelete) engine->enqueueInvoiceDelete(doc, write);
        if (!wasStopped) engine->start();
    }
    void queueSession(const QString& syncType, const QString& sessionId, const QString& cash) {
        const bool wasStopped = engine->isStopped();
        engine->stop();
        if (syncType == SyncType::kSessionOpen) engine->enqueueSessionOpen(sessionId, cash, {});
        if (syncType == SyncType::kSessionClose) engine->enqueueSessionClose(sessionId, cash, {});
        if (!wasStopped) engine->start();
    }

    // Starts the engine first, because a stopped one answers busy without draining. An error from
    // the drain is rethrown into the test; a drain that does not finish is recorded as a failure
    // and gives a default result.
    SyncPushResult push(bool drainAll = false, bool retryFailed = false) {
        engine->start();
        auto done = awaitTask(engine->pushPending(drainAll, retryFailed));
        EXPECT_TRUE(done.finished);
        if (done.error) std::rethrow_exception(done.error);
        return done.value.value_or(SyncPushResult{});
    }

    std::vector<db::SyncQueueData> rows() {
        return database->select<db::SyncQueueData>(database->syncQueue(),
                                                   {.orderBy = {database->syncQueue().column(u"id").asc()}});
    }
    db::SyncQueueData rowOf(const QString& syncType, const QString& entityId) {
        for (const auto& row : rows()) {
            if (row.syncType == syncType && row.entityId == entityId) return row;
        }
        // Thrown so that a missing row ends the test here instead of passing on a blank one.
        throw std::runtime_error("no such row");
    }
    // Looks the order up by id alone, whatever its account. No row gives nullopt.
    std::optional<SaleDocument> stored(const QString& id) {
        const auto found = database->rawSelect(QStringLiteral("SELECT payload FROM orders WHERE order_id = ?"), {id});
        if (found.empty()) return std::nullopt;
        return OrderJsonDto::decode(found.front().text(u"payload").value_or(QString()));
    }
    // Puts a queue row into a chosen state without the engine. Leaving out next sets
    // next_attempt_at to NULL.
    void shape(std::int64_t id, const QString& status, std::int64_t attempts,
               const std::optional<DateTime>& next = std::nullopt) {
        database->rawUpdate(
            QStringLiteral("UPDATE sync_queue SET sync_status = ?, attempts = ?, next_attempt_at = ? WHERE id = ?"),
            {status, attempts, next ? db::SqlValue(db::toEpochSeconds(*next)) : db::SqlValue(), id},
            {QStringLiteral("sync_queue")});
    }

    // Must stay ahead of database, whose path comes from it; members are also destroyed in
    // reverse, so the directory goes last.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
    std::shared_ptr<MemoryInvoiceGateway> invoices = std::make_shared<MemoryInvoiceGateway>();
    std::shared_ptr<MemoryOrderGateway> orders = std::make_shared<MemoryOrderGateway>();
    std::shared_ptr<MemoryUtilGateway> util = std::make_shared<MemoryUtilGateway>();
    std::shared_ptr<MemorySessionGateway> sessions = std::make_shared<MemorySessionGateway>();
    std::shared_ptr<CustomerUploader> customers;
    PosIdentity identity{QStringLiteral("X"), QStringLiteral("7"), QStringLiteral("L"), QStringLiteral("T1")};
    QString user = QStringLiteral("a");
    QHash<QString, QString> storeNames;
    // Stands still until a test moves it, which lets a back-off be compared exactly.
    DateTime clock = localAt(2025, 1, 31, 8, 0, 0);
    // With 0 the first back-off is exactly 10 seconds.
    double spread = 0;
    int ids = 0;
    std::shared_ptr<SyncEngine> engine;
};

}  // namespace vyk::test
