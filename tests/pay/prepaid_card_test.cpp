// The prepaid card dialog: its state as a table of cases, and the dialog on
// the demo store, swiped and paid by keyboard alone.
#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include "../remote/v3_gateway_fixture.h"
#include "application/pay/dialogs/prepaid_card_state.h"
#include "data/remote/v3/auth_gateway_v3.h"
#include "data/remote/v3/master_data_gateway_v3.h"
#include "pay_test_support.h"
#include "support/demo/demo_store.h"
#include "support/test_values.h"
#include "ui/widgets/pay_amount_widgets.h"
#include "ui/widgets/prepaid_card_dialog.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk {
namespace {

using test::dec;
using test::pump;
using test::waitUntil;

// Drives the prepaid card state through direct calls, then the real dialog through key presses.
// The state tests need a fixed order: characters are collected, submitted as one swipe, answered
// by a lookup result, and only then can points be typed and the payment confirmed. The dialog
// tests sign in first, so that the lookup service can ask the demo store through a gateway. They
// open the dialog as a pending task, pump the event loop, swipe into the focused widget and wait
// for a visible change before the next key. The card helper varies only the balance, so the
// amounts expected in a test follow from that one number.
CustomerPrepaidCard prepaidCard(const char* balance) {
    return CustomerPrepaidCard{QStringLiteral("PC1"), QStringLiteral("TT000010"), QStringLiteral("Thảo"), dec(balance),
                               QStringLiteral("C1")};
}

TEST(PrepaidCardStateTest, ASwipeIsCollectedUntilEnterAndLookedUpOnce) {
    PrepaidCardState state({.amount = dec("80000")});
    // The backslash entry is a two-character string, followed by a carriage return and an empty
    // string. None of them may enter the buffer, so the nine entries come out as 123456.
    for (const char* c : {"1", "2", "3", "\\x", "\r", "", "4", "5", "6"}) state.swipeCharacter(QString::fromLatin1(c));
    EXPECT_EQ(state.submitSwipe(), std::optional(QStringLiteral("123456")));
    EXPECT_TRUE(state.lookingUp());
    // A character typed during a lookup must not survive it: the buffer is empty after the refused
    // submit, so the 9 cannot end up in front of the next card number.
    state.swipeCharacter("9");
    EXPECT_FALSE(state.submitSwipe()) << "a second swipe while a lookup runs is dropped";
    EXPECT_EQ(state.swipeBuffer(), QString());
    state.lookupDone(std::nullopt);  // unknown card: back to the prompt, no message
    EXPECT_FALSE(state.card());
    EXPECT_FALSE(state.swipeError());
    EXPECT_FALSE(state.submitSwipe()) << "an empty swipe looks nothing up";
    state.swipeCharacter("7");
    ASSERT_TRUE(state.submitSwipe());
    // A failed lookup differs from an unknown card: it sets the swipe error. It also ends the
    // running lookup, which is why the next swipe is accepted without any reset.
    state.lookupFailed();
    EXPECT_TRUE(state.swipeError());
    state.swipeCharacter("7");
    ASSERT_TRUE(state.submitSwipe());
    state.lookupDone(prepaidCard("500000"));
    EXPECT_FALSE(state.swipeCharacter("1")) << "nothing is collected once a card is held";
}

TEST(PrepaidCardStateTest, ConfirmationCases) {
    // The expected errors below are English texts, so the language is fixed for the whole test.
    test::LanguageScope english(QStringLiteral("en"));
    struct Case {
        const char* name;
        bool deposit;
        const char* amount;
        const char* balance;
        bool debt;
        const char* customer;
        const char* points;
        // Left empty, the points are never loaded for that case.
        std::optional<std::int64_t> current;
        // Set exactly in the cases where confirming must give no result. Their prepaid and after
        // columns are blank because the loop moves on before reading them.
        std::optional<QString> error;
        const char* prepaid;
        const char* after;
    };
    // Points count one to one as money here. With 5000 points on 80000 due, the card pays 75000
    // and a balance of 200000 drops to 125000. A short card with debt allowed pays its whole
    // 50000, and the other 30000 is left to debt. The case with 20000 points passes the balance
    // check against 90000 and fails only because 15000 is due.
    const Case cases[] = {
        {"short card, no debt", false, "80000", "50000", false, "C1", "", {},
         QStringLiteral("Loan not allowed for this customer"), "", ""},
        {"short card, debt allowed", false, "80000", "50000", true, "C1", "", {}, {}, "50000", "0"},
        {"short card, no customer", false, "80000", "50000", true, "", "", {},
         QStringLiteral("Underpaid — select a customer to record the remainder as debt"), "", ""},
        {"card covers", false, "80000", "200000", false, "C1", "", {}, {}, "80000", "120000"},
        {"points then card", false, "80000", "200000", false, "C1", "5000", 9000, {}, "75000", "125000"},
        {"points above balance", false, "80000", "200000", false, "C1", "5000", 100, 
         QStringLiteral("Points used (5000) exceed the current balance (100)"), "", ""},
        {"points above the due", false, "15000", "200000", false, "C1", "20000", 90000,
         QStringLiteral("The points converted to money exceed the amount due"), "", ""},
        {"deposit with an empty card", true, "250000", "0", false, "", "", {}, {}, "0", "0"},
        {"deposit capped by the card", true, "250000", "100000", false, "", "", {}, {}, "100000", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrepaidCardState state({.depositMode = c.deposit,
                                .amount = dec(c.amount),
                                .canSellDebit = c.debt,
                                .loyaltyEligible = true,
                                .customerId = QString::fromUtf8(c.customer)});
        EXPECT_FALSE(state.confirm(false)) << "no card yet";
        state.swipeCharacter("1");
        state.submitSwipe();
        // The answer comes after a submitted swipe, as in the dialog, so the card is held before
        // points are loaded or typed.
        state.lookupDone(prepaidCard(c.balance));
        if (c.current) state.pointsLoaded(*c.current, true);
        // Points go in one digit at a time, like keypad presses: "5000" makes four calls and an
        // empty string makes none.
        for (QChar digit : QString::fromLatin1(c.points)) state.key(QString(digit));
        const auto result = state.confirm(true);
        EXPECT_EQ(state.error(), c.error);
        // Stops here on a mismatch, so that the result is not read when there is none.
        ASSERT_EQ(result.has_value(), !c.error.has_value());
        if (!result) continue;
        EXPECT_EQ(result->prepaidAmount, dec(c.prepaid));
        EXPECT_EQ(result->balanceAfter, dec(c.after));
        EXPECT_EQ(result->cardCode, QStringLiteral("TT000010"));
        EXPECT_TRUE(result->print);
    }
}

TEST(PrepaidCardStateTest, PointsLoadStates) {
    test::LanguageScope english(QStringLiteral("en"));
    PrepaidCardState state({.amount = dec("80000"), .loyaltyEligible = true, .customerId = QStringLiteral("C1")});
    EXPECT_TRUE(state.wantsPoints());
    state.pointsLoading();
    // The keypad stays hidden until points have arrived, so no points can be typed against an
    // unknown balance.
    EXPECT_FALSE(state.showsKeypad());
    EXPECT_EQ(state.currentPointsLine(), QStringLiteral("Current points: …"));
    state.pointsFailed();
    EXPECT_EQ(state.pointsError(), QStringLiteral("Cannot reach the server. Check your connection."));
    state.pointsLoading();  // Try again
    // The second argument decides: with false, even a count of 120 ends in an error. The same
    // count with true clears the error and brings the keypad back.
    state.pointsLoaded(120, false);
    EXPECT_EQ(state.pointsError(), QStringLiteral("Please connect Internet to get points"));
    state.pointsLoading();
    state.pointsLoaded(120, true);
    EXPECT_FALSE(state.pointsError());
    EXPECT_TRUE(state.showsKeypad());
    EXPECT_EQ(state.currentPointsLine(), QStringLiteral("Current points: 120"));
}

class PrepaidCardDialogTest : public test::V3GatewayTest {
protected:
    void SetUp() override {
        test::V3GatewayTest::SetUp();
        AuthGatewayV3 auth(client);
        const auto sign = store.signIn();
        auto result = test::awaitTask(
            auth.login(Credentials{.domain = sign.domain, .userName = sign.userName, .password = sign.password}));
        // A fatal failure in SetUp keeps the test body from running, and the lines below read the
        // login result without another check.
        ASSERT_TRUE(result.value);
        token.set(result.value->accessToken);
        auto gateway = std::make_shared<MasterDataGatewayV3>(client);
        const PosIdentity identity{result.value->accountId, result.value->accountNo, test::DemoStore::kMinimartId,
                                   QStringLiteral("Quầy 1")};
        // The gateway and identity are captured by value because they are locals of SetUp, while
        // the callback is used later by the dialog. The counter goes up when a lookup starts, not
        // when it is answered.
        services.lookupCard = [this, gateway, identity](QString number) {
            ++lookups;
            return gateway->getPrepaidCardByNumber(identity, number);
        };
        window.resize(1280, 720);
        new QVBoxLayout(&window);
        // Qt reports a child as visible only while its window is shown, so the isVisible checks in
        // the tests depend on this call.
        window.show();
        pump();
    }
    QWidget* top() const { return V1OverlayStack::of(&window)->top(); }
    // Searches only the topmost overlay and gives null when none is open or the name is not found.
    // Most callers use the pointer directly, so they call it while the dialog is up.
    template <class T>
    T* find(const QString& name) const {
        return top() ? top()->findChild<T*>(name) : nullptr;
    }
    /// Opens the dialog for 80 000 đ paid by the customer C1.
    auto openFor80000(bool loyaltyEligible = false) {
        PrepaidCardState::Options options;
        options.amount = dec("80000");
        options.loyaltyEligible = loyaltyEligible;
        options.customerId = QStringLiteral("C1");
        // Returns the running task without waiting for it, which lets the test type into the
        // dialog and look at the payment afterwards.
        return test::start(showPrepaidCardDialog(&window, services, options));
    }
    // Types into whatever holds the focus instead of a named field, so a dialog that fails to take
    // the focus makes the test fail. Return submits the collected number.
    void swipe(const QString& number) {
        test::typeText(QApplication::focusWidget(), number);
        test::pressFocused(Qt::Key_Return);
    }

    test::DemoStore store{service, test::DemoStore::builtInSeed()};
    PrepaidCardServices services;
    QWidget window;
    int lookups = 0;
};

TEST_F(PrepaidCardDialogTest, CardTT000010Pays80000Leaving420000ByKeyboardAlone) {
    auto pending = openFor80000();
    pump();
    swipe(QStringLiteral("TT999999"));  // unknown: the prompt stays, without a message
    // The count alone is not enough, as it rises before the answer arrives. The prompt starts with
    // an ellipsis during the lookup, so its disappearance marks the end.
    ASSERT_TRUE(waitUntil([&] { return lookups == 1 && !find<QLabel>("prepaidPrompt")->text().startsWith("…"); }));
    // Leaves a little more time, so that an error message arriving late would still be caught.
    pump(20);
    EXPECT_TRUE(find<QLabel>("prepaidPrompt")->isVisible());
    EXPECT_TRUE(find<QLabel>("prepaidSwipeError")->text().isEmpty());
    swipe(QStringLiteral("TT000010"));
    ASSERT_TRUE(waitUntil([&] { return find<PayAmountRow>("prepaidBalanceRow")->isVisible(); }));
    EXPECT_EQ(lookups, 2);
    // With a card held, the same key that submitted the swipe now confirms the payment: 500000
    // less 80000 leaves 420000.
    test::pressFocused(Qt::Key_Return);
    pump();
    ASSERT_TRUE(pending.finished());
    ASSERT_TRUE(pending.value()->has_value());
    // The first star takes the value of the finished task, the second the payment inside its
    // optional.
    const PrepaidCardResult result = **pending.value();
    EXPECT_EQ(result.prepaidAmount, dec("80000"));
    EXPECT_EQ(result.balanceAfter, dec("420000"));
    EXPECT_EQ(result.cardCode, QStringLiteral("TT000010"));
    EXPECT_FALSE(result.print) << "Enter pays without printing unless the store forces it";
}

TEST_F(PrepaidCardDialogTest, TheBodyShowsTheCardAndAmountsToAReaderOutside) {
    auto pending = openFor80000();
    pump();
    QWidget* body = find<QWidget>("prepaidCardBody");
    // The same body pointer is read before and after the swipe, so the dialog must update this
    // widget rather than replace it.
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->property("amount").toString(), "80000");
    EXPECT_EQ(body->property("cardCode").toString(), "") << "no card before the swipe";
    swipe(QStringLiteral("TT000010"));
    ASSERT_TRUE(waitUntil([&] { return !body->property("cardCode").toString().isEmpty(); }));
    EXPECT_EQ(body->property("cardCode").toString(), "TT000010");
    EXPECT_EQ(body->property("cardBalance").toString(), "500000");
    EXPECT_EQ(body->property("prepaidAmount").toString(), "80000");
    EXPECT_FALSE(body->property("lookingUp").toBool());
    test::pressFocused(Qt::Key_Escape);
    pump();
    ASSERT_TRUE(pending.finished());
}

TEST_F(PrepaidCardDialogTest, ALookupFailureShowsTheConnectionMessageAndEscapeCloses) {
    test::LanguageScope english(QStringLiteral("en"));
    // The queued 500 answers the lookup instead of the demo store, which would otherwise find this
    // card.
    service.enqueue("GET", "/api/customer/prepaid-card/by-number", test::FakeReply::json(Json{{"success", false}}, 500));
    auto pending = test::start(showPrepaidCardDialog(&window, services, {.amount = dec("80000")}));
    pump();
    swipe(QStringLiteral("TT000010"));
    ASSERT_TRUE(waitUntil([&] { return !find<QLabel>("prepaidSwipeError")->text().isEmpty(); }));
    EXPECT_EQ(find<QLabel>("prepaidSwipeError")->text(),
              QStringLiteral("Could not connect to KELVARUNDA. Please check your Internet connection."));
    test::pressFocused(Qt::Key_Escape);  // during the swipe capture too
    pump();
    ASSERT_TRUE(pending.finished());
    // The task does finish with a value, but the optional inside is empty: closing is not a
    // payment.
    EXPECT_FALSE(pending.value()->has_value());
}

TEST_F(PrepaidCardDialogTest, PointsErrorOffersTryAgain) {
    int reads = 0;
    services.memberPoints = [&reads](QString, QString) -> QCoro::Task<MemberPoints> {
        ++reads;
        // Only the first read fails. The exception is held by the task, and the dialog has to turn
        // it into the retry button.
        if (reads == 1) throw std::runtime_error("offline");
        co_return MemberPoints{300, true};
    };
    auto pending = openFor80000(true);
    pump();
    swipe(QStringLiteral("TT000010"));
    ASSERT_TRUE(waitUntil([&] { return find<PayAmountRow>("prepaidBalanceRow")->isVisible(); }));
    ASSERT_TRUE(find<QWidget>("prepaidRetry")->isVisible());
    find<QAbstractButton>("prepaidRetry")->click();
    ASSERT_TRUE(waitUntil([&] { return !find<QWidget>("prepaidRetry")->isVisible(); }));
    EXPECT_EQ(reads, 2);
    test::pressFocused(Qt::Key_Escape);
    pump();
    EXPECT_TRUE(pending.finished());
}

TEST_F(PrepaidCardDialogTest, RendersInEachLanguage) {
    services.memberPoints = [](QString, QString) -> QCoro::Task<MemberPoints> {
        throw std::runtime_error("offline");
        // Never reached, but a co_return makes the lambda a coroutine. Without it the exception
        // would leave the call itself instead of being carried by the task.
        co_return MemberPoints{};
    };
    for (const QString& language : vyk::test::pictureLanguages()) {
        test::LanguageScope scope(language);
        for (bool eligible : {false, true}) {
            auto pending = openFor80000(eligible);
            pump();
            // The prompt is pictured on one of the two passes only, so each language saves it
            // once.
            if (!eligible) {
                EXPECT_TRUE(test::savePayScreen(&window, "prepaid_prompt", language));
            }
            swipe(QStringLiteral("TT000010"));
            ASSERT_TRUE(waitUntil([&] { return find<PayAmountRow>("prepaidBalanceRow")->isVisible(); }));
            EXPECT_TRUE(test::savePayScreen(&window, eligible ? "prepaid_points_error" : "prepaid_card", language));
            // Closes the dialog before the next pass opens another on the same window.
            test::pressFocused(Qt::Key_Escape);
            pump();
            EXPECT_TRUE(pending.finished());
        }
    }
}

}  // namespace
}  // namespace vyk
