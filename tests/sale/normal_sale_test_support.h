/*
 * Builds a sale state whose outside calls land in lambdas that read the fixture's public fields
 * and log what was asked. A test sets fields, drives the state, then reads the logs of the fixture
 * and of the screen host. The lambdas read fields when they are called, so answers can change
 * after the state exists, even while a look-up is held open. A held look-up finishes once the test
 * clears its hold flag and the event loop turns, which the helpers at the end take care of.
 */
#pragma once

// A normal sale state over a real cart with a scripted completion, a
// scripted screen host and dependencies the test sets: the stock answer can
// be held open, the unit-barcode and balance look-ups answer from fields.

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QThread>
#include <set>
#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>

#include "application/sale/normal_sale_state.h"
#include "application/sale/product_entry_tables.h"
#include "application/sale/sale_screen_neighbours.h"
#include "cart/cart_test_support.h"
#include "core/settling_sale_ids.h"
#include "support/fake_event_loop.h"
#include "support/scripted_sale_completion.h"
#include "support/test_values.h"
#include "support/event_waits.h"

namespace vyk::test {

// Answers come from public fields and what the state shows or requests is appended to lists, so a
// test checks both content and order. A scripted answer is not used up: repeated calls get the
// same one until the test changes it.
class ScriptedNormalSaleHost : public NormalSaleHost {
public:
    bool shown = true;
    bool typingNow = false;
    QStringList snackBars;
    QStringList focus;  ///< "search" / "quantity", in order
    // Shared by searchText and setSearchText, so a test can type into it and also see what the
    // state wrote back.
    QString search;
    QStringList went;
    QStringList pushed;
    std::optional<QString> noteAnswer;
    bool confirmAnswer = false;
    QStringList confirmations;

    bool isShown() const override { return shown; }
    void showSnackBar(const QString& text) override { snackBars << text; }
    QObject* dialogAnchor() override { return nullptr; }
    void focusSearch() override { focus << QStringLiteral("search"); }
    void focusQuantity() override { focus << QStringLiteral("quantity"); }
    QString searchText() const override { return search; }
    void setSearchText(const QString& text) override { search = text; }
    void go(const QString& location) override { went << location; }
    void push(const QString& location) override { pushed << location; }
    QCoro::Task<std::optional<QString>> editInvoiceNote(QString) override {
        auto answer = noteAnswer;
        co_return answer;
    }
    // Logs the message and ignores the other three strings. The answer is false unless a test sets
    // confirmAnswer, so a forgotten setup declines the question.
    QCoro::Task<bool> confirm(QString message, QString, QString, QString) override {
        confirmations << message;
        auto answer = confirmAnswer;
        co_return answer;
    }
    bool typing() const override { return typingNow; }
};

inline Product scaleProduct() {
    Product p = cartProduct(9, "90000");
    p.productId = QStringLiteral("SC");
    p.productCode = QStringLiteral("00123");
    p.productName = QStringLiteral("Thịt heo");
    return p;
}

class NormalSaleFixture {
public:
    // The member initialisers below have run before this body, so the cart and the host already
    // exist when the first state takes them.
    NormalSaleFixture() { rebuild(); }

    /// A new state over the same cart, in sale or order mode.
    void rebuild(bool orderMode = false) {
        // Destroys the old state before building the next one. Assigning alone would construct the
        // new state first and leave two of them on the same cart for a moment.
        state.reset();
        state = std::make_unique<NormalSaleState>(*cart, deps(), host, orderMode);
    }

    // The lambdas capture the fixture's address, so the fixture must stay in place and outlive the
    // state.
    NormalSaleState::Dependencies deps() {
        NormalSaleState::Dependencies d;
        d.completion = [this] { return completion; };
        d.neighbours = [this] { return neighbours; };
        // The index is rebuilt from products on each call, so a product added by a test shows up
        // the next time the state asks for the catalogue.
        d.catalogue = [this] { return std::make_shared<const ProductEntryTables>(ProductSearchIndex(products)); };
        d.params = [this] { return params; };
        d.session = [this] { return session; };
        d.isWholesaleCustomer = [](const QString&) { return false; };
        d.unitLookup = [this](QString text, bool online) -> QCoro::Task<std::optional<UnitBarcodeHit>> {
            // Logged before the search, so misses appear too: text 555 asked online is stored as
            // 555@online.
            unitLookups << text + (online ? QStringLiteral("@online") : QStringLiteral("@local"));
            const auto found = unitBarcodes.find(text);
            if (found == unitBarcodes.end()) co_return std::nullopt;
            auto hit = found->second;
            co_return hit;
        };
        d.productUnits = [this](QString productId) -> QCoro::Task<std::vector<ProductUnitProduct>> {
            while (holdUnits) co_await QCoro::sleepFor(std::chrono::milliseconds(2));
            // Tested after the hold ends, so a test can decide on failure while the request is
            // still waiting.
            if (unitsFail) throw std::runtime_error("units offline");
            // A product without an entry gets an empty list here, not an error, because the map
            // creates the entry on first access.
            auto units = unitsOf[productId];
            co_return units;
        };
        d.stockBlocking = [this](Product product, std::vector<SaleLine>, Decimal base,
                                 std::optional<Decimal>) -> QCoro::Task<std::optional<Decimal>> {
            stockAsked.push_back({product.productId, base});
            // Counts questions now inside the hold. A test can spin until this reaches 1, act
            // while the answer is outstanding, then clear holdStock.
            ++stockWaiting;
            while (holdStock) co_await QCoro::sleepFor(std::chrono::milliseconds(2));
            --stockWaiting;
            // Read after the hold, so the balance may be set while the question is open.
            auto answer = blockingBalance;
            co_return answer;
        };
        d.customerBalance = [this](QString customerId) -> QCoro::Task<std::optional<CustomerBalance>> {
            balanceAsked << customerId;
            while (holdBalance) co_await QCoro::sleepFor(std::chrono::milliseconds(2));
            if (balanceFails) throw std::runtime_error("server down");
            auto answer = balanceAnswer;
            co_return answer;
        };
        d.heldSales = [this] { return held; };
        d.counterAction = [this](GuardHost&, const QString& key) {
            counterKeys << key;
            return counterAllows;
        };
        d.payServices = [this] {
            SalePayServices s;
            s.cart = [this] { return cart.get(); };
            s.settling = settling;
            s.completion = completion;
            // Separate from the counterAction above: it allows everything and logs nothing, so
            // counterAllows and counterKeys do not cover the pay services.
            s.counterAction = [](GuardHost&, const QString&) { return true; };
            s.stockForPay = [](GuardHost&, SaleDocument) -> QCoro::Task<bool> { co_return true; };
            s.assignInvoiceCode = [](SaleDocument& document) -> QCoro::Task<void> {
                // An existing code is kept; only a document without one gets the fixed code.
                if (!document.code) document.code = QStringLiteral("BL.261215.1.00042");
                co_return;
            };
            s.dynamicQrEnabled = [] { return false; };
            return s;
        };
        d.invoiceFromOrder = [this](SaleDocument order) -> QCoro::Task<SaleDocument> {
            invoicesFromOrders << order.code.value_or(QString());
            SaleDocument invoice = order;
            invoice.id = QStringLiteral("INV-") + order.id;
            invoice.code = QStringLiteral("BL.261215.1.00077");
            co_return invoice;
        };
        d.syncAll = [this](bool full) -> QCoro::Task<QString> {
            // Logged before the failure check, so a failed attempt is recorded as well.
            syncs << (full ? QStringLiteral("full") : QStringLiteral("incremental"));
            if (syncFails) throw std::runtime_error("offline");
            co_return QStringLiteral("12 products");
        };
        d.signOut = [this] {
            // Must be read before the session is dropped and at the moment of the call: it is true
            // only if go has not been used yet. Locations sent through push do not count.
            signedOutBeforeNavigation = host.went.isEmpty();
            session.reset();
        };
        d.can = [this](Permission p) { return granted.count(p) != 0; };
        d.ensurePermission = [this](SaleScreenHost&, Permission p, const QString&) { return granted.count(p) != 0; };
        return d;
    }

    // The assertion leaves this helper, not the calling test, and it checks completion only, not
    // whether the task ended with an error.
    void run(QCoro::Task<void>&& task) { ASSERT_TRUE(awaitTask(std::move(task)).finished); }
    bool submit(const QString& text) {
        auto result = awaitTask(state->submitSearchText(text));
        // False covers a refused text, a missing value and a task that did not finish, so a test
        // expecting false cannot tell these apart.
        return result.finished && result.value && *result.value;
    }

    std::unique_ptr<CurrentSale> cart = std::make_unique<CurrentSale>(cartServices());
    std::vector<Product> products{cartProduct(1), cartProduct(2), scaleProduct()};
    std::shared_ptr<ScriptedSaleCompletion> completion = std::make_shared<ScriptedSaleCompletion>();
    std::shared_ptr<SaleScreenNeighbours> neighbours = std::make_shared<SaleScreenNeighbours>();
    std::shared_ptr<SettlingSaleIds> settling = std::make_shared<SettlingSaleIds>();
    ScriptedNormalSaleHost host;
    std::optional<SystemParams> params;
    std::optional<Session> session = cartSession();
    std::map<QString, UnitBarcodeHit> unitBarcodes;
    QStringList unitLookups;
    std::map<QString, std::vector<ProductUnitProduct>> unitsOf;
    bool holdUnits = false;
    bool unitsFail = false;
    std::vector<std::pair<QString, Decimal>> stockAsked;
    int stockWaiting = 0;
    bool holdStock = false;
    std::optional<Decimal> blockingBalance;
    QStringList balanceAsked;
    bool holdBalance = false;
    bool balanceFails = false;
    std::optional<CustomerBalance> balanceAnswer;
    std::vector<SaleDocument> held;
    QStringList counterKeys;
    bool counterAllows = true;
    QStringList invoicesFromOrders;
    QStringList syncs;
    bool syncFails = false;
    bool signedOutBeforeNavigation = false;
    std::set<Permission> granted{Permission::sell, Permission::fullSync};
    // Declared last so that it is destroyed first, while the cart, the host and the fields its
    // lambdas read still exist.
    std::unique_ptr<NormalSaleState> state;
};

/// Runs the event loop until `done` holds or a second passed.
template <typename F>
bool spinUntil(F done) {
    // 500 rounds with a 2 ms sleep give a condition that stays false at least one second. The
    // condition is evaluated repeatedly, so it should have no side effects.
    for (int i = 0; i < 500 && !done(); ++i) {
        vyk::test::processEventsWaiting(5);
        QThread::msleep(2);
    }
    return done();
}

/// Lets pending follow-ups run for a short while.
inline void settle() {
    // processEvents returns early when nothing is pending, so the sleeps provide the time: at
    // least 40 ms in total, enough for the 2 ms polling of a released hold to come round.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

}  // namespace vyk::test
