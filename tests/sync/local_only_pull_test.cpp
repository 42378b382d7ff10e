// Rows kept only on this terminal (promotions edited here, products saved
// without a write gateway) survive the master-data pull.
#include "data/local/local_only_rows.h"
#include "data/local/promotion_rows.h"
#include "data/repositories/local_product_repository.h"
#include "data/repositories/local_promotion_repository.h"
#include "data/sync/product_page_write.h"
#include "memory_master_data.h"

namespace vyk::test {
namespace {

// Proves that a row marked through LocalOnlyRows outlives the pull, while unmarked rows that the
// server does not list are removed. Each pull test stores marked and unmarked rows, lets a
// MasterDataSync run against the fixture's in-memory gateway, then reads the tables again. The two
// helpers read from the database, so the assertions see what was stored and not what the sync
// object holds in memory. The last test leaves the pull out and checks the marks on their own. A
// mark carries just a kind and an id, so it has to be set in addition to saving the row.
class LocalOnlyPullTest : public PullFixture {
protected:
    // Looks only among the active products of L1, so an empty result means that the product is
    // gone, inactive, in another store, or has no name.
    QString storedProductName(const QString& id) {
        for (const Product& p : LocalProductRepository(*database).activeProducts(QStringLiteral("L1"))) {
            if (p.productId == id) return p.productName;
        }
        return {};
    }
    // Scans the table without a store filter, so a program is found whichever store it belongs to;
    // nullopt means that no row has the id.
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
    // Only acc-1 is marked. OLD is stored the same way but without a mark, which makes it the
    // counterexample that the pull has to delete.
    LocalOnlyRows(*database).mark(LocalOnlyRows::Kind::Promotion, "acc-1");
    gateway->promotions = {PromotionProgram{.promotionId = "K1", .discountType = "1"},
                           PromotionProgram{.promotionId = "acc-1", .promotionName = "server copy"}};

    auto sync = makeSync();
    // The second round shows that a pull does not use up the mark: the server still offers its own
    // acc-1, which would replace the local one if the mark were gone.
    for (int tick = 0; tick < 2; ++tick) {
        ASSERT_TRUE(awaitTask(sync->syncAll()).value) << tick;
        EXPECT_FALSE(storedProgram("OLD")) << tick;
        ASSERT_TRUE(storedProgram("K1")) << tick;
        ASSERT_TRUE(storedProgram("acc-1")) << tick;
        EXPECT_EQ(storedProgram("acc-1")->promotionName, QStringLiteral("Giảm 10%")) << tick;
        // K1 and the local acc-1 make two. A third would mean that OLD stayed or that the server
        // copy was added beside the local row.
        EXPECT_EQ(engine->promotions().size(), 2u) << tick;
    }
}

TEST_F(LocalOnlyPullTest, ProductsSavedHereSurviveFullAndIncrementalPulls) {
    struct Case {
        const char* name;
        bool incremental;
    };
    for (const Case& c : std::vector<Case>{{"full", false}, {"incremental", true}}) {
        // Both cases share one database. Clearing the settings drops the marker saved by the case
        // before, so the full case really starts without one.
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
        // A stored marker is all that makes this pull incremental; _syncProducts is called the
        // same way in both cases.
        if (c.incremental) database->setSetting(MasterDataSync::productMarkerKey(identity), "2026-01-01T10:00:00.000");

        // The server sends two products and a copy under the local id.
        ProductPage page = productPage(0, 2, 3);
        page.products.push_back(product("acc-7"));
        // The page now holds P0, P1 and acc-7. With fetched equal to the total of 3 the download
        // counts as complete, which the sweep in the full case requires.
        page.fetched = 3;
        gateway->productPages.clear();
        gateway->productPages[0] = page;
        auto sync = makeSync();
        ASSERT_TRUE(awaitTask(sync->_syncProducts(identity)).value) << c.name;
        EXPECT_EQ(storedProductName("acc-7"), QStringLiteral("Bánh mì que")) << c.name;
        // Only a full pull sweeps: GONE disappears in the full case and stays in the incremental
        // one, where a missing row says nothing about deletion.
        EXPECT_EQ(storedProductName("GONE").isEmpty(), !c.incremental) << c.name;
        EXPECT_FALSE(storedProductName("P0").isEmpty()) << c.name;
    }
}

TEST_F(LocalOnlyPullTest, AProductSavedHereWhileTheSweepReadsIsKept) {
    // More of the store's rows than the sweep reads at once: it reads them a
    // chunk at a time and lets the screens run in between.
    std::vector<Product> stored;
    for (int i = 0; i < MasterDataSync::kSweepReadChunk * 2 + 10; ++i)
        stored.push_back(product(QStringLiteral("S%1").arg(i)));
    writeProductPage(*database, identity, stored);
    const QSet<QString> seen{QStringLiteral("S0"), QStringLiteral("S1")};  // all the server listed

    auto sync = makeSync();
    // The task starts running at once and stops where it first yields to the event loop. The saves
    // below therefore happen in the middle of the sweep, before awaitTask lets it go on.
    QCoro::Task<std::int64_t> sweeping = sync->_sweepProducts(identity, seen);
    // Meanwhile the manager saves two products here: a new one (after the rows
    // read so far) and one among the rows already read.
    LocalProductRepository products(*database);
    for (const char* id : {"acc-9", "S5"}) {
        Product saved = product(QString::fromLatin1(id));
        saved.productName = QStringLiteral("Bánh mì que");
        saved.locationId = QStringLiteral("L1");
        // Row and mark are committed together, so the sweep can never meet the saved product
        // without its mark.
        database->transaction([&] {
            products.upsert(saved);
            LocalOnlyRows(*database).mark(LocalOnlyRows::Kind::Product, saved.productId);
        });
    }
    const auto swept = awaitTask(std::move(sweeping));
    ASSERT_TRUE(swept.finished);
    // Three of the stored rows stay: S0 and S1 were seen and S5 was marked during the sweep. acc-9
    // is not subtracted because it was never in stored.
    EXPECT_EQ(swept.value, std::optional<std::int64_t>(static_cast<std::int64_t>(stored.size()) - 3));
    EXPECT_EQ(storedProductName("acc-9"), QStringLiteral("Bánh mì que"));
    EXPECT_EQ(storedProductName("S5"), QStringLiteral("Bánh mì que"));
    EXPECT_FALSE(storedProductName("S0").isEmpty());
    EXPECT_TRUE(storedProductName("S6").isEmpty());
    // S0, S1, S5 and acc-9 are left.
    EXPECT_EQ(count(QStringLiteral("products")), 4);
}

TEST_F(LocalOnlyPullTest, MarksAreKeptPerTableAndCanBeLifted) {
    LocalOnlyRows marks(*database);
    marks.mark(LocalOnlyRows::Kind::Product, "A");
    // Marking the same id twice counts once, and the empty id below is ignored, so the set holds
    // just A.
    marks.mark(LocalOnlyRows::Kind::Product, "A");
    marks.mark(LocalOnlyRows::Kind::Product, "");
    marks.mark(LocalOnlyRows::Kind::Promotion, "B");
    EXPECT_EQ(marks.ids(LocalOnlyRows::Kind::Product), QSet<QString>{"A"});
    EXPECT_TRUE(marks.contains(LocalOnlyRows::Kind::Promotion, "B"));
    // A is marked as a product only; the same id as a promotion stays unmarked.
    EXPECT_FALSE(marks.contains(LocalOnlyRows::Kind::Promotion, "A"));
    marks.unmark(LocalOnlyRows::Kind::Product, "A");
    EXPECT_TRUE(marks.ids(LocalOnlyRows::Kind::Product).isEmpty());
}

}  // namespace
}  // namespace vyk::test
