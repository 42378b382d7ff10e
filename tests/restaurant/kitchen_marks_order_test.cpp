// Each print's marks are put on the order once and in the order the tickets
// printed, whichever version of the order they meet: a later print is never
// undone by an earlier one's marks tried again, and a dish reduced while its
// ticket prints keeps its cancellation as a removed one does.

#include <map>

#include "application/restaurant/kitchen_marks.h"
#include "application/restaurant/restaurant_order_edits.h"
#include "application/restaurant/table_order_writer.h"
#include "held_kitchen_fixture.h"
#include "support/event_waits.h"
#include "support/tcp_capture_server.h"

namespace vyk::test {
namespace {

SaleDocument orderWith(const QString& lineId, int quantity, int printed) {
    SaleDocument order{.id = QStringLiteral("O1"), .tableId = QStringLiteral("T1")};
    order.details.push_back(SaleLine{.id = lineId, .productId = QStringLiteral("P-") + lineId,
                                     .productName = QStringLiteral("Dish ") + lineId, .quantity = Decimal(quantity),
                                     .baseQuantity = Decimal(quantity), .printedQuantity = Decimal(printed)});
    return order;
}

/// The marks of a print of `lineId` from `from` to `to` on an order of `quantity`.
std::shared_ptr<const KitchenMarks> printOf(const QString& lineId, int quantity, int from, int to) {
    return std::make_shared<const KitchenMarks>(
        KitchenMarks{orderWith(lineId, quantity, from), orderWith(lineId, quantity, to)});
}

Decimal pendingOf(const SaleDocument& order) {
    return KitchenPrintService::pendingTotal(&order).value_or(Decimal(0));
}

// A dish of 3 sent, sent back to 1 (CANCEL 2), ordered again to 3 (+2), both
// marks unsaved. Whatever version of the order their marks meet, they leave
// it with 3 sent; once a version that holds both is stored, neither is
// tried again.
TEST(KitchenMarksOrderTest, ACancellationsMarksNeverUndoALaterPrint) {
    const auto cancelled = printOf(QStringLiteral("a"), 1, 3, 1);
    const auto orderedAgain = printOf(QStringLiteral("a"), 3, 1, 3);
    struct Case {
        const char* name;
        int storedPrinted;        ///< the version met: what it counts as sent of 3
        std::size_t leftUnsaved;  ///< marks still to store once it is stored
    };
    const std::vector<Case> cases = {
        {"holds both prints", 3, 0},
        {"holds the cancellation only", 1, 2},
        {"holds neither (sent 3 before both)", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnsavedKitchenMarks unsaved;
        unsaved.add(cancelled);
        unsaved.add(orderedAgain);
        const SaleDocument stored = orderWith(QStringLiteral("a"), 3, c.storedPrinted);

        SaleDocument met = stored;
        unsaved.applyTo(met);
        EXPECT_EQ(met.details.front().printedQuantity, Decimal(3));
        SaleDocument retried = stored;
        unsaved.applyHeldTo(retried, cancelled);
        EXPECT_EQ(retried.details.front().printedQuantity, Decimal(3)) << "the cancellation tried again alone";
        EXPECT_EQ(unsaved.latestOver(cancelled), orderedAgain) << "stored through the later print";

        unsaved.forgetStoredWith(stored);
        EXPECT_EQ(unsaved.all().size(), c.leftUnsaved);
        SaleDocument after = stored;
        unsaved.applyTo(after);
        EXPECT_EQ(after.details.front().printedQuantity, Decimal(3));
        EXPECT_EQ(pendingOf(after), Decimal(0));
    }
}

// A dish of 3 reduced to 1 while its ticket printed 3: the part taken off is
// kept among the cancellations, and the print's marks leave "CANCEL 2"
// pending on the screen's copy and on any stored version of it, even when
// another terminal edited it meanwhile.
TEST(KitchenMarksOrderTest, APartTakenOffWhileItsTicketPrintsIsCancelledOnEveryVersion) {
    const SaleDocument printing = orderWith(QStringLiteral("a"), 3, 0);
    SaleDocument printed = printing;
    printed.details.front().printedQuantity = Decimal(3);
    const KitchenMarks marks{printing, printed};

    SaleDocument reduced = printing;
    keepReducedWhilePrinting(reduced, reduced.details.front(), Decimal(2));
    reduced.details.front().quantity = Decimal(2);
    keepReducedWhilePrinting(reduced, reduced.details.front(), Decimal(1));
    reduced.details.front().quantity = Decimal(1);
    ASSERT_EQ(reduced.kitchenCancelled.size(), 1u) << "one part for one print";
    EXPECT_EQ(reduced.kitchenCancelled.front().quantity, Decimal(2));
    EXPECT_EQ(pendingOf(reduced), Decimal(1)) << "nothing to cancel before the kitchen has it";

    SaleDocument onScreen = reduced;
    copyKitchenMarks(onScreen, marks);
    EXPECT_EQ(pendingOf(onScreen), Decimal(-2));

    // The stored version, with another terminal's dish.
    SaleDocument other = reduced;
    other.details.push_back(SaleLine{.id = QStringLiteral("b"), .productId = QStringLiteral("P-b"),
                                     .quantity = Decimal(1)});
    EXPECT_TRUE(marks.reapply(other));
    EXPECT_EQ(pendingOf(other), Decimal(-1)) << "CANCEL 2 and the other terminal's dish";
    SaleDocument again = other;
    EXPECT_FALSE(marks.reapply(again)) << "met twice, put once";

    // Reduced, then removed during the same print: 3 to cancel in all.
    SaleDocument removed = reduced;
    ASSERT_TRUE(removed.removeLineById(QStringLiteral("a"), true));
    SaleDocument removedOnScreen = removed;
    copyKitchenMarks(removedOnScreen, marks);
    EXPECT_EQ(pendingOf(removedOnScreen), Decimal(-3));
    EXPECT_TRUE(marks.reapply(removed));
    EXPECT_EQ(pendingOf(removed), Decimal(-3));

    // Raised back above what printed: the kitchen got no more than the line
    // orders, nothing is cancelled.
    SaleDocument raised = reduced;
    raised.details.front().quantity = Decimal(4);
    marks.reapply(raised);
    EXPECT_EQ(pendingOf(raised), Decimal(1));
}

class KitchenMarksOrderScreenTest : public HeldKitchenFixture {
protected:
    void SetUp() override {
        HeldKitchenFixture::SetUp();
        KitchenPrintService::setPrintedListener([this](const KitchenTicketPrinted& ticket) {
            for (const KitchenChange& change : ticket.changes) kitchenHolds[change.line.productId] += change.delta;
        });
    }

    /// A kitchen printer at 127.0.33.`n` taking the dishes `lineIds`.
    std::unique_ptr<TcpCaptureServer> kitchenAt(int n, const QStringList& lineIds) {
        const QString address = QStringLiteral("127.0.33.%1").arg(n);
        routeDishesTo(address, lineIds, QStringLiteral("K%1").arg(n), QStringLiteral("Kitchen %1").arg(n));
        return std::make_unique<TcpCaptureServer>(QHostAddress(address), quint16(KitchenPrintService::kRoutedPort));
    }

    void visitAgain() {
        state.reset();
        state = std::make_unique<RestaurantScreenState>(dependencies(hereController), host);
    }

    void setQuantity(const QString& lineId, int quantity) {
        state->mutate([&](SaleDocument& order) {
            for (SaleLine& line : order.details)
                if (line.id == lineId) line.quantity = Decimal(quantity);
            calculator->calculateAmounts(order);
        });
        run(state->waitForSaves());
    }

    /// What each product's tickets add up to: what the kitchen holds.
    std::map<QString, Decimal> kitchenHolds;
};

// 3 reduced to 1 by the waiter while the ticket of 3 prints; the marks'
// save fails (the serving terminal out of reach for a moment) and another
// terminal adds a dish before they are tried again. The waiter's next Send,
// or the next visit's, prints "CANCEL 2" with the other dish, once.
TEST_F(KitchenMarksOrderScreenTest, ADishReducedWhileItsTicketPrintsKeepsItsCancellation) {
    enum class Then { sendPressed, nextVisit };
    int printerNumber = 0;
    for (const Then then : {Then::sendPressed, Then::nextVisit}) {
        SCOPED_TRACE(then == Then::sendPressed ? "Send pressed" : "next visit");
        const QString tableId = then == Then::sendPressed ? QStringLiteral("T1") : QStringLiteral("T2");
        const QString dishId = QStringLiteral("r-") + tableId;
        const QString othersId = QStringLiteral("b-") + tableId;
        routes.clear();
        auto kitchen = kitchenAt(++printerNumber, {dishId, othersId});
        ASSERT_TRUE(kitchen->isListening());
        openWithDish(*state, tableId, dishId, 3);
        auto edits = std::make_unique<RestaurantOrderEdits>(*state, RestaurantOrderEdits::Dependencies{});
        kitchen->hold();
        auto sending = state->sendToKitchen();
        ASSERT_TRUE(waitUntilDone([&] { return kitchen->openConnections() == 1; }));
        run(edits->setLineQuantity(dishId, Decimal(1)));
        run(state->waitForSaves());
        gated->down = true;
        kitchen->release();
        run(std::move(sending));
        ASSERT_TRUE(kitchen->waitForJobs(1));
        gated->down = false;

        run(otherState->selectTable(table(tableId), QStringLiteral("Hall")));
        otherState->mutate([&](SaleDocument& order) { order.details.push_back(dish(othersId, 1)); });
        run(otherState->waitForSaves());

        if (then == Then::nextVisit) {
            edits.reset();
            visitAgain();
            run(state->selectTable(table(tableId), QStringLiteral("Hall")));
            EXPECT_EQ(state->pendingKitchen(), std::optional<Decimal>(Decimal(-1))) << "CANCEL 2 and the other dish";
        }
        run(state->sendToKitchen());
        ASSERT_TRUE(kitchen->waitForJobs(2));
        run(state->waitForSaves());
        edits.reset();
        EXPECT_EQ(kitchenHolds[QStringLiteral("P-") + dishId], Decimal(1)) << "the kitchen cooks what the bill has";
        EXPECT_EQ(kitchenHolds[QStringLiteral("P-") + othersId], Decimal(1));
        EXPECT_FALSE(state->pendingKitchen());
        ASSERT_TRUE(storedLine(tableId, dishId));
        EXPECT_EQ(storedLine(tableId, dishId)->printedQuantity, Decimal(1));
        EXPECT_TRUE(run(store->findOpenByTable(tableId))->kitchenCancelled.empty());

        // Past the marks' tries: nothing more goes to the kitchen.
        EXPECT_TRUE(waitUntilDone([&] { return hereWriter->unsavedMarks()->empty(); }, 8000));
        run(state->sendToKitchen());
        processEventsWaiting(300);
        EXPECT_EQ(kitchen->jobs().size(), 2);
    }
}

// A dish of 3 sent; while the serving terminal is out of reach it is sent
// back to 1 (CANCEL 2 printed) and ordered again to 3 (+2 printed). Once the
// serving terminal is back, the marks are tried again: the order keeps 3
// sent, and the kitchen is not sent the 2 again.
TEST_F(KitchenMarksOrderScreenTest, ADishSentBackThenOrderedAgainWhileTheServerIsAwayIsPrintedOnce) {
    for (const bool newVisit : {false, true}) {
        SCOPED_TRACE(newVisit ? "on the next visit" : "the waiter stays");
        const QString tableId = newVisit ? QStringLiteral("T2") : QStringLiteral("T1");
        const QString dishId = QStringLiteral("s-") + tableId;
        routes.clear();
        auto kitchen = kitchenAt(newVisit ? 12 : 11, {dishId});
        ASSERT_TRUE(kitchen->isListening());
        openWithDish(*state, tableId, dishId, 3);
        run(state->sendToKitchen());
        ASSERT_TRUE(kitchen->waitForJobs(1));
        run(state->waitForSaves());

        gated->down = true;
        setQuantity(dishId, 1);
        run(state->sendToKitchen());
        ASSERT_TRUE(kitchen->waitForJobs(2));
        setQuantity(dishId, 3);
        run(state->sendToKitchen());
        ASSERT_TRUE(kitchen->waitForJobs(3));
        run(state->waitForSaves());
        EXPECT_EQ(hereWriter->unsavedMarks()->all().size(), 2u);
        if (newVisit) {
            visitAgain();
            run(state->selectTable(table(QStringLiteral("T3")), QStringLiteral("Hall")));
        }
        gated->down = false;

        EXPECT_TRUE(waitUntilDone([&] { return hereWriter->unsavedMarks()->empty(); }, 12000));
        run(state->waitForSaves());
        const std::optional<SaleLine> stored = storedLine(tableId, dishId);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->printedQuantity, Decimal(3)) << "the cancellation's marks undid the later print";
        run(state->selectTable(table(tableId), QStringLiteral("Hall")));
        EXPECT_FALSE(state->pendingKitchen());
        run(state->sendToKitchen());
        processEventsWaiting(300);
        EXPECT_EQ(kitchen->jobs().size(), 3);
        EXPECT_EQ(kitchenHolds[QStringLiteral("P-") + dishId], Decimal(3)) << "the kitchen cooks what the bill has";
    }
}

}  // namespace
}  // namespace vyk::test
