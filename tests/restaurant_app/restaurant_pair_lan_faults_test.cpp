// Two applications sharing tables over loopback when the LAN plays up: a
// client that has not read the tables since another terminal changed them, a
// reply lost after the serving terminal stored the write, another terminal's
// change landing while a join is on its way.
#include "application/providers/sale_providers.h"
#include "application/restaurant/restaurant_screen_state.h"
#include "application/restaurant/restaurant_texts.h"
#include "domain/sale/order_calculator.h"
#include "domain/table_order/table_order_store.h"
#include "restaurant/scripted_host.h"
#include "restaurant_pair_fixture.h"
#include "support/lan_reply_relay.h"

namespace vyk::test {
namespace {

class RestaurantPairLanFaultsTest : public RestaurantPairFixture {
protected:
    /// A and B open and paired, with a screen state each.
    void openBoth() {
        ASSERT_NE(openTheRestaurantAs(a, QStringLiteral("owner"), QPoint(0, 0)), nullptr);
        ASSERT_NE(openTheRestaurantAs(b, QStringLiteral("quanly"), QPoint(1280, 0)), nullptr);
        pairTheTerminals();
        onA = RestaurantScreenState::fromContainer(a.container(), hostA);
        onB = RestaurantScreenState::fromContainer(b.container(), hostB);
    }

    /// openBoth(), with B reaching A through the relay.
    void openBothThroughTheRelay() {
        relay = std::make_unique<LanReplyRelay>(ports.server);
        ASSERT_TRUE(relay->isListening());
        bReachesServerBy = relay->port();
        openBoth();
    }

    std::pair<DiningTable, QString> tableNamed(const QString& name) {
        auto found = demoTable(*a.database, name);
        EXPECT_TRUE(found) << name.toStdString();
        return found.value_or(std::pair<DiningTable, QString>{});
    }

    /// `on` opens `table` and orders `dish`, saved.
    void order(PairTerminal& terminal, RestaurantScreenState& on, const std::pair<DiningTable, QString>& table,
               const QString& dish, int quantity = 1) {
        ASSERT_TRUE(awaitTask(on.selectTable(table.first, table.second)).finished);
        ASSERT_TRUE(on.order());
        const auto line = demoDishLine(*terminal.database, dish, quantity);
        ASSERT_TRUE(line);
        const auto calculator = terminal.container().read(orderCalculatorProvider);
        on.mutate([&](SaleDocument& order) {
            order.details.insert(order.details.begin(), *line);
            calculator->calculateAmounts(order);
        });
        ASSERT_TRUE(awaitTask(on.waitForSaves()).finished);
    }

    /// The open order of that table on the serving terminal.
    std::optional<SaleDocument> servedAt(const std::pair<DiningTable, QString>& table) {
        auto store = a.container().read(tableOrderStoreProvider);
        auto found = awaitTask(store->findOpenByTable(table.first.tableId));
        return found.value ? *found.value : std::nullopt;
    }

    bool occupiedOnB(const QString& tableId) {
        return waitUntil([&] {
            const auto& occupied = b.container().read(occupiedTablesProvider);
            return occupied.value && occupied.value->contains(tableId);
        });
    }

    ScriptedHost hostA;
    ScriptedHost hostB;
    std::shared_ptr<RestaurantScreenState> onA;
    std::shared_ptr<RestaurantScreenState> onB;
    std::unique_ptr<LanReplyRelay> relay;
};

// B opened Bàn 2, then A joined Bàn 2 into Bàn 1. B, before it reads the
// tables again, orders on Bàn 2: the serving terminal refuses it, so Bàn 2's
// dishes are not open on two tables.
TEST_F(RestaurantPairLanFaultsTest, AClientThatHasNotReadTheTablesCannotBringBackATableJoinedAway) {
    openBoth();
    const auto table1 = tableNamed(QStringLiteral("Bàn 1"));
    const auto table2 = tableNamed(QStringLiteral("Bàn 2"));
    order(a, *onA, table2, QStringLiteral("Cà phê sữa đá"));
    order(a, *onA, table1, QStringLiteral("Phở bò tái"), 2);
    ASSERT_TRUE(occupiedOnB(table2.first.tableId));
    ASSERT_TRUE(awaitTask(onB->selectTable(table2.first, table2.second)).finished);
    ASSERT_TRUE(onB->order());

    hostA.tableToPick = table2.first;
    ASSERT_TRUE(awaitTask(onA->mergeTable(), std::chrono::seconds(20)).finished);
    ASSERT_EQ(onA->order()->details.size(), 2u) << hostA.toasts.join(" | ").toStdString();
    ASSERT_FALSE(servedAt(table2));

    const auto tea = demoDishLine(*b.database, QStringLiteral("Trà đá"), 1);
    ASSERT_TRUE(tea);
    onB->mutate([&](SaleDocument& order) { order.details.push_back(*tea); });
    ASSERT_TRUE(awaitTask(onB->waitForSaves(), std::chrono::seconds(20)).finished);

    EXPECT_FALSE(onB->order()) << "B lets go of the table joined away";
    EXPECT_FALSE(servedAt(table2)) << "Bàn 2 stays joined into Bàn 1";
    const auto joined = servedAt(table1);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->details.size(), 2u);
}

// The serving terminal stores B's payment, but its reply is lost and it is
// deaf for a moment, as one restarting. B shows the table paid and prints the
// receipt; the payment is stored once.
TEST_F(RestaurantPairLanFaultsTest, APaymentWhoseReplyIsLostAfterItsCommitIsShownPaidWithItsReceipt) {
    openBothThroughTheRelay();
    const auto table3 = tableNamed(QStringLiteral("Bàn 3"));
    order(b, *onB, table3, QStringLiteral("Phở bò tái"), 2);
    ASSERT_TRUE(servedAt(table3));
    const QString orderId = onB->order()->id;

    relay->dropRepliesTo("/qj/orders/save", 1, std::chrono::milliseconds(500));
    hostB.payment = PaymentOutcome{.input = {.cash = Decimal(1000000)}, .printChoice = ReceiptChoice::print};
    ASSERT_TRUE(awaitTask(onB->pay(), std::chrono::seconds(30)).finished);

    EXPECT_EQ(relay->dropped(), 1);
    EXPECT_FALSE(onB->order()) << hostB.toasts.join(" | ").toStdString();
    EXPECT_EQ(hostB.receiptsPrinted, 1) << hostB.toasts.join(" | ").toStdString();
    ASSERT_FALSE(hostB.toasts.isEmpty());
    EXPECT_TRUE(hostB.toasts.back().startsWith(restaurant_texts::paid(QString())))
        << hostB.toasts.back().toStdString();
    const QString notSaved = restaurant_texts::paymentNotSaved(QString());
    for (const QString& toast : hostB.toasts) {
        EXPECT_NE(toast, restaurant_texts::paidElsewhere());
        EXPECT_FALSE(toast.startsWith(notSaved)) << toast.toStdString();
    }
    const auto invoicesOnA = a.database->rawSelect(
        QStringLiteral("SELECT order_code FROM orders WHERE order_id = ? AND disp_status = '1'"), {orderId});
    ASSERT_EQ(invoicesOnA.size(), 1u);
    const auto copyOnB = b.database->rawSelect(
        QStringLiteral("SELECT order_id FROM orders WHERE order_id = ? AND disp_status = '1'"), {orderId});
    EXPECT_EQ(copyOnB.size(), 1u) << "B keeps its paid copy";
    EXPECT_EQ(a.database->rawSelect(QStringLiteral("SELECT id FROM sync_queue WHERE entity_id = ? AND sync_type = ?"),
                                    {orderId, QStringLiteral("Invoice")})
                  .size(),
              1u)
        << "one invoice queued for the store";
}

// B joins Bàn 2 into its Bàn 1; while the join is on its way A adds a dish to
// Bàn 2. The join is refused for Bàn 2: B keeps Bàn 1's own order and says
// that Bàn 2 changed.
TEST_F(RestaurantPairLanFaultsTest, AJoinRefusedBecauseTheOtherTableChangedKeepsThisTablesOrder) {
    openBothThroughTheRelay();
    const auto table1 = tableNamed(QStringLiteral("Bàn 1"));
    const auto table2 = tableNamed(QStringLiteral("Bàn 2"));
    order(a, *onA, table2, QStringLiteral("Cà phê sữa đá"));
    order(b, *onB, table1, QStringLiteral("Phở bò tái"), 2);
    const SaleDocument mine = *onB->order();
    ASSERT_TRUE(occupiedOnB(table2.first.tableId));

    relay->holdRequestsTo("/qj/orders/join");
    hostB.tableToPick = table2.first;
    auto joining = start(asDone(onB->mergeTable()));
    ASSERT_TRUE(waitUntil([&] { return relay->held() == 1; }, 10000));
    const auto tea = demoDishLine(*a.database, QStringLiteral("Trà đá"), 1);
    ASSERT_TRUE(tea);
    onA->mutate([&](SaleDocument& order) { order.details.push_back(*tea); });
    ASSERT_TRUE(awaitTask(onA->waitForSaves()).finished);
    relay->release();
    ASSERT_TRUE(waitUntil([&] { return joining.finished(); }, 20000));

    ASSERT_TRUE(onB->order());
    EXPECT_EQ(onB->order()->id, mine.id);
    EXPECT_EQ(onB->table()->tableId, table1.first.tableId);
    ASSERT_EQ(onB->order()->details.size(), 1u);
    EXPECT_EQ(onB->order()->details.front().productName, QStringLiteral("Phở bò tái"));
    EXPECT_EQ(hostB.toasts.value(0), restaurant_texts::otherTableChanged(QStringLiteral("Bàn 2")))
        << hostB.toasts.join(" | ").toStdString();
    EXPECT_EQ(servedAt(table1)->details.size(), 1u);
    EXPECT_EQ(servedAt(table2)->details.size(), 2u);
}

}  // namespace
}  // namespace vyk::test
