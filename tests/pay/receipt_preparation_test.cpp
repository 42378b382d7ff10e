// What a receipt is prepared with: whether the customer's debt prints, its
// lines with and without the server's acceptance, and the store phone cache.
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <stdexcept>

#include "../widgets/kit_test_support.h"
#include "application/pay/receipt_preparation.h"
#include "domain/sale/sale_document.h"

namespace vyk {
namespace {

using namespace std::chrono_literals;

// Checks three preparation steps that run before a receipt is printed: the decision to print debt,
// the debt figures themselves and the store phone. The decision is a plain function of parameters,
// document and walk-in id, while the other two are coroutines fed by callbacks that the tests
// count or make fail. The debt figures are written into the document, and the phone comes back as
// a value from a cache that outlives each request. This helper sets only what the debt steps are
// given here: an id, a customer and the amount of the sale left as a loan.
SaleDocument receiptPrepSale(const QString& customerId, int loan) {
    SaleDocument document;
    document.id = QStringLiteral("D1");
    document.customerId = customerId;
    document.loanAmount = Decimal(loan);
    return document;
}

TEST(ReceiptPreparationTest, WhetherTheDebtLinesPrint) {
    SystemParams on;
    on.printCustomerLoan = true;
    on.sellDebit = true;
    // Each copy switches off one parameter, so a case that must not print has a single cause.
    SystemParams noPrint = on;
    noPrint.printCustomerLoan = false;
    SystemParams noDebit = on;
    noDebit.sellDebit = false;
    SaleDocument walkInFlagged = receiptPrepSale(QStringLiteral("C9"), 0);
    walkInFlagged.isDefaultCustomer = true;
    struct Case {
        const char* name;
        SystemParams params;
        SaleDocument document;
        QString walkIn;
        bool prints;
    };
    // Ids are compared without their outer spaces: "W1 " on the document matches " W1" as the
    // walk-in. A customer of spaces alone counts as none.
    const Case cases[] = {
        {"named customer", on, receiptPrepSale(QStringLiteral("C1"), 5000), QString(), true},
        {"printing off", noPrint, receiptPrepSale(QStringLiteral("C1"), 5000), QString(), false},
        {"no debt sales", noDebit, receiptPrepSale(QStringLiteral("C1"), 5000), QString(), false},
        {"no customer", on, receiptPrepSale(QStringLiteral("  "), 5000), QString(), false},
        {"flagged walk-in", on, walkInFlagged, QString(), false},
        {"the walk-in id", on, receiptPrepSale(QStringLiteral("W1 "), 5000), QStringLiteral(" W1"), false},
        {"another walk-in id", on, receiptPrepSale(QStringLiteral("C1"), 5000), QStringLiteral("W1"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shouldPrintCustomerDebt(c.params, c.document, c.walkIn), c.prints) << c.name;
    }
}

TEST(ReceiptPreparationTest, TheDebtLinesCountTheInvoiceOnceWithOrWithoutTheServersAcceptance) {
    SystemParams params;
    params.printCustomerLoan = true;
    CustomerDebtSources sources;
    sources.params = [params] { return std::optional<SystemParams>(params); };
    QStringList asked;
    // The store holds 1 250 000 of debt, 50 000 in credit.
    sources.balance = [&asked](QString id) -> QCoro::Task<std::optional<CustomerBalance>> {
        asked << id;
        // The net debt is 1250000 less the 50000 in credit, so 1200000.
        co_return CustomerBalance{Decimal(50000), Decimal(1250000)};
    };
    struct Case {
        const char* name;
        bool accepted;
        int before;
        int after;
    };
    // A sale the server has not accepted is added on top: 1200000 before, 1500000 after. Once
    // accepted, the balance already includes it, so 1200000 is the figure after and 300000 is
    // taken off to get 900000 before.
    const Case cases[] = {
        {"not yet counted by the server", false, 1200000, 1500000},
        {"accepted: the balance holds it", true, 900000, 1200000},
    };
    for (const Case& c : cases) {
        SaleDocument document = receiptPrepSale(QStringLiteral(" C6 "), 300000);
        document.acceptedByServer = c.accepted;
        auto pending = test::start(test::asDone(ensureCustomerDebtBlock(sources, document)));
        ASSERT_TRUE(test::waitUntil([&] { return pending.finished(); }));
        ASSERT_TRUE(document.customerDebtBlock.has_value()) << c.name;
        EXPECT_EQ(document.customerDebtBlock->debtBefore, Decimal(c.before)) << c.name;
        EXPECT_EQ(document.customerDebtBlock->debtIssued, Decimal(300000)) << c.name;
        EXPECT_EQ(document.customerDebtBlock->debtAfter, Decimal(c.after)) << c.name;
    }
    // Both ids arrive trimmed, and each document asks for the balance exactly once.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("C6"), QStringLiteral("C6")}));

    // Unknown balance, or parameters not loaded: no lines, an old block goes.
    SaleDocument document = receiptPrepSale(QStringLiteral("C6"), 300000);
    // Put there so that the test can tell a removed block from one that was never set.
    document.customerDebtBlock = CustomerDebtBlock{};
    sources.balance = [](QString) -> QCoro::Task<std::optional<CustomerBalance>> { co_return std::nullopt; };
    auto unknown = test::start(test::asDone(ensureCustomerDebtBlock(sources, document)));
    ASSERT_TRUE(test::waitUntil([&] { return unknown.finished(); }));
    EXPECT_FALSE(document.customerDebtBlock.has_value());
}

TEST(ReceiptPreparationTest, ThePhoneIsWaitedForOnceThenTakenFromTheCache) {
    // The 200 ms limit is shorter than the 600 ms the slow fetch takes, so the first call has to
    // give up waiting.
    PrintPhoneCache cache(200ms);
    int fetches = 0;
    int answered = 0;
    bool slow = true;
    bool failing = false;
    PrintPhoneCache::Fetch fetch = [&](QString) -> QCoro::Task<std::optional<QString>> {
        ++fetches;
        if (slow) co_await QCoro::sleepFor(600ms);
        // Counted after the delay and before the failure, so it marks fetches that have ended
        // either way.
        ++answered;
        if (failing) throw std::runtime_error("offline");
        co_return QStringLiteral(" 028 3822 1234 ");
    };
    const auto resolve = [&](const QString& location) {
        auto pending = test::start(cache.resolve(QStringLiteral("A1"), location, fetch, QStringLiteral("0909")));
        EXPECT_TRUE(test::waitUntil([&] { return pending.finished(); }));
        return pending.value() ? **pending.value() : std::optional<QString>();
    };
    EXPECT_EQ(resolve(QStringLiteral("L1")), QStringLiteral("0909")) << "late: the configured phone";
    // The first fetch goes on after its caller has left with 0909. Waiting here also keeps the
    // later calls from running before the cache is filled.
    ASSERT_TRUE(test::waitUntil([&] { return answered == 1; })) << "the late answer lands in the cache";
    slow = false;
    // The cached number has lost its outer spaces. A new fetch still starts in the background of
    // this call.
    EXPECT_EQ(resolve(QStringLiteral("L1")), QStringLiteral("028 3822 1234")) << "cached: no wait";
    failing = true;
    EXPECT_EQ(resolve(QStringLiteral("L1")), QStringLiteral("028 3822 1234")) << "a failed refresh keeps the cache";
    EXPECT_EQ(resolve(QString()), QStringLiteral("0909")) << "no location: the configured phone";
    // All three calls with a location fetch, even when the cache can answer; the call without one
    // does not.
    EXPECT_EQ(fetches, 3);
}

}  // namespace
}  // namespace vyk
