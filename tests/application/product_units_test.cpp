// Units, staff and unit barcodes of the sale screens, against the demo store.
#include <gtest/gtest.h>

#include "application/catalog_extras/product_units.h"
#include "application/catalog_extras_fixture.h"
#include "core/default_customer.h"
#include "data/remote/v3/master_data_gateway_v3.h"
#include "data/sync/master_data_sync.h"
#include "domain/promotion/promotion_engine.h"
#include "domain/repository/product_unit_repository.h"

namespace vyk::test {
namespace {

const QString kBeer = QStringLiteral("2024120500050000001");
const QString kWater = QStringLiteral("2024120500050000002");
const QString kBeerCase = QStringLiteral("8936045000021");  // "thùng 24" of the beer

class ProductUnitsTest : public CatalogExtrasTest {
protected:
    // Waits for the provider's future. If no value arrives, the expectation marks the test as
    // failed and an empty list is returned, so the caller runs on without touching an empty
    // optional.
    std::vector<ProductUnitProduct> unitsOf(const QString& productId) {
        auto loaded = awaitTask(container->future(productUnitsProvider(productId)));
        EXPECT_TRUE(loaded.value);
        return loaded.value.value_or(std::vector<ProductUnitProduct>{});
    }
    std::vector<ProductUnitProduct> reloadUnitsOf(const QString& productId) {
        // Without this the container would hand back the finished load. Invalidating makes the
        // next future run the provider again, which the GET counts of the tests rely on.
        container->invalidate(productUnitsProvider(productId));
        return unitsOf(productId);
    }
    QString unitsPath(const QString& productId) const {
        return QStringLiteral("/api/product/") + productId + QStringLiteral("/units");
    }
    int barcodeSearches() const { return service.count("POST", QStringLiteral("/api/product/search-by-code")); }
    std::shared_ptr<ProductUnitRepository> repository() { return container->read(productUnitRepositoryProvider); }

    /// The master-data pull of the store, for the barcode look-up on the server.
    UnitBarcodePull pull() {
        MasterDataSync::Dependencies deps;
        deps.database = database;
        deps.gateway = std::make_shared<MasterDataGatewayV3>(client);
        deps.promotions = std::make_shared<PromotionEngine>();
        // The identity is taken once here and captured by value, so this sync keeps answering as
        // kMinimart even when the test opens another store afterwards.
        const PosIdentity identity = sessionAt(kMinimart).identity();
        deps.identityOf = [identity] { return identity; };
        // The callback holds its own copy of the database pointer instead of capturing the
        // fixture.
        deps.keepWalkInCustomer = [db = database](const QString& account, const Customer& customer) {
            DefaultCustomer::storeFromServer(*db, account, customer);
        };
        deps.serverLookups = true;
        // The sync is kept both in the fixture and in the returned closure. A second call of
        // pull() replaces the member, but a closure handed out earlier still owns the sync it was
        // made with.
        sync = MasterDataSync::create(std::move(deps));
        return [sync = sync](QString code) { return sync->pullProductByUnitBarcode(std::move(code)); };
    }
    // The awaited value is an optional within an optional. value_or flattens it, so a task that
    // brought no value and a look-up without a hit both come back as nullopt; the finished check
    // tells a timeout apart.
    std::optional<UnitBarcodeHit> resolve(const QString& text, UnitBarcodePull through) {
        auto hit = awaitTask(resolveUnitBarcode(repository(), text, kMinimart, std::move(through)));
        EXPECT_TRUE(hit.finished);
        return hit.value.value_or(std::nullopt);
    }

    std::shared_ptr<MasterDataSync> sync;
};

TEST_F(ProductUnitsTest, ServerUnitsAreStoredAndAnEmptyAnswerKeepsThem) {
    openStore();
    const auto units = unitsOf(kBeer);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(repository()->unitsOf(kBeer).size(), 3u);

    // The queued reply is a success with an empty list, not an error. The three units below
    // therefore come from the rule that an empty answer does not wipe the stored ones.
    service.enqueue("GET", unitsPath(kBeer), FakeReply::json(Json{{"success", true}, {"data", Json::array()}}));
    const auto kept = reloadUnitsOf(kBeer);
    EXPECT_EQ(kept.size(), 3u);
    EXPECT_EQ(repository()->unitsOf(kBeer).size(), 3u);
    // Two requests prove that the reload did reach the server and that the three units are not
    // just the first result again.
    EXPECT_EQ(service.count("GET", unitsPath(kBeer)), 2);
}

TEST_F(ProductUnitsTest, AStallPastTheWaitShowsTheStoredUnits) {
    openStore();
    ASSERT_EQ(unitsOf(kBeer).size(), 3u);
    // The shop waits 6 s; a stall shows the same after a short wait.
    makeContainer({productUnitsWaitProvider.overrideWithValue(std::chrono::milliseconds(300))});
    // Opens the store again for the container just made. The units of the first load outlive the
    // old container, and the stalled load falls back on them.
    openStore();
    service.enqueue("GET", unitsPath(kBeer), FakeReply::stall());
    service.enqueue("GET", unitsPath(kWater), FakeReply::stall());
    // Both wait side by side: the stored units of one, none of the other.
    auto beer = container->future(productUnitsProvider(kBeer));
    // Beer was started first, so its wait runs while water is awaited. That is why the shorter
    // limit of 5 s is enough for beer on the next line.
    auto water = awaitTask(container->future(productUnitsProvider(kWater)), std::chrono::seconds(15));
    auto stored = awaitTask(std::move(beer), std::chrono::seconds(5));
    ASSERT_TRUE(water.value && stored.value);
    EXPECT_TRUE(water.value->empty());
    EXPECT_EQ(stored.value->size(), 3u);
    // A stall is logged once per product, also for beer, where the stored units hide it from the
    // user.
    EXPECT_EQ(log.count(QStringLiteral("http"), QStringLiteral("product units load failed")), 2);
}

TEST_F(ProductUnitsTest, SignedOutTheUnitsAndTheStaffAreEmpty) {
    // The fake does have a user to give, so the empty result below comes from the missing session
    // and not from missing data.
    staff->users = {StaffUser::typed(QStringLiteral("Lan"))};
    EXPECT_TRUE(unitsOf(kBeer).empty());
    auto users = awaitTask(container->future(staffUsersProvider));
    EXPECT_TRUE(users.value && users.value->empty());
    EXPECT_EQ(service.count("GET", unitsPath(kBeer)), 0);
    EXPECT_TRUE(staff->asked.isEmpty());
}

TEST_F(ProductUnitsTest, StaffFollowTheSessionScopeAndAFailureGivesNone) {
    staff->users = {StaffUser::typed(QStringLiteral("Lan")), StaffUser::typed(QStringLiteral("Minh"))};
    openStore();
    EXPECT_TRUE(currentStaffUsers(container->read(staffUsersProvider)).empty());  // still loading
    auto users = awaitTask(container->future(staffUsersProvider));
    ASSERT_TRUE(users.value);
    EXPECT_EQ(users.value->size(), 2u);
    EXPECT_EQ(currentStaffUsers(container->read(staffUsersProvider)).size(), 2u);
    // One entry means that the two reads and the future above shared a single load, asked with the
    // account of the session.
    EXPECT_EQ(staff->asked, QStringList{accountId});

    // Must be set before the store is switched, because the switch is what makes the provider ask
    // again and meet the failure.
    staff->fail = true;
    openStore(kRestaurant);  // another store: asked again
    users = awaitTask(container->future(staffUsersProvider));
    ASSERT_TRUE(users.value);
    EXPECT_TRUE(users.value->empty());
    EXPECT_EQ(staff->asked.size(), 2);
    EXPECT_EQ(log.count(QStringLiteral("http"), QStringLiteral("staff users load failed")), 1);
}

TEST_F(ProductUnitsTest, AnUnknownUnitBarcodeIsPulledOnceThenFoundLocally) {
    openStore();
    // Blanks at both ends are cut before the look-up, so the padded text finds the same unit as
    // the bare code does further down.
    const auto hit = resolve(QStringLiteral("  ") + kBeerCase + QStringLiteral(" "), pull());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->product.productId, kBeer);
    EXPECT_EQ(hit->unit.barcode, std::optional<QString>(kBeerCase));
    EXPECT_EQ(barcodeSearches(), 1);

    // Now stored: found without the server, also offline.
    EXPECT_TRUE(resolve(kBeerCase, pull()));
    // With false the look-up stays on the local store. It succeeds here because the pull above has
    // stored the unit.
    auto offline = awaitTask(lookupUnitBarcode(*container, kBeerCase, false));
    ASSERT_TRUE(offline.value);
    EXPECT_TRUE(offline.value->has_value());
    EXPECT_EQ(barcodeSearches(), 1);
}

TEST_F(ProductUnitsTest, CodesTheServerNeverSees) {
    openStore();
    EXPECT_FALSE(resolve(QStringLiteral("8936045 000021"), pull()));  // a space inside
    EXPECT_FALSE(resolve(QStringLiteral("   "), pull()));             // no code at all
    auto offline = awaitTask(lookupUnitBarcode(*container, kBeerCase, false));
    ASSERT_TRUE(offline.value);
    EXPECT_FALSE(offline.value->has_value());  // unknown locally, not asked
    // Checked before the last look-up, because that one does go to the server and raises the count
    // to 1.
    EXPECT_EQ(barcodeSearches(), 0);

    // A code the server does not know either: nothing, and no error.
    EXPECT_FALSE(resolve(QStringLiteral("0000000000000"), pull()));
    EXPECT_EQ(barcodeSearches(), 1);
    // A code that nobody knows is an ordinary result, so it must not leave a failure entry in the
    // log.
    EXPECT_EQ(log.count(QStringLiteral("db"), QStringLiteral("unit barcode lookup failed")), 0);
}

}  // namespace
}  // namespace vyk::test
