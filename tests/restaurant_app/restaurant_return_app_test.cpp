// The restaurant's Return as the running application binds it: a return
// bill without an invoice, continued on the tile screen.

#include <gtest/gtest.h>

#include "application/providers/cart_providers.h"
#include "application/sale/sale_screen_services.h"
#include "core/current_sale.h"
#include "restaurant_pair_fixture.h"
#include "ui/screens/restaurant/restaurant_screen.h"
#include "ui/screens/restaurant/restaurant_screen_host.h"

namespace vyk::test {
namespace {

class RestaurantReturnAppTest : public RestaurantPairFixture {};

TEST_F(RestaurantReturnAppTest, ReturnStartsABillWithoutAnInvoiceOnTheTileScreen) {
    ASSERT_NE(openTheRestaurantAs(a, QStringLiteral("owner"), QPoint(0, 0)), nullptr);
    auto* screen = a.root->findChild<RestaurantScreen*>();
    ASSERT_NE(screen, nullptr);
    const SaleScreenServices bound = saleScreenServices(a.container(), SaleScreenKind::restaurant);
    ASSERT_TRUE(bound.returnGoods.bound()) << "the quick-access Return runs this binding";
    AppRouter* router = a.root->router();
    auto done = start(asDone(bound.returnGoods.run(screen->host(), [router](const QString& to) { router->go(to); })));
    ASSERT_TRUE(waitUntil([&] { return done.finished(); }));
    EXPECT_TRUE(waitUntil([&] { return a.path() == QLatin1String("/pos"); })) << a.path().toStdString();
    const SaleDocument& cart = a.container().read(currentSaleProvider).state();
    EXPECT_EQ(cart.refTransactionCode.value_or(QString()), QStringLiteral("BL"));
    EXPECT_TRUE(cart.details.empty());
}

}  // namespace
}  // namespace vyk::test
