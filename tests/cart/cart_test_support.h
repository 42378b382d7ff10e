/*
 * Builds a CurrentSale that needs no login, server or settings. cartWith passes it cartServices,
 * whose callbacks give fixed answers: one session, no counter operator, no default customer, no
 * system parameters, nothing being settled and no wholesale customers. The products come from
 * cartProduct, so a test can tell lines apart by number.
 */
#pragma once

// A cart on a plain calculator, with products named by number, for the cart
// views' tests.
#include <memory>
#include <optional>

#include "core/current_sale.h"
#include "domain/promotion/promotion_engine.h"
#include "domain/sale/order_calculator.h"
#include "support/test_values.h"

namespace vyk::test {

// Different numbers give different ids, codes and names: 7 gives P7, SP00007 and U7. The price is
// text, read by dec, so fractions can be given exactly.
inline Product cartProduct(int n, const char* price = "15000") {
    return Product{.productId = QStringLiteral("P%1").arg(n),
                   .productCode = QStringLiteral("SP%1").arg(n, 5, 10, QLatin1Char('0')),
                   .productName = QStringLiteral("Bia Sài Gòn %1").arg(n),
                   .productType = "1",
                   .price = dec(price),
                   .wholesalePrice = dec("10000"),
                   .defaultProductUnitId = QStringLiteral("U%1").arg(n),
                   .unitName = QStringLiteral("lon"),
                   .defaultProductCategoryId = "1",
                   .categoryName = QStringLiteral("Bia")};
}

inline Session cartSession() {
    Session s;
    s.accountId = QStringLiteral("A1");
    s.accountNo = QStringLiteral("1001");
    s.userId = QStringLiteral("u7");
    s.username = QStringLiteral("lan");
    s.locationId = QStringLiteral("L1");
    s.userType = QStringLiteral("1");
    return s;
}

/// A cashier who may not change saved invoices.
inline Session cartCashierSession() {
    Session s = cartSession();
    s.userType = QStringLiteral("3");
    // The role is listed under L1, the same location that cartSession sets; the two must stay
    // equal for the role to belong to the session's location.
    s.rolesByLocation = {{QStringLiteral("L1"), {QStringLiteral("NVTN")}}};
    return s;
}

inline CurrentSale::Services cartServices(Session session = cartSession()) {
    CurrentSale::Services s;
    auto calculator = std::make_shared<const OrderCalculator>(std::make_shared<PromotionEngine>());
    // The lambda shares ownership of the calculator, which therefore lives as long as the services
    // do. The session below is captured by value, so later changes to the caller's copy have no
    // effect.
    s.calculator = [calculator] { return calculator; };
    s.session = [session] { return std::optional<Session>(session); };
    s.counterOperator = [] { return std::optional<CounterOperator>(); };
    s.defaultCustomer = [] { return std::optional<DefaultCustomerInfo>(); };
    s.isSettling = [](const QString&) { return false; };
    s.systemParams = [] { return std::optional<SystemParams>(); };
    s.isWholesaleCustomer = [](const QString&) { return false; };
    return s;
}

/// A cart holding `lines` lines of products 1..lines (the newest first).
inline std::unique_ptr<CurrentSale> cartWith(int lines) {
    auto cart = std::make_unique<CurrentSale>(cartServices());
    // Quantities run 2, 3, 1 and repeat, so neighbouring lines differ. With 0 lines the cart stays
    // empty.
    for (int i = 1; i <= lines; ++i) cart->addProduct(cartProduct(i), false, Decimal(1 + i % 3));
    return cart;
}

}  // namespace vyk::test
