/*
 * Gives the status tests a whole application container in which only the edges are replaced: the
 * database is a temporary file and the gateways live in memory. The same gateway, database and log
 * objects are held by the fixture and handed to the container, so a test can script an answer or
 * insert a row and watch the application react. `SetUp` installs the log, builds the container and
 * signs the cashier in, in that order; `TearDown` stops the upload engine before it takes the
 * container and the log away. Helpers fill the queue either through the engine or directly in SQL.
 */
#pragma once

// A container on a throw-away database whose upload engine talks to
// in-memory gateways, with a signed-in cashier and the application log kept
// in memory.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/sync_providers.h"
#include "core/app_log.h"
#include "core/log_test_support.h"
#include "core/session.h"
#include "data/local/pos_database.h"
#include "data/repositories/local_order_repository.h"
#include "data/sync/sync_engine.h"
#include "domain/gateway/customer_upload_gateway.h"
#include "support/fake_event_loop.h"
#include "sync/memory_gateways.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {

// Only the user differs between two calls: "lan" gets the id "u-lan", while account, location and
// device stay the same. Tests about rows held for another user rely on that.
inline Session statusCashier(const QString& user = QStringLiteral("quanly")) {
    Session s;
    s.accountId = QStringLiteral("A1");
    s.accountNo = QStringLiteral("1001");
    s.userId = QStringLiteral("u-") + user;
    s.username = user;
    s.locationId = QStringLiteral("L1");
    s.deviceName = QStringLiteral("POS-1");
    return s;
}

class StatusFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the container, so lines written while it is being built are kept as
        // well.
        AppLog::install(sink);
        container = std::make_unique<ProviderContainer>(overrides());
        container->read(sessionProvider).set(statusCashier());
    }
    void TearDown() override {
        // The engine is stopped while the container and the database it works on still exist. The
        // provider may give no engine, hence the check.
        if (auto engine = container->read(syncEngineProvider)) engine->stop();
        container.reset();
        AppLog::reset();
    }

    std::vector<Override> overrides() {
        // The gateways are cast to their interfaces because the fields hold the in-memory types,
        // while the providers are given a pointer to the interface.
        std::vector<Override> all{
            databaseProvider.overrideWithValue(database),
            orderGatewayProvider.overrideWithValue(std::shared_ptr<OrderGateway>(orders)),
            invoiceGatewayProvider.overrideWithValue(std::shared_ptr<InvoiceGateway>(invoices)),
            utilGatewayProvider.overrideWithValue(std::shared_ptr<UtilGateway>(util)),
            posSessionGatewayProvider.overrideWithValue(std::shared_ptr<PosSessionGateway>(sessions)),
            customerUploadGatewayProvider.overrideWith([](const Ref&) -> std::shared_ptr<CustomerUploadGateway> {
                // Thrown by the builder function, so making this list does not fail; only building
                // that provider does.
                throw NoGatewayError("customerUploadGatewayProvider");
            })};
        for (auto& extra : extraOverrides) all.push_back(extra);
        return all;
    }

    /// Queues an invoice of the signed-in user without sending it.
    void queueInvoice(const QString& id, const QString& code, const QString& amount = QStringLiteral("125000")) {
        auto engine = container->read(syncEngineProvider);
        // Stopped first so the engine does not pick the row up while it is being written; it is
        // started again once the document and its row are in.
        engine->stop();
        SaleDocument doc{.id = id, .code = code, .accountId = QStringLiteral("A1"), .locationId = QStringLiteral("L1")};
        // The text must be a valid number, since the parsed value is used without a check.
        doc.amount = *Decimal::tryParse(amount);
        // Saving the document is handed to the engine as a callback, so the local copy and the
        // queue row are written through one call.
        engine->enqueueInvoice(doc, [&] { LocalOrderRepository(*database, QStringLiteral("A1")).save(doc); });
        engine->start();
    }

    /// Adds `count` waiting invoice rows of nobody in one statement.
    void insertWaitingRows(int count, const QString& status = QStringLiteral("PENDING"),
                           const QString& type = QStringLiteral("Invoice")) {
        // The counter starts at 1 and stops at `count`: 3 gives E1 to E3 with codes BL.1 to BL.3.
        // The starting row comes out in any case, so `count` should be at least 1. Numbers begin
        // again at 1 on each call, so two batches share ids and codes and differ only in status or
        // type.
        database->rawUpdate(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO sync_queue (sync_type, entity_id, payload, sync_status, attempts, created_at) "
                           "SELECT ?, 'E' || i, json_object('orderCode', 'BL.' || i, 'amount', '1000'), ?, 0, "
                           "strftime('%s', 'now') FROM n"),
            {std::int64_t(count), type, status}, {QStringLiteral("sync_queue")}, db::UpdateKind::Insert);
    }

    QStringList logLines() {
        // The flush hands over what the log still buffers, and the pump runs the loop so that it
        // has reached the sink before the lines are read.
        AppLog::flush();
        pump();
        return sink->lines();
    }
    bool logged(const QString& part) {
        for (const QString& line : logLines())
            if (line.contains(part)) return true;
        return false;
    }

    // Keeps the texts in English for the whole test; a test that needs another language opens a
    // scope of its own inside this one.
    LanguageScope english{QStringLiteral("en")};
    // Declared before the database because its path is used to open the file, and members are
    // destroyed in reverse order, so the fixture lets go of the database before the folder is
    // removed.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("status.sqlite")));
    std::shared_ptr<MemoryOrderGateway> orders = std::make_shared<MemoryOrderGateway>();
    std::shared_ptr<MemoryInvoiceGateway> invoices = std::make_shared<MemoryInvoiceGateway>();
    std::shared_ptr<MemoryUtilGateway> util = std::make_shared<MemoryUtilGateway>();
    std::shared_ptr<MemorySessionGateway> sessions = std::make_shared<MemorySessionGateway>();
    std::shared_ptr<testing::CapturingLogSink> sink = std::make_shared<testing::CapturingLogSink>();
    std::vector<Override> extraOverrides;  ///< set before SetUp
    std::unique_ptr<ProviderContainer> container;
};

}  // namespace vyk::test
