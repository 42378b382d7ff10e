/*
 * Checks how the engine queues rows, runs one drain at a time, stops, and tells a waiter what
 * became of an invoice. Many tests close a gate on an in-memory gateway to hold a drain midway,
 * act while it waits, then open the gate and await the held task. The row's status, the returned
 * SyncPushResult and the ping count show the effect; the ping count tells how many drains ran.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>

#include "engine_fixture.h"

namespace vyk::test {
namespace {

class EngineLifecycleTest : public EngineFixture {
protected:
    /// Starts a drain that stops at the ping until the gate opens.
    void startHeldDrain() {
        // Closed before the push: with gateways that answer at once the drain would be over when
        // pushPending returns, and there would be nothing to hold.
        util->gate.close();
        engine->start();
        // A QCoro task starts running when it is created, so the drain has already reached the
        // ping here. The task is kept for the test to await its result.
        heldDrain.emplace(engine->pushPending());
        ASSERT_TRUE(engine->events().drainInFlight());
    }
    /// Waits (bounded) for the drain in flight to end.
    void awaitDrainEnd() {
        // Only a drainFinished emitted after this point is seen. Call it while a drain is in
        // flight, or the wait runs to its limit and the check fails.
        auto ended = [](SyncHub* hub) -> QCoro::Task<void> { co_await qCoro(hub, &SyncHub::drainFinished); };
        EXPECT_TRUE(awaitTask(ended(&engine->events())).finished);
    }
    // Tests move the task out to await it; the optional itself stays filled until reset() or the
    // next emplace.
    std::optional<QCoro::Task<SyncPushResult>> heldDrain;
};

TEST_F(EngineLifecycleTest, EnqueueWritesOneRowPerKindAndEntityWithTheLocalWrite) {
    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.1")));
    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.1b")));
    const auto all = rows();
    // The second enqueue of I1 replaces the first row's payload, BL.1 by BL.1b, instead of adding
    // a row.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(OrderJsonDto::decode(all[0].payload).code, QStringLiteral("BL.1b"));
    EXPECT_EQ(all[0].ownerAccountId, QStringLiteral("X"));
    EXPECT_EQ(all[0].ownerUserName, QStringLiteral("a"));
    EXPECT_TRUE(stored(QStringLiteral("I1")).has_value());
}

TEST_F(EngineLifecycleTest, FailingLocalWriteLeavesNothingQueued) {
    engine->stop();
    SaleDocument doc = document(QStringLiteral("I1"), QStringLiteral("BL.1"));
    // The callback saves the order and only then throws. That both the order and the queue row are
    // missing afterwards shows that they are written in one transaction, which is rolled back.
    EXPECT_THROW(engine->enqueueInvoice(doc,
                                        [&] {
                                            LocalOrderRepository(*database, QStringLiteral("X")).save(doc);
                                            throw std::runtime_error("disk full");
                                        }),
                 std::runtime_error);
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(stored(QStringLiteral("I1")).has_value());
}

TEST_F(EngineLifecycleTest, EnqueueWithoutSignedInOwnerFailsBeforeWriting) {
    struct Case {
        QString account;
        QString user;
    };
    // One half of the owner is missing in each case, first the account, then the user name; either
    // gap alone must refuse the enqueue.
    for (const Case& c : {Case{QString(), QStringLiteral("a")}, Case{QStringLiteral("X"), QString()}}) {
        identity.accountId = c.account;
        user = c.user;
        bool wrote = false;
        SaleDocument doc = document(QStringLiteral("I1"), QStringLiteral("BL.1"));
        EXPECT_THROW(engine->enqueueInvoice(doc, [&] { wrote = true; }), SyncOwnerMissing);
        EXPECT_FALSE(wrote);
        EXPECT_THROW(engine->enqueueSessionOpen(QStringLiteral("S"), QStringLiteral("0"), [&] { wrote = true; }),
                     SyncOwnerMissing);
        EXPECT_FALSE(wrote);
    }
    EXPECT_TRUE(rows().empty());
}

TEST_F(EngineLifecycleTest, EnqueueKicksADrain) {
    // Enqueues directly below, since queue() would stop the engine first and no drain would be
    // kicked.
    engine->start();
    SaleDocument doc = document(QStringLiteral("I1"), QStringLiteral("BL.1"));
    engine->enqueueInvoice(doc, [&] { LocalOrderRepository(*database, QStringLiteral("X")).save(doc); });
    // The in-memory gateways answer at once: the kicked drain is already done.
    EXPECT_EQ(rowOf(SyncType::kInvoice, QStringLiteral("I1")).syncStatus, SyncStatus::kSuccess);
}

TEST_F(EngineLifecycleTest, BusyWhileADrainRunsOrAfterStop) {
    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.1")));
    startHeldDrain();
    // A second engine on the same database shares the guard.
    auto twin = makeEngine();
    twin->start();
    EXPECT_TRUE(awaitTask(twin->pushPending()).value->busy);
    EXPECT_TRUE(awaitTask(engine->pushPending()).value->busy);
    util->gate.open();
    // The busy answers above left the held drain alone: it still sends its one row and reports it.
    auto first = awaitTask(std::move(*heldDrain));
    EXPECT_EQ(first.value->pushed, 1);
    EXPECT_FALSE(engine->events().drainInFlight());

    engine->stop();
    // A stopped engine also answers busy, so busy alone does not prove that a drain is running.
    EXPECT_TRUE(awaitTask(engine->pushPending()).value->busy);
    twin->stop();
}

TEST_F(EngineLifecycleTest, ARowQueuedDuringADrainGoesUpRightAfterIt) {
    struct Case {
        const char* name;
        bool successorQueues;  ///< the provider rebuilt the engine while the drain ran
        bool serverDown;       ///< the row queued meanwhile meets an outage
    };
    const Case cases[] = {
        {"same engine", false, false},
        {"successor engine", true, false},
        {"outage keeps its back-off", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so what the last one left behind is cleared here: queue
        // rows, the stopped engine and the ping count.
        database->execute(QStringLiteral("DELETE FROM sync_queue"));
        engine = makeEngine();
        util->pings = 0;
        // The scripted answers go out in order: A1 is accepted, then A2 meets the outage. Without
        // the first entry the refusal would hit A1.
        if (c.serverDown) {
            invoices->documents.script.push_back([](const SaleDocument&) {
                return SaveResult{.ok = true, .remoteId = QStringLiteral("R-A1"), .remoteCode = QStringLiteral("A1")};
            });
            invoices->documents.script.push_back(refuse(QStringLiteral("pos_error_server_unavailable — HTTP 503")));
        }
        queue(SyncType::kInvoice, document(QStringLiteral("A1"), QStringLiteral("A1")));
        startHeldDrain();
        // Kept apart from engine, which goes on naming the holder of the drain even when a
        // successor queues A2.
        std::shared_ptr<SyncEngine> queuing = engine;
        if (c.successorQueues) {
            // Stopped while held at the ping, this engine's drain ends before its first row, so
            // the successor's drain has to send A1 as well as A2.
            engine->stop();
            queuing = makeEngine();
            queuing->start();
        }
        SaleDocument second = document(QStringLiteral("A2"), QStringLiteral("A2"));
        queuing->enqueueInvoice(second, [&] { LocalOrderRepository(*database, QStringLiteral("X")).save(second); });
        // The enqueue kicked a drain, but it met the held one, so the row has to wait, even when
        // another engine queued it.
        EXPECT_EQ(rowOf(SyncType::kInvoice, QStringLiteral("A2")).syncStatus, SyncStatus::kPending);

        util->gate.open();
        ASSERT_TRUE(awaitTask(std::move(*heldDrain)).finished);
        heldDrain.reset();
        // The next drain is already in flight when the held one has ended.
        for (int round = 0; round < 3 && engine->events().drainInFlight(); ++round) awaitDrainEnd();
        // Up to three further drains were waited for above; a chain of drains that kept starting
        // new ones would still be in flight.
        EXPECT_FALSE(engine->events().drainInFlight());

        EXPECT_EQ(rowOf(SyncType::kInvoice, QStringLiteral("A1")).syncStatus, SyncStatus::kSuccess);
        const auto queuedMeanwhile = rowOf(SyncType::kInvoice, QStringLiteral("A2"));
        // The follow-up drain tried A2 once, hence one attempt and a next attempt at clock plus 10
        // seconds. The row is still pending, yet its back-off must hold, so no third drain may
        // start for it.
        if (c.serverDown) {
            EXPECT_EQ(queuedMeanwhile.syncStatus, SyncStatus::kPending);
            EXPECT_EQ(queuedMeanwhile.attempts, 1);
            EXPECT_EQ(queuedMeanwhile.nextAttemptAt, clock.addSeconds(10));
        } else {
            EXPECT_EQ(queuedMeanwhile.syncStatus, SyncStatus::kSuccess);
        }
        EXPECT_EQ(util->pings, 2) << "one drain follows, and nothing follows it";
        if (queuing != engine) queuing->stop();
        engine->stop();
    }
}

TEST_F(EngineLifecycleTest, NoDrainFollowsWhenNothingWasQueuedDuringIt) {
    queue(SyncType::kInvoice, document(QStringLiteral("A1"), QStringLiteral("A1")));
    startHeldDrain();
    // A timer's kick meets the running drain: it adds no drain of its own.
    EXPECT_TRUE(awaitTask(engine->pushPending()).value->busy);
    util->gate.open();
    EXPECT_EQ(awaitTask(std::move(*heldDrain)).value->pushed, 1);
    EXPECT_FALSE(engine->events().drainInFlight());
    // One ping means one drain: a busy answer by itself asks for no follow-up, while a row queued
    // in the meantime does and would give two.
    EXPECT_EQ(util->pings, 1);
}

TEST_F(EngineLifecycleTest, QuiesceReturnsAtOnceWithoutADrainAndGivesUpOnASlowOne) {
    LogLines log;
    auto quiesce = [&]() -> QCoro::Task<int> {
        co_await engine->quiesce();
        co_return 0;
    };
    EXPECT_TRUE(awaitTask(quiesce()).finished);
    EXPECT_FALSE(log.has(QStringLiteral("warn sync: quiesce timed out, push may be cut short")));

    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.1")));
    // The gate stays closed, so this drain cannot end by itself. quiesce() waits out its 200 ms
    // limit, logs the warning and leaves the engine stopped.
    startHeldDrain();
    EXPECT_TRUE(awaitTask(quiesce()).finished);
    EXPECT_TRUE(log.has(QStringLiteral("warn sync: quiesce timed out, push may be cut short")));
    EXPECT_TRUE(engine->isStopped());
    // The cut-short drain ends on the stop flag before its first row.
    util->gate.open();
    EXPECT_EQ(awaitTask(std::move(*heldDrain)).value->pushed, 0);
}

TEST_F(EngineLifecycleTest, DrainOutlivingItsEngineFinishesOnLiveObjects) {
    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.1")));
    // The gate is on the invoice gateway, not the ping, so the drain is already sending I1 when
    // the engine stops. A row that far along is completed, unlike one a stopped drain has not
    // begun.
    invoices->documents.gate.close();
    engine->start();
    auto running = engine->pushPending();
    engine->stop();
    engine.reset();  // the provider let go of it
    invoices->documents.gate.open();
    auto done = awaitTask(std::move(running));
    ASSERT_TRUE(done.finished);
    EXPECT_EQ(done.value->pushed, 1);
    // The fixture has dropped its engine, yet the outcome still reaches the row, so the running
    // drain must itself keep alive what it uses.
    EXPECT_EQ(rowOf(SyncType::kInvoice, QStringLiteral("I1")).syncStatus, SyncStatus::kSuccess);
}

TEST_F(EngineLifecycleTest, ListenersOfTheDatabaseHearEnginesBuiltLater) {
    std::vector<InvoiceCodeAdopted> heard;
    // The hub belongs to the database, not to an engine, so one connection outlasts engine
    // changes. The lambda holds heard by reference and is not disconnected, so no drain may run
    // after the test body.
    QObject::connect(&SyncHub::of(*database), &SyncHub::invoiceCodeAdopted,
                     [&](const InvoiceCodeAdopted& event) { heard.push_back(event); });
    engine.reset();
    engine = makeEngine();
    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.1")));
    push();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].entityId, QStringLiteral("I1"));
}

TEST_F(EngineLifecycleTest, OutcomeOfAnAcceptedInvoice) {
    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.1")));
    // No push is made here: the wait below starts the drain that settles I1.
    engine->start();
    const auto outcome = awaitTask(engine->awaitServerInvoiceOutcome(QStringLiteral("I1")));
    ASSERT_TRUE(outcome.value->adopted);
    // The in-memory gateway's remote id is "R-" before the code, so BL.1 gives R-BL.1.
    EXPECT_EQ(outcome.value->adopted->remoteId, QStringLiteral("R-BL.1"));
    EXPECT_FALSE(outcome.value->failure);
}

TEST_F(EngineLifecycleTest, OutcomeOfARefusedInvoiceCarriesItsReason) {
    // Used up by the first save; its message must reach the waiter unchanged as the failure.
    invoices->documents.script.push_back(refuse(QStringLiteral("error_invoice_invalid"), false));
    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.1")));
    engine->start();
    const auto outcome = awaitTask(engine->awaitServerInvoiceOutcome(QStringLiteral("I1")));
    EXPECT_FALSE(outcome.value->adopted);
    EXPECT_EQ(outcome.value->failure, QStringLiteral("error_invoice_invalid"));
}

TEST_F(EngineLifecycleTest, OutcomeWhileOfflineHasNoVerdict) {
    util->online = false;
    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.1")));
    engine->start();
    const auto outcome = awaitTask(engine->awaitServerInvoiceOutcome(QStringLiteral("I1")));
    // Neither field set means no verdict yet, as opposed to a refusal, which fills failure. The
    // row stays pending for a later drain.
    EXPECT_FALSE(outcome.value->adopted);
    EXPECT_FALSE(outcome.value->failure);
    EXPECT_EQ(util->pings, 1);
    EXPECT_EQ(rowOf(SyncType::kInvoice, QStringLiteral("I1")).syncStatus, SyncStatus::kPending);
}

TEST_F(EngineLifecycleTest, AFailedDrainStartedByTheWaitPassesItsErrorToTheWaiter) {
    LogLines log;
    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.1")));
    engine->start();
    // The queue's table is gone from under the engine: the drain the wait
    // starts sends I1 but fails when it records the outcome, before it has
    // reached the awaited invoice.
    database->execute(QStringLiteral("ALTER TABLE sync_queue RENAME TO sync_queue_unreadable"));
    const auto waited = awaitTask(engine->awaitServerInvoiceCode(QStringLiteral("I2")));
    ASSERT_TRUE(waited.finished);
    EXPECT_TRUE(waited.error);
    EXPECT_FALSE(waited.value);
    // The guard must be released on failure too, or later drains on this database would find it
    // busy.
    EXPECT_FALSE(engine->events().drainInFlight());
    // The waiter has received the error, so it is not logged as a background failure as well.
    EXPECT_FALSE(log.has(QStringLiteral("warn sync: background push failed")));
}

TEST_F(EngineLifecycleTest, OutcomeGivesUpOnASlowDrainWithoutStartingAnother) {
    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.1")));
    startHeldDrain();
    // Joins the held drain, gives up after the 300 ms of outcomeWait and returns without a
    // verdict. The single ping below shows that it started no drain of its own.
    const auto outcome = awaitTask(engine->awaitServerInvoiceOutcome(QStringLiteral("I1")));
    ASSERT_TRUE(outcome.finished);
    EXPECT_FALSE(outcome.value->adopted);
    EXPECT_FALSE(outcome.value->failure);
    EXPECT_EQ(util->pings, 1);
    // The held drain still uses the fixture's gateways and clock, so it is brought to its end
    // before the test returns.
    util->gate.open();
    awaitTask(std::move(*heldDrain));
}

}  // namespace
}  // namespace vyk::test
