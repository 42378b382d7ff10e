// The sale screens' binding table, as the application installs it: every
// service bound on every screen kind unless the table says why not.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <set>

#include "../application/without_back_end.h"
#include "application/providers/database_providers.h"
#include "application/providers/sale_completion_providers.h"
#include "application/sale/sale_screen_services.h"
#include "data/local/pos_database.h"
#include "domain/catalog/customer.h"
#include "domain/repository/customer_repository.h"
#include "ui/screens/pos/widget_sale_completion.h"

namespace vyk::test {
namespace {

class SaleScreenServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        installWidgetSaleCompletion();
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("bindings.sqlite")));
        container = std::make_unique<ProviderContainer>(
            withoutDocumentBackEnd({databaseProvider.overrideWithValue(database)}));
    }
    void TearDown() override {
        container.reset();
        installSaleCompletionFactory({});
        installSaleScreenServicesBinder({});
    }

    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(SaleScreenServicesTest, EveryServiceIsBoundOnEveryScreenKindOrSaysWhyNot) {
    // The only services a screen kind deliberately goes without.
    const std::set<std::pair<SaleScreenKind, QString>> withoutOnPurpose = {
        {SaleScreenKind::restaurant, QStringLiteral("customerInactive")},
    };
    for (const SaleScreenKind kind : kSaleScreenKinds) {
        const std::vector<SaleServiceRow> rows = saleServiceRows(saleScreenServices(*container, kind));
        ASSERT_FALSE(rows.empty());
        for (const SaleServiceRow& row : rows) {
            SCOPED_TRACE((saleScreenKindName(kind) + QLatin1Char('.') + row.service).toStdString());
            EXPECT_NE(row.bound, row.notOffered.has_value()) << "bound, or marked not offered: exactly one";
            if (row.notOffered) {
                EXPECT_FALSE(row.notOffered->trimmed().isEmpty()) << "a service not offered says why";
            }
            EXPECT_EQ(withoutOnPurpose.count({kind, row.service}) > 0, !row.bound);
        }
    }
}

TEST_F(SaleScreenServicesTest, WithoutAnInstalledTableEveryServiceShowsUnbound) {
    installSaleScreenServicesBinder({});
    for (const SaleScreenKind kind : kSaleScreenKinds) {
        for (const SaleServiceRow& row : saleServiceRows(saleScreenServices(*container, kind))) {
            EXPECT_FALSE(row.bound) << row.service.toStdString();
            EXPECT_FALSE(row.notOffered) << row.service.toStdString();
        }
    }
}

TEST_F(SaleScreenServicesTest, TheReturnsCustomerCheckReadsTheStoredCustomers) {
    const std::shared_ptr<CustomerRepository> customers = container->read(customerRepositoryProvider);
    ASSERT_TRUE(customers);
    Customer active;
    active.customerId = QStringLiteral("KH-ON");
    active.customerName = QStringLiteral("Active");
    Customer gone = active;
    gone.customerId = QStringLiteral("KH-OFF");
    gone.customerName = QStringLiteral("Gone");
    gone.dispStatus = QStringLiteral("0");
    customers->upsert(active);
    customers->upsert(gone);

    const struct {
        const char* id;
        bool inactive;
    } cases[] = {{"KH-OFF", true}, {" KH-OFF ", true}, {"KH-ON", false}, {"KH-NONE", false}, {"", false}};
    for (const SaleScreenKind kind : {SaleScreenKind::normal, SaleScreenKind::tile}) {
        const SaleScreenServices services = saleScreenServices(*container, kind);
        ASSERT_TRUE(services.customerInactive.bound());
        for (const auto& c : cases) {
            EXPECT_EQ(services.customerInactive.run(QString::fromUtf8(c.id)), c.inactive)
                << saleScreenKindName(kind).toStdString() << " " << c.id;
        }
    }
}

}  // namespace
}  // namespace vyk::test
