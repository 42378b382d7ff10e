#pragma once

// A real database file and upload engine (stopped, so queued rows stay) with a
// local table-order store of account "X", store "L".

#include <memory>
#include <vector>

#include "data/local/sync_queue.h"
#include "domain/table_order/order_conflict.h"
#include "lan/local_table_order_store.h"
#include "sync/engine_fixture.h"

namespace vyk::test {

class TableOrderFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine->stop();
    }

    std::shared_ptr<LocalTableOrderStore> makeStore(const QString& account = QStringLiteral("X"),
                                                    const QString& location = QStringLiteral("L")) {
        return std::make_shared<LocalTableOrderStore>(
            database, engine,
            [this]() -> QCoro::Task<std::int64_t> {
                ++tokenReads;
                co_return 7;
            },
            account, location, [this] { return clock; });
    }

    SaleDocument tableOrder(const QString& id, const QString& table) {
        SaleDocument order = document(id, QString());
        order.code.reset();
        order.tableId = table;
        order.dispStatus = QStringLiteral("OPEN");
        return order;
    }

    static QCoro::Task<bool> finished(QCoro::Task<void> task) {
        co_await task;
        co_return true;
    }
    void run(QCoro::Task<void>&& task) { run(finished(std::move(task))); }

    template <typename T>
    T run(QCoro::Task<T>&& task) {
        auto done = awaitTask(std::move(task));
        EXPECT_TRUE(done.finished);
        if (done.error) std::rethrow_exception(done.error);
        return std::move(*done.value);
    }

    /// One of each write a client sends again while it gets no answer, their
    /// tables saved open by `store`: a payment (T1), a part payment of T2, a
    /// join of T4 into T3, and a split of T5 to T6.
    struct RepeatableWrites {
        SaleDocument paying;
        SaleDocument part;
        SaleDocument rest;
        SaleDocument joined;
        SaleDocument source;
        SaleDocument moved;
        SaleDocument left;
    };
    template <typename Store>
    RepeatableWrites repeatableWrites(Store& store) {
        const auto line = [](const char* id, int quantity) {
            return SaleLine{.id = QString::fromLatin1(id), .productId = QStringLiteral("P"), .quantity = quantity};
        };
        const auto openWith = [&](const char* id, const char* table, std::vector<SaleLine> lines) {
            SaleDocument order = tableOrder(QString::fromLatin1(id), QString::fromLatin1(table));
            order.details = std::move(lines);
            order.amount = Decimal(10 * static_cast<int>(order.details.size()));
            return run(store.saveOpen(order));
        };
        RepeatableWrites writes;
        writes.paying = openWith("O1", "T1", {line("a", 2)});
        writes.paying.payAmount = writes.paying.amount;
        writes.paying.paymentByCash = Decimal(50);
        writes.paying.changeAmount = Decimal(40);
        writes.paying.paymentStatus = QStringLiteral("1");
        writes.paying.sessionId = QStringLiteral("W1");

        writes.rest = openWith("O2", "T2", {line("b", 3)});
        writes.rest.details.front().quantity = 2;
        writes.part = tableOrder(QStringLiteral("C1"), QStringLiteral("T2"));
        writes.part.details = {line("c", 1)};
        writes.part.code = QStringLiteral("DH.C1");
        writes.part.paymentStatus = QStringLiteral("1");

        writes.joined = openWith("O3", "T3", {line("e", 1)});
        writes.source = openWith("O4", "T4", {line("f", 1)});
        writes.joined.details.insert(writes.joined.details.begin(), writes.source.details.begin(),
                                     writes.source.details.end());

        writes.left = openWith("O5", "T5", {line("h", 2), line("i", 1)});
        writes.moved = tableOrder(QStringLiteral("M1"), QStringLiteral("T6"));
        writes.moved.details = {writes.left.details.back()};
        writes.left.details.pop_back();
        return writes;
    }
    /// The tables as the writes of repeatableWrites left them, each once.
    template <typename Store>
    void expectRepeatableWritesDoneOnce(Store& store) {
        EXPECT_EQ(run(store.findOpenByTable(QStringLiteral("T2")))->details.front().quantity, Decimal(2));
        EXPECT_EQ(run(store.findOpenByTable(QStringLiteral("T3")))->details.size(), 2u);
        EXPECT_FALSE(run(store.findOpenByTable(QStringLiteral("T4"))));
        EXPECT_EQ(run(store.findOpenByTable(QStringLiteral("T5")))->details.size(), 1u);
        EXPECT_EQ(run(store.findOpenByTable(QStringLiteral("T6")))->details.size(), 1u);
        EXPECT_EQ(queued(SyncType::kInvoice), 2);
    }

    int queued(const QString& syncType) {
        int count = 0;
        for (const auto& row : rows()) count += row.syncType == syncType ? 1 : 0;
        return count;
    }

    int tokenReads = 0;
};

/// Saves `count` copies of `order` (guests 1, 2, …) handed over one after
/// another without waiting in between, then awaits each: "v<version> guests
/// <n>" for a stored one, "stale" for one refused as out of date.
template <typename Store>
QCoro::Task<std::vector<QString>> saveCopiesTogether(std::shared_ptr<Store> store, SaleDocument order, int count) {
    std::vector<QCoro::Task<SaleDocument>> saves;
    for (int i = 0; i < count; ++i) {
        order.numOfGuest = i + 1;
        saves.push_back(store->saveOpen(order));
    }
    std::vector<QString> outcomes;
    for (auto& save : saves) {
        try {
            const SaleDocument saved = co_await save;
            outcomes.push_back(QStringLiteral("v%1 guests %2").arg(saved.version).arg(saved.numOfGuest));
        } catch (const OrderConflict&) {
            outcomes.push_back(QStringLiteral("stale"));
        }
    }
    co_return outcomes;
}

}  // namespace vyk::test
