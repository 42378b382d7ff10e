// Two terminals sending one table: a Send claims what it prints on the
// stored order first, so no dish reaches the kitchen twice, and a claim
// left by a terminal that never came back holds its dishes only so long.

#include <map>

#include "application/restaurant/kitchen_claims.h"
#include "held_kitchen_fixture.h"
#include "support/event_waits.h"
#include "support/tcp_capture_server.h"

namespace vyk::test {
namespace {

class KitchenClaimsTest : public HeldKitchenFixture {
protected:
    void SetUp() override {
        HeldKitchenFixture::SetUp();
        KitchenPrintService::setPrintedListener([this](const KitchenTicketPrinted& ticket) {
            for (const KitchenChange& change : ticket.changes) printed[change.line.id] += change.delta;
        });
    }

    /// Every dish of `lineIds` routed to a kitchen printer at 127.0.31.`n`,
    /// listening there unless `listening` is false.
    std::unique_ptr<TcpCaptureServer> kitchenAt(int n, const QStringList& lineIds, bool listening = true) {
        const QString address = QStringLiteral("127.0.31.%1").arg(n);
        routes.clear();
        routeDishesTo(address, lineIds);
        if (!listening) return nullptr;
        return std::make_unique<TcpCaptureServer>(QHostAddress(address), quint16(KitchenPrintService::kRoutedPort));
    }

    std::optional<SaleDocument> stored(const QString& tableId) { return run(store->findOpenByTable(tableId)); }

    std::optional<Decimal> storedPrinted(const QString& tableId, const QString& lineId) {
        const auto order = stored(tableId);
        if (!order) return std::nullopt;
        for (const SaleLine& line : order->details)
            if (line.id == lineId) return line.printedQuantity;
        return std::nullopt;
    }

    Decimal printedOf(const QString& lineId) { return printed[lineId]; }

    /// What the kitchen printers took of each line, over every ticket.
    std::map<QString, Decimal> printed;
};

// Both terminals press Send on one table while the printer is slow: the dish
// prints once. A dish the other terminal adds meanwhile prints there, alone.
TEST_F(KitchenClaimsTest, BothTerminalsSendingOneTableAtOncePrintEachDishOnce) {
    auto printer = kitchenAt(41, {"a", "b"});
    ASSERT_TRUE(printer->isListening());
    openWithDish(*state, "T1", "a", 2);
    run(otherState->selectTable(table("T1"), QStringLiteral("Hall")));
    ASSERT_TRUE(otherState->order());
    ASSERT_EQ(otherState->pendingKitchen(), std::optional<Decimal>(Decimal(2)));

    printer->hold();
    auto here = state->sendToKitchen();
    auto there = otherState->sendToKitchen();
    // Each terminal has reached the printer, or found the dish taken.
    ASSERT_TRUE(waitUntilDone([&] {
        return printer->openConnections() == 2 ||
               (printer->openConnections() == 1 && (!state->sending() || !otherState->sending()));
    }));
    ASSERT_EQ(printer->openConnections(), 1) << "both terminals are printing the dish";
    RestaurantScreenState& idle = state->sending() ? *otherState : *state;
    ScriptedHost& idleHost = state->sending() ? otherHost : host;
    ASSERT_FALSE(idleHost.toasts.isEmpty());
    EXPECT_EQ(idleHost.toasts.back(), QStringLiteral("No new item to send to the kitchen"));

    // While the first ticket prints, a dish added on the idle terminal is
    // its own to send: only that dish goes.
    EXPECT_FALSE(idle.pendingKitchen()) << "the dish being printed is not pending there";
    idle.mutate([&](SaleDocument& order) {
        order.details.insert(order.details.begin(), dish("b", 1));
        calculator->calculateAmounts(order);
    });
    run(idle.waitForSaves());
    EXPECT_EQ(idle.pendingKitchen(), std::optional<Decimal>(Decimal(1)));
    auto later = idle.sendToKitchen();
    ASSERT_TRUE(waitUntilDone([&] { return printer->openConnections() == 2; }));

    printer->release();
    run(std::move(here));
    run(std::move(there));
    run(std::move(later));
    ASSERT_TRUE(printer->waitForJobs(2));
    run(state->waitForSaves());
    run(otherState->waitForSaves());
    EXPECT_EQ(printer->jobs().size(), 2);
    EXPECT_EQ(printedOf("a"), Decimal(2));
    EXPECT_EQ(printedOf("b"), Decimal(1));

    EXPECT_TRUE(waitUntilDone([&] {
        const auto order = stored("T1");
        return order && order->kitchenClaims.empty() && storedPrinted("T1", "a") == Decimal(2) &&
               storedPrinted("T1", "b") == Decimal(1);
    })) << "the marks are stored and the claims gone";
    run(state->refreshOrderFromStore());
    run(otherState->refreshOrderFromStore());
    EXPECT_FALSE(state->pendingKitchen());
    EXPECT_FALSE(otherState->pendingKitchen());
}

// A claim stored by a terminal that was stopped while it printed, and has
// not come back: the other terminal leaves its dish alone while the claim
// is recent, and prints it once the claim is older than the limit.
TEST_F(KitchenClaimsTest, AClaimLeftByAnotherTerminalHoldsItsDishOnlyUntilItIsOld) {
    const auto limit = std::chrono::duration_cast<std::chrono::seconds>(KitchenClaims::kLifetime).count();
    struct Case {
        const char* name;
        QString tableId;
        std::int64_t ageSeconds;
        bool printedHere;
    };
    const std::vector<Case> cases = {
        {"recent", QStringLiteral("T1"), 60, false},
        {"just under the limit", QStringLiteral("T2"), limit - 1, false},
        {"older than the limit", QStringLiteral("T3"), limit + 1, true},
    };
    auto printer = kitchenAt(42, {"c-T1", "c-T2", "c-T3"});
    ASSERT_TRUE(printer->isListening());
    int jobs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString lineId = QStringLiteral("c-") + c.tableId;
        SaleDocument order = openOrder(QStringLiteral("O-") + c.tableId, c.tableId, {dish(lineId, 2)});
        order.kitchenClaims = {KitchenClaim{.id = QStringLiteral("KC-") + c.tableId,
                                            .terminal = QStringLiteral("terminal-not-back"),
                                            .claimedAt = clock.addSeconds(-c.ageSeconds),
                                            .lines = {{lineId, QStringLiteral("2")}}}};
        run(store->saveOpen(order));

        run(state->selectTable(table(c.tableId), QStringLiteral("Hall")));
        ASSERT_TRUE(state->order());
        EXPECT_EQ(state->pendingKitchen(), c.printedHere ? std::optional<Decimal>(Decimal(2)) : std::nullopt);
        host.toasts.clear();
        run(state->sendToKitchen());
        run(state->waitForSaves());
        if (c.printedHere) {
            ASSERT_TRUE(printer->waitForJobs(++jobs));
            EXPECT_EQ(printedOf(lineId), Decimal(2));
            EXPECT_EQ(storedPrinted(c.tableId, lineId), Decimal(2));
            EXPECT_TRUE(stored(c.tableId)->kitchenClaims.empty()) << "the old claim is dropped";
        } else {
            EXPECT_EQ(printedOf(lineId), Decimal(0));
            ASSERT_FALSE(host.toasts.isEmpty());
            EXPECT_EQ(host.toasts.back(), QStringLiteral("No new item to send to the kitchen"));
            EXPECT_EQ(stored(c.tableId)->kitchenClaims, order.kitchenClaims) << "the claim stays its terminal's";
        }
    }
    EXPECT_EQ(printer->jobs().size(), jobs);
}

// A Send whose tickets all fail takes its claim off again, so the dish
// waits for nobody; one that cannot reach the serving terminal prints
// without a claim, as before, and leaves none behind once it is back.
TEST_F(KitchenClaimsTest, AFailedPrintOrAServingTerminalOutOfReachLeavesNoClaim) {
    kitchenAt(43, {"d"}, /*listening=*/false);
    openWithDish(*state, "T1", "d", 2);
    run(state->sendToKitchen());
    run(state->waitForSaves());
    EXPECT_EQ(printedOf("d"), Decimal(0));
    EXPECT_EQ(state->pendingKitchen(), std::optional<Decimal>(Decimal(2)));
    ASSERT_TRUE(stored("T1"));
    EXPECT_TRUE(stored("T1")->kitchenClaims.empty()) << "the failed print's claim is taken off";
    EXPECT_EQ(storedPrinted("T1", "d"), Decimal(0));
    run(otherState->selectTable(table("T1"), QStringLiteral("Hall")));
    EXPECT_EQ(otherState->pendingKitchen(), std::optional<Decimal>(Decimal(2))) << "the other terminal may send it";

    auto printer = kitchenAt(44, {"d"});
    ASSERT_TRUE(printer->isListening());
    gated->down = true;
    run(state->sendToKitchen());
    ASSERT_TRUE(printer->waitForJobs(1)) << "printed without a claim";
    EXPECT_EQ(printedOf("d"), Decimal(2));
    gated->down = false;
    EXPECT_TRUE(waitUntilDone(
        [&] {
            const auto order = stored("T1");
            return order && order->kitchenClaims.empty() && storedPrinted("T1", "d") == Decimal(2);
        },
        8000));
    EXPECT_TRUE(stored("T1")->kitchenClaims.empty());
}

// A terminal stopped while its ticket printed left its claim on the stored
// order: the other terminal leaves the dish to it, and the terminal, back
// (its id kept in its database), shows the dish to send and prints it.
TEST_F(KitchenClaimsTest, AClaimOfAPrintCutShortIsPrintedByItsTerminalAfterARestart) {
    auto printer = kitchenAt(45, {"e"});
    ASSERT_TRUE(printer->isListening());
    const TableOrderWriter::Store signedIn{QStringLiteral("A1"), QStringLiteral("L1")};
    auto restarted = std::make_shared<TableOrderWriter>(database, signedIn, TableOrderWriter::Readers{});
    const QString terminal = restarted->kitchenClaimTerminal();
    EXPECT_FALSE(terminal.isEmpty());
    EXPECT_EQ(TableOrderWriter(database, signedIn, {}).kitchenClaimTerminal(), terminal) << "kept in the terminal's database";
    EXPECT_NE(hereWriter->kitchenClaimTerminal(), otherWriter->kitchenClaimTerminal());

    SaleDocument order = openOrder(QStringLiteral("O-T1"), QStringLiteral("T1"), {dish("e", 2)});
    order.kitchenClaims = {KitchenClaim{.id = QStringLiteral("KC-cut"),
                                        .terminal = terminal,
                                        .claimedAt = clock.addSeconds(-30),
                                        .lines = {{QStringLiteral("e"), QStringLiteral("2")}}}};
    run(store->saveOpen(order));
    run(otherState->selectTable(table("T1"), QStringLiteral("Hall")));
    EXPECT_FALSE(otherState->pendingKitchen()) << "the claiming terminal's to print";

    ScriptedHost backHost;
    RestaurantScreenState::Dependencies deps = dependencies(hereController);
    deps.writer = restarted;
    auto back = std::make_unique<RestaurantScreenState>(deps, backHost);
    run(back->selectTable(table("T1"), QStringLiteral("Hall")));
    EXPECT_EQ(back->pendingKitchen(), std::optional<Decimal>(Decimal(2)));
    run(back->sendToKitchen());
    ASSERT_TRUE(printer->waitForJobs(1));
    run(back->waitForSaves());
    EXPECT_EQ(printedOf("e"), Decimal(2));
    EXPECT_EQ(storedPrinted("T1", "e"), Decimal(2));
    EXPECT_TRUE(stored("T1")->kitchenClaims.empty());
}

// The other terminal joins the table whose ticket prints into its own: the
// claim goes with the dishes, so its Send prints only its own dish, and the
// marks end the claim on the joined order.
TEST_F(KitchenClaimsTest, AClaimGoesWithItsDishesIntoAJoinedTable) {
    auto printer = kitchenAt(46, {"a", "b"});
    ASSERT_TRUE(printer->isListening());
    openWithDish(*otherState, "T2", "b", 1);
    openWithDish(*state, "T1", "a", 2);
    printer->hold();
    auto here = state->sendToKitchen();
    ASSERT_TRUE(waitUntilDone([&] { return printer->openConnections() == 1; }));

    otherHost.tableToPick = table("T1");
    run(otherState->mergeTable());
    ASSERT_TRUE(otherState->order());
    ASSERT_EQ(otherState->order()->details.size(), 2u);
    EXPECT_EQ(otherState->pendingKitchen(), std::optional<Decimal>(Decimal(1))) << "only its own dish";
    auto there = otherState->sendToKitchen();
    ASSERT_TRUE(waitUntilDone([&] { return printer->openConnections() == 2 || !otherState->sending(); }));

    printer->release();
    run(std::move(here));
    run(std::move(there));
    ASSERT_TRUE(printer->waitForJobs(2));
    run(state->waitForSaves());
    run(otherState->waitForSaves());
    EXPECT_EQ(printedOf("a"), Decimal(2));
    EXPECT_EQ(printedOf("b"), Decimal(1));
    EXPECT_TRUE(waitUntilDone(
        [&] {
            const auto order = stored("T2");
            return order && order->kitchenClaims.empty() && storedPrinted("T2", "a") == Decimal(2) &&
                   storedPrinted("T2", "b") == Decimal(1);
        },
        8000))
        << "the marks reach the joined order and end the claim";
    EXPECT_EQ(printer->jobs().size(), 2);
}

}  // namespace
}  // namespace vyk::test
