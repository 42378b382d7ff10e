/*
 * Drives the order edits of the restaurant screen through scripted dialogs and stock, and checks
 * the result in the order held by the state, in the copy held by the store and in the messages
 * shown to the user. The host members stand for the user's answers: a dialog whose answer is left
 * unset counts as closed, and counters or recorded requests tell whether a question was asked at
 * all. Edits that return a task are run to their end, and settle() lets pending additions and
 * saves finish before stored lines and amounts are compared.
 */
#include "core/password_digest.h"
#include "domain/promotion/promotion_engine.h"
#include "order_edits_fixture.h"

namespace vyk::test {
namespace {

const QString kOrderEditsRemoveDenied = QStringLiteral("You don't have the permission to remove the meals");

class OrderEditsTest : public OrderEditsFixture {};

TEST_F(OrderEditsTest, ReductionBelowWhatTheKitchenHasAsksOncePerLineAndVisit) {
    viewer.userType = QStringLiteral("2");
    rules.hasSellDeleteOrderAfterOrderKitchen = true;
    rules.sellDeleteOrderRequirePassword = true;
    rules.orderPassword = PasswordDigest::of(QStringLiteral("9999"), 10);
    // Line a has 3 ordered with 2 already at the kitchen, so the first step down touches the
    // unsent one and the next two cut into what was sent; line b was never sent.
    openWith({dish("a", 3, 10000, 2), dish("b", 1)});

    run(edits->stepLine("a", -1));  // 3 → 2: only the unsent part
    EXPECT_EQ(line("a")->quantity, Decimal(2));
    EXPECT_EQ(host.unlockDialogs, 0);

    run(edits->stepLine("a", -1));  // below the kitchen's 2: asks, cancelled
    EXPECT_EQ(host.unlockDialogs, 1);
    EXPECT_EQ(line("a")->quantity, Decimal(2));

    host.typedPasswords = {"9999"};
    run(edits->stepLine("a", -1));
    EXPECT_EQ(line("a")->quantity, Decimal(1));
    EXPECT_TRUE(state->unlockedLineIds().contains("a"));

    // Unlocked: deleting the sent line asks no more; it stays for the kitchen.
    run(edits->removeLine("a"));
    settle();
    EXPECT_EQ(host.unlockDialogs, 2);
    EXPECT_FALSE(line("a"));
    ASSERT_EQ(state->order()->kitchenCancelled.size(), 1u);
    EXPECT_EQ(state->order()->kitchenCancelled.front().id, QStringLiteral("a"));
    ASSERT_TRUE(state->pendingKitchen());
    // Line b still has 1 unsent dish at this point, so the pending total falls below zero only
    // when the cancelled dishes of a outweigh it.
    EXPECT_LT(*state->pendingKitchen(), Decimal(0)) << "the next kitchen send prints the cancellation";
    const auto stored = run(store->findOpenByTable("T1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->details.size(), 1u);
    EXPECT_EQ(stored->kitchenCancelled.size(), 1u);

    // A line never sent goes without a question and leaves no cancellation.
    run(edits->stepLine("b", -1));
    EXPECT_TRUE(state->order()->details.empty());
    EXPECT_EQ(state->order()->kitchenCancelled.size(), 1u);
    EXPECT_EQ(host.unlockDialogs, 2);

    // Another table forgets the unlocks.
    run(state->selectTable(table("T2"), QStringLiteral("Hall")));
    EXPECT_TRUE(state->unlockedLineIds().empty());
}

// Each case steps a line of 2 down to 1. With 2 sent the step cuts into the kitchen's share and
// the kitchen rule decides; with 0 sent only the printed bill can stand in the way.
TEST_F(OrderEditsTest, ReductionRuleFollowsTheStoreAndTheViewer) {
    struct Case {
        const char* name;
        QString userType;
        bool hasKitchenRule;
        bool kitchenRule;
        bool printedBill;
        bool payingInvoiceRule;
        int printed;
        bool reduced;
        bool denied;
    };
    const std::vector<Case> cases = {
        {"rule absent: anyone", "2", false, false, false, true, 2, true, false},
        {"rule not 1: staff refused", "2", true, false, false, true, 2, false, true},
        {"rule not 1: admin allowed", "1", true, false, false, true, 2, true, false},
        {"no user type: allowed", "", true, false, false, true, 2, true, false},
        {"bill printed, unsent dish, rule off", "2", false, false, true, false, 0, false, true},
        {"bill printed, rule on", "2", true, false, true, true, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewer.userType = c.userType;
        // Fresh rules, toasts and lines keep one case from deciding the next; all cases share
        // table T3, and a leftover denial toast would satisfy contains().
        rules = StoreDeleteRules{};
        rules.hasSellDeleteOrderAfterOrderKitchen = c.hasKitchenRule;
        rules.sellDeleteOrderAfterOrderKitchen = c.kitchenRule;
        rules.sellDeletePayingInvoice = c.payingInvoiceRule;
        host.toasts.clear();
        run(state->selectTable(table("T3"), QStringLiteral("Hall")));
        state->mutate([&](SaleDocument& order) {
            order.details = {dish("x", 2, 10000, c.printed)};
            order.provisionalPrintedAt.reset();
            if (c.printedBill) order.provisionalPrintedAt = clock;
            calculator->calculateAmounts(order);
        });
        run(edits->stepLine("x", -1));
        settle();
        EXPECT_EQ(line("x")->quantity, c.reduced ? Decimal(1) : Decimal(2));
        EXPECT_EQ(host.toasts.contains(kOrderEditsRemoveDenied), c.denied);
        state->clearSelection();
    }
}

// Unlike the kitchen password, which unlocks a single line, the bill's password covers the whole
// order: line a asks, line b goes through on the same answer.
TEST_F(OrderEditsTest, PrintedBillAsksItsPasswordOncePerOrder) {
    viewer.userType = QStringLiteral("2");
    rules.sellDeletePayingInvoiceRequirePassword = true;
    rules.payingInvoicePassword = PasswordDigest::of(QStringLiteral("1234"), 10);
    openWith({dish("a", 3), dish("b", 3)});
    state->mutate([&](SaleDocument& order) { order.provisionalPrintedAt = clock; });
    host.typedPasswords = {"1234"};
    run(edits->stepLine("a", -1));
    run(edits->stepLine("b", -1));
    settle();
    EXPECT_EQ(host.unlockDialogs, 1);
    EXPECT_EQ(line("a")->quantity, Decimal(2));
    EXPECT_EQ(line("b")->quantity, Decimal(2));
}

// Both additions begin before either stock answer is in. Checked against the empty order each
// would find 1 of 1 and pass, giving 2 dishes; taken in turn, the second sees the line of the
// first, needs 2 and is refused.
TEST_F(OrderEditsTest, QuickAdditionsAreEachCheckedAgainstTheLinesBeforeThem) {
    stock->balances["d"] = Decimal(1);
    openWith({});
    auto first = edits->addDish(product("d"));
    auto second = edits->addDish(product("d"));
    run(std::move(first));
    run(std::move(second));
    settle();
    ASSERT_EQ(state->order()->details.size(), 1u);
    EXPECT_EQ(state->order()->details.front().quantity, Decimal(1)) << "one left: only one dish is added";
    EXPECT_EQ(host.toasts, QStringList{"Not enough stock: Dish d (1 left)"});

    // Plus presses count from the quantity the line has at their turn.
    host.toasts.clear();
    stock->balances["d"] = Decimal(3);
    const QString id = state->order()->details.front().id;
    // From 1 with a balance of 3, the presses in turn ask for 2, 3 and 4, and only the last is
    // refused. Presses that all counted from the starting quantity would each ask for 2 and leave
    // the line there.
    auto plus1 = edits->stepLine(id, 1);
    auto plus2 = edits->stepLine(id, 1);
    auto plus3 = edits->stepLine(id, 1);
    run(std::move(plus1));
    run(std::move(plus2));
    run(std::move(plus3));
    settle();
    EXPECT_EQ(line(id)->quantity, Decimal(3));
    EXPECT_EQ(host.toasts, QStringList{"Not enough stock: Dish d (3 left)"});
    EXPECT_EQ(run(store->findOpenByTable("T1"))->details.front().quantity, Decimal(3));
}

TEST_F(OrderEditsTest, AStockRefusalStillStoresTheNoteAndAnotherTableDropsTheChange) {
    // The product of dish "a" goes by the id P-a. One is in stock and the edit asks for 2, so the
    // quantity is refused while the note of the same dialog must still arrive.
    stock->balances["P-a"] = Decimal(1);
    openWith({dish("a", 1)});
    host.lineEdit = LineEdit{.quantity = Decimal(2), .note = "no onion", .customFields = std::nullopt};
    run(edits->editLine("a"));
    settle();
    EXPECT_EQ(line("a")->quantity, Decimal(1));
    EXPECT_EQ(line("a")->description, QStringLiteral("no onion"));

    // The check is still running when another table is chosen: nothing lands there.
    stock->balances.clear();
    // The balances are empty by now, so stock would allow 5 and the change of table alone can hold
    // the late result back.
    auto late = edits->setLineQuantityChecked("a", Decimal(5));
    run(state->selectTable(table("T2"), QStringLiteral("Hall")));
    run(std::move(late));
    settle();
    EXPECT_TRUE(state->order()->details.empty());
    EXPECT_EQ(run(store->findOpenByTable("T1"))->details.front().quantity, Decimal(1));
}

// 2 boxes stand for 24 base units, a ratio of 12, so 3 boxes must become 36. The ratio comes from
// the line itself, as nothing else here states it.
TEST_F(OrderEditsTest, QuantityKeepsTheUnitRatio) {
    SaleLine boxes = dish("a", 2);
    boxes.baseQuantity = Decimal(24);
    openWith({boxes});
    host.lineQuantity = Decimal(3);
    run(edits->editLineQuantity("a"));
    settle();
    EXPECT_EQ(line("a")->quantity, Decimal(3));
    EXPECT_EQ(line("a")->baseQuantity, Decimal(36));
    EXPECT_EQ(line("a")->issueQuantity, Decimal(3));
}

TEST_F(OrderEditsTest, TicketEditRecalculatesWithThePromotionAndReloadsPointsWhileTheCustomerTabKeepsAmounts) {
    PromotionProgram invoicePromotion{.promotionId = "i",
                                      .discountType = "0",
                                      .objectType = "0",
                                      .buyMinimumAmount = Decimal(0),
                                      .discountAmount = Decimal(1000)};
    // Keeps the calculator without promotions, which puts a typed discount of 5000 on 2 × 10000
    // and leaves 15000.
    const auto plain = calculator;
    openWith({dish("a", 2)});
    state->mutate([&](SaleDocument& order) { plain->updateInvoiceReduction(order, Decimal(5000), false); });
    // Swapped after the order is open, so its amounts so far know nothing of the promotion. The
    // edits pick the new calculator up because their dependency asks the fixture anew.
    calculator = std::make_shared<const OrderCalculator>(
        std::make_shared<PromotionEngine>(std::vector<PromotionProgram>{invoicePromotion}));
    memberPoints = {{"C1", 1200}, {"C2", 300}};

    Customer vip;
    vip.customerId = "C1";
    vip.customerName = "Lan";
    vip.customerCategoryId = "VIP";
    // Only a landline is given, with spaces around it: it has to serve as the customer's phone,
    // trimmed.
    vip.landline = "  0281234 ";
    edits->assignCustomer(vip);
    settle();
    EXPECT_EQ(state->order()->customerName, QStringLiteral("Lan"));
    EXPECT_EQ(state->order()->customerPhone, QStringLiteral("0281234"));
    EXPECT_FALSE(state->order()->isDefaultCustomer);
    EXPECT_EQ(state->order()->reductionAmount, Decimal(5000)) << "the customers tab keeps the amounts";
    EXPECT_EQ(state->order()->amount, Decimal(15000));
    EXPECT_EQ(state->order()->memberCurrentPoints, 1200);
    EXPECT_EQ(tabs, std::vector{RestaurantOrderEdits::Tab::tables});

    host.ticket = NewTicketResult{.customer = {.customerId = "C2", .customerCategoryId = "G1", .customerName = "Minh"},
                                  .numOfGuest = 4,
                                  .bookedAt = std::nullopt};
    const auto checkin = state->order()->checkinDate;
    run(edits->editTicket());
    settle();
    ASSERT_TRUE(host.lastTicketRequest);
    EXPECT_TRUE(host.lastTicketRequest->edit);
    EXPECT_EQ(host.lastTicketRequest->customer.customerId, QStringLiteral("C1"));
    EXPECT_EQ(host.lastTicketRequest->tableName, QStringLiteral("Table T1"));
    const SaleDocument& order = *state->order();
    EXPECT_EQ(order.customerName, QStringLiteral("Minh"));
    EXPECT_EQ(order.numOfGuest, 4);
    EXPECT_EQ(order.reductionAmount, Decimal(1000)) << "the invoice promotion replaces the typed discount";
    EXPECT_EQ(order.amount, Decimal(19000));
    EXPECT_EQ(order.memberCurrentPoints, 300) << "the new customer's points are read";
    EXPECT_EQ(order.checkinDate, checkin) << "a serving table keeps its check-in";
    EXPECT_EQ(run(store->findOpenByTable("T1"))->amount, Decimal(19000));
}

TEST_F(OrderEditsTest, ClearingTheCustomerPutsTheWalkInBackAndRecomputes) {
    openWith({dish("a", 1)});
    memberPoints = {{"C1", 50}};
    Customer member;
    member.customerId = "C1";
    member.customerName = "Lan";
    edits->assignCustomer(member);
    settle();
    EXPECT_EQ(state->order()->memberCurrentPoints, 50);
    edits->clearCustomer();
    settle();
    const SaleDocument& order = *state->order();
    EXPECT_EQ(order.customerId, QStringLiteral("WALKIN"));
    EXPECT_EQ(order.customerName, QStringLiteral("Khách lẻ"));
    EXPECT_TRUE(order.isDefaultCustomer);
    EXPECT_FALSE(order.memberCurrentPoints);
    EXPECT_EQ(order.loyaltyPoints, 0);

    // No table: only the message.
    state->clearSelection();
    edits->assignCustomer(member);
    EXPECT_EQ(host.toasts.value(0), QStringLiteral("Pick a table before choosing a customer"));
    // One tab switch from the first assignment; neither clearing the customer nor the refused
    // choice adds another.
    EXPECT_EQ(tabs.size(), 1u);
}

// pickStaff writes the staff name on the order either way, but the flag decides what payment does
// with it: false leaves the order out of sellerPicked and the counter operator replaces the name,
// true records the order and the name stays.
TEST_F(OrderEditsTest, OnlyAStaffChoiceInTheListKeepsTheSellerAtPayment) {
    counterOperator = counterPerson("OP", "olga", "Olga Operator");
    const StaffUser anna{.userId = "U1", .userName = "anna", .fullName = "Anna Tran"};
    const StaffUser binh{.userId = "U2", .userName = "binh", .fullName = " Binh Le "};

    // The picker's own default report: the counter operator sells.
    openWith({dish("a", 1)});
    edits->pickStaff(anna, false);
    settle();
    EXPECT_EQ(state->order()->invoiceFullName, QStringLiteral("Anna Tran"));
    EXPECT_TRUE(sellerPicked.empty());
    SaleDocument paying = *state->order();
    paying.payAmount = paying.amount;
    EXPECT_EQ(run(controller->finalizePaid(paying)).invoiceFullName, QStringLiteral("Olga Operator"));

    // A hand pick stays.
    run(state->selectTable(table("T2"), QStringLiteral("Hall")));
    state->mutate([&](SaleDocument& order) { order.details = {dish("b", 1)}; });
    edits->pickStaff(binh, true);
    settle();
    EXPECT_TRUE(sellerPicked.contains(state->order()->id));
    EXPECT_EQ(state->order()->updUser, QStringLiteral("U2"));
    paying = *state->order();
    paying.payAmount = paying.amount;
    EXPECT_EQ(run(controller->finalizePaid(paying)).invoiceFullName, QStringLiteral("Binh Le"));
}

// The first two calls find OTHER in the cart and ask, which makes 2 questions; the third finds
// INV1 itself and asks nothing, so the count stays at 2.
TEST_F(OrderEditsTest, ALookedUpInvoiceAsksBeforeReplacingAnotherSalesCart) {
    SaleDocument invoice = document("INV1", QStringLiteral("HD0001"));
    cartDocumentId = QStringLiteral("OTHER");
    host.confirmAnswer = false;
    run(edits->openLookedUpOrder(invoice));
    EXPECT_EQ(host.confirmTitles.size(), 1);
    EXPECT_TRUE(loadedIntoCart.empty()) << "no keeps the cart";
    EXPECT_EQ(quickSaleVisits, 0) << "and the screen";

    host.confirmAnswer = true;
    run(edits->openLookedUpOrder(invoice));
    EXPECT_EQ(loadedIntoCart, std::vector<QString>{"INV1"});
    EXPECT_EQ(host.toasts.value(0), QStringLiteral("Invoice HD0001 opened"));
    EXPECT_EQ(quickSaleVisits, 1);

    // The cart holds this very document, or nothing: no question.
    cartDocumentId = QStringLiteral("INV1");
    run(edits->openLookedUpOrder(invoice));
    EXPECT_EQ(host.confirmTitles.size(), 2);
    EXPECT_EQ(quickSaleVisits, 2);
}

TEST_F(OrderEditsTest, ALookedUpOrderOpensItsTable) {
    struct Case {
        const char* name;
        QString tableId;
        QString tableName;
        QString toast;
    };
    const std::vector<Case> cases = {
        {"no table", "", "", "This order is not linked to any table"},
        {"unknown table", "T9", "Bàn 9", "Table \"Bàn 9\" not found"},
        {"unknown table without a name", "T9", "", "Table \"T9\" not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.toasts.clear();
        // Made by the same helper as the invoice in the test above and differing in its id and
        // number, this document is taken to its table and not to the cart.
        SaleDocument order = document("O1", QStringLiteral("dh0042"));
        order.tableId = c.tableId;
        // Without a name the order keeps none, and the message has to fall back to the table id.
        if (!c.tableName.isEmpty()) order.tableName = c.tableName;
        run(edits->openLookedUpOrder(order));
        EXPECT_EQ(host.toasts, QStringList{c.toast});
        EXPECT_FALSE(state->table());
    }
    SaleDocument order = document("O1", QStringLiteral("dh0042"));
    // The order is given just the table id; the area Yard in the result has to come from the table
    // found for it.
    order.tableId = QStringLiteral("T4");
    run(edits->openLookedUpOrder(order));
    ASSERT_TRUE(state->table());
    EXPECT_EQ(state->table()->tableId, QStringLiteral("T4"));
    EXPECT_EQ(state->order()->areaName, QStringLiteral("Yard"));
    EXPECT_EQ(tabs, std::vector{RestaurantOrderEdits::Tab::tables});
    EXPECT_TRUE(loadedIntoCart.empty());
}

// The last argument of tapTable says whether the table is occupied. A free one goes through the
// ticket, and with no ticket from the host neither the selection nor the store may change.
TEST_F(OrderEditsTest, AFreeTableOpensThroughTheTicketAndADismissedTicketStoresNothing) {
    run(edits->tapTable(table("T2"), QStringLiteral("Hall"), false));
    ASSERT_TRUE(host.lastTicketRequest);
    EXPECT_EQ(host.lastTicketRequest->tableName, QStringLiteral("Table T2"));
    EXPECT_EQ(host.lastTicketRequest->customer.customerId, QStringLiteral("WALKIN"));
    EXPECT_TRUE(host.lastTicketRequest->customer.isDefault);
    EXPECT_FALSE(host.lastTicketRequest->edit);
    EXPECT_FALSE(state->table());
    EXPECT_FALSE(run(store->findOpenByTable("T2")));

    host.ticket = NewTicketResult{.customer = {.customerId = "WALKIN", .isDefault = true}, .numOfGuest = 3};
    run(edits->tapTable(table("T2"), QStringLiteral("Hall"), false));
    ASSERT_TRUE(state->order());
    EXPECT_EQ(state->order()->numOfGuest, 3);
    EXPECT_TRUE(run(store->findOpenByTable("T2")));

    // An occupied table opens at once.
    host.lastTicketRequest.reset();
    // The order is opened through the other state, so it reaches this one by selecting the table,
    // and the ticket request was cleared before to show that no dialog came up.
    openWithDish(*otherState, "T3", "z");
    run(edits->tapTable(table("T3"), QStringLiteral("Hall"), true));
    EXPECT_FALSE(host.lastTicketRequest);
    EXPECT_EQ(state->order()->details.size(), 1u);
}

TEST_F(OrderEditsTest, OrderDialogsChangeTheOrderOnlyWithAnAnswer) {
    openWith({dish("a", 2)});
    run(edits->editGuests());  // closed
    EXPECT_EQ(state->order()->numOfGuest, 0);
    host.guests = 5;
    run(edits->editGuests());
    EXPECT_EQ(state->order()->numOfGuest, 5);

    // The flag tells a percentage from an amount. The second answer replaces the first: 500 as an
    // amount has to set the percentage back to 0, or both would reduce the line.
    host.lineDiscount = AdjustmentValue{Decimal(10), true};
    run(edits->editLineDiscount("a"));
    EXPECT_EQ(line("a")->reductionPercent, Decimal(10));
    host.lineDiscount = AdjustmentValue{Decimal(500), false};
    run(edits->editLineDiscount("a"));
    EXPECT_EQ(line("a")->reductionPercent, Decimal(0));
    EXPECT_EQ(line("a")->reductionPrice, Decimal(500));

    host.linePrice = Decimal(12000);
    run(edits->editLinePrice("a"));
    EXPECT_EQ(line("a")->productPrice, Decimal(12000));

    // An empty note is an answer too, unlike an unset one, which means the dialog was closed.
    // value_or("x") below makes a missing description fail.
    host.lineNote = QString();
    run(edits->editLineNote("a"));
    EXPECT_EQ(line("a")->description.value_or("x"), QString());

    host.lineEdit = LineEdit{.quantity = Decimal(0), .note = "", .customFields = std::nullopt};
    run(edits->editLine("a"));
    settle();
    EXPECT_TRUE(state->order()->details.empty()) << "quantity 0 removes the line";
    EXPECT_EQ(run(store->findOpenByTable("T1"))->numOfGuest, 5);
}

}  // namespace
}  // namespace vyk::test
