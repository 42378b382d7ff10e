// A table order's writes belong to the order, not to the visit to the screen
// that made them: a second press of Send, a screen made again while marks
// wait, a ticket half delivered and sent again by anyone, a printed
// cancellation met again, a split or a payment pressed while a Send runs.

#include <QTemporaryDir>

#include "application/restaurant/kitchen_marks.h"
#include "application/restaurant/restaurant_order_edits.h"
#include "application/restaurant/restaurant_texts.h"
#include "application/restaurant/table_order_writer.h"
#include "data/local/pos_database.h"
#include "data/remote/order_json_dto.h"
#include "domain/json.h"
#include "domain/sale/kitchen_printed.h"
#include "held_kitchen_fixture.h"
#include "support/event_waits.h"
#include "support/tcp_capture_server.h"

namespace vyk::test {
namespace {

class OrderWriterTest : public HeldKitchenFixture {
protected:
    void SetUp() override {
        HeldKitchenFixture::SetUp();
        // A printer switched off is found so at once.
        TcpPrintTimeouts patient;
        patient.linger = std::chrono::seconds(30);
        patient.connect = std::chrono::milliseconds(500);
        KitchenPrintService::setRoutedTimeouts(patient);
    }

    /// A printer at 127.0.32.`n`; `lineIds` routed to it (added to the routes).
    std::unique_ptr<TcpCaptureServer> printerAt(int n, const QStringList& lineIds, bool listening = true) {
        const QString address = QStringLiteral("127.0.32.%1").arg(n);
        routeDishesTo(address, lineIds, QStringLiteral("P%1").arg(n), QStringLiteral("Printer %1").arg(n));
        if (!listening) return nullptr;
        return std::make_unique<TcpCaptureServer>(QHostAddress(address), quint16(KitchenPrintService::kRoutedPort));
    }

    /// Two of dish `lineId` added on the shown table while the serving
    /// terminal is out of reach (left down): its save fails.
    void addDishWhileDown(const QString& lineId) {
        gated->down = true;
        state->mutate([&](SaleDocument& order) {
            order.details.push_back(dish(lineId, 2, 10000));
            calculator->calculateAmounts(order);
        });
        run(state->waitForSaves());
    }

    /// The screen made again, as the router makes it on a new visit.
    void visitAgain() {
        state.reset();
        state = std::make_unique<RestaurantScreenState>(dependencies(hereController), host);
    }

    /// This terminal's writer keeps what it has not stored in a database
    /// file, as the application's does; the screen is made on it.
    void keepWritesInAFile() {
        ASSERT_TRUE(journalFolder.isValid());
        journalDb = std::make_shared<db::PosDatabase>(journalFile());
        hereWriter = std::make_shared<TableOrderWriter>(journalDb, signedIn, journalReaders());
        visitAgain();
    }

    /// The screen left and the terminal killed; the serving terminal is back
    /// as a new run of this one starts on the same file (no screen yet).
    void killAndStartAgain() {
        state.reset();
        hereWriter.reset();
        journalDb.reset();
        gated->down = false;
        journalDb = std::make_shared<db::PosDatabase>(journalFile());
        hereWriter = std::make_shared<TableOrderWriter>(journalDb, signedIn, journalReaders());
    }

    QString journalFile() const { return journalFolder.filePath(QStringLiteral("journal.sqlite")); }
    TableOrderWriter::Readers journalReaders() {
        return {.controller = [this] { return hereController; },
                .occupiedTables = [this] { return occupiedNow(); },
                .signedIn = [this] { return signedIn; }};
    }
    /// The store this terminal is signed in to.
    TableOrderWriter::Store signedIn{QStringLiteral("X"), QStringLiteral("L")};

    QTemporaryDir journalFolder;
    std::shared_ptr<db::PosDatabase> journalDb;
};

// Send pressed twice at once, or pressed again on the screen made anew while
// the first one prints: the kitchen gets every dish once.
TEST_F(OrderWriterTest, ASecondPressOfSendIsTheSameSend) {
    for (const bool newVisit : {false, true}) {
        SCOPED_TRACE(newVisit ? "pressed again on a new visit" : "pressed twice");
        routes.clear();
        const QString tableId = newVisit ? QStringLiteral("T2") : QStringLiteral("T1");
        auto kitchen = printerAt(newVisit ? 2 : 1, {"a" + tableId});
        ASSERT_TRUE(kitchen->isListening());
        openWithDish(*state, tableId, "a" + tableId, 2);
        kitchen->hold();
        auto first = state->sendToKitchen();
        EXPECT_TRUE(state->sending()) << "the button is off from the first press";
        std::optional<QCoro::Task<void>> second;
        if (newVisit) {
            ASSERT_TRUE(waitUntilDone([&] { return kitchen->openConnections() == 1; }));
            auto held = std::make_unique<RestaurantScreenState>(dependencies(hereController), host);
            std::swap(held, state);
            run(state->selectTable(table(tableId), QStringLiteral("Hall")));
            second.emplace(state->sendToKitchen());
            kitchen->release();
            run(std::move(first));
            held.reset();
        } else {
            second.emplace(state->sendToKitchen());
            ASSERT_TRUE(waitUntilDone([&] { return kitchen->openConnections() == 1; }));
            kitchen->release();
            run(std::move(first));
        }
        run(std::move(*second));
        run(state->waitForSaves());
        ASSERT_TRUE(kitchen->waitForJobs(1));
        processEventsWaiting(300);
        EXPECT_EQ(kitchen->jobs().size(), 1u) << "the dish went to the kitchen twice";
        EXPECT_FALSE(state->pendingKitchen());
    }
}

// Send pressed the moment "Split to table" was confirmed: the dishes go to
// the kitchen once, wherever the split put them, and nobody is told another
// terminal changed the table.
TEST_F(OrderWriterTest, SendRightAfterASplitPrintsEachDishOnce) {
    auto kitchen = printerAt(61, {"sp"});
    ASSERT_TRUE(kitchen->isListening());
    Decimal printed;
    KitchenPrintService::setPrintedListener([&printed](const KitchenTicketPrinted& ticket) {
        for (const KitchenChange& change : ticket.changes) printed = printed + change.delta;
    });
    openWithDish(*state, "T1", "sp", 3);
    host.toasts.clear();
    host.splitPicks = std::vector<LinePick>{{QStringLiteral("sp"), Decimal(1)}};
    host.tableToPick = table("T3");
    // An edit still saving: the split waits for it, and Send is pressed then.
    gated->saveDelay = std::chrono::milliseconds(200);
    state->mutate([](SaleDocument& order) { order.numOfGuest = 3; });
    auto splitting = state->splitTable();
    auto sending = state->sendToKitchen();
    run(std::move(splitting));
    run(std::move(sending));
    gated->saveDelay = {};
    run(state->waitForSaves());
    run(state->selectTable(table("T3"), QStringLiteral("Hall")));
    run(state->sendToKitchen());
    run(state->waitForSaves());
    KitchenPrintService::setPrintedListener(nullptr);
    EXPECT_EQ(printed, Decimal(3)) << "dishes ordered 3, printed " << printed.toString().toStdString();
    EXPECT_FALSE(host.toasts.contains(restaurant_texts::reloadedLatest())) << host.toasts.join(" | ").toStdString();
}

// A Send reaches the kitchen and not the bar; whoever sends the table next
// (the other terminal, or this one after a split took part of the dish to
// another table) sends the bar what it lacks and the kitchen nothing.
TEST_F(OrderWriterTest, AHalfDeliveredSendNeverReachesTheSamePrinterTwice) {
    enum class Then { otherTerminalSends, splitThenSend };
    for (const Then then : {Then::otherTerminalSends, Then::splitThenSend}) {
        SCOPED_TRACE(then == Then::otherTerminalSends ? "the other terminal sends" : "split, then sent");
        routes.clear();
        const bool other = then == Then::otherTerminalSends;
        const QString tableId = other ? QStringLiteral("T1") : QStringLiteral("T2");
        const QString dishId = QStringLiteral("d") + tableId;
        const int base = other ? 10 : 20;
        auto kitchen = printerAt(base + 1, {dishId});
        printerAt(base + 2, {dishId}, false);  // the bar, switched off
        ASSERT_TRUE(kitchen->isListening());
        openWithDish(*state, tableId, dishId, 2);
        run(state->sendToKitchen());
        ASSERT_TRUE(kitchen->waitForJobs(1));
        EXPECT_TRUE(state->pendingKitchen()) << "the bar still lacks it";
        const std::optional<SaleLine> half = storedLine(tableId, dishId);
        ASSERT_TRUE(half);
        EXPECT_EQ(half->printedQuantity, Decimal(0));
        EXPECT_FALSE(half->kitchenPrinted.isEmpty()) << "what the kitchen printer took is stored with the line";

        auto bar = std::make_unique<TcpCaptureServer>(QHostAddress(QStringLiteral("127.0.32.%1").arg(base + 2)),
                                                      quint16(KitchenPrintService::kRoutedPort));
        ASSERT_TRUE(bar->isListening());
        if (other) {
            run(otherState->selectTable(table(tableId), QStringLiteral("Hall")));
            run(otherState->sendToKitchen());
            EXPECT_FALSE(otherState->pendingKitchen());
        } else {
            host.splitPicks = std::vector<LinePick>{{dishId, Decimal(1)}};
            host.tableToPick = table("T3");
            run(state->splitTable());
            run(state->waitForSaves());
            for (const QString& at : {tableId, QStringLiteral("T3")}) {
                run(state->selectTable(table(at), QStringLiteral("Hall")));
                run(state->sendToKitchen());
                run(state->waitForSaves());
                EXPECT_FALSE(state->pendingKitchen()) << at.toStdString();
            }
        }
        EXPECT_TRUE(bar->waitForJobs(1));
        processEventsWaiting(300);
        EXPECT_EQ(kitchen->jobs().size(), 1u) << "the kitchen printer got the dish again";
        EXPECT_EQ(bar->jobs().size(), other ? 1u : 2u) << "the bar gets what it lacks";
    }
}

// A printed "CANCEL 2" of 3 is not printed again by the next Send after the
// marks meet another version of the order.
TEST(KitchenMarksTest, APrintedCancellationStaysPrintedOnAnotherVersion) {
    SaleLine line{.id = QStringLiteral("a"), .productId = QStringLiteral("P-a"), .quantity = Decimal(1),
                  .printedQuantity = Decimal(3)};
    SaleDocument before{.id = QStringLiteral("O1")};
    before.details.push_back(line);
    SaleDocument printed = before;
    printed.details.front().printedQuantity = Decimal(1);
    const KitchenMarks marks{before, printed};

    // Another terminal added a dish meanwhile: its version still counts 3.
    SaleDocument other = before;
    other.details.push_back(SaleLine{.id = QStringLiteral("b"), .quantity = Decimal(1)});
    EXPECT_TRUE(marks.reapply(other));
    EXPECT_EQ(other.details.front().printedQuantity, Decimal(1));
    EXPECT_TRUE(KitchenPrintService::pendingChanges(other).size() == 1) << "only the other terminal's dish";

    UnsavedKitchenMarks unsaved;
    unsaved.add(std::make_shared<const KitchenMarks>(marks));
    unsaved.forgetStoredWith(before);
    EXPECT_FALSE(unsaved.empty()) << "a version that still counts the cancelled dishes does not hold the marks";
    unsaved.forgetStoredWith(other);
    EXPECT_TRUE(unsaved.empty());
}

// Marks whose save failed wait in the terminal's database: a restart finds
// them, puts them on the order before any Send and stores them.
TEST_F(OrderWriterTest, MarksNotStoredOutliveTheScreenAndARestart) {
    keepWritesInAFile();

    auto kitchen = printerAt(31, {"m"});
    ASSERT_TRUE(kitchen->isListening());
    openWithDish(*state, "T1", "m", 2);
    gated->down = true;
    run(state->sendToKitchen());
    ASSERT_TRUE(kitchen->waitForJobs(1));
    EXPECT_FALSE(hereWriter->unsavedMarks()->empty());

    // The screen is left, the terminal killed; a new run of it starts.
    killAndStartAgain();
    EXPECT_FALSE(hereWriter->unsavedMarks()->empty()) << "the marks went with the process";
    visitAgain();
    run(state->selectTable(table("T1"), QStringLiteral("Hall")));
    EXPECT_FALSE(state->pendingKitchen()) << "the new run would print the dish again";
    run(state->sendToKitchen());
    EXPECT_TRUE(waitUntilDone([&] {
        const auto line = storedLine("T1", "m");
        return line && line->printedQuantity == Decimal(2);
    }, 8000));
    EXPECT_TRUE(waitUntilDone([&] { return hereWriter->unsavedMarks()->empty(); }));
    EXPECT_EQ(kitchen->jobs().size(), 1u);
    state.reset();
    hereWriter.reset();
    journalDb.reset();
    const auto reopened = std::make_shared<db::PosDatabase>(journalFile());
    EXPECT_EQ(reopened->getSetting(QStringLiteral("restaurant.kitchenMarks.unsaved.X.L")), QStringLiteral("[]"));
}

// A dish added and sent while the serving terminal is down: the kitchen has
// it, its save failed, and the terminal is killed. The new run stores the
// dish with its marks once the serving terminal is back: it is on the bill,
// and the kitchen is sent neither it again nor a cancellation.
TEST_F(OrderWriterTest, ADishSentWhileTheServingTerminalIsDownIsStoredAfterARestart) {
    keepWritesInAFile();
    auto kitchen = printerAt(71, {"first", "late"});
    ASSERT_TRUE(kitchen->isListening());
    openWithDish(*state, "T1", "first", 1);
    const QString orderId = state->order()->id;
    addDishWhileDown(QStringLiteral("late"));
    run(state->sendToKitchen());
    ASSERT_TRUE(kitchen->waitForJobs(1));
    ASSERT_FALSE(storedLine("T1", "late"));

    killAndStartAgain();
    const auto lateOnTheBill = [&] {
        const std::optional<SaleLine> line = storedLine("T1", "late");
        return line && line->quantity == Decimal(2) && line->printedQuantity == Decimal(2);
    };
    EXPECT_TRUE(waitUntilDone(lateOnTheBill, 8000)) << "the dish the kitchen cooks is on no bill";
    EXPECT_TRUE(waitUntilDone([&] { return hereWriter->unsavedMarks()->empty() && !hereWriter->unsaved(orderId); }));
    visitAgain();
    run(state->selectTable(table("T1"), QStringLiteral("Hall")));
    ASSERT_TRUE(state->order());
    EXPECT_EQ(state->order()->details.size(), 2u);
    EXPECT_FALSE(state->pendingKitchen()) << "the new run would send the kitchen the dish again, or cancel it";
    const auto stored = run(store->findOpenByTable(QStringLiteral("T1")));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->kitchenCancelled.empty());
    EXPECT_EQ(kitchen->jobs().size(), 1u);
}

// A dish added and sent while the serving terminal is down, the screen
// left: the print's marks are tried before the dish once it is back. They
// go on the dish waiting here and are stored with it, instead of finding
// the printed dish on no line of the stored order.
TEST_F(OrderWriterTest, MarksTriedBeforeTheirDishIsStoredGoWithIt) {
    auto kitchen = printerAt(72, {"first", "late"});
    ASSERT_TRUE(kitchen->isListening());
    openWithDish(*state, "T1", "first", 1);
    addDishWhileDown(QStringLiteral("late"));
    run(state->sendToKitchen());
    ASSERT_TRUE(kitchen->waitForJobs(1));
    ASSERT_FALSE(hereWriter->unsavedMarks()->empty());
    visitAgain();
    gated->down = false;
    const auto marks = hereWriter->unsavedMarks()->all().front();
    const KitchenMarksSaver saver = hereWriter->saver(hereController, [this] { return occupiedNow(); });
    EXPECT_EQ(run(saver.store(marks)), KitchenMarksSaver::Outcome::stored);
    const std::optional<SaleLine> late = storedLine("T1", "late");
    ASSERT_TRUE(late) << "the dish the kitchen cooks is on no bill";
    EXPECT_EQ(late->printedQuantity, Decimal(2));
    run(state->selectTable(table("T1"), QStringLiteral("Hall")));
    EXPECT_FALSE(state->pendingKitchen()) << "the kitchen would be sent the dish again, or its cancellation";
    EXPECT_EQ(kitchen->jobs().size(), 1u);
}

// Marks of store L wait, unstored, as the terminal is signed in to store L2
// of the same account and back: L2's writer neither takes them nor wipes
// them, and back on L they are stored, so L's dishes never print again.
TEST_F(OrderWriterTest, AnotherStoreSignedInMeanwhileKeepsTheFirstStoresJournal) {
    keepWritesInAFile();
    auto kitchen = printerAt(81, {"s"});
    ASSERT_TRUE(kitchen->isListening());
    openWithDish(*state, "T1", "s", 2);
    gated->down = true;
    run(state->sendToKitchen());
    ASSERT_TRUE(kitchen->waitForJobs(1));
    ASSERT_FALSE(hereWriter->unsavedMarks()->empty());

    // Signed out, then in to L2: its tables live in a store of their own.
    state.reset();
    hereWriter.reset();
    gated->down = false;
    signedIn = TableOrderWriter::Store{QStringLiteral("X"), QStringLiteral("L2")};
    const auto storeL2 = makeStore(QStringLiteral("X"), QStringLiteral("L2"));
    auto readersL2 = readers();
    readersL2.store = [storeL2] { return std::static_pointer_cast<TableOrderStore>(storeL2); };
    const auto controllerL2 = std::make_shared<RestaurantController>(readersL2);
    auto writerL2 = std::make_shared<TableOrderWriter>(
        journalDb, signedIn,
        TableOrderWriter::Readers{.controller = [controllerL2] { return controllerL2; },
                                  .occupiedTables = [] { return std::set<QString>{}; },
                                  .signedIn = [this] { return signedIn; }});
    EXPECT_TRUE(writerL2->unsavedMarks()->empty()) << "L2's writer took L's marks for its own";
    // L2 prints and stores marks of its own: its journal is written.
    const auto ofL2 = std::make_shared<const KitchenMarks>(
        KitchenMarks{SaleDocument{.id = QStringLiteral("L2-1")}, SaleDocument{.id = QStringLiteral("L2-1")}});
    writerL2->unsavedMarks()->add(ofL2);
    writerL2->unsavedMarks()->remove(ofL2);
    writerL2.reset();

    // Back on L: its marks are there and stored; the dish is sent once.
    signedIn = TableOrderWriter::Store{QStringLiteral("X"), QStringLiteral("L")};
    hereWriter = std::make_shared<TableOrderWriter>(journalDb, signedIn, journalReaders());
    EXPECT_FALSE(hereWriter->unsavedMarks()->empty()) << "L's marks were lost while L2 was signed in";
    EXPECT_TRUE(waitUntilDone([&] {
        const auto line = storedLine("T1", "s");
        return line && line->printedQuantity == Decimal(2);
    }, 8000));
    visitAgain();
    run(state->selectTable(table("T1"), QStringLiteral("Hall")));
    EXPECT_FALSE(state->pendingKitchen()) << "L's dish would print again";
    EXPECT_EQ(kitchen->jobs().size(), 1u);
}

// The one journal of the terminal that earlier versions kept: after the
// update each store takes its own marks from it, once, and another store's
// marks wait there for that store.
TEST_F(OrderWriterTest, TheJournalOfEarlierVersionsGivesEachStoreItsOwnMarks) {
    ASSERT_TRUE(journalFolder.isValid());
    journalDb = std::make_shared<db::PosDatabase>(journalFile());
    const auto marksOf = [](const QString& id, const QString& location) {
        const SaleDocument order{.id = id, .accountId = QStringLiteral("X"), .locationId = location};
        return Json{{"before", OrderJsonDto::toJson(order)}, {"printed", OrderJsonDto::toJson(order)}};
    };
    Json old = Json::array();
    old.push_back(marksOf(QStringLiteral("O-L"), QStringLiteral("L")));
    old.push_back(marksOf(QStringLiteral("O-L2"), QStringLiteral("L2")));
    journalDb->setSetting(QStringLiteral("restaurant.kitchenMarks.unsaved"), QString::fromStdString(old.dump()));
    const auto heldBy = [&](const QString& location) {
        const TableOrderWriter writer(journalDb, TableOrderWriter::Store{QStringLiteral("X"), location}, {});
        QStringList ids;
        for (const auto& marks : writer.unsavedMarks()->all()) ids << marks->printed.id;
        return ids;
    };
    EXPECT_EQ(heldBy(QStringLiteral("L")), QStringList{QStringLiteral("O-L")});
    EXPECT_EQ(heldBy(QStringLiteral("L")), QStringList{QStringLiteral("O-L")}) << "taken twice, or lost";
    EXPECT_EQ(heldBy(QStringLiteral("L2")), QStringList{QStringLiteral("O-L2")});
    EXPECT_EQ(heldBy(QStringLiteral("L2")), QStringList{QStringLiteral("O-L2")});
}

// A dish removed while its ticket prints, the save of the print's marks
// failing and the screen left: the next visit knows the kitchen has it, and
// its Send prints the cancellation, once.
TEST_F(OrderWriterTest, ADishRemovedWhileItsTicketPrintsIsCancelledAfterAFailedSave) {
    auto kitchen = printerAt(51, {"r"});
    ASSERT_TRUE(kitchen->isListening());
    openWithDish(*state, "T1", "r", 2);
    auto edits = std::make_unique<RestaurantOrderEdits>(*state, RestaurantOrderEdits::Dependencies{});
    kitchen->hold();
    auto sending = state->sendToKitchen();
    ASSERT_TRUE(waitUntilDone([&] { return kitchen->openConnections() == 1; }));
    run(edits->removeLine(QStringLiteral("r")));
    run(state->waitForSaves());
    gated->down = true;
    kitchen->release();
    run(std::move(sending));
    ASSERT_TRUE(kitchen->waitForJobs(1));

    edits.reset();
    visitAgain();
    gated->down = false;
    run(state->selectTable(table("T1"), QStringLiteral("Hall")));
    ASSERT_TRUE(state->pendingKitchen());
    EXPECT_EQ(*state->pendingKitchen(), Decimal(-2)) << "the kitchen holds 2 dishes on no bill";
    run(state->sendToKitchen());
    run(state->waitForSaves());
    ASSERT_TRUE(kitchen->waitForJobs(2));
    run(state->sendToKitchen());
    processEventsWaiting(300);
    EXPECT_EQ(kitchen->jobs().size(), 2u) << "the cancellation went to the kitchen again";
    const auto stored = run(store->findOpenByTable(QStringLiteral("T1")));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->kitchenCancelled.empty());
}

// A dish removed while a ticket that never reached the kitchen printed
// leaves nothing to cancel.
TEST(KitchenMarksTest, ARemovalThePrintDidNotReachLeavesNothingToCancel) {
    SaleDocument before{.id = QStringLiteral("O1")};
    before.details.push_back(SaleLine{.id = QStringLiteral("a"), .productId = QStringLiteral("P-a"),
                                      .quantity = Decimal(2)});
    before.details.push_back(SaleLine{.id = QStringLiteral("b"), .productId = QStringLiteral("P-b"),
                                      .quantity = Decimal(1)});
    SaleDocument printed = before;
    printed.details.back().printedQuantity = Decimal(1);  // "b" printed, "a" refused
    const KitchenMarks marks{before, printed};

    SaleDocument edited = before;
    ASSERT_TRUE(edited.removeLineById(QStringLiteral("a"), true));
    ASSERT_EQ(edited.kitchenCancelled.size(), 1u);
    SaleDocument onScreen = edited;
    copyKitchenMarks(onScreen, marks);
    EXPECT_TRUE(onScreen.kitchenCancelled.empty());
    EXPECT_TRUE(marks.reapply(edited));
    EXPECT_TRUE(edited.kitchenCancelled.empty());
    EXPECT_TRUE(KitchenPrintService::pendingChanges(edited).empty());
}

// The marks of a Send half delivered (the kitchen printed 2, the bar
// refused) met after one of the 2 was split off to another table, whether
// the split read the order with them or without: the kitchen holds 1 of
// what is left, not 2, so the next Send sends it no cancellation.
TEST(KitchenMarksTest, HalfDeliveredMarksMetAfterASplitCountOnlyWhatIsLeft) {
    SaleDocument before{.id = QStringLiteral("O1")};
    before.details.push_back(SaleLine{.id = QStringLiteral("a"), .productId = QStringLiteral("P-a"),
                                      .quantity = Decimal(2)});
    SaleDocument printed = before;
    printed.details.front().kitchenPrinted.insert(QStringLiteral("K"), QStringLiteral("2"));
    const KitchenMarks marks{before, printed};
    for (const bool splitReadTheMarks : {true, false}) {
        SCOPED_TRACE(splitReadTheMarks ? "the split read the marks" : "the split read the order without them");
        SaleDocument rest = before;
        SaleLine& left = rest.details.front();
        left.quantity = Decimal(1);
        if (splitReadTheMarks) left.kitchenPrinted.insert(QStringLiteral("K"), QStringLiteral("1"));
        marks.reapply(rest);
        EXPECT_EQ(printerHolds(rest.details.front().kitchenPrinted, QStringLiteral("K")), Decimal(1));
    }
}

// A transfer received for a table joined away meanwhile is kept with the
// order its dishes went into: known after a restart and on the other
// terminal, and counted when the rest is paid in cash.
TEST_F(OrderWriterTest, AKeptTransferIsKnownEverywhereAndCountedInCash) {
    enum class PaidBy { thisTerminalAfterRestart, otherTerminal };
    for (const PaidBy paidBy : {PaidBy::thisTerminalAfterRestart, PaidBy::otherTerminal}) {
        const bool restart = paidBy == PaidBy::thisTerminalAfterRestart;
        SCOPED_TRACE(restart ? "after a restart" : "on the other terminal");
        const QString mine = restart ? QStringLiteral("T1") : QStringLiteral("T3");
        const QString theirs = restart ? QStringLiteral("T2") : QStringLiteral("T5");
        otherHost.claimed.clear();
        payByTransferWhileJoinedAway(mine, theirs);
        host.qrPaidIntentId.reset();
        const auto stored = run(store->findOpenByTable(theirs));
        ASSERT_TRUE(stored);
        ASSERT_TRUE(stored->keptTransfer) << "the transfer is stored with the order";
        EXPECT_EQ(stored->keptTransfer->amount, Decimal(20000));

        RestaurantScreenState* paying = otherState.get();
        ScriptedHost* payingHost = &otherHost;
        if (restart) {
            state.reset();
            hereWriter = std::make_shared<TableOrderWriter>();
            visitAgain();
            paying = state.get();
            payingHost = &host;
        }
        run(paying->selectTable(table(theirs), QStringLiteral("Hall")));
        ASSERT_EQ(paying->order()->details.size(), 2u);
        // The whole bill keyed as cash: the transfer still counts.
        payingHost->payment = PaymentOutcome{.input = {.cash = 30000}, .printChoice = ReceiptChoice::noPrint};
        run(paying->pay());
        EXPECT_FALSE(paying->order());
        ASSERT_EQ(payingHost->claimed.size(), 1u);
        const SaleDocument& invoice = payingHost->claimed[0];
        EXPECT_EQ(invoice.paidQrIntentId, QStringLiteral("intent-") + mine);
        EXPECT_EQ(invoice.paymentByBank, Decimal(20000));
        EXPECT_EQ(invoice.cashAmount, Decimal(10000)) << "the bill was taken in cash as well as by the transfer";
        EXPECT_EQ(invoice.changeAmount, Decimal(20000));
        EXPECT_FALSE(invoice.keptTransfer);
    }
}

// A provisional bill printed while the serving terminal is down, the
// terminal then restarted: the new run stores the table's mark.
TEST_F(OrderWriterTest, ABillMarkNotStoredOutlivesARestart) {
    keepWritesInAFile();
    openWithDish(*state, "T1", "bill", 1);
    gated->down = true;
    run(state->printProvisional(*state->order()));
    const QString orderId = state->order()->id;
    EXPECT_TRUE(hereWriter->billMarkPending(orderId));

    killAndStartAgain();
    EXPECT_TRUE(hereWriter->billMarkPending(orderId)) << "the mark went with the process";
    EXPECT_TRUE(waitUntilDone([&] {
        const auto stored = run(store->findOpenByTable(QStringLiteral("T1")));
        return stored && stored->provisionalPrintedAt;
    }, 8000));
    EXPECT_TRUE(waitUntilDone([&] { return !hereWriter->billMarkPending(orderId); }));
}

// A dish added while the serving terminal is out of reach, then the screen
// left: the dish is the order's. It is stored once the serving terminal is
// back, and a visit before that shows it and stores it.
TEST_F(OrderWriterTest, EditsNotStoredOutliveTheScreen) {
    for (const bool storedBeforeTheVisit : {true, false}) {
        SCOPED_TRACE(storedBeforeTheVisit ? "stored by the writer" : "taken by the next visit");
        const QString tableId = storedBeforeTheVisit ? QStringLiteral("T1") : QStringLiteral("T2");
        const QString lineId = QStringLiteral("late-") + tableId;
        openWithDish(*state, tableId, "first-" + tableId, 1);
        addDishWhileDown(lineId);
        ASSERT_TRUE(state->unsaved());
        visitAgain();
        gated->down = false;
        if (storedBeforeTheVisit) {
            EXPECT_TRUE(waitUntilDone([&] { return storedLine(tableId, lineId).has_value(); }, 8000));
        }
        run(state->selectTable(table(tableId), QStringLiteral("Hall")));
        ASSERT_TRUE(state->order());
        EXPECT_EQ(state->order()->details.size(), 2u) << "the dish went with the screen";
        run(state->waitForSaves());
        const std::optional<SaleLine> stored = storedLine(tableId, lineId);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->quantity, Decimal(2));
        EXPECT_FALSE(state->unsaved());
    }
}

// A dish whose save failed is stored once the serving terminal is back,
// while the waiter still looks at the table and presses nothing.
TEST_F(OrderWriterTest, EditsNotStoredAreTriedAgainWhileTheTableIsShown) {
    openWithDish(*state, "T1", "first", 1);
    addDishWhileDown(QStringLiteral("late"));
    ASSERT_TRUE(state->unsaved());
    gated->down = false;
    EXPECT_TRUE(waitUntilDone([&] { return storedLine("T1", "late").has_value(); }, 8000))
        << "the dish waits for the waiter's next press";
    EXPECT_TRUE(waitUntilDone([&] { return !state->unsaved(); }, 2000));
    ASSERT_TRUE(state->order());
    EXPECT_EQ(state->order()->version, run(store->findOpenByTable("T1"))->version)
        << "the shown copy is a version behind: its next save is refused";
}

// A dish's save is stored but its answer lost; the waiter adds another dish
// before the save is tried again. The serving terminal holds the first
// save: the retry is not a stranger's change, and the second dish stays.
TEST_F(OrderWriterTest, ASaveWhoseAnswerWasLostIsNotTakenForAnotherTerminals) {
    openWithDish(*state, "T1", "first", 1);
    host.toasts.clear();
    gated->saveUnanswered = true;
    state->mutate([&](SaleDocument& order) {
        order.details.push_back(dish(QStringLiteral("second"), 1, 10000));
        calculator->calculateAmounts(order);
    });
    run(state->waitForSaves());
    ASSERT_TRUE(storedLine("T1", "second")) << "the first save was stored";
    ASSERT_TRUE(state->unsaved());
    state->mutate([&](SaleDocument& order) {
        order.details.push_back(dish(QStringLiteral("third"), 1, 10000));
        calculator->calculateAmounts(order);
    });
    run(state->waitForSaves());
    EXPECT_TRUE(waitUntilDone([&] { return storedLine("T1", "third").has_value(); }, 8000));
    EXPECT_TRUE(waitUntilDone([&] { return !state->unsaved(); }, 2000));
    ASSERT_TRUE(state->order());
    EXPECT_EQ(state->order()->details.size(), 3u);
    EXPECT_EQ(state->order()->version, run(store->findOpenByTable("T1"))->version);
    EXPECT_TRUE(host.toasts.isEmpty()) << host.toasts.join(" | ").toStdString();
}

// A dish's save is stored but its answer lost, the next dish's save fails
// as the Wi-Fi drops again; back on, the waiter presses Send, Pay, or comes
// back to the table: the version read is this terminal's own save, the next
// dish stays with the order and nobody is told of another terminal.
TEST_F(OrderWriterTest, AVersionOurSaveStoredWithoutAnAnswerKeepsTheDishesAddedSince) {
    enum class Then { send, pay, newVisit };
    for (const Then then : {Then::send, Then::pay, Then::newVisit}) {
        SCOPED_TRACE(then == Then::send ? "Send" : then == Then::pay ? "Pay" : "a new visit");
        const QString tableId = then == Then::send ? QStringLiteral("T1")
                                : then == Then::pay ? QStringLiteral("T2")
                                                    : QStringLiteral("T3");
        const QString late = QStringLiteral("late-") + tableId;
        openWithDish(*state, tableId, "first-" + tableId, 1);
        gated->saveUnanswered = true;
        state->mutate([&](SaleDocument& order) {
            order.details.push_back(dish("lost-" + tableId, 1, 10000));
            calculator->calculateAmounts(order);
        });
        run(state->waitForSaves());
        ASSERT_TRUE(storedLine(tableId, "lost-" + tableId)) << "the save was stored, its answer lost";
        addDishWhileDown(late);
        gated->down = false;
        host.toasts.clear();
        host.claimed.clear();
        switch (then) {
        case Then::send:
            run(state->sendToKitchen());
            break;
        case Then::pay:
            host.payment = PaymentOutcome{.input = {.cash = 100000}, .printChoice = ReceiptChoice::noPrint};
            run(state->pay());
            break;
        case Then::newVisit:
            visitAgain();
            run(state->selectTable(table(tableId), QStringLiteral("Hall")));
            break;
        }
        run(state->waitForSaves());
        EXPECT_FALSE(host.toasts.contains(restaurant_texts::reloadedLatest())) << host.toasts.join(" | ").toStdString();
        if (then == Then::pay) {
            EXPECT_EQ(host.claimed.size(), 1u) << host.toasts.join(" | ").toStdString();
            if (host.claimed.size() != 1u) continue;
            const std::vector<SaleLine>& paid = host.claimed[0].details;
            EXPECT_TRUE(std::any_of(paid.begin(), paid.end(), [&](const SaleLine& line) { return line.id == late; }))
                << "the dish added after the lost answer was not on the bill";
            EXPECT_FALSE(run(store->findOpenByTable(tableId)));
            continue;
        }
        const std::optional<SaleLine> stored = storedLine(tableId, late);
        EXPECT_TRUE(stored) << "the dish added after the lost answer was dropped";
        if (stored) {
            EXPECT_EQ(stored->quantity, Decimal(2));
        }
        ASSERT_TRUE(state->order());
        EXPECT_EQ(state->order()->details.size(), 3u);
        EXPECT_FALSE(state->unsaved());
    }
}

// A dish added on T2 while the serving terminal was out of reach waits here;
// on a new visit the waiter joins T2 into T1 before it is tried again: the
// dish goes along into T1 instead of being left to a save that finds T2 gone.
TEST_F(OrderWriterTest, AJoinTakesTheJoinedTablesDishesWaitingHereAlong) {
    openWithDish(*state, "T1", "first", 1);
    openWithDish(*state, "T2", "second", 1);
    addDishWhileDown(QStringLiteral("late"));
    ASSERT_TRUE(state->unsaved());
    visitAgain();
    gated->down = false;
    run(state->selectTable(table("T1"), QStringLiteral("Hall")));
    host.tableToPick = table("T2");
    run(state->mergeTable());
    run(state->waitForSaves());
    EXPECT_FALSE(run(store->findOpenByTable("T2"))) << "T2 was joined";
    const auto lateInT1 = [&] {
        const std::optional<SaleLine> line = storedLine("T1", "late");
        return line && line->quantity == Decimal(2);
    };
    EXPECT_TRUE(waitUntilDone(lateInT1, 4000)) << "the dish waiting for T2 was lost with the join";
    ASSERT_TRUE(state->order());
    EXPECT_TRUE(std::any_of(state->order()->details.begin(), state->order()->details.end(),
                            [](const SaleLine& line) { return line.id == QStringLiteral("late"); }));
}

// A dish added on T2 while the serving terminal was out of reach waits here;
// the other terminal joins T2 into T4 meanwhile, and the waiter is on T1
// when the dish is tried again and refused: T1 stays as it is, and the
// waiter is told T2's dish was not kept.
TEST_F(OrderWriterTest, ARefusedRetryOfAnotherTableLeavesTheShownTableAlone) {
    openWithDish(*otherState, "T4", "theirs", 1);
    openWithDish(*state, "T1", "first", 1);
    openWithDish(*state, "T2", "second", 1);
    const QString t2 = state->order()->id;
    addDishWhileDown(QStringLiteral("late"));
    ASSERT_TRUE(hereWriter->unsaved(t2));
    otherHost.tableToPick = table("T2");
    run(otherState->mergeTable());
    ASSERT_FALSE(run(store->findOpenByTable("T2"))) << "T2 was joined on the other terminal";
    visitAgain();
    gated->down = false;
    run(state->selectTable(table("T1"), QStringLiteral("Hall")));
    ASSERT_TRUE(state->order());
    host.toasts.clear();
    ASSERT_TRUE(waitUntilDone([&] { return !hereWriter->unsaved(t2); }, 8000)) << "the dish was never tried again";
    run(state->waitForSaves());
    ASSERT_TRUE(state->order()) << "the refusal of T2's dish cleared T1";
    EXPECT_EQ(state->order()->tableId, QStringLiteral("T1"));
    EXPECT_FALSE(host.toasts.contains(restaurant_texts::reloadedLatest())) << host.toasts.join(" | ").toStdString();
    EXPECT_TRUE(host.toasts.contains(restaurant_texts::editsNotSavedOn(QStringLiteral("Table T2"))))
        << "the dish was dropped without a word: " << host.toasts.join(" | ").toStdString();
}

// A dish added on T2 is still saving (a slow round trip) as the screen is
// left; the other terminal changed T2 meanwhile, so the save is refused. The
// waiter, on T1 in a new visit, keeps T1 and is told T2's dish was not kept.
TEST_F(OrderWriterTest, ASaveRefusedAfterItsVisitEndedIsToldOnTheNextOne) {
    openWithDish(*state, "T1", "first", 1);
    openWithDish(*state, "T2", "second", 1);
    run(otherState->selectTable(table("T2"), QStringLiteral("Hall")));
    gated->slowTableId = QStringLiteral("T2");
    gated->slowTableDelay = std::chrono::milliseconds(1000);
    state->mutate([&](SaleDocument& order) {
        order.details.push_back(dish("late", 1, 10000));
        calculator->calculateAmounts(order);
    });
    otherState->mutate([](SaleDocument& order) { order.numOfGuest = 4; });
    run(otherState->waitForSaves());
    host.toasts.clear();
    visitAgain();
    run(state->selectTable(table("T1"), QStringLiteral("Hall")));
    run(state->waitForSaves());
    ASSERT_TRUE(state->order());
    EXPECT_EQ(state->order()->tableId, QStringLiteral("T1"));
    EXPECT_FALSE(storedLine("T2", "late"));
    EXPECT_TRUE(host.toasts.contains(restaurant_texts::editsNotSavedOn(QStringLiteral("Table T2"))))
        << "the dish was dropped without a word: " << host.toasts.join(" | ").toStdString();
}

// T2 holds a transfer kept for it and a cancellation the kitchen has yet to
// print; joined into T1, both go with its dishes.
TEST_F(OrderWriterTest, AJoinTakesWhatTheJoinedOrderKeepsForItsDishes) {
    openWithDish(*state, "T1", "first", 1);
    openWithDish(*state, "T2", "second", 1);
    state->mutate([&](SaleDocument& order) {
        order.keptTransfer = SaleDocument::KeptTransfer{QStringLiteral("intent-T2"), Decimal(20000)};
        SaleLine removed = dish("removed", 1, 10000);
        removed.printedQuantity = Decimal(1);
        order.kitchenCancelled.push_back(removed);
    });
    run(state->waitForSaves());
    run(state->selectTable(table("T1"), QStringLiteral("Hall")));
    host.tableToPick = table("T2");
    run(state->mergeTable());
    run(state->waitForSaves());
    const auto joined = run(store->findOpenByTable("T1"));
    ASSERT_TRUE(joined);
    ASSERT_TRUE(joined->keptTransfer) << "the transfer received for T2's dishes was lost with the join";
    EXPECT_EQ(joined->keptTransfer->intentId, QStringLiteral("intent-T2"));
    ASSERT_EQ(joined->kitchenCancelled.size(), 1u) << "the kitchen would keep cooking the removed dish";
    EXPECT_EQ(joined->kitchenCancelled[0].id, QStringLiteral("removed"));
}

// A transfer kept for T2 is still being written (a slow round trip) as the
// waiter joins T2 into T1: the join waits for it and takes it along.
TEST_F(OrderWriterTest, AJoinWaitsForATransferBeingKeptForTheJoinedTable) {
    openWithDish(*state, "T1", "first", 1);
    openWithDish(*state, "T2", "second", 1);
    const SaleDocument t2 = *state->order();
    run(state->selectTable(table("T1"), QStringLiteral("Hall")));
    gated->slowTableId = QStringLiteral("T2");
    gated->slowTableDelay = std::chrono::milliseconds(1500);
    const auto marks = std::make_shared<const KitchenMarks>(KitchenMarks::ofOrder(t2, [](SaleDocument& kept) {
        kept.keptTransfer = SaleDocument::KeptTransfer{QStringLiteral("intent-T2"), Decimal(20000)};
    }));
    hereWriter->unsavedMarks()->add(marks);
    const KitchenMarksSaver saver = hereWriter->saver(hereController, [] { return std::set<QString>{}; });
    auto keeping = saver.store(marks);
    host.tableToPick = table("T2");
    run(state->mergeTable());
    run(std::move(keeping));
    run(state->waitForSaves());
    const auto joined = run(store->findOpenByTable("T1"));
    ASSERT_TRUE(joined);
    EXPECT_TRUE(joined->keptTransfer) << "the join read T2 before its transfer was stored, and dropped it";
}

// "Pay by items" pressed on T1 while its Send prints, with T2 tapped
// meanwhile: nothing of T2 is paid.
TEST_F(OrderWriterTest, PayByItemsPressedDuringASendPaysNoOtherTable) {
    auto kitchen = printerAt(41, {"p1", "p2"});
    ASSERT_TRUE(kitchen->isListening());
    openWithDish(*state, "T2", "p2", 1);
    openWithDish(*state, "T1", "p1", 1);
    kitchen->hold();
    auto sending = state->sendToKitchen();
    ASSERT_TRUE(waitUntilDone([&] { return kitchen->openConnections() == 1; }));
    host.splitPicks = std::vector<LinePick>{{QStringLiteral("p2"), Decimal(1)}};
    auto paying = state->splitByItem();
    run(state->selectTable(table("T2"), QStringLiteral("Hall")));
    kitchen->release();
    run(std::move(sending));
    run(std::move(paying));
    run(state->waitForSaves());
    EXPECT_TRUE(storedLine("T2", "p2")) << "T2 was paid from a press made on T1";
}

// A write of T1 that an earlier visit queued is slow (a LAN round trip that
// lingers); the waiter on T2 meanwhile gets T2's dish stored at once: each
// order waits in its own queue.
TEST_F(OrderWriterTest, ASlowWriteOfOneTableHoldsNoOtherTable) {
    openWithDish(*state, "T1", "first", 1);
    const SaleDocument t1 = *state->order();
    openWithDish(*state, "T2", "second", 1);
    gated->slowTableId = QStringLiteral("T1");
    gated->slowTableDelay = std::chrono::milliseconds(4000);
    auto slowGate = gated;
    auto slowWrite = hereWriter->chainOf(t1.id)->push([slowGate, t1]() -> QCoro::Task<void> {
        co_await slowGate->saveOpen(t1);
    });
    state->mutate([&](SaleDocument& order) {
        order.details.push_back(dish("more", 1, 10000));
        calculator->calculateAmounts(order);
    });
    EXPECT_TRUE(waitUntilDone([&] { return storedLine("T2", "more").has_value(); }, 2000))
        << "T2's dish waited behind T1's write";
    run(SaveChain::wait(std::move(slowWrite)));
    run(state->waitForSaves());
}

}  // namespace
}  // namespace vyk::test
