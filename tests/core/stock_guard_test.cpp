/*
 * Checks the guard that refuses a higher quantity or a payment when stock is short, together with
 * the texts it shows. FakeStock answers the balance questions and RecordingHost collects the
 * messages a screen would show. Each coroutine is run to its end on the test event loop, so the
 * checks read like plain calls. The locale is shared by the process: the tests switch to English
 * for their expected texts and end by setting Vietnamese.
 */
#include "core/stock_guard.h"

#include <gtest/gtest.h>

#include <map>

#include "core/guard_host.h"
#include "domain/sale/sale_document.h"
#include "l10n/app_localizations.h"
#include "support/fake_event_loop.h"

namespace vyk {
namespace {

class RecordingHost : public GuardHost {
public:
    bool isShown() const override { return shown; }
    void showSnackBar(const QString& text) override { snacks.push_back(text); }
    bool shown = true;
    QStringList snacks;
};

/// Stock balances by product; the sale's total of a product is checked
/// against the balance plus what was already deducted.
class FakeStock : public StockChecks {
public:
    QCoro::Task<std::optional<Decimal>> stockBlockingBalance(std::optional<QString>, std::vector<SaleLine> lines,
                                                             Decimal requestedBase, QString productId,
                                                             QString changedLineId,
                                                             std::optional<Decimal> alreadyDeducted) override {
        // Counts the questions, so a test can prove that the guard decided without asking for a
        // balance.
        ++asked;
        Decimal total = requestedBase;
        // The changed line is left out because requestedBase already holds its new amount; adding
        // its old one would count it twice. With l1 raised to 2 and another line of 1, the total
        // is 3.
        for (const auto& line : lines) {
            if (line.productId == productId && line.id != changedLineId) total += line.baseQuantity;
        }
        // A product without an entry gets a default Decimal here, so it counts as out of stock.
        const Decimal balance = balances[productId];
        // No value means enough stock. On a shortage the plain balance is returned, without the
        // deducted part, and this is the number shown as "left".
        if (total > balance + alreadyDeducted.value_or(Decimal())) co_return balance;
        co_return std::nullopt;
    }
    // The document is ignored; the test sets the answer through shortage.
    QCoro::Task<std::optional<QString>> stockShortageForPay(SaleDocument) override { co_return shortage; }

    std::map<QString, Decimal> balances;
    std::optional<QString> shortage;
    int asked = 0;
};

SaleLine stockLine(const char* id, const char* product, int quantity, int base) {
    SaleLine l;
    l.id = QString::fromLatin1(id);
    l.productId = QString::fromLatin1(product);
    l.productName = QStringLiteral("Cola");
    l.quantity = Decimal(quantity);
    l.baseQuantity = Decimal(base);
    return l;
}

// Waits for the guard's task and returns its answer. Without a notify argument an empty one is
// passed, and the text then goes to the host.
bool allowed(GuardHost& host, FakeStock& stock, std::vector<SaleLine> lines, const SaleLine& changed, int quantity,
             std::optional<Decimal> deducted = std::nullopt, StockNotify notify = {}) {
    return *test::awaitTask(
                ensureLineQuantityInStock(host, stock, lines, changed, Decimal(quantity), deducted, std::move(notify)))
                .value;
}

TEST(StockGuard, LineQuantities) {
    applyAppLocale(QLocale(QStringLiteral("en")));
    RecordingHost host;
    FakeStock stock;
    stock.balances["p"] = Decimal(2);
    const SaleLine one = stockLine("l1", "p", 1, 1);

    // Going from 5 to 3 is allowed although only 2 are in stock, so a cashier can always correct a
    // line downwards.
    EXPECT_TRUE(allowed(host, stock, {stockLine("l1", "p", 5, 5)}, stockLine("l1", "p", 5, 5), 3));
    EXPECT_EQ(stock.asked, 0);  // lowering is never tested

    // Asking for 3 exceeds the balance of 2 and is refused, while exactly 2 passes because the
    // fake compares with a strict "greater than".
    EXPECT_FALSE(allowed(host, stock, {one}, one, 3));
    EXPECT_EQ(host.snacks, QStringList{QStringLiteral("Not enough stock: Cola (2 left)")});
    EXPECT_TRUE(allowed(host, stock, {one}, one, 2));

    // The other line of the product counts.
    EXPECT_FALSE(allowed(host, stock, {one, stockLine("l2", "p", 1, 1)}, one, 2));

    // An edited invoice keeps what it held: 4 on it, 0 in stock now.
    stock.balances["p"] = Decimal(0);
    const SaleLine held = stockLine("l1", "p", 3, 3);
    // The total of 4 is not above 0 + 4, so it passes. The next check asks for 5, which is above
    // it.
    EXPECT_TRUE(allowed(host, stock, {held}, held, 4, Decimal(4)));
    const SaleLine four = stockLine("l1", "p", 4, 4);
    EXPECT_FALSE(allowed(host, stock, {four}, four, 5, Decimal(4)));

    // A line of quantity 0 counts one base unit per unit; a caller's notify gets the text.
    stock.balances["p"] = Decimal(1);
    host.snacks.clear();
    QStringList told;
    // Two units count as 2 base units against a balance of 1, so this is refused. The text goes to
    // the caller's notify instead of the host, not to both.
    EXPECT_FALSE(allowed(host, stock, {stockLine("l1", "p", 0, 0)}, stockLine("l1", "p", 0, 0), 2, std::nullopt,
                         [&](const QString& text) { told.push_back(text); }));
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(host.snacks.isEmpty());

    // A closed screen shows nothing but still refuses.
    host.shown = false;
    EXPECT_FALSE(allowed(host, stock, {one}, one, 3));
    EXPECT_TRUE(host.snacks.isEmpty());
    applyAppLocale(QLocale(QStringLiteral("vi")));
}

TEST(StockGuard, PayAndRejectionTexts) {
    applyAppLocale(QLocale(QStringLiteral("en")));
    RecordingHost host;
    FakeStock stock;
    SaleDocument document;
    document.id = QStringLiteral("doc-1");
    EXPECT_TRUE(*test::awaitTask(ensureStockForPay(host, stock, document)).value);
    stock.shortage = QStringLiteral("Cola (2 left), Tea (0 left)");
    EXPECT_FALSE(*test::awaitTask(ensureStockForPay(host, stock, document)).value);
    EXPECT_EQ(host.snacks, QStringList{QStringLiteral("Not enough stock: Cola (2 left), Tea (0 left)")});

    EXPECT_EQ(invoiceRejectedTitle(), QStringLiteral("Invoice REJECTED by the server"));
    // Only the start of the body is compared, up to the blank line; the advice after it is not
    // pinned here.
    EXPECT_TRUE(invoiceRejectedBody(QStringLiteral("stock"), document, QStringLiteral("24,000"))
                    .startsWith(QStringLiteral("Invoice doc-1 (24,000) was NOT accepted by the server: stock.\n\n")));
    applyAppLocale(QLocale(QStringLiteral("vi")));
}

}  // namespace
}  // namespace vyk
