/*
 * Puts a test in front of a SalePayFlow that is ready to pay for one product. SetUp builds the
 * cart first and then the flow, which takes its collaborators from services(). The callbacks made
 * there read the fixture's fields when they are called, so a test can set counterAllows, stockOk
 * or dynamicQr, or script the completion, after SetUp and before pay(). The variant is different:
 * it is handed over when the flow is built, so changing it takes a call to useVariant. pay() runs
 * the whole flow to its end, after which the test looks at the cart, the host and the recorded
 * calls.
 */
#pragma once

// A real cart with one product, the real settling set and the scripted sale
// completion behind a SalePayFlow. The counter guard, the stock check and the
// code assignment record themselves in the completion's call list, so one
// list shows the whole order of steps.

#include <gtest/gtest.h>

#include <QLocale>
#include <memory>

#include "application/sale/sale_pay_flow.h"
#include "core/current_sale.h"
#include "core/settling_sale_ids.h"
#include "domain/promotion/promotion_engine.h"
#include "domain/sale/order_calculator.h"
#include "l10n/app_localizations.h"
#include "support/fake_event_loop.h"
#include "support/scripted_sale_completion.h"
#include "support/test_values.h"

namespace vyk::test {

// Code, name and default unit are derived from the id: "p1" gives the code "Cp1", the name
// "Product p1" and the unit "u-p1".
inline Product payFlowProduct(const QString& id, const char* price) {
    return Product{.productId = id,
                   .productCode = "C" + id,
                   .productName = "Product " + id,
                   .productType = "1",
                   .price = dec(price),
                   .defaultProductUnitId = "u-" + id,
                   .unitName = "piece",
                   .defaultProductCategoryId = "cat",
                   .categoryName = "Category"};
}

class PayFlowFixture : public ::testing::Test {
public:
    void SetUp() override {
        applyAppLocale(QLocale(QStringLiteral("en")));
        CurrentSale::Services s;
        auto calculator = std::make_shared<const OrderCalculator>(std::make_shared<PromotionEngine>());
        s.calculator = [calculator] { return calculator; };
        s.session = [] {
            Session session;
            session.accountId = QStringLiteral("A1");
            session.accountNo = QStringLiteral("1001");
            session.userId = QStringLiteral("u7");
            session.username = QStringLiteral("lan");
            session.locationId = QStringLiteral("L1");
            return std::optional<Session>(session);
        };
        s.counterOperator = [] { return std::optional<CounterOperator>(); };
        s.defaultCustomer = [] { return std::optional<DefaultCustomerInfo>(); };
        // Asks the same set that services() gives to the flow, so a sale id the flow puts there is
        // at once a settling sale for the cart as well.
        s.isSettling = [this](const QString& id) { return settling->contains(id); };
        s.systemParams = [] { return std::optional<SystemParams>(); };
        s.isWholesaleCustomer = [](const QString&) { return false; };
        s.productList = [] { return std::vector<Product>(); };
        cart = std::make_unique<CurrentSale>(s);
        cart->addProduct(payFlowProduct(QStringLiteral("p1"), "48000"), false, dec("1"));
        flow = std::make_unique<SalePayFlow>(services(), variant);
    }
    // The locale is shared by the whole process, so it is put back for the tests that run next.
    void TearDown() override { applyAppLocale(QLocale(QStringLiteral("vi"))); }

    SalePayServices services() {
        SalePayServices s;
        s.cart = [this] { return cart.get(); };
        s.settling = settling;
        s.completion = completion;
        // Both the call and its key are recorded before the answer is given, so a refused action
        // leaves its trace too.
        s.counterAction = [this](GuardHost&, const QString& key) {
            completion->calls << QStringLiteral("ensureCounterAction");
            counterKeys << key;
            return counterAllows;
        };
        s.stockForPay = [this](GuardHost&, SaleDocument) -> QCoro::Task<bool> {
            completion->calls << QStringLiteral("ensureStockForPay");
            auto answer = stockOk;
            co_return answer;
        };
        s.assignInvoiceCode = [this](SaleDocument& document) -> QCoro::Task<void> {
            completion->calls << QStringLiteral("assignInvoiceCode");
            // A code already on the document is kept, so running this step twice does not change
            // the number.
            if (!document.code) document.code = QStringLiteral("BL.261215.1.00042");
            co_return;
        };
        s.dynamicQrEnabled = [this] { return dynamicQr; };
        return s;
    }
    /// Rebuilds the flow after the test changed the variant.
    void useVariant(SalePayFlowVariant changed) { flow = std::make_unique<SalePayFlow>(services(), changed); }

    // ASSERT_TRUE leaves only this helper when it fails; the test body that called pay() still
    // runs on.
    void pay(std::optional<PaymentMethod> preset = std::nullopt) {
        ASSERT_TRUE(awaitTask(flow->payFlow(*host, preset)).finished);
    }
    static PaymentOutcome cash(const char* amount) {
        PaymentOutcome outcome;
        outcome.input.cash = dec(amount);
        return outcome;
    }
    static PaymentOutcome bank(const char* amount) {
        PaymentOutcome outcome;
        outcome.input.bank = dec(amount);
        return outcome;
    }

    // Members are destroyed in reverse order, so the flow goes before the cart, the host and the
    // completion that it reaches. Keep the flow declared after them.
    std::shared_ptr<SettlingSaleIds> settling = std::make_shared<SettlingSaleIds>();
    std::shared_ptr<ScriptedSaleCompletion> completion = std::make_shared<ScriptedSaleCompletion>();
    std::unique_ptr<ScriptedSaleScreenHost> host = std::make_unique<ScriptedSaleScreenHost>();
    std::unique_ptr<CurrentSale> cart;
    SalePayFlowVariant variant;
    std::unique_ptr<SalePayFlow> flow;
    bool counterAllows = true;
    bool stockOk = true;
    bool dynamicQr = false;
    QStringList counterKeys;
};

}  // namespace vyk::test
