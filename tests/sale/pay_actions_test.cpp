// Orders, paused sales, edits of past invoices and earlier returns, over
// scripted services and the scripted screen host.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <stdexcept>

#include "application/pay/edited_invoice_actions.h"
#include "application/pay/order_placement.h"
#include "application/pay/paused_sale_actions.h"
#include "application/pay/return_sources.h"
#include "core/money_format.h"
#include "domain/sale/sale_document.h"
#include "l10n/app_localizations.h"
#include "support/fake_event_loop.h"
#include "support/scripted_sale_completion.h"
#include "support/test_values.h"

namespace vyk::test {
namespace {

// The amount is fixed at 1000000 whatever the number of lines, and 0 lines gives the empty cart
// that the refusal tests need. Line ids derive from the sale id: P1 with one line gets P1-l0.
SaleDocument payActionsSale(const QString& id, int lines = 1) {
    SaleDocument document;
    document.id = id;
    document.accountNo = QStringLiteral("1001");
    document.locationId = QStringLiteral("L1");
    document.amount = dec("1000000");
    for (int i = 0; i < lines; ++i) {
        SaleLine line;
        line.id = id + QStringLiteral("-l") + QString::number(i);
        line.quantity = dec("1");
        document.details.push_back(line);
    }
    return document;
}

class PayActionsTest : public ::testing::Test {
protected:
    // The tests compare whole English messages, so the language is set before each one. TearDown
    // switches to Vietnamese so that English does not leak into tests that run later in the same
    // process.
    void SetUp() override { applyAppLocale(QLocale(QStringLiteral("en"))); }
    void TearDown() override { applyAppLocale(QLocale(QStringLiteral("vi"))); }
    ScriptedSaleScreenHost host;
    QStringList calls;
};

// ---- orders ----

TEST_F(PayActionsTest, DepositsGoIntoTheirOwnPaymentField) {
    // One row per deposit type, with the payment type, status and the three payment fields
    // expected after applyDeposit. A deposit of 70000 by bank, for example, must give type 2,
    // status 2 and leave cash and prepaid at 0.
    struct Case {
        DepositType type;
        const char* amount;
        const char* paymentType;
        const char* status;
        const char* cash;
        const char* bank;
        const char* prepaid;
    };
    for (const Case& c : {Case{DepositType::cash, "300000", "1", "2", "300000", "0", "0"},
                          Case{DepositType::none, "0", "0", "0", "0", "0", "0"},
                          Case{DepositType::prepaid, "50000", "3", "2", "0", "0", "50000"},
                          Case{DepositType::bank, "70000", "2", "2", "0", "70000", "0"}}) {
        SaleDocument document = payActionsSale(QStringLiteral("O"));
        // Leftover values of 5 prove that applyDeposit overwrites earlier payments: the bank row
        // must end with cash 0, and the row without a deposit must end with both at 0.
        document.cashAmount = dec("5");
        document.paymentByBank = dec("5");
        DepositResult deposit{.type = c.type, .amount = dec(c.amount)};
        if (c.type == DepositType::prepaid) {
            deposit.cardId = QStringLiteral("card-1");
            deposit.cardCode = QStringLiteral("TT01");
            deposit.cardHolderName = QStringLiteral("Mai");
        }
        applyDeposit(document, deposit);
        // The payment type differs in each row, so it is enough to identify the failing one in the
        // output.
        const auto label = QString::fromLatin1(c.paymentType).toStdString();
        EXPECT_EQ(document.paymentType, QString::fromLatin1(c.paymentType)) << label;
        EXPECT_EQ(document.paymentStatus, QString::fromLatin1(c.status)) << label;
        EXPECT_EQ(document.payAmount, dec(c.amount)) << label;
        EXPECT_EQ(document.cashAmount, dec(c.cash)) << label;
        // A cash deposit is written to two fields, cashAmount and paymentByCash, which must agree.
        EXPECT_EQ(document.paymentByCash, dec(c.cash)) << label;
        EXPECT_EQ(document.paymentByBank, dec(c.bank)) << label;
        EXPECT_EQ(document.paymentByPrepaid, dec(c.prepaid)) << label;
        if (c.type == DepositType::prepaid) {
            EXPECT_EQ(document.cardCode, QStringLiteral("TT01"));
            EXPECT_EQ(document.cardHolderName, QStringLiteral("Mai"));
        }
    }
}

// The lambdas hold the caller's list by reference, so it must outlive the services, while
// saveFails is copied in. The log receives entries in the order placeOrder makes the calls.
OrderPlacementServices orderServices(QStringList& calls, bool saveFails) {
    OrderPlacementServices s;
    s.pickDeposit = [&calls](Decimal) -> QCoro::Task<std::optional<DepositResult>> {
        calls << QStringLiteral("picker");
        co_return DepositResult{.type = DepositType::cash, .amount = dec("300000"), .print = true};
    };
    s.assignOrderCode = [](SaleDocument& document) -> QCoro::Task<void> {
        document.code = QStringLiteral("DH.1");
        co_return;
    };
    s.saveAndQueueOrder = [&calls, saveFails](SaleDocument& document) {
        // Throws before logging, so a queued entry in the log means that the save went through.
        if (saveFails) throw std::runtime_error("database is locked");
        calls << QStringLiteral("queued ") + document.code.value_or(QString());
    };
    s.clearCart = [&calls] { calls << QStringLiteral("clear"); };
    s.printDepositSlip = [&calls](SaleDocument& document, bool explicitPrint) -> QCoro::Task<std::optional<QString>> {
        calls << QStringLiteral("slip owing ") + document.loanAmount.toString() +
                     (explicitPrint ? QStringLiteral(" explicit") : QString());
        co_return QStringLiteral("Order slip printed");
    };
    s.offerDelivery = [&calls](SaleDocument) -> QCoro::Task<void> {
        calls << QStringLiteral("delivery");
        co_return;
    };
    return s;
}

TEST_F(PayActionsTest, PlacingAnOrderQueuesClearsPrintsAndTells) {
    OrderPlacementServices services = orderServices(calls, false);
    // Replaces the stock slip with one that works out the debt itself: 1000000 less the 300000
    // picked as deposit is 700000. This proves that the deposit was applied to the document before
    // the slip is printed.
    services.printDepositSlip = [this](SaleDocument& document, bool) -> QCoro::Task<std::optional<QString>> {
        document.loanAmount = document.amount - document.payAmount;
        calls << QStringLiteral("slip owing ") + document.loanAmount.toString();
        co_return QStringLiteral("Order slip printed");
    };
    awaitTask(placeOrder(services, host, payActionsSale(QStringLiteral("O1"))));
    // The order is the point of this check: the cart is cleared only after the order is queued,
    // and the slip and the delivery offer follow once the order is stored.
    EXPECT_EQ(calls, (QStringList{"picker", "queued DH.1", "clear", "slip owing 700000", "delivery"}));
    ASSERT_EQ(host.snackBars.size(), 1);
    EXPECT_TRUE(host.snackBars[0].startsWith(QStringLiteral("Order DH.1 created — deposit ")))
        << host.snackBars[0].toStdString();
    // The text returned by the slip service becomes the second line of the same snack bar, which
    // is why one message is expected and not two.
    EXPECT_TRUE(host.snackBars[0].endsWith(QStringLiteral("\nOrder slip printed")));
}

TEST_F(PayActionsTest, AnOrderThatCannotBeQueuedIsShownAndTheCartStays) {
    const auto result = awaitTask(placeOrder(orderServices(calls, true), host, payActionsSale(QStringLiteral("O2"))));
    ASSERT_TRUE(result.finished);
    // placeOrder turns the exception into a message that ends with its text, so callers need no
    // handler of their own.
    EXPECT_FALSE(result.error) << "no exception leaves the flow";
    // The picker is the last thing logged. A clear here would mean that the cart was lost although
    // nothing had been saved.
    EXPECT_EQ(calls, QStringList{QStringLiteral("picker")});
    EXPECT_EQ(host.snackBars,
              QStringList{QStringLiteral("The order was not saved — the cart is unchanged, please try again: "
                                         "database is locked")});
}

TEST_F(PayActionsTest, AnEmptyCartOpensNoPicker) {
    // With 0 lines the flow must stop before asking for a deposit, so even the picker is absent
    // from the log.
    awaitTask(placeOrder(orderServices(calls, false), host, payActionsSale(QStringLiteral("O3"), 0)));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(host.snackBars, QStringList{QStringLiteral("Empty order — no products yet")});
}

TEST_F(PayActionsTest, AnOrderBecomesANewInvoiceCarryingItsDeposit) {
    InvoiceFromOrderServices services;
    services.posToken = []() -> QCoro::Task<std::int64_t> { co_return 7; };
    services.nextId = [](const QString& accountNo) { return accountNo + QStringLiteral("-new"); };
    services.nextInvoiceCode = [](std::int64_t token, const QString& location) {
        // The location fills the first place and the token the second, so L1 and 7 give BL.L1.7.
        // That shows both values reach the generator.
        return QStringLiteral("BL.%1.%2").arg(location).arg(token);
    };
    SaleDocument order = payActionsSale(QStringLiteral("O4"));
    order.code = QStringLiteral("DH.240101.1.00003");
    order.remoteId = QStringLiteral("R-4");
    order.payAmount = dec("300000");
    const auto invoice = awaitTask(invoiceFromOrder(services, order));
    ASSERT_TRUE(invoice.value);
    EXPECT_EQ(invoice.value->id, QStringLiteral("1001-new"));
    EXPECT_EQ(invoice.value->code, QStringLiteral("BL.L1.7"));
    EXPECT_EQ(invoice.value->refTransactionCode, QStringLiteral("DH.240101.1.00003"));
    // The order's code is stored twice, as the transaction reference and as the origin, and both
    // must match.
    EXPECT_EQ(invoice.value->originOrderCode, QStringLiteral("DH.240101.1.00003"));
    // The order's remote id R-4 must not carry over, since the invoice is a new document with its
    // own id and code.
    EXPECT_FALSE(invoice.value->remoteId);
    EXPECT_EQ(invoice.value->posToken, 7);
    // What was paid on the order, 300000, moves into depositApplied. Pausing later refuses a sale
    // in which that field is set.
    EXPECT_EQ(invoice.value->depositApplied, dec("300000"));
}

// ---- paused sales ----

struct PausedWorld {
    QStringList calls;
    PausedServerState server = PausedServerState::open;
    bool settling = false;
    bool editing = false;
    bool persistAnswer = true;
    bool persistThrows = false;
    bool pending = false;
    bool confirm = true;
    PausedDeleteOutcome deleteOutcome = PausedDeleteOutcome::deleted;
    // The cart starts with a line of its own, so resuming another sale has something to park
    // first.
    SaleDocument cart = payActionsSale(QStringLiteral("CART"));

    // The lambdas point at this object and read its fields when called, so a test may set fields
    // before or after this call, but the world must outlive the services.
    PausedSaleServices services() {
        PausedSaleServices s;
        s.checkOnServer = [this](SaleDocument&) -> QCoro::Task<PausedServerState> {
            calls << QStringLiteral("check");
            auto answer = server;
            co_return answer;
        };
        s.dropLocal = [this](const SaleDocument&) { calls << QStringLiteral("drop"); };
        s.forgetHeld = [this](const QString& id) { calls << QStringLiteral("forget ") + id; };
        s.holdSale = [this](const SaleDocument& d) { calls << QStringLiteral("hold ") + d.id; };
        s.isSettling = [this](const SaleDocument&) { return settling; };
        s.blockedWhileEditing = [this](SaleScreenHost& host) {
            // The service shows the message itself, so the flow under test only has to stop when
            // it returns true.
            if (editing) host.showSnackBar(editBlockedText());
            return editing;
        };
        s.persist = [this](SaleDocument& d) {
            // Throws before logging, so a persist entry in the log means that the write was
            // reached without an error.
            if (persistThrows) throw std::runtime_error("disk full");
            calls << QStringLiteral("persist ") + d.id;
            return persistAnswer;
        };
        s.hasPendingInvoiceRow = [this](const QString&) { return pending; };
        s.confirmDelete = [this](SaleScreenHost&) -> QCoro::Task<bool> {
            calls << QStringLiteral("confirm");
            auto answer = confirm;
            co_return answer;
        };
        s.remove = [this](SaleDocument&) -> QCoro::Task<PausedDeleteOutcome> {
            calls << QStringLiteral("remove");
            auto answer = deleteOutcome;
            co_return answer;
        };
        s.cartDocument = [this] { return cart; };
        s.loadIntoCart = [this](const SaleDocument& d) {
            calls << QStringLiteral("load ") + d.id;
            // Replaces the cart document, so later cartDocument calls return the resumed sale. The
            // previous cart would be lost unless it had been parked before.
            cart = d;
        };
        s.clearCart = [this] {
            calls << QStringLiteral("clear");
            cart = SaleDocument();
        };
        return s;
    }
};

TEST_F(PayActionsTest, PausingRefusesWhatCannotBeParked) {
    struct Case {
        const char* name;
        std::function<void(PausedWorld&, SaleDocument&)> setUp;
        const char* message;
    };
    // An empty message marks a refusal that shows nothing. The other rows give the first text the
    // cashier must see.
    const Case cases[] = {
        {"empty", [](PausedWorld&, SaleDocument& d) { d.details.clear(); }, ""},
        {"being paid", [](PausedWorld& w, SaleDocument&) { w.settling = true; }, ""},
        {"a return bill", [](PausedWorld&, SaleDocument& d) { d.refTransactionCode = QStringLiteral("BL"); }, ""},
        {"an edited invoice", [](PausedWorld& w, SaleDocument&) { w.editing = true; },
         "An already-paid invoice is being edited — press SAVE or New invoice to leave it first"},
        {"from a deposited order", [](PausedWorld&, SaleDocument& d) { d.depositApplied = dec("100"); },
         "This invoice was created from a deposited order. It cannot be paused."},
        {"save fails", [](PausedWorld& w, SaleDocument&) { w.persistThrows = true; },
         "Could not save the paused invoice: disk full"},
    };
    for (const Case& c : cases) {
        PausedWorld world;
        ScriptedSaleScreenHost screen;
        SaleDocument document = payActionsSale(QStringLiteral("P1"));
        c.setUp(world, document);
        // The last argument is the callback that starts a new sale; it is empty here because this
        // table does not check it.
        const auto paused = awaitTask(pauseSale(world.services(), screen, document, [] {}));
        ASSERT_TRUE(paused.value) << c.name;
        EXPECT_FALSE(*paused.value) << c.name;
        // Asking an empty list for its first entry yields an empty string, which is how the silent
        // rows pass without a special case.
        EXPECT_EQ(screen.snackBars.value(0), QString::fromUtf8(c.message)) << c.name;
        // Whatever the reason for the refusal, the sale must not reach the held list, including
        // when persisting throws.
        EXPECT_FALSE(world.calls.join(',').contains(QStringLiteral("hold"))) << c.name;
    }
}

TEST_F(PayActionsTest, PausingParksAndHoldsAndAStalePausedInvoiceIsDropped) {
    PausedWorld world;
    const auto parked = awaitTask(pauseSale(world.services(), host, payActionsSale(QStringLiteral("P2")), [] {}));
    EXPECT_TRUE(parked.value.value_or(false));
    // This sale has no dispStatus, so no server check is made. It is persisted before it is held,
    // so a failed write cannot leave a held entry behind.
    EXPECT_EQ(world.calls, (QStringList{"persist P2", "hold P2"}));

    PausedWorld changed;
    changed.server = PausedServerState::changed;
    SaleDocument paused = payActionsSale(QStringLiteral("P3"));
    // Status 4 makes the flow ask the server first, as the check entry in the log below shows.
    paused.dispStatus = QStringLiteral("4");
    int newSales = 0;
    const auto again = awaitTask(pauseSale(changed.services(), host, paused, [&] { ++newSales; }));
    // The fallback is true so that a task without a value fails this check too, instead of passing
    // as a refusal.
    EXPECT_FALSE(again.value.value_or(true));
    // A sale changed elsewhere is dropped locally and forgotten, with no persist or hold, so the
    // outdated copy cannot overwrite the newer one. The callback then starts one new sale.
    EXPECT_EQ(changed.calls, (QStringList{"check", "drop", "forget P3"}));
    EXPECT_EQ(newSales, 1);
    // The host is shared with the first half, so finding this text at index 0 also proves that the
    // successful pause showed nothing.
    EXPECT_EQ(host.snackBars.value(0), QStringLiteral("The paused invoice has been changed. Please try again!"));
}

TEST_F(PayActionsTest, ResumingParksTheCartFirstAndNothingWhenThatFails) {
    SaleDocument paused = payActionsSale(QStringLiteral("P4"));
    paused.dispStatus = QStringLiteral("4");
    PausedWorld world;
    awaitTask(resumePausedSale(world.services(), host, paused));
    // The server is asked before the cart is touched, and the current cart is parked before P4
    // replaces it.
    EXPECT_EQ(world.calls, (QStringList{"check", "persist CART", "hold CART", "load P4"}));

    PausedWorld failing;
    failing.persistThrows = true;
    awaitTask(resumePausedSale(failing.services(), host, paused));
    // When parking fails, the flow stops before loading, so the unsaved cart stays where it is.
    EXPECT_EQ(failing.calls, QStringList{QStringLiteral("check")});
    EXPECT_EQ(failing.cart.id, QStringLiteral("CART"));

    PausedWorld same;
    // The sale to resume is already the cart. Parking and reloading it would be pointless, so not
    // even the server is asked.
    same.cart = paused;
    awaitTask(resumePausedSale(same.services(), host, paused));
    EXPECT_TRUE(same.calls.isEmpty()) << "already in the cart";

    PausedWorld offline;
    offline.server = PausedServerState::unreachable;
    ScriptedSaleScreenHost screen;
    awaitTask(resumePausedSale(offline.services(), screen, paused));
    // An unreachable server ends the flow after the check, with the current cart neither parked
    // nor replaced. A fresh screen is used because the earlier parts share the fixture's host.
    EXPECT_EQ(offline.calls, QStringList{QStringLiteral("check")});
    EXPECT_TRUE(screen.snackBars.value(0).startsWith(QStringLiteral("Paused invoices can only be edited and paid")));
}

TEST_F(PayActionsTest, DeletingAPausedInvoice) {
    SaleDocument paused = payActionsSale(QStringLiteral("P5"));
    paused.dispStatus = QStringLiteral("4");

    PausedWorld unsent;
    // An invoice row still waiting to be sent blocks the deletion, so the cashier is not asked to
    // confirm something that will be refused.
    unsent.pending = true;
    awaitTask(deletePausedSale(unsent.services(), host, paused, [] {}));
    EXPECT_TRUE(unsent.calls.isEmpty()) << "refused before the question";

    PausedWorld inCart;
    inCart.cart = paused;
    int newSales = 0;
    ScriptedSaleScreenHost screen;
    awaitTask(deletePausedSale(inCart.services(), screen, paused, [&] { ++newSales; }));
    // The held entry is forgotten only after the removal. Since the deleted sale is also the cart,
    // the new-sale callback must run once; clearCart is not called directly.
    EXPECT_EQ(inCart.calls, (QStringList{"confirm", "remove", "forget P5"}));
    EXPECT_EQ(newSales, 1);
    EXPECT_EQ(screen.snackBars, QStringList{QStringLiteral("Paused invoice deleted")});

    PausedWorld declined;
    declined.confirm = false;
    awaitTask(deletePausedSale(declined.services(), host, paused, [] {}));
    // Declining stops the flow before the removal, so the invoice stays both stored and held.
    EXPECT_EQ(declined.calls, QStringList{QStringLiteral("confirm")});
}

// ---- past invoices ----

struct EditWorld {
    QStringList calls;
    bool locked = false;
    bool walkInLoan = false;
    bool saveFails = false;
    SaleDocument cart = payActionsSale(QStringLiteral("BL-1"));

    EditedInvoiceServices services() {
        EditedInvoiceServices s;
        s.editing = [] { return true; };
        s.savedInvoiceLocked = [this] { return locked; };
        s.cartDocument = [this] { return cart; };
        // Stands in for the payment calculation: a walk-in loan gets a debt of 20000 here, and
        // that amount must then appear in the refusal text.
        s.recomputePayment = [this](SaleDocument& d) {
            calls << QStringLiteral("recompute");
            if (walkInLoan) d.loanAmount = dec("20000");
        };
        s.isWalkInLoan = [this](const SaleDocument&) { return walkInLoan; };
        s.saveAndQueue = [this](SaleDocument& d) {
            // Throws before logging, as a failed write would, so nothing counts as queued.
            if (saveFails) throw std::runtime_error("disk full");
            calls << QStringLiteral("queued ") + d.code.value_or(QString());
        };
        s.clearCart = [this] { calls << QStringLiteral("clear"); };
        s.confirmExit = [this](SaleScreenHost&) -> QCoro::Task<bool> {
            calls << QStringLiteral("ask");
            // Answers that the cashier stays in the edit.
            co_return false;
        };
        return s;
    }
};

TEST_F(PayActionsTest, SavingAnEditedInvoice) {
    struct Case {
        const char* name;
        std::function<void(EditWorld&)> setUp;
        bool saved;
        // A QString because one expected text is built with a formatted amount. The table is local
        // to the test, so that text is made after SetUp has chosen English.
        QString message;
    };
    const Case cases[] = {
        {"a cashier", [](EditWorld& w) { w.locked = true; }, false,
         "You are not authorized to complete this action."},
        {"no lines", [](EditWorld& w) { w.cart.details.clear(); }, false, "Empty invoice — no products yet"},
        {"walk-in owing", [](EditWorld& w) { w.walkInLoan = true; }, false,
         walkInLoanEditText(fmtMoney(dec("20000")))},
        {"save fails", [](EditWorld& w) { w.saveFails = true; }, false,
         "The invoice was not saved — the cart is unchanged, please try again: disk full"},
        {"saved", [](EditWorld&) {}, true, "Invoice BL.9 saved"},
    };
    for (const Case& c : cases) {
        EditWorld world;
        // Set before the row's own setup, so each row starts from an invoice that already has a
        // code.
        world.cart.code = QStringLiteral("BL.9");
        c.setUp(world);
        ScriptedSaleScreenHost screen;
        const auto saved = awaitTask(saveEditedInvoice(world.services(), screen));
        ASSERT_TRUE(saved.value) << c.name;
        // There are two optionals here: the outer one says that the task returned, the inner one
        // is empty when the save was refused.
        EXPECT_EQ(saved.value->has_value(), c.saved) << c.name;
        EXPECT_EQ(screen.snackBars.value(0), c.message) << c.name;
        // The cart is cleared exactly when the save succeeded; each refusal must leave the edit
        // open.
        EXPECT_EQ(world.calls.contains(QStringLiteral("clear")), c.saved) << c.name;
        if (c.saved) {
            EXPECT_EQ((*saved.value)->code, QStringLiteral("BL.9")) << c.name << ": the code is kept";
        }
    }
}

TEST_F(PayActionsTest, ExitingAnEditWithLinesAsksFirst) {
    EditWorld world;
    awaitTask(exitEditedInvoice(world.services(), host));
    EXPECT_EQ(world.calls, QStringList{QStringLiteral("ask")}) << "\"Stay\" keeps the edit";
    // Empties the log so that the second exit is compared alone.
    world.calls.clear();
    world.cart.details.clear();
    awaitTask(exitEditedInvoice(world.services(), host));
    // Without lines there is nothing to lose, so the cart is cleared without a question.
    EXPECT_EQ(world.calls, QStringList{QStringLiteral("clear")});
}

// ---- returns ----

SaleDocument payActionsReturn(const QString& id, const QString& code, const char* ref, std::optional<QString> remote) {
    SaleDocument document;
    document.id = id;
    document.code = code;
    document.remoteId = std::move(remote);
    document.amount = dec("-1000");
    // Holds the code of the invoice that was returned; the look-ups match returns to their invoice
    // through it.
    document.refTransactionCode = QString::fromLatin1(ref);
    return document;
}

TEST_F(PayActionsTest, EarlierReturnsKnownToBothCountOnce) {
    const std::vector<SaleDocument> server{payActionsReturn("R-A", "BL.R1", "BL.1", std::nullopt)};
    const std::vector<SaleDocument> local{
        payActionsReturn("L-1", "BL.R2", "BL.1", QStringLiteral("R-A")),  // same remote id
        payActionsReturn("L-2", "bl.r1", "BL.1", std::nullopt),          // same code
        payActionsReturn("L-3", "BL.R3", "BL.1", std::nullopt)};         // only here
    // Three local returns go in and one survives. L-1 is dropped because its remote id equals the
    // server row's id R-A, and L-2 because bl.r1 equals BL.R1 when case is ignored.
    const auto merged = mergePreviousReturns(server, local);
    ASSERT_EQ(merged.size(), 2u);
    // The server's row comes first and wins over its local copies.
    EXPECT_EQ(merged[0].id, QStringLiteral("R-A"));
    EXPECT_EQ(merged[1].id, QStringLiteral("L-3"));
}

TEST_F(PayActionsTest, TheServerSearchFallsBackToTheLocalReturnsAndStartsFiveYearsBack) {
    ReturnLookupServices services;
    // The reference with spaces and lower case must still match BL.1, while L-2 refers to another
    // invoice and must be left out.
    services.localReturns = [] {
        return std::vector<SaleDocument>{payActionsReturn("L-1", "BL.R1", " bl.1 ", std::nullopt),
                                         payActionsReturn("L-2", "BL.R9", "BL.2", std::nullopt)};
    };
    // A fixed clock makes the start of the search predictable.
    services.now = [] { return DateTime::fromQDateTime(QDateTime(QDate(2026, 3, 4), QTime(10, 0))); };
    std::optional<DateTime> searchedFrom;
    services.searchServer = [&](DateTime from, DateTime, QString) -> QCoro::Task<std::vector<SaleDocument>> {
        // Stored before the throw, so the start date can be checked although the search fails.
        searchedFrom = from;
        throw std::runtime_error("offline");
        // Not reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself instead of surfacing when the task is awaited.
        co_return std::vector<SaleDocument>{};
    };
    SaleDocument invoice = payActionsSale(QStringLiteral("I-1"));
    invoice.code = QStringLiteral("BL.1");
    const auto found = awaitTask(previousReturnsOf(services, invoice));
    ASSERT_TRUE(found.value);
    ASSERT_EQ(found.value->size(), 1u);
    EXPECT_EQ(found.value->at(0).id, QStringLiteral("L-1"));
    ASSERT_TRUE(searchedFrom);
    // Five years back from 4 March 2026, moved to the start of that year, is 1 January 2021. The
    // date is read in local time because local midnight falls on 31 December in UTC for zones
    // ahead of it.
    EXPECT_EQ(searchedFrom->toLocal().toQDateTime().date(), QDate(2021, 1, 1));
}

TEST_F(PayActionsTest, AFullyReturnedInvoiceAndAnInactiveCustomerAreRefused) {
    SaleDocument invoice = payActionsSale(QStringLiteral("I-2"));
    invoice.code = QStringLiteral("BL.2");
    // Product and unit are filled in so that the returned line, copied from this one below, refers
    // to the same goods.
    invoice.details[0].productId = QStringLiteral("p");
    invoice.details[0].productUnitId = QStringLiteral("u");
    SaleDocument returned = payActionsReturn("L-1", "BL.R1", "BL.2", std::nullopt);
    SaleLine back = invoice.details[0];
    // Returned quantities are negative: 1 sold and -1 returned leave 0, so nothing remains to
    // return.
    back.quantity = dec("-1");
    returned.details.push_back(back);
    ReturnLookupServices services;
    services.localReturns = [returned] { return std::vector<SaleDocument>{returned}; };
    const auto full = awaitTask(returnSourceOf(services, host, invoice));
    ASSERT_TRUE(full.value);
    // The task itself succeeds; the empty inner value is the refusal.
    EXPECT_FALSE(full.value->has_value());
    EXPECT_EQ(host.snackBars.value(0), QStringLiteral("Invoice BL.2 has already been fully returned"));

    ReturnLookupServices inactive;
    inactive.customerInactive = [](const QString&) { return true; };
    invoice.customerId = QStringLiteral("KH1");
    const auto refused = awaitTask(returnSourceOf(inactive, host, invoice));
    EXPECT_FALSE(refused.value->has_value());
    // Index 1, because the refusal above already put its message on the same host.
    EXPECT_EQ(host.snackBars.value(1), QStringLiteral("The customer is not available. Cannot command the action."));

    const auto open = awaitTask(returnSourceOf(ReturnLookupServices{}, host, invoice));
    ASSERT_TRUE(open.value && open.value->has_value());
    // With no earlier returns and no customer check supplied, the invoice is accepted and its one
    // line can be returned in full, quantity 1.
    EXPECT_EQ((*open.value)->returnable, std::vector<Decimal>{dec("1")});
}

}  // namespace
}  // namespace vyk::test
