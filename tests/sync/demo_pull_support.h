/*
 * Wires a master data pull to a database file in a temporary directory and offers the steps that
 * the demo store tests share. A test registers for a token, makes the sync, pulls everything, and
 * keeps the returned product count as the baseline for the blank reply check. Building an invoice
 * needs the pull first, because it sells a product from the local table. The database and
 * promotion engine are shared with the sync, so the checks read directly what the pull left.
 */
#pragma once

// The master pull as the application wires it, into a temporary database
// file, and the checks the demo-store pull tests of every back end share.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>

#include "core/default_customer.h"
#include "data/local/pos_database.h"
#include "data/sync/master_data_sync.h"
#include "domain/exception_text.h"
#include "domain/gateway/invoice_gateway.h"
#include "domain/gateway/pos_token_gateway.h"
#include "domain/promotion/promotion_engine.h"
#include "support/demo/demo_older_documents.h"
#include "support/demo/demo_store.h"
#include "support/fake_event_loop.h"
#include "support/fake_web_service.h"

namespace vyk::test {

class DemoPull {
public:
    DemoPull() : database(std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")))) {}

    std::shared_ptr<MasterDataSync> makeSync(std::shared_ptr<MasterDataGateway> gateway, const PosIdentity& identity,
                                             bool serverLookups = true) {
        MasterDataSync::Dependencies deps;
        deps.database = database;
        deps.gateway = std::move(gateway);
        deps.promotions = engine;
        // The identity is copied, so the sync keeps the one it was made with, whatever the test
        // does to its own later.
        deps.identityOf = [identity] { return identity; };
        // Holds its own shared pointer to the database instead of `this`, which keeps the database
        // alive as long as the callback.
        deps.keepWalkInCustomer = [db = database](const QString& accountId, const Customer& customer) {
            DefaultCustomer::storeFromServer(*db, accountId, customer);
        };
        deps.serverLookups = serverLookups;
        return MasterDataSync::create(std::move(deps));
    }

    // The query must name its result n and return at least one row, as front() needs one; COUNT(*)
    // does. A value that is not an integer gives -1, which no real count can be.
    std::int64_t count(const QString& sql) { return database->rawSelect(sql).front().integer(u"n").value_or(-1); }

    /// Two terminals of one store get two tokens; gives the first (0 on failure).
    std::int64_t registerTwoTerminals(PosTokenGateway& enrol, const PosIdentity& identity) {
        // Both terminals carry the same name and differ only in the serial, so the serial is what
        // has to earn the second token.
        const PosDevice first{.posSerial = QStringLiteral("SER-A"), .posName = QStringLiteral("POS"), .posType = {}};
        const PosDevice second{.posSerial = QStringLiteral("SER-B"), .posName = QStringLiteral("POS"), .posType = {}};
        const auto a = awaitTask(enrol.registerPos(identity, first, {}, QStringLiteral("owner"))).value;
        const auto b = awaitTask(enrol.registerPos(identity, second, {}, QStringLiteral("owner"))).value;
        EXPECT_TRUE(a && b);
        // EXPECT does not stop the run, so this guards the dereferences below.
        if (!a || !b) return 0;
        EXPECT_NE(*a, *b);
        return *a;
    }

    /// A full pull fills products, customers, tables and promotions; gives the
    /// number of products.
    std::int64_t pullEverything(MasterDataSync& sync) {
        const auto full = awaitTask(sync.syncAll(true), std::chrono::seconds(60));
        EXPECT_TRUE(full.value) << exceptionText(full.error).toStdString();
        const std::int64_t products = count(QStringLiteral("SELECT COUNT(*) AS n FROM products"));
        // Lower bounds show that the tables were filled without tying the test to the exact
        // contents of the seed.
        EXPECT_GT(products, 20);
        EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) AS n FROM customers")), 50);
        EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) AS n FROM dining_tables")), 0);
        // Read from the engine and not from a table: the pull must also hand the promotions over
        // to it.
        EXPECT_FALSE(engine->promotions().empty());
        return products;
    }

    /// A blank catalogue reply at `byDate` on a full pull reports no count:
    /// nothing is swept.
    void expectABlankCatalogueSweepsNothing(FakeWebService& service, const QString& byDate, MasterDataSync& sync,
                                            std::int64_t products) {
        // Has to be queued before the pull starts. A 200 with no body must not be taken for a
        // catalogue of zero products, which would delete the local ones.
        service.enqueue("GET", byDate, FakeReply::empty(200));
        EXPECT_TRUE(awaitTask(sync.syncAll(true), std::chrono::seconds(60)).value);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM products")), products);
    }

    /// An invoice of terminal `token` selling one pulled product.
    SaleDocument invoiceOfThePulledCatalogue(const PosIdentity& identity, std::int64_t token) {
        // Takes whichever product comes first, and needs a filled table because front() is called
        // on the result.
        const QString productId = database->rawSelect(QStringLiteral("SELECT product_id FROM products LIMIT 1"))
                                      .front()
                                      .text(u"product_id")
                                      .value_or(QString());
        SaleDocument invoice;
        // Token 7 gives the id DEMO01-7-1 and the code BL.241205.7.00001. The last number is
        // fixed, so a second invoice for the same token would repeat both.
        invoice.id = QStringLiteral("DEMO01-%1-1").arg(token);
        invoice.code = QStringLiteral("BL.241205.%1.00001").arg(token);
        invoice.posToken = token;
        invoice.accountId = identity.accountId;
        invoice.locationId = identity.locationId;
        // Agrees with the single line below: 1 x 45000.
        invoice.amount = Decimal(45000);
        invoice.quantity = Decimal(1);
        invoice.dispStatus = QStringLiteral("1");
        SaleLine line;
        line.productId = productId;
        line.quantity = Decimal(1);
        line.productPrice = Decimal(45000);
        invoice.details.push_back(line);
        return invoice;
    }

    /// Uploads `invoice`; the demo store then holds it, and only it.
    void expectUploaded(InvoiceGateway& invoices, const PosIdentity& identity, const SaleDocument& invoice,
                        const DemoStore& store) {
        const auto saved = awaitTask(invoices.saveInvoiceWithLog(identity, invoice));
        ASSERT_TRUE(saved.value && saved.value->ok) << exceptionText(saved.error).toStdString();
        const auto& held = store.olderDocuments().all(demo::DemoOlderDocuments::Kind::invoice);
        // Exactly one invoice may be held, so this can be used once per store. The assertion also
        // protects front() below.
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(held.front().document.code, invoice.code);
    }

    // Declared before the database: the directory exists when the file is opened, and as members
    // are destroyed in reverse, it is removed after this class lets go of the database.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    std::shared_ptr<PromotionEngine> engine = std::make_shared<PromotionEngine>();
};

}  // namespace vyk::test
