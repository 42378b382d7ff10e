#pragma once

// A real database file and upload engine (stopped, so queued rows stay) with a
// local table-order store of account "X", store "L".

#include <memory>
#include <vector>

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
