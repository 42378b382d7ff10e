/*
 * Puts a QuickSaleState on the cart and dependencies inherited from NormalSaleFixture and answers
 * its screen requests from scripted fields. A test sets the answers on quickHost, runs an action
 * through runQuick and then reads what the host recorded. The product list and calculator are
 * fetched through callbacks that read the fixture's fields at call time, so a test can change them
 * on a live state, while the cart and deps() are taken anew when rebuildQuick runs.
 */
#pragma once

// A quick sale state over a real cart, with the normal sale fixture's
// scripted dependencies, a scripted screen host and the repeat's price list.

#include <QCoro/QCoroTimer>
#include <chrono>

#include "application/sale/quick/quick_sale_state.h"
#include "domain/promotion/promotion_engine.h"
#include "domain/sale/order_calculator.h"
#include "sale/normal_sale_test_support.h"

namespace vyk::test {

class ScriptedQuickSaleHost : public QuickSaleHost {
public:
    bool shown = true;
    bool searchHasFocus = false;
    bool caretElsewhere = false;
    QString search;
    QStringList snackBars;
    int focusCalls = 0;
    QStringList went;
    QStringList pushed;
    std::optional<Decimal> quantityAnswer;
    QStringList quantityAsked;
    std::optional<QString> noteAnswer;
    bool confirmAnswer = false;
    QStringList confirmations;
    /// The lookup's answer and what it was asked ("invoices:<customer>").
    std::optional<SaleDocument> lookupAnswer;
    QStringList lookups;
    int heldSheets = 0;
    /// The products the edit dialog was opened on, and its answer.
    QStringList edited;
    bool editSaved = false;

    bool isShown() const override { return shown; }
    void showSnackBar(const QString& text) override { snackBars << text; }
    QObject* dialogAnchor() override { return nullptr; }
    // Counts the request without setting searchHasFocus; a test that needs the field focused sets
    // that flag itself.
    void focusSearch() override { ++focusCalls; }
    QString searchText() const override { return search; }
    void setSearchText(const QString& text) override { search = text; }
    bool searchFocused() const override { return searchHasFocus; }
    bool caretInTextField() const override { return caretElsewhere; }
    QCoro::Task<std::optional<Decimal>> askQuantity(QString productName) override {
        quantityAsked << productName;
        // Returning a copy leaves the scripted answer in place, so repeated questions get the same
        // answer until the test changes it.
        auto answer = quantityAnswer;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> editInvoiceNote(QString) override {
        auto answer = noteAnswer;
        co_return answer;
    }
    QCoro::Task<bool> confirm(QString message, QString, QString, QString) override {
        confirmations << message;
        auto answer = confirmAnswer;
        co_return answer;
    }
    QCoro::Task<std::optional<SaleDocument>> lookupDocument(bool orders, QString onlyCustomerId) override {
        // The parentheses put the customer id after either prefix; without them + would bind to
        // the invoices branch alone. An invoice lookup with an empty id is logged as plain
        // "invoices:".
        lookups << (orders ? QStringLiteral("orders:") : QStringLiteral("invoices:")) + onlyCustomerId;
        auto answer = lookupAnswer;
        co_return answer;
    }
    QCoro::Task<void> showHeldSalesSheet() override {
        ++heldSheets;
        co_return;
    }
    QCoro::Task<bool> editProduct(Product product) override {
        edited << product.productId;
        auto saved = editSaved;
        co_return saved;
    }
    void go(const QString& location) override { went << location; }
    void push(const QString& location) override { pushed << location; }
};

class QuickSaleFixture : public NormalSaleFixture {
public:
    QuickSaleFixture() { rebuildQuick(); }

    void rebuildQuick() {
        // Destroys the old state before the new one is built, so two states never share the cart
        // and host; assigning over it would overlap them.
        quick.reset();
        QuickSaleState::Dependencies d;
        d.sale = deps();
        d.activeProducts = [this](const QString& locationId) {
            activeAskedFor << locationId;
            return activeProducts;
        };
        d.calculator = [this] { return calculator; };
        d.reloadCustomers = [this] { ++customerReloads; };
        quick = std::make_unique<QuickSaleState>(*cart, d, quickHost);
    }

    bool runQuick(QCoro::Task<void>&& task) { return awaitTask(std::move(task)).finished; }

    std::shared_ptr<const OrderCalculator> calculator =
        std::make_shared<const OrderCalculator>(std::make_shared<PromotionEngine>());
    std::vector<Product> activeProducts{cartProduct(1, "16000"), cartProduct(2, "21000")};
    QStringList activeAskedFor;
    int customerReloads = 0;
    ScriptedQuickSaleHost quickHost;
    // Declared last so it is destroyed first, while the host and the fields its callbacks read
    // still exist.
    std::unique_ptr<QuickSaleState> quick;
};

}  // namespace vyk::test
