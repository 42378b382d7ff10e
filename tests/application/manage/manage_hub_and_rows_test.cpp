// The hub's cards by permission and the promotion list's row texts.
#include <gtest/gtest.h>

#include "application/manage/manage_hub_cards.h"
#include "application/manage/promotion_row_texts.h"
#include "support/test_languages.h"

namespace vyk::test {
namespace {

// The cards come from asking the given function about permissions, so the test can play any role
// with a lambda. The order is fixed: products, customers, promotions. With no permission the list
// is empty, and the text to show instead comes from a separate function.
TEST(ManageHubCards, ACashierGetsNoCardAManagerAllThreeInOrder) {
    EXPECT_TRUE(manageHubCards([](Permission) { return false; }, en()).empty());
    EXPECT_EQ(manageHubNoPermissionText(en()), "You don't have permission to manage data.");
    const auto cards = manageHubCards([](Permission) { return true; }, vi());
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].route, "/manage/products");
    EXPECT_EQ(cards[1].title, QStringLiteral("Khách hàng"));
    EXPECT_EQ(cards[2].route, "/manage/promotions");
    // With one permission granted, the promotions card moves up to index 0; the refused cards
    // leave no gap.
    const auto promotionsOnly =
        manageHubCards([](Permission p) { return p == Permission::managePromotions; }, fr());
    ASSERT_EQ(promotionsOnly.size(), 1u);
    EXPECT_EQ(promotionsOnly[0].subtitle, QStringLiteral("Programmes de réduction par commande / produit"));
}

TEST(PromotionRowTexts, DiscountLabelsAndNamelessPrograms) {
    struct Case {
        QString percent;
        QString amount;
        QString english;
        QString vietnamese;
    };
    // A percent of 0 makes the row show the amount instead, as in "20000đ off". A whole percent is
    // written with one decimal, so 10 becomes "10.0%", while 12.5 stays as it is.
    const std::vector<Case> cases{
        {"12.5", "0", "By invoice · 12.5% off · 2026-01-01→2026-01-31", QStringLiteral("Theo đơn · Giảm 12.5% · 2026-01-01→2026-01-31")},
        {"0", "20000", "By invoice · 20000đ off · 2026-01-01→2026-01-31", QStringLiteral("Theo đơn · Giảm 20000đ · 2026-01-01→2026-01-31")},
        {"10", "0", "By invoice · 10.0% off · 2026-01-01→2026-01-31", QStringLiteral("Theo đơn · Giảm 10.0% · 2026-01-01→2026-01-31")},
    };
    for (const Case& c : cases) {
        const PromotionProgram p{.promotionId = "7",
                                 .discountType = "0",
                                 .beginDate = "2026-01-01",
                                 .endDate = "2026-01-31",
                                 .discountAmount = Decimal::parse(c.amount),
                                 .discountPercent = Decimal::parse(c.percent)};
        EXPECT_EQ(promotionRowSubtitle(p, en()), c.english);
        EXPECT_EQ(promotionRowSubtitle(p, vi()), c.vietnamese);
    }
    // Without a name the title is built from the id, and the delete text is the bare id. With
    // neither discount set, the subtitle falls back to an amount of 0.
    const PromotionProgram nameless{.promotionId = "42", .discountType = "2"};
    EXPECT_EQ(promotionRowTitle(nameless, en()), "Promo 42");
    EXPECT_EQ(promotionRowTitle(nameless, vi()), "KM 42");
    EXPECT_EQ(promotionRowDeleteName(nameless), "42");
    EXPECT_TRUE(promotionRowSubtitle(nameless, fr()).startsWith(QStringLiteral("Par catégorie · Remise de 0 đ")));
}

}  // namespace
}  // namespace vyk::test
