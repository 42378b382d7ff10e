/*
 * Checks the promotion repository against a real SQLite file in a temporary directory, created
 * anew for each test. Programs go in through upsert, and the lists the repository publishes are
 * collected in seen, where the tests compare the latest one with what was stored. Raw SQL on the
 * same database covers what the repository does not show, such as the stored text and the rowid,
 * or plants values it would not write.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data/local/pos_database.h"
#include "data/local/promotion_rows.h"
#include "data/repositories/local_promotion_repository.h"
#include "store_test_printers.h"
#include "support/test_values.h"

namespace vyk::test {
namespace {

using ::testing::ElementsAre;

// The minimum amount carries a trailing zero on purpose: 100000.50 has to come back equal to
// 100000.5 and be stored in that shorter form.
PromotionProgram program(const QString& id) {
    return {.promotionId = id,
            .promotionName = QStringLiteral("Happy hour"),
            .discountType = QStringLiteral("1"),
            .objectType = QStringLiteral("0"),
            .objectIds = QStringLiteral("K1,K2"),
            .detailIds = QStringLiteral("P1,P2"),
            .beginDate = QStringLiteral("2024-03-01T00:00:00"),
            .endDate = QStringLiteral("2024-03-31T00:00:00"),
            .beginTime = QStringLiteral("00:00"),
            .endTime = QStringLiteral("23:59"),
            .buyMinimumAmount = dec("100000.50"),
            .discountAmount = dec("5000"),
            .discountPercent = dec("12.5")};
}

class PromotionStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Members are built in declaration order: the directory must exist before the database opens
    // its file, and the database before the repository that refers to it.
    db::PosDatabase db{dir.filePath(QStringLiteral("vyk_pos.sqlite"))};
    LocalPromotionRepository promotions{db};
    std::vector<std::vector<PromotionProgram>> seen;
    // Declared last so that it is destroyed first, while seen, which the callback appends to,
    // still exists.
    Subscription watching;

    // Subscribing delivers the current list at once, so seen has an entry as soon as this returns.
    void watch() {
        watching = promotions.watchAll().subscribe([this](const auto& list) { seen.push_back(list); });
    }
    // Needs watch() first, since back() on an empty seen is undefined.
    QStringList ids() const {
        QStringList result;
        for (const PromotionProgram& p : seen.back()) result << p.promotionId;
        return result;
    }
};

TEST_F(PromotionStoreTest, ProgramsRoundTripAndOverwriteInPlace) {
    watch();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.back().empty());

    promotions.upsert(program(QStringLiteral("P1")));
    ASSERT_EQ(seen.size(), 2u);
    const PromotionProgram& read = seen.back().at(0);
    EXPECT_EQ(read.promotionName, QStringLiteral("Happy hour"));
    EXPECT_EQ(read.objectIds, QStringLiteral("K1,K2"));
    EXPECT_EQ(read.detailIds, QStringLiteral("P1,P2"));
    EXPECT_EQ(read.beginDate, u"2024-03-01T00:00:00");
    EXPECT_EQ(read.beginTime, u"00:00");
    EXPECT_EQ(read.endTime, u"23:59");
    EXPECT_EQ(read.buyMinimumAmount, dec("100000.5"));
    EXPECT_EQ(read.discountAmount, Decimal(5000));
    EXPECT_EQ(read.discountPercent, dec("12.5"));
    EXPECT_EQ(db.rawSelect(QStringLiteral("SELECT buy_minimum_amount AS v FROM promotion_programs")).front().text(u"v"),
              QStringLiteral("100000.5"));
    // Kept to compare after the second upsert: INSERT OR REPLACE would give the row a new rowid,
    // an update keeps it.
    const auto rowid = db.rawSelect(QStringLiteral("SELECT rowid AS r FROM promotion_programs")).front().integer(u"r");

    PromotionProgram renamed = program(QStringLiteral("P1"));
    // An empty optional must clear the stored value, not leave the earlier one standing.
    renamed.promotionName = std::nullopt;
    renamed.detailIds = std::nullopt;
    renamed.discountPercent = Decimal(7);
    promotions.upsert(renamed);
    ASSERT_EQ(seen.back().size(), 1u);
    EXPECT_EQ(seen.back()[0].promotionName, std::nullopt);
    EXPECT_EQ(seen.back()[0].detailIds, std::nullopt);
    EXPECT_EQ(seen.back()[0].discountPercent, Decimal(7));
    EXPECT_EQ(db.rawSelect(QStringLiteral("SELECT rowid AS r FROM promotion_programs")).front().integer(u"r"), rowid);
}

TEST_F(PromotionStoreTest, ProgramsComeInTextOrderOfTheirIds) {
    // Text order puts P10 before P9 because '1' sorts below '9'; insertion or numeric order would
    // fail here.
    for (const char* id : {"P9", "P10", "A1"}) promotions.upsert(program(QString::fromUtf8(id)));
    watch();
    EXPECT_THAT(ids(), ElementsAre(u"A1", u"P10", u"P9"));

    promotions.remove(QStringLiteral("P10"));
    EXPECT_THAT(ids(), ElementsAre(u"A1", u"P9"));
    promotions.remove(QStringLiteral("missing"));
    EXPECT_THAT(ids(), ElementsAre(u"A1", u"P9"));
}

TEST_F(PromotionStoreTest, AmountsThatAreNotDecimalsReadAsZero) {
    promotions.upsert(program(QStringLiteral("P1")));
    // Runs before watch(), so the first list already reads the altered row.
    db.execute(QStringLiteral("UPDATE promotion_programs SET discount_percent = 'ten', discount_amount = ''"));
    watch();
    EXPECT_EQ(seen.back()[0].discountPercent, Decimal(0));
    EXPECT_EQ(seen.back()[0].discountAmount, Decimal(0));
    EXPECT_EQ(seen.back()[0].buyMinimumAmount, dec("100000.5"));
}

TEST_F(PromotionStoreTest, NewLocalIdWorksWithoutAccount) {
    EXPECT_FALSE(promotions.newLocalId(QString()).isEmpty());
    EXPECT_TRUE(promotions.newLocalId(QStringLiteral("77")).startsWith(u"77"));
}

}  // namespace
}  // namespace vyk::test
