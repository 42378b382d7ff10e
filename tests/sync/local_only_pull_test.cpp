// Rows kept only on this terminal (promotions edited here, products saved
// without a write gateway) survive the master-data pull.
#include "data/local/local_only_rows.h"
#include "data/local/promotion_rows.h"
#include "data/repositories/local_product_repository.h"
#include "data/repositories/local_promotion_repository.h"
#include "memory_master_data.h"

namespace vyk::test {
namespace {

class LocalOnlyPullTest : public PullFixture {
protected:
    QString storedProductName(const QString& id) {
        for (const Product& p : LocalProductRepository(*database).activeProducts(QStringLiteral("L1"))) {
            if (p.productId == id) return p.productName;
        }
        return {};
    }
    std::optional<PromotionProgram> storedProgram(const QString& id) {
        for (const db::PromotionProgram& row : database->select<db::PromotionProgram>(database->promotionPrograms())) {
            if (row.promotionId == id) return LocalPromotionRepository::fromRow(row);
        }
        return std::nullopt;
    }
};

TEST_F(LocalOnlyPullTest, PromotionsEditedHereAreNeitherDeletedNorReplaced) {
    LocalPromotionRepository promotions(*database);
    promotions.upsert(PromotionProgram{.promotionId = "OLD", .discountType = "0"});
    promotions.upsert(PromotionProgram{.promotionId = "acc-1", .promotionName = "Giảm 10%", .discountType = "0",
                                       .discountPercent = Decimal(10)});
    LocalOnlyRows(*database).mark(LocalOnlyRows::Kind::Promotion, "acc-1");
    gateway->promotions = {PromotionProgram{.promotionId = "K1", .discountType = "1"},
                           PromotionProgram{.promotionId = "acc-1", .promotionName = "server copy"}};

    auto sync = makeSync();
    for (int tick = 0; tick < 2; ++tick) {
        ASSERT_TRUE(awaitTask(sync->syncAll()).value) << tick;
        EXPECT_FALSE(storedProgram("OLD")) << tick;
        ASSERT_TRUE(storedProgram("K1")) << tick;
        ASSERT_TRUE(storedProgram("acc-1")) << tick;
        EXPECT_EQ(storedProgram("acc-1")->promotionName, QStringLiteral("Giảm 10%")) << tick;
        EXPECT_EQ(engine->promotions().size(), 2u) << tick;
    }
}

TEST_F(LocalOnlyPullTest, ProductsSavedHereSurviveFullAndIncrementalPulls) {
    struct Case {
        const char* name;
        bool incremental;
    };
    for (const Case& c : std::vector<Case>{{"full", false}, {"incremental", true}}) {
        database->deleteWhere(database->products());
        database->deleteWhere(database->appSettings());
        LocalProductRepository products(*database);
        Product local = product("acc-7");
        local.productName = QStringLiteral("Bánh mì que");
        local.locationId = QStringLiteral("L1");
        products.upsert(local);
        Product stale = product("GONE");
        stale.locationId = QStringLiteral("L1");
        products.upsert(stale);
        LocalOnlyRows(*database).mark(LocalOnlyRows::Kind::Product, "acc-7");
        if (c.incremental) database->setSetting(MasterDataSync::productMarkerKey(identity), "2026-01-01T10:00:00.000");

        // The server sends two products and a copy under the local id.
        ProductPage page = productPage(0, 2, 3);
        page.products.push_back(product("acc-7"));
        page.fetched = 3;
        gateway->productPages.clear();
        gateway->productPages[0] = page;
        auto sync = makeSync();
        ASSERT_TRUE(awaitTask(sync->_syncProducts(identity)).value) << c.name;
        EXPECT_EQ(storedProductName("acc-7"), QStringLiteral("Bánh mì que")) << c.name;
        EXPECT_EQ(storedProductName("GONE").isEmpty(), !c.incremental) << c.name;
        EXPECT_FALSE(storedProductName("P0").isEmpty()) << c.name;
    }
}

TEST_F(LocalOnlyPullTest, MarksAreKeptPerTableAndCanBeLifted) {
    LocalOnlyRows marks(*database);
    marks.mark(LocalOnlyRows::Kind::Product, "A");
    marks.mark(LocalOnlyRows::Kind::Product, "A");
    marks.mark(LocalOnlyRows::Kind::Product, "");
    marks.mark(LocalOnlyRows::Kind::Promotion, "B");
    EXPECT_EQ(marks.ids(LocalOnlyRows::Kind::Product), QSet<QString>{"A"});
    EXPECT_TRUE(marks.contains(LocalOnlyRows::Kind::Promotion, "B"));
    EXPECT_FALSE(marks.contains(LocalOnlyRows::Kind::Promotion, "A"));
    marks.unmark(LocalOnlyRows::Kind::Product, "A");
    EXPECT_TRUE(marks.ids(LocalOnlyRows::Kind::Product).isEmpty());
}

}  // namespace
}  // namespace vyk::test
