// The sale completion the application installs, over a real container and
// SQLite file on a terminal without a document back end.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "../application/without_back_end.h"
#include "application/providers/database_providers.h"
#include "application/providers/sale_completion_providers.h"
#include "application/providers/session_providers.h"
#include "data/local/pos_database.h"
#include "data/local/sync_queue_inspection.h"
#include "data/local/sync_queue_table.h"
#include "domain/sale/sale_document.h"
#include "support/fake_event_loop.h"
#include "support/test_values.h"
#include "ui/screens/pos/widget_sale_completion.h"

namespace vyk::test {
namespace {

TEST(WidgetSaleCompletionTest, InstalledItStoresAPaidSaleOnceAndWithoutAnEngineWaitsForNoVerdict) {
    installWidgetSaleCompletion();
    QTemporaryDir dir;
    auto database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("completion.sqlite")));
    {
        ProviderContainer container{withoutDocumentBackEnd({databaseProvider.overrideWithValue(database)})};
        Session session;
        session.accountId = QStringLiteral("A1");
        session.accountNo = QStringLiteral("1001");
        session.userId = QStringLiteral("u7");
        session.username = QStringLiteral("lan");
        session.fullName = QStringLiteral("Lan Nguyen");
        session.locationId = QStringLiteral("L1");
        container.read(sessionProvider).set(session);

        const std::shared_ptr<SaleCompletion> completion = container.read(saleCompletionProvider);
        ASSERT_TRUE(dynamic_cast<WidgetSaleCompletion*>(completion.get()));

        SaleDocument document;
        document.id = QStringLiteral("W-1");
        document.accountId = QStringLiteral("A1");
        document.accountNo = QStringLiteral("1001");
        document.locationId = QStringLiteral("L1");
        document.amount = k(30);
        document.payAmount = k(30);
        document.loanAmount = k(30);
        document.customerId = QStringLiteral("KH0006");
        const auto limit = awaitTask(completion->loanLimitError(document));
        ASSERT_TRUE(limit.value) << "no store parameters: no limit";
        EXPECT_FALSE(*limit.value);

        int saved = 0;
        QStringList rejections;
        const auto result = awaitTask(completion->finalizeSale(
            document, [&] { ++saved; }, [&](QString text) { rejections << text; }, ReceiptChoice::noPrint));
        ASSERT_TRUE(result.finished);
        ASSERT_FALSE(result.error) << "the sale is stored";
        EXPECT_EQ(saved, 1);
        EXPECT_TRUE(result.value->isEmpty()) << "nothing asked to print";
        EXPECT_TRUE(rejections.isEmpty());
        EXPECT_TRUE(document.code.has_value());
        EXPECT_EQ(document.invoiceFullName, QStringLiteral("Lan Nguyen"));
        int rows = 0;
        for (const auto& row : SyncQueueInspection(*database).unsyncedRows()) {
            if (row.syncType == QStringLiteral("Invoice") && row.entityId == QStringLiteral("W-1")) ++rows;
        }
        EXPECT_EQ(rows, 1);
    }
    installSaleCompletionFactory({});
}

}  // namespace
}  // namespace vyk::test
