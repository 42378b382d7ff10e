/*
 * Wires a RestaurantOrderEdits to the state of ScreenFixture and answers its dependencies from
 * plain members, which a test sets beforehand or reads afterwards. Stock answers come from
 * SlowStock after a short timer, so an edit that asks for stock is still unfinished when its call
 * returns. A test therefore starts an edit, runs the returned task, calls settle() and then looks
 * at the order, the store or the recorded tabs and cart loads.
 */
#pragma once

// The restaurant screen state of ScreenFixture with its order edits over
// scripted stock, customers and member points.

#include <QCoro/QCoroTimer>
#include <map>

#include "application/restaurant/restaurant_order_edits.h"
#include "screen_fixture.h"

namespace vyk::test {

/// Stock figures per product; each answer comes after `delay`, as the
/// server's would, so two checks can overlap.
class SlowStock : public StockChecks {
public:
    // A product without an entry here is never short, whatever quantity is asked.
    std::map<QString, Decimal> balances;
    std::chrono::milliseconds delay{20};
    int asked = 0;

    // Adds the requested base quantity to that of the other lines with the same product, leaving
    // out the line being changed so it is not counted twice. With balance 1, one other line of 1
    // and a request for 1 more, the total 2 exceeds it and the answer is 1; a total equal to the
    // balance passes as nullopt.
    QCoro::Task<std::optional<Decimal>> stockBlockingBalance(std::optional<QString>, std::vector<SaleLine> lines,
                                                             Decimal requestedBase, QString productId,
                                                             QString changedLineId, std::optional<Decimal>) override {
        ++asked;
        Decimal total = requestedBase;
        for (const auto& line : lines) {
            if (line.productId == productId && line.id != changedLineId) total = total + line.baseQuantity;
        }
        co_await QCoro::sleepFor(delay);
        const auto found = balances.find(productId);
        if (found == balances.end() || total <= found->second) co_return std::nullopt;
        co_return found->second;
    }
    QCoro::Task<std::optional<QString>> stockShortageForPay(SaleDocument) override { co_return std::nullopt; }
};

class OrderEditsFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        edits = std::make_unique<RestaurantOrderEdits>(*state, dependencies());
        edits->selectTab = [this](RestaurantOrderEdits::Tab tab) { tabs.push_back(tab); };
        edits->goToQuickSale = [this] { ++quickSaleVisits; };
    }
    void TearDown() override {
        // The edits refer to the state, so they go before the base fixture takes its part down.
        edits.reset();
        ScreenFixture::TearDown();
    }

    // The callbacks capture the fixture and read its members when called, so a test can swap the
    // calculator or the walk-in customer after SetUp.
    RestaurantOrderEdits::Dependencies dependencies() {
        return {
            .calculator = [this] { return calculator; },
            .stock = [this] { return std::static_pointer_cast<StockChecks>(stock); },
            .canEditPrice = [] { return true; },
            .canApplyReduction = [](bool) { return true; },
            .canManageCustomers = [] { return true; },
            .walkInCustomer = [this]() -> QCoro::Task<std::optional<DefaultCustomerInfo>> {
                auto copy = walkIn;
                co_return copy;
            },
            .walkInCustomerNow = [this] { return walkIn; },
            .memberPoints = [this](QString customerId, QString) -> QCoro::Task<std::optional<std::int64_t>> {
                ++pointReads;
                auto points = memberPoints.contains(customerId) ? memberPoints[customerId] : 0;
                co_return points;
            },
            .markSellerPicked = [this](QString orderId) { sellerPicked.insert(orderId); },
            .freshProduct = {},
            .productListStale = {},
            .cartHoldsOtherSale = [this](QString id) { return !cartDocumentId.isEmpty() && cartDocumentId != id; },
            .loadIntoCart = [this](SaleDocument document) { loadedIntoCart.push_back(document.id); },
        };
    }

    static Product product(const QString& id, int price = 10000) {
        Product p;
        p.productId = id;
        p.productCode = id;
        p.productName = QStringLiteral("Dish ") + id;
        p.price = price;
        return p;
    }

    /// Table T1 opened with the given lines stored.
    void openWith(std::vector<SaleLine> lines) {
        run(state->selectTable(table("T1"), QStringLiteral("Hall")));
        state->mutate([&](SaleDocument& order) {
            order.details = lines;
            calculator->calculateAmounts(order);
        });
        run(state->waitForSaves());
    }

    // Points into the order's own lines, so fetch it again after an edit; null when no line has
    // the id.
    const SaleLine* line(const QString& id) const {
        for (const auto& l : state->order()->details) {
            if (l.id == id) return &l;
        }
        return nullptr;
    }

    // Additions first, since a finished addition can start a save that the second wait then
    // covers.
    void settle() {
        run(edits->waitForAdditions());
        run(state->waitForSaves());
    }

    std::shared_ptr<SlowStock> stock = std::make_shared<SlowStock>();
    std::unique_ptr<RestaurantOrderEdits> edits;
    std::optional<DefaultCustomerInfo> walkIn =
        DefaultCustomerInfo{.id = "WALKIN", .name = "Khách lẻ", .code = "KL", .categoryId = "G0", .phone = {}};
    std::map<QString, std::int64_t> memberPoints;
    int pointReads = 0;
    std::vector<RestaurantOrderEdits::Tab> tabs;
    int quickSaleVisits = 0;
    QString cartDocumentId;
    std::vector<QString> loadedIntoCart;
};

}  // namespace vyk::test
