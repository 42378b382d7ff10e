/*
 * Runs the cart and the providers around it against a temporary SQLite file and in-memory
 * gateways. Each test works through a ProviderContainer with overrides and a session, which gives
 * the account and location scope, then acts on the cart and checks its state. CartProviders covers
 * scope changes, the walk-in customer and the settling lock; CartFollowUps adds the work that goes
 * on after a cart call has returned, so its tests run the event loop until the state changes.
 * Containers must be gone before the base TearDown counts live elements.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <QCoreApplication>
#include <functional>

#include "application/catalog_extras/system_params_loader.h"
#include "application/container/provider_container.h"
#include "application/providers/cart_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/session_providers.h"
#include "data/local/pos_database.h"
#include "domain/catalog/customer.h"
#include "domain/gateway/catalog_extras_gateway.h"
#include "domain/gateway/master_data_gateway.h"
#include "domain/repository/customer_repository.h"
#include "domain/repository/product_repository.h"
#include "support/fake_event_loop.h"
#include "support/event_waits.h"

namespace vyk {
namespace {

// Account and location are the parameters because they decide the cart's scope; the remaining
// fields are equal in every session.
Session sessionAt(const QString& accountId, const QString& locationId) {
    Session s;
    s.accountId = accountId;
    s.accountNo = QStringLiteral("1001");
    s.userId = QStringLiteral("u7");
    s.username = QStringLiteral("lan");
    s.locationId = locationId;
    return s;
}

// Has no wholesale price or tax; wholesaleCola() adds them.
Product cola() {
    return Product{.productId = "p1",
                   .productCode = "C1",
                   .productName = "Cola",
                   .price = Decimal(12000),
                   .defaultProductUnitId = "u1",
                   .unitName = "can"};
}

/// Only the default-customer question is answered; the rest is never asked.
class DefaultCustomerGateway : public MasterDataGateway {
public:
    QCoro::Task<std::optional<Customer>> getDefaultCustomer(PosIdentity) override {
        ++asked;
        co_return answer;
    }
    QCoro::Task<std::optional<LoyaltyProgram>> getLoyaltyProgram(PosIdentity) override { co_return std::nullopt; }
    QCoro::Task<std::optional<std::int64_t>> getLoyaltyPoint(PosIdentity, QString) override { co_return 40; }
    QCoro::Task<ProductPage> getProductsByUpdateDate(PosIdentity, std::optional<DateTime>, std::int64_t) override {
        // Without co_return this is a plain function, so the exception leaves at the call itself
        // and not when the task is awaited.
        throw std::logic_error("not asked");
    }
    QCoro::Task<std::vector<Product>> getProductsByIds(PosIdentity, QStringList ids) override {
        // Requests are logged, but the reply is byIds whatever ids were asked; it is empty unless
        // a test fills it.
        askedIds += ids;
        co_return byIds;
    }
    QCoro::Task<std::optional<QString>> findProductIdByUnitBarcode(PosIdentity, QString) override { co_return {}; }
    QCoro::Task<std::vector<ProductCategory>> getProductCategories(PosIdentity) override { co_return {}; }
    QCoro::Task<std::vector<ProductPrinter>> getProductPrinters(PosIdentity) override { co_return {}; }
    QCoro::Task<CustomerPage> getCustomersByUpdateDate(PosIdentity, std::optional<DateTime>, std::int64_t) override {
        throw std::logic_error("not asked");
    }
    QCoro::Task<std::vector<Customer>> searchCustomers(PosIdentity, QString) override { co_return {}; }
    QCoro::Task<std::vector<CustomerCategory>> getCustomerCategories(PosIdentity) override { co_return {}; }
    QCoro::Task<std::optional<CustomerBalance>> getCustomerBalance(PosIdentity, QString) override { co_return {}; }
    QCoro::Task<std::optional<CustomerPrepaidCard>> getPrepaidCardByNumber(PosIdentity, QString) override {
        co_return {};
    }
    QCoro::Task<std::vector<PromotionProgram>> getPromotionPrograms(PosIdentity) override { co_return {}; }
    QCoro::Task<std::vector<Area>> getAreas(PosIdentity) override { co_return {}; }
    QCoro::Task<std::vector<DiningTable>> getTables(PosIdentity) override { co_return {}; }

    std::optional<Customer> answer;
    int asked = 0;
    std::vector<Product> byIds;
    QStringList askedIds;
};

/// A store that sells at wholesale and with VAT, and the selling units it
/// gives for a product.
class WholesaleCatalogGateway : public CatalogExtrasGateway {
public:
    QCoro::Task<std::vector<ProductUnitProduct>> getProductUnits(PosIdentity, QString productId) override {
        askedUnits.push_back(productId);
        co_return units;
    }
    QCoro::Task<std::optional<Decimal>> getProductBalance(PosIdentity, QString, QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<SystemParams> getSystemParams(PosIdentity) override {
        co_return SystemParams::fromParamMap(
            {{QStringLiteral("SP_SELL_WHOLESALE"), QStringLiteral("1")}, {QStringLiteral("SP_SELL_VAT_OPTION"), QStringLiteral("1")}});
    }
    QCoro::Task<std::vector<StaffUser>> getUsers(QString) override { co_return {}; }

    std::vector<ProductUnitProduct> units;
    QStringList askedUnits;
};

/// Runs the event loop until `done` holds, for at most five seconds.
bool untilCartShows(const std::function<bool()>& done) {
    // 500 rounds of 10 ms make the five seconds. The condition is checked before each wait, so a
    // state that already holds returns at once.
    for (int round = 0; round < 500 && !done(); ++round) vyk::test::processEventsWaiting(10);
    return done();
}

class CartProviders : public ::testing::Test {
protected:
    // Containers local to a test body are already destroyed at this point, so a nonzero count
    // means that some element outlived them.
    void TearDown() override { EXPECT_EQ(ElementBase::liveCount(), 0); }

    // Declared before the database, so the fixture lets go of the database first and deletes the
    // folder afterwards.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("cart.sqlite")));
};

TEST_F(CartProviders, AScopeChangeEmptiesTheCartButKeepsTheObject) {
    // The product refresh after an add asks this gateway, never a real server.
    auto gateway = std::make_shared<DefaultCustomerGateway>();
    ProviderContainer container(
        {databaseProvider.overrideWithValue(database), masterDataGatewayProvider.overrideWithValue(gateway)});
    auto sub = container.listen(currentSaleProvider, [](CurrentSale&) {});
    container.read(sessionProvider).set(sessionAt(QStringLiteral("A1"), QStringLiteral("L1")));
    CurrentSale& cart = container.read(currentSaleProvider);
    cart.addProduct(cola(), false, Decimal(2));
    EXPECT_EQ(cart.state().amount, Decimal(24000));
    const QString firstSale = cart.state().id;

    // Account and location are unchanged; only a display field differs, which must not cost the
    // user the open sale.
    Session renamed = sessionAt(QStringLiteral("A1"), QStringLiteral("L1"));
    renamed.locationName = QStringLiteral("New name");
    container.read(sessionProvider).set(renamed);  // same scope: the sale stays
    EXPECT_EQ(cart.state().id, firstSale);

    container.read(sessionProvider).set(sessionAt(QStringLiteral("A1"), QStringLiteral("L2")));
    // The addresses are compared: references to the cart taken before the change must stay usable
    // after it.
    EXPECT_EQ(&container.read(currentSaleProvider), &cart);
    EXPECT_TRUE(cart.state().details.empty());
    EXPECT_EQ(cart.state().locationId, QStringLiteral("L2"));
}

// A stored walk-in customer belongs to one account. The test starts with one stored for A2, signs
// in as A1 and ends in A3, so neither A1 nor A3 may see another account's entry.
TEST_F(CartProviders, WalkInCustomerOfTheAccountOnly) {
    DefaultCustomer::store(*database, QStringLiteral("A2"),
                           DefaultCustomerInfo{QStringLiteral("w2"), QStringLiteral("Walk-in B"), {}, {}, {}});
    auto gateway = std::make_shared<DefaultCustomerGateway>();
    // The spaces around code and name show that both are trimmed on loading.
    gateway->answer = Customer{.customerId = QStringLiteral("w1"),
                               .customerCode = QStringLiteral(" K1 "),
                               .customerName = QStringLiteral(" Khách lẻ ")};
    ProviderContainer container(
        {databaseProvider.overrideWithValue(database), masterDataGatewayProvider.overrideWithValue(gateway)});
    container.read(sessionProvider).set(sessionAt(QStringLiteral("A1"), QStringLiteral("L1")));
    DefaultCustomer& walkIn = container.read(defaultCustomerProvider);
    EXPECT_FALSE(walkIn.state());  // stored for another account

    const auto loaded = test::awaitTask(walkIn.ensureLoaded()).value;
    ASSERT_TRUE(loaded && *loaded);
    EXPECT_EQ((*loaded)->name, QStringLiteral("Khách lẻ"));
    EXPECT_EQ((*loaded)->code, QStringLiteral("K1"));
    // The load also records which account the customer belongs to.
    EXPECT_EQ(database->getSetting(QStringLiteral("pos.customer.defaultAccountId")), QStringLiteral("A1"));
    EXPECT_EQ(gateway->asked, 1);
    test::awaitTask(walkIn.ensureLoaded());
    EXPECT_EQ(gateway->asked, 1);  // stored now

    // The cart follows the walk-in customer.
    CurrentSale& cart = container.read(currentSaleProvider);
    auto sub = container.listen(currentSaleProvider, [](CurrentSale&) {});
    // After clearing, the sale carries the walk-in customer w1 loaded above, marked as the default
    // one.
    cart.clear();
    EXPECT_EQ(cart.state().customerId, QStringLiteral("w1"));
    EXPECT_TRUE(cart.state().isDefaultCustomer);

    // Another account: the stored one is not its own.
    container.read(sessionProvider).set(sessionAt(QStringLiteral("A3"), QStringLiteral("L1")));
    EXPECT_FALSE(container.read(defaultCustomerProvider).state());
}

// While a sale's id is in the settling set, addProduct leaves its lines alone without an error;
// once the id is removed the same call works again.
TEST_F(CartProviders, SettlingLocksTheCartsLines) {
    ProviderContainer container({databaseProvider.overrideWithValue(database)});
    container.read(sessionProvider).set(sessionAt(QStringLiteral("A1"), QStringLiteral("L1")));
    CurrentSale& cart = container.read(currentSaleProvider);
    container.read(settlingSaleIdsProvider)->add(cart.state().id);
    cart.addProduct(cola(), false, Decimal(1));
    EXPECT_TRUE(cart.state().details.empty());
    container.read(settlingSaleIdsProvider)->remove(cart.state().id);
    cart.addProduct(cola(), false, Decimal(1));
    EXPECT_EQ(cart.state().details.size(), 1u);
}

// Signs in to a store with wholesale and VAT switched on, and keeps both gateways as members so
// that a test can set their replies and read their logs.
class CartFollowUps : public CartProviders {
protected:
    void SetUp() override {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            databaseProvider.overrideWithValue(database),
            masterDataGatewayProvider.overrideWithValue(std::shared_ptr<MasterDataGateway>(master)),
            catalogExtrasGatewayProvider.overrideWithValue(std::shared_ptr<CatalogExtrasGateway>(extras))});
        container->read(sessionProvider).set(sessionAt(QStringLiteral("A1"), QStringLiteral("L1")));
        // Waited for here, so that the wholesale and VAT settings are known before a test touches
        // the cart.
        ASSERT_TRUE(test::awaitTask(container->future(systemParamsProvider)).value);
    }
    void TearDown() override {
        // The container is a member here and would outlive the test body, so it must go before the
        // base class checks for live elements.
        container.reset();
        CartProviders::TearDown();
    }

    // The wholesale price is 10000 against 12000 retail, and the tax of 8 differs from the 10 that
    // the refresh test has the server return.
    static Product wholesaleCola() {
        Product product = cola();
        product.priceBigSale = Decimal(10000);
        product.taxPercent = Decimal(8);
        product.locationId = QStringLiteral("L1");
        return product;
    }

    std::shared_ptr<DefaultCustomerGateway> master = std::make_shared<DefaultCustomerGateway>();
    std::shared_ptr<WholesaleCatalogGateway> extras = std::make_shared<WholesaleCatalogGateway>();
    std::unique_ptr<ProviderContainer> container;
};

// The cart takes the local product at once and corrects it when the server's copy arrives. Only
// tax and name differ between the two copies.
TEST_F(CartFollowUps, AnAddedProductIsRefreshedFromTheServerAndItsNewTaxApplied) {
    Product fresh = wholesaleCola();
    fresh.taxPercent = Decimal(10);
    fresh.productName = QStringLiteral("Cola (new recipe)");
    master->byIds = {fresh};
    auto sub = container->listen(currentSaleProvider, [](CurrentSale&) {});
    CurrentSale& cart = container->read(currentSaleProvider);
    cart.addProduct(wholesaleCola(), false, Decimal(1));
    ASSERT_EQ(cart.state().details.size(), 1u);
    // The line exists right after addProduct; its tax changes from 8 to 10 only once the request
    // has finished in the event loop.
    EXPECT_TRUE(untilCartShows([&] { return cart.state().details.front().taxPercent == Decimal(10); }));
    EXPECT_EQ(master->askedIds, QStringList{QStringLiteral("p1")});
    // The fresh copy is stored for the sale screens.
    const auto products = test::awaitTask(container->future(productListProvider)).value;
    ASSERT_TRUE(products && products->size() == 1u);
    EXPECT_EQ(products->front().productName, QStringLiteral("Cola (new recipe)"));

    // Added again within 30 s: not asked again (decided before any wait).
    cart.addProduct(wholesaleCola(), false, Decimal(1));
    EXPECT_EQ(master->askedIds.size(), 1);
}

// Checks that the sold unit's own price is used, not one worked out from the can. A box holds 24
// cans: 24 × 12000 = 288000 retail and 24 × 10000 = 240000 wholesale, while the box's own prices
// are 280000 and 250000, so a computed price would fail both expectations.
TEST_F(CartFollowUps, AWholesaleCustomerRepricesALineSoldInAnotherUnit) {
    container->read(productRepositoryProvider)->upsert(wholesaleCola());
    container->read(customerRepositoryProvider)
        ->upsert(Customer{.customerId = QStringLiteral("c9"), .customerName = QStringLiteral("Đại lý"), .isWholesale = true});
    // Both lists are loaded before the cart is used, so the stored product and customer are
    // available to it.
    ASSERT_EQ(test::awaitTask(container->future(productListProvider)).value->size(), 1u);
    ASSERT_EQ(test::awaitTask(container->future(customerListProvider)).value->size(), 1u);
    const ProductUnitProduct box{.productId = QStringLiteral("p1"),
                                 .unitId = QStringLiteral("u24"),
                                 .unitName = QStringLiteral("box"),
                                 .factor = Decimal(24),
                                 .price = Decimal(280000),
                                 .priceBigSale = Decimal(250000)};
    extras->units = {box};

    auto sub = container->listen(currentSaleProvider, [](CurrentSale&) {});
    CurrentSale& cart = container->read(currentSaleProvider);
    cart.addProduct(wholesaleCola(), false, Decimal(1), box);
    ASSERT_EQ(cart.state().details.size(), 1u);
    EXPECT_EQ(cart.state().details.front().productPrice, Decimal(280000));

    // Only id and name are given, so the wholesale flag has to come from the stored customer c9.
    cart.setCustomer({.customerId = QStringLiteral("c9"), .customerName = QStringLiteral("Đại lý")});
    EXPECT_TRUE(untilCartShows([&] { return cart.state().details.front().productPrice == Decimal(250000); }));
    EXPECT_EQ(extras->askedUnits, QStringList{QStringLiteral("p1")});
}

}  // namespace
}  // namespace vyk
