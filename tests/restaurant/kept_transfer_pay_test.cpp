// A bank transfer kept for a table order is part of its payment: the
// payment dialog shows it as paid and asks only for the rest, by any
// method, for the whole table, a part paid by items and equal shares; a
// transfer above the bill leaves change the invoice records and the
// screen states. A join never drops one of two tables' transfers.

#include "application/pay/dialogs/method_payment_state.h"
#include "screen_fixture.h"

namespace vyk::test {
namespace {

class KeptTransferPayTest : public ScreenFixture {
protected:
    /// `tableId` open here with `dishes` bowls of 10 000, and a transfer of
    /// `transfer` kept for it on the stored order, read again by the screen.
    void keptTransferTable(const QString& tableId, int dishes, int transfer) {
        openWithDish(*state, tableId, QStringLiteral("a-") + tableId, dishes);
        auto stored = run(store->findOpenByTable(tableId));
        ASSERT_TRUE(stored);
        stored->keptTransfer = SaleDocument::KeptTransfer{QStringLiteral("kept-") + tableId, Decimal(transfer)};
        run(store->saveOpen(*stored));
        run(state->selectTable(table(tableId), QStringLiteral("Hall")));
        ASSERT_TRUE(state->order() && state->order()->keptTransfer);
        host.toasts.clear();
        host.claimed.clear();
        host.qrAmounts.clear();
    }

    /// The payment dialog answers as its own state does, with `method` and
    /// the cash it proposes.
    void payThroughTheDialogState(PaymentMethod method) {
        host.paymentAnswer = [this, method](const SaleDocument& document) -> std::optional<PaymentOutcome> {
            MethodPaymentState dialog(document, {.method = method, .canSellDebit = false});
            shownDue = dialog.due();
            shownChange = dialog.change();
            const auto outcome = dialog.confirm(false);
            if (!outcome) refusal = dialog.error().value_or(QString());
            return outcome;
        };
    }

    Decimal shownDue;
    Decimal shownChange;
    QString refusal;
};

TEST_F(KeptTransferPayTest, TheDialogAsksOnlyForTheRestAndTheInvoiceCountsTheTransfer) {
    enum class Road { whole, byItems, equalShares };
    struct Case {
        const char* name;
        Road road;
        PaymentMethod method;
        int dishes;  ///< of 10 000 each; by items, all of them are picked
        int transfer;
        int due;     ///< what the dialog asks for
        int change;  ///< what it shows to hand back
        int cash;    ///< cash applied on the invoice
        int bank;
        int restByQr;  ///< the bank QR asked for the rest (0: none shown)
        const char* paidText;
    };
    const Case cases[] = {
        {"whole table, the rest in cash", Road::whole, PaymentMethod::cash, 3, 20000, 10000, 0, 10000, 20000, 0,
         "Paid 30.000 — including the transfer received of 20.000"},
        {"whole table, the rest by bank card", Road::whole, PaymentMethod::bank, 3, 20000, 10000, 0, 0, 30000, 10000,
         "Paid 30.000 — including the transfer received of 20.000"},
        {"whole table, a transfer above the bill", Road::whole, PaymentMethod::cash, 3, 40000, 0, 10000, -10000, 40000,
         0, "Paid 30.000 — including the transfer received of 40.000; give back 10.000 in change"},
        {"by items, the rest in cash", Road::byItems, PaymentMethod::cash, 3, 20000, 10000, 0, 10000, 20000, 0,
         "Paid the share 30.000 — including the transfer received of 20.000"},
        {"by items, the last part below the transfer", Road::byItems, PaymentMethod::bank, 2, 25000, 0, 5000, -5000,
         25000, 0, "Paid the share 20.000 — including the transfer received of 25.000; give back 5.000 in change"},
        {"equal shares, the rest in cash", Road::equalShares, PaymentMethod::cash, 3, 20000, 10000, 0, 10000, 20000, 0,
         "Paid 30.000 — including the transfer received of 20.000"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tableId = n % 2 == 0 ? QStringLiteral("T1") : QStringLiteral("T2");
        ++n;
        ASSERT_NO_FATAL_FAILURE(keptTransferTable(tableId, c.dishes, c.transfer));
        payThroughTheDialogState(c.method);
        host.qrPaidIntentId = QStringLiteral("rest-") + tableId;
        refusal.clear();
        switch (c.road) {
            case Road::whole:
                run(state->pay());
                break;
            case Road::byItems:
                host.splitPicks = std::vector<LinePick>{{QStringLiteral("a-") + tableId, Decimal(c.dishes)}};
                run(state->splitByItem());
                host.splitPicks.reset();
                break;
            case Road::equalShares:
                host.equalSplitPays = true;
                run(state->splitEqual());
                host.equalSplitPays = false;
                break;
        }
        host.paymentAnswer = nullptr;
        EXPECT_EQ(refusal, QString()) << "the dialog took the payment";
        EXPECT_EQ(shownDue, Decimal(c.due));
        EXPECT_EQ(shownChange, Decimal(c.change));
        EXPECT_FALSE(state->order()) << "the table is paid";
        EXPECT_FALSE(run(store->findOpenByTable(tableId)));
        ASSERT_FALSE(host.toasts.isEmpty());
        EXPECT_EQ(host.toasts.back(), QString::fromUtf8(c.paidText)) << host.toasts.join(" | ").toStdString();

        // The invoice: the transfer is its bank part, claimed once; the rest
        // paid by a transfer of its own is claimed beside it.
        ASSERT_EQ(host.claimed.size(), c.restByQr > 0 ? 2u : 1u);
        const SaleDocument& invoice = host.claimed[0];
        EXPECT_EQ(invoice.paidQrIntentId, QStringLiteral("kept-") + tableId);
        EXPECT_EQ(invoice.paymentByBank, Decimal(c.bank));
        EXPECT_EQ(invoice.cashAmount, Decimal(c.cash));
        EXPECT_EQ(invoice.changeAmount, Decimal(c.change));
        EXPECT_EQ(invoice.loanAmount, Decimal());
        EXPECT_EQ(invoice.payAmount, Decimal(c.dishes * 10000));
        EXPECT_FALSE(invoice.keptTransfer);
        if (c.restByQr > 0) {
            ASSERT_EQ(host.qrAmounts.size(), 1u);
            EXPECT_EQ(host.qrAmounts[0], Decimal(c.restByQr));
            EXPECT_EQ(host.claimed[1].paidQrIntentId, QStringLiteral("rest-") + tableId);
            EXPECT_EQ(host.claimed[1].id, invoice.id);
        } else {
            EXPECT_TRUE(host.qrAmounts.empty()) << "no second transfer asked for";
        }
    }
}

// A part paid by items that the transfer does not fit in, with dishes left
// after it, is paid on its own; the rest keeps the transfer.
TEST_F(KeptTransferPayTest, APartTheTransferDoesNotFitInLeavesItWithTheRest) {
    ASSERT_NO_FATAL_FAILURE(keptTransferTable(QStringLiteral("T1"), 3, 25000));
    payThroughTheDialogState(PaymentMethod::cash);
    host.splitPicks = std::vector<LinePick>{{QStringLiteral("a-T1"), Decimal(2)}};
    run(state->splitByItem());
    host.splitPicks.reset();
    EXPECT_EQ(shownDue, Decimal(20000));
    ASSERT_EQ(host.claimed.size(), 1u);
    EXPECT_FALSE(host.claimed[0].paidQrIntentId);
    EXPECT_EQ(host.claimed[0].paymentByBank, Decimal());
    const auto rest = run(store->findOpenByTable(QStringLiteral("T1")));
    ASSERT_TRUE(rest && rest->keptTransfer) << "the rest keeps the transfer";
    EXPECT_EQ(rest->keptTransfer->amount, Decimal(25000));

    // The last dish: the transfer pays it and leaves 15 000 in change.
    host.splitPicks = std::vector<LinePick>{{QStringLiteral("a-T1"), Decimal(1)}};
    run(state->splitByItem());
    host.splitPicks.reset();
    host.paymentAnswer = nullptr;
    EXPECT_EQ(shownDue, Decimal());
    EXPECT_EQ(shownChange, Decimal(15000));
    ASSERT_EQ(host.claimed.size(), 2u);
    EXPECT_EQ(host.claimed[1].paidQrIntentId, QStringLiteral("kept-T1"));
    EXPECT_EQ(host.claimed[1].changeAmount, Decimal(15000));
    EXPECT_FALSE(run(store->findOpenByTable(QStringLiteral("T1"))));
}

// The rest paid by a transfer of its own, and the payment then not stored:
// Pay again asks for no second transfer, and the invoice claims both.
TEST_F(KeptTransferPayTest, ARestTransferOfAPaymentNotStoredIsNotAskedAgain) {
    ASSERT_NO_FATAL_FAILURE(keptTransferTable(QStringLiteral("T1"), 3, 20000));
    payThroughTheDialogState(PaymentMethod::bank);
    host.qrPaidIntentId = QStringLiteral("rest-T1");
    gated->finalizeFails = true;
    run(state->pay());
    gated->finalizeFails = false;
    ASSERT_TRUE(state->order()) << "not paid";
    EXPECT_TRUE(state->order()->keptTransfer) << "the table keeps its transfer";
    ASSERT_EQ(host.qrAmounts.size(), 1u);
    host.qrPaidIntentId = QStringLiteral("a second rest transfer");
    run(state->pay());
    host.paymentAnswer = nullptr;
    EXPECT_FALSE(state->order());
    ASSERT_EQ(host.claimed.size(), 2u) << host.toasts.join(" | ").toStdString();
    EXPECT_EQ(host.claimed[0].paidQrIntentId, QStringLiteral("kept-T1"));
    EXPECT_EQ(host.claimed[1].paidQrIntentId, QStringLiteral("rest-T1")) << "no second transfer for the rest";
    EXPECT_EQ(host.claimed[0].paymentByBank, Decimal(30000));
}

// Two tables that each keep a transfer are not joined: the waiter is told,
// and both tables keep their orders and transfers. One transfer goes with
// its dishes into the table joined.
TEST_F(KeptTransferPayTest, AJoinNeverDropsATransfer) {
    ASSERT_NO_FATAL_FAILURE(keptTransferTable(QStringLiteral("T2"), 1, 5000));
    ASSERT_NO_FATAL_FAILURE(keptTransferTable(QStringLiteral("T1"), 2, 20000));
    host.tableToPick = table("T2");
    run(state->mergeTable());
    ASSERT_EQ(host.toasts.size(), 1) << host.toasts.join(" | ").toStdString();
    EXPECT_EQ(host.toasts[0], QStringLiteral("Table Table T2 and this table each keep a transfer received — pay one "
                                             "of them before joining them."));
    for (const auto& [tableId, intent] : {std::pair(QStringLiteral("T1"), QStringLiteral("kept-T1")),
                                          std::pair(QStringLiteral("T2"), QStringLiteral("kept-T2"))}) {
        const auto stored = run(store->findOpenByTable(tableId));
        ASSERT_TRUE(stored && stored->keptTransfer) << tableId.toStdString();
        EXPECT_EQ(stored->keptTransfer->intentId, intent);
    }
    ASSERT_TRUE(state->order());
    EXPECT_EQ(state->order()->details.size(), 1u);

    // T2 paid, its transfer with it; T1's dishes then join T3 and take theirs along.
    run(state->selectTable(table("T2"), QStringLiteral("Hall")));
    payThroughTheDialogState(PaymentMethod::cash);
    run(state->pay());
    host.paymentAnswer = nullptr;
    EXPECT_FALSE(run(store->findOpenByTable(QStringLiteral("T2"))));
    openWithDish(*state, QStringLiteral("T3"), QStringLiteral("c-T3"), 1);
    host.toasts.clear();
    host.tableToPick = table("T1");
    run(state->mergeTable());
    ASSERT_FALSE(host.toasts.isEmpty());
    EXPECT_EQ(host.toasts.back(), QStringLiteral("Table Table T1 joined into this one"));
    const auto joined = run(store->findOpenByTable(QStringLiteral("T3")));
    ASSERT_TRUE(joined && joined->keptTransfer);
    EXPECT_EQ(joined->keptTransfer->intentId, QStringLiteral("kept-T1"));
}

}  // namespace
}  // namespace vyk::test
