// The bank-transfer QR step on the demo store: a dynamic QR paid by the
// bank, Cancel racing a payment, a dialog torn down, creation failing, the
// settings hold, renewal, the static QR, the keyboard and the pictures.
#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include "../remote/v3_gateway_fixture.h"
#include "data/remote/v3/auth_gateway_v3.h"
#include "data/remote/v3/payment_qr_gateway_v3.h"
#include "domain/sale/sale_document.h"
#include "pay_test_support.h"
#include "support/demo/demo_store.h"
#include "support/test_values.h"
#include "ui/widgets/bank_qr_dialog.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk {
namespace {

using namespace std::chrono_literals;
using test::awaitTask;
using test::DemoStore;
using test::FakeReply;
using test::pump;
using test::waitUntil;

// The demo store's gateway, remembering the intents it opened.
class WatchedQrGateway : public PaymentQrGateway {
public:
    // Forwards each call to the wrapped gateway and keeps just what the tests count, so the dialog
    // still talks to the demo store through the real request code.
    explicit WatchedQrGateway(std::shared_ptr<PaymentQrGateway> real) : _real(std::move(real)) {}

    QCoro::Task<std::optional<PaymentQrActiveSettings>> activeSettings(QString locationId) override {
        return _real->activeSettings(locationId);
    }
    QCoro::Task<PaymentQrIntent> createIntent(std::int64_t amount, QString locationId, QString posToken,
                                              QString refCode, QString refType) override {
        auto work = _real->createIntent(amount, locationId, posToken, refCode, refType);
        PaymentQrIntent intent = co_await work;
        // Reached after the await succeeds; an exception from the creation skips it. An empty list
        // therefore means no intent was made, whether creation failed or was not tried.
        created.push_back(intent);
        co_return intent;
    }
    QCoro::Task<PaymentQrIntent> getIntent(QString intentId) override { return _real->getIntent(intentId); }
    QCoro::Task<PaymentQrIntent> pollIntent(QString intentId, std::chrono::milliseconds limit) override {
        // Counted when the call is made, before any answer, so polls that fail count too.
        ++polls;
        return _real->pollIntent(intentId, limit);
    }
    QCoro::Task<PaymentQrIntent> claim(QString intentId, QString refId) override {
        return _real->claim(intentId, refId);
    }
    QCoro::Task<PaymentQrIntent> cancel(QString intentId) override {
        // Counts requests, not outcomes: a cancel that is answered with a payment still adds one.
        ++cancels;
        return _real->cancel(intentId);
    }

    // In order of creation, so a test that opens the dialog twice finds its second intent at index
    // 1. Tests that loop over languages clear it or use back().
    std::vector<PaymentQrIntent> created;
    int cancels = 0;
    int polls = 0;

private:
    std::shared_ptr<PaymentQrGateway> _real;
};

// Signs in to the demo store, puts the watched gateway into the services and opens the dialog over
// a real window. Tests then act from both sides: the store or a queued reply plays the bank,
// clicks and keys play the cashier. The results are read from the pending answer, the document and
// the journal.
class BankQrTest : public test::V3GatewayTest {
protected:
    void SetUp() override {
        test::V3GatewayTest::SetUp();
        AuthGatewayV3 auth(client);
        const auto sign = store.signIn();
        auto result = awaitTask(
            auth.login(Credentials{.domain = sign.domain, .userName = sign.userName, .password = sign.password}));
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // token.
        ASSERT_TRUE(result.value);
        token.set(result.value->accessToken);
        gateway = std::make_shared<WatchedQrGateway>(
            std::make_shared<PaymentQrGatewayV3>(client, [] { return DemoStore::kMinimartId; }));
        window = std::make_unique<QWidget>();
        window->resize(1280, 720);
        new QVBoxLayout(window.get());
        // Shown because the tests rely on isVisible() and keyboard focus; a child of a hidden
        // window reports itself as not visible.
        window->show();
        pump();
        services.gateway = gateway;
        services.dynamicEnabled = true;
        services.locationId = DemoStore::kMinimartId;
        services.deviceName = QStringLiteral("Quầy 1");
        // A dynamic QR needs settings to be at hand. The test of the settings hold swaps this for
        // an empty answer.
        services.currentSettings = [] {
            return std::optional(PaymentQrActiveSettings{QStringLiteral("Vietcombank"),
                                                         PaymentQrBank{QStringLiteral("0011001234567"),
                                                                       QStringLiteral("CUA HANG DEMO")}});
        };
        // Stands in for the caller's record of paid intents; the tests check through it that a
        // payment is reported once and with which amount.
        services.recordPaid = [this](const PaidQrIntent& paid) { journal.push_back(paid); };
        // Polls every 200 ms instead of the cashier's 2 s: what a poll brings
        // (a payment, a mismatch, five failures in a row) shows the same.
        services.pollPeriod = 200ms;
        // The static account, needed when the dialog falls back from a dynamic QR.
        services.params.bankBin = QStringLiteral("970436");
        services.params.bankAccountNumber = QStringLiteral("0011001234567");
        services.params.bankAccountName = QStringLiteral("CUA HANG DEMO");
        document.id = QStringLiteral("1001-26121500001");
        document.code = QStringLiteral("BL.261215.1.00001");
        document.amount = test::dec("95000");
    }

    // Looks up the stack on each call, so it follows a window that a test has replaced. It needs a
    // live window: don't use it, or the helpers built on it, between window.reset() and a new
    // window.
    QWidget* top() const { return V1OverlayStack::of(window.get())->top(); }
    template <class T>
    T* find(const QString& name) const {
        // Null both when no overlay is open and when the name isn't found. Calls that click the
        // result at once rely on the dialog still being there.
        return top() ? top()->findChild<T*>(name) : nullptr;
    }
    // Starts the step and returns as soon as it has ended or either dialog is up. The wait itself
    // isn't asserted, so the caller checks which dialog it got. The fixture's document is passed
    // in and receives paidQrIntentId; after a payment it must be reset, or the next opening
    // answers true with no dialog.
    test::Pending<std::optional<bool>> open(bool printOnOpen = false) {
        auto pending =
            test::start(showBankQrDialogWith(window.get(), services, document, test::dec("95000"), printOnOpen));
        waitUntil([&] { return pending.finished() || find<QWidget>("dynamicQrDialog") ||
                               find<QWidget>("staticQrDialog"); });
        return pending;
    }
    QString statusText() const {
        auto* status = find<QLabel>("bankQrStatus");
        // Empty when there is no dialog, so it can be polled inside waitUntil while the dialog
        // comes and goes.
        return status ? status->text() : QString();
    }

    DemoStore store{service, DemoStore::builtInSeed()};
    std::shared_ptr<WatchedQrGateway> gateway;
    std::unique_ptr<QWidget> window;
    BankQrServices services;
    SaleDocument document;
    std::vector<PaidQrIntent> journal;
};

TEST(BankQrFormatTest, MinutesAreNotCappedAndAmountsRoundAwayFromZero) {
    // 65 minutes and 5 seconds stay 65:05; the minutes don't roll over into hours.
    EXPECT_EQ(bankQrMmss(std::chrono::milliseconds((65 * 60 + 5) * 1000)), QStringLiteral("65:05"));
    // Part seconds are cut off: 9999 ms shows as 00:09, where rounding would give 00:10.
    EXPECT_EQ(bankQrMmss(9999ms), QStringLiteral("00:09"));
    EXPECT_EQ(bankQrMmss(-5ms), QStringLiteral("00:00"));
    // Halves go away from zero on both sides: 95000.5 gives 95001 and -2.5 gives -3, while
    // 95000.49 drops to 95000.
    EXPECT_EQ(qrIntentAmount(test::dec("95000.5")), 95001);
    EXPECT_EQ(qrIntentAmount(test::dec("95000.49")), 95000);
    EXPECT_EQ(qrIntentAmount(test::dec("-2.5")), -3);
    // Too big for 64 bits, so the amount stops at the largest value instead of wrapping around.
    EXPECT_EQ(qrIntentAmount(test::dec("99999999999999999999999")), std::numeric_limits<std::int64_t>::max());
    // Dots, the dash and the accented letter are dropped, while the space stays. The letter isn't
    // swapped for a plain one: Bàn becomes Bn, not Ban.
    EXPECT_EQ(bankQrMemo(QStringLiteral("BL.261215.1-00001 Bàn")), QStringLiteral("BL261215100001 Bn"));
}

TEST_F(BankQrTest, PaidByTheBankAnswersTrueOnceAndRecordsTheIntent) {
    test::LanguageScope english(QStringLiteral("en"));
    auto pending = open();
    ASSERT_NE(find<QWidget>("dynamicQrDialog"), nullptr);
    ASSERT_EQ(gateway->created.size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), find<QWidget>("bankQrCancel")) << "opens on Cancel";
    EXPECT_TRUE(statusText().startsWith(QStringLiteral("Waiting for payment… ")));
    // Nothing is clicked after this; the payment reaches the dialog through a poll.
    ASSERT_TRUE(store.payIntent(gateway->created[0].intentId));
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 8000));
    // The outer optional is the pending task's, the inner one the dialog's answer. Comparing with
    // optional(true) tells true apart from both false and no answer.
    EXPECT_EQ(*pending.value(), std::optional(true));
    EXPECT_EQ(document.paidQrIntentId, gateway->created[0].intentId);
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].intentId, gateway->created[0].intentId);
    EXPECT_EQ(journal[0].documentId, document.id);
    EXPECT_EQ(journal[0].reference, *document.code);
    EXPECT_EQ(journal[0].amount, 95000);
    EXPECT_EQ(gateway->cancels, 0) << "a paid intent is not cancelled";
}

TEST_F(BankQrTest, TheBodyShowsPhaseIntentAndPayloadToAReaderOutside) {
    DateTime now = DateTime::now();
    // The clock returns the test's own variable, so time stands still until the test moves it.
    services.clock = [&now] { return now; };
    auto pending = open();
    QWidget* body = find<QWidget>("dynamicQrBody");
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(gateway->created.size(), 1u);
    EXPECT_EQ(body->property("phase").toString(), "waiting");
    EXPECT_EQ(body->property("intentId").toString(), gateway->created[0].intentId);
    // Checked first because the next line turns a missing payload into an empty string, and two
    // empty strings would match.
    EXPECT_FALSE(body->property("payload").toString().isEmpty());
    EXPECT_EQ(body->property("payload").toString(), gateway->created[0].qrData.value_or(QString()));
    now = now.addSeconds(700);  // past the demo intent's ten minutes
    ASSERT_TRUE(waitUntil([&] { return body->property("phase").toString() == "expired"; }, 6000));
    // The dialog must end before the test returns: its clock refers to the local variable now.
    find<V1Button>("bankQrCancel")->click();
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 8000));
}

TEST_F(BankQrTest, TheStaticBodyShowsItsPayloadToAReaderOutside) {
    // A queued reply answers the next request to its path in place of the demo store. This one
    // makes the creation fail, which brings up the static QR.
    service.enqueue("POST", "/api/payment-qr/intents", FakeReply::json(Json{{"success", false}}, 500));
    auto pending = open();
    QWidget* body = find<QWidget>("staticQrBody");
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->property("payload").toString().startsWith("000201")) << "an EMVCo payload";
    find<V1Button>("bankQrCancel")->click();
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 8000));
}

TEST_F(BankQrTest, CancelRacingAPaymentClosesAsPaid) {
    auto pending = open();
    ASSERT_EQ(gateway->created.size(), 1u);
    // The bank pays between two polls; the cashier presses Cancel at once.
    ASSERT_TRUE(store.payIntent(gateway->created[0].intentId));
    // The dialog hasn't learned of the payment yet, so it sends its cancel; the server's answer to
    // that cancel shows the intent as paid, and the answer wins over the button.
    find<V1Button>("bankQrCancel")->click();
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 8000));
    EXPECT_EQ(*pending.value(), std::optional(true));
    EXPECT_EQ(document.paidQrIntentId, gateway->created[0].intentId);
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(BankQrTest, CancelAndEscapeCancelTheIntentAndAnswerFalse) {
    for (bool escape : {false, true}) {
        journal.clear();
        auto pending = open();
        ASSERT_NE(find<QWidget>("dynamicQrDialog"), nullptr);
        if (escape)
            test::pressFocused(Qt::Key_Escape);
        else
            find<V1Button>("bankQrCancel")->click();
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 8000));
        EXPECT_EQ(*pending.value(), std::optional(false));
        EXPECT_FALSE(document.paidQrIntentId);
        EXPECT_TRUE(journal.empty());
    }
    // One for each way of closing: the count runs on over both passes, as the list of intents
    // does.
    EXPECT_EQ(gateway->cancels, 2);
    // Asks the store for the status, so it proves that the cancel took effect and not just that it
    // was sent.
    EXPECT_EQ(awaitTask(gateway->getIntent(gateway->created[1].intentId)).value->status, PaymentQrStatus::cancelled);
}

TEST_F(BankQrTest, ManualConfirmationKeepsTheIntentOnlyWhenTheBankPaid) {
    auto pending = open();
    // Confirming by hand also settles the intent with the server. Unpaid, it is cancelled and the
    // sale carries no intent id; the answer is true either way because the cashier vouches for the
    // money.
    find<V1Button>("bankQrManual")->click();
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 8000));
    EXPECT_EQ(*pending.value(), std::optional(true));
    EXPECT_FALSE(document.paidQrIntentId) << "confirmed by hand: no intent";
    EXPECT_EQ(awaitTask(gateway->getIntent(gateway->created[0].intentId)).value->status, PaymentQrStatus::cancelled);

    // Can open again without resetting the document, since the first round left no paid intent on
    // it.
    auto paid = open();
    ASSERT_TRUE(store.payIntent(gateway->created[1].intentId));
    find<V1Button>("bankQrManual")->click();
    ASSERT_TRUE(waitUntil([&] { return paid.finished(); }, 8000));
    EXPECT_EQ(*paid.value(), std::optional(true));
    EXPECT_EQ(document.paidQrIntentId, gateway->created[1].intentId);
}

TEST_F(BankQrTest, ADialogTornDownCancelsItsIntentYetAPaymentStillReachesTheCaller) {
    auto pending = open();
    ASSERT_TRUE(store.payIntent(gateway->created[0].intentId));
    // Destroying the window destroys the dialog, but the task lives on: it sends the cancel,
    // learns from the answer that the bank had paid, and still gives the caller true.
    window.reset();  // the screen goes, the dialog with it
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 8000));
    EXPECT_EQ(*pending.value(), std::optional(true));
    EXPECT_EQ(document.paidQrIntentId, gateway->created[0].intentId);
    EXPECT_EQ(gateway->cancels, 1);

    window = std::make_unique<QWidget>();
    window->resize(800, 600);
    window->show();
    // Without this the second opening would take the sale as already paid and show no dialog.
    document.paidQrIntentId.reset();
    auto unpaid = open();
    window.reset();
    ASSERT_TRUE(waitUntil([&] { return unpaid.finished(); }, 8000));
    EXPECT_EQ(*unpaid.value(), std::optional(false));
    EXPECT_EQ(awaitTask(gateway->getIntent(gateway->created[1].intentId)).value->status, PaymentQrStatus::cancelled);
}

// The server's answer for an intent paid with the wrong amount: 90000 received for an intent of
// 95000. Id, amount and QR data are copied from the intent, so nothing but the status and the paid
// amount is news to the dialog.
Json mismatchedIntent(const PaymentQrIntent& intent) {
    return Json{{"success", true},
                {"data", Json{{"intentId", intent.intentId.toStdString()},
                              {"status", "MISMATCH"},
                              {"amount", intent.amount},
                              {"paidAmount", 90000},
                              {"qrData", intent.qrData.value_or(QString()).toStdString()}}}};
}

TEST_F(BankQrTest, AMismatchIsAcceptedByTheCashier) {
    test::LanguageScope english(QStringLiteral("en"));
    auto pending = open();
    ASSERT_EQ(gateway->created.size(), 1u);
    const PaymentQrIntent intent = gateway->created[0];
    // Queued for this intent's own path, so the next poll picks it up.
    service.enqueue("GET", QStringLiteral("/api/payment-qr/intents/") + intent.intentId,
                    FakeReply::json(mismatchedIntent(intent)));
    ASSERT_TRUE(waitUntil([&] { return statusText().contains(QStringLiteral("differs")); }, 6000));
    EXPECT_EQ(statusText(), QStringLiteral("Received 90.000 đ differs from invoice 95.000 đ"));
    find<V1Button>("bankQrAccept")->click();
    pump();
    ASSERT_TRUE(pending.finished());
    EXPECT_EQ(*pending.value(), std::optional(true));
    EXPECT_EQ(document.paidQrIntentId, intent.intentId);
    ASSERT_EQ(journal.size(), 1u);
    // The journal takes the amount received, 90000, not the 95000 of the invoice.
    EXPECT_EQ(journal[0].amount, 90000);
}

TEST_F(BankQrTest, ACancelAnsweredWithAMismatchShowsTheMismatch) {
    for (const char* language : {"vi", "en", "fr"}) {
        test::LanguageScope scope(QString::fromLatin1(language));
        auto pending = open();
        ASSERT_FALSE(gateway->created.empty());
        // The list isn't cleared between languages, so the intent of this pass is the last one.
        const PaymentQrIntent intent = gateway->created.back();
        // Queued once, so it answers the first cancel; the second one goes through to the demo
        // store.
        service.enqueue("POST",
                        QStringLiteral("/api/payment-qr/intents/") + intent.intentId + QStringLiteral("/cancel"),
                        FakeReply::json(mismatchedIntent(intent)));
        find<V1Button>("bankQrCancel")->click();
        // The accept button is hidden until a mismatch arrives, so its being visible marks the
        // change of state.
        ASSERT_TRUE(waitUntil([&] { return find<V1Button>("bankQrAccept")->isVisible(); }, 6000));
        EXPECT_FALSE(pending.finished()) << "the cashier decides";
        EXPECT_EQ(statusText(), pickText(QStringLiteral("Số tiền nhận 90.000 đ khác số tiền hoá đơn 95.000 đ"),
                                         QStringLiteral("Received 90.000 đ differs from invoice 95.000 đ"),
                                         QStringLiteral("Montant reçu 90.000 đ différent de la facture 95.000 đ")));
        EXPECT_TRUE(test::savePayScreen(window.get(), "qr_mismatch", QString::fromLatin1(language)));
        test::pressFocused(Qt::Key_Escape);  // Cancel again: the server says cancelled now
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 8000));
    }
}

TEST_F(BankQrTest, AHeldEnterTakesNoMoneyInTheQrDialog) {
    auto pending = open();
    // The final true marks each press as a key repeat. Focus is on Cancel, so a repeat that got
    // through would close the dialog; the test wants neither an ending nor a cancel.
    for (int i = 0; i < 5; ++i) test::press(QApplication::focusWidget(), Qt::Key_Return, Qt::NoModifier, {}, true);
    pump();
    EXPECT_FALSE(pending.finished());
    EXPECT_EQ(gateway->cancels, 0);
    test::pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 8000));
}

TEST_F(BankQrTest, AlreadyPaidAnswersTrueWithoutADialog) {
    test::LanguageScope english(QStringLiteral("en"));
    document.paidQrIntentId = QStringLiteral("earlier");
    // One round of events is enough here, because the answer comes from the document without
    // asking the server.
    auto pending = test::start(showBankQrDialogWith(window.get(), services, document, test::dec("95000")));
    pump();
    ASSERT_TRUE(pending.finished());
    EXPECT_EQ(*pending.value(), std::optional(true));
    // Not asserted, since the comparison below reports the text that was found if this times out.
    waitUntil([&] { return !PosSnackBar::currentText(window.get()).isEmpty(); }, 2000);
    EXPECT_EQ(PosSnackBar::currentText(window.get()), QStringLiteral("This sale was already paid via dynamic QR"));
    EXPECT_TRUE(gateway->created.empty());
}

TEST_F(BankQrTest, CreationFailingFallsBackToTheStaticQrWithANotice) {
    test::LanguageScope english(QStringLiteral("en"));
    service.enqueue("POST", "/api/payment-qr/intents", FakeReply::json(Json{{"success", false}}, 500));
    auto pending = open();
    ASSERT_NE(find<QWidget>("staticQrDialog"), nullptr);
    // The snack bar shows after the current event.
    waitUntil([&] { return !PosSnackBar::currentText(window.get()).isEmpty(); }, 2000);
    EXPECT_EQ(PosSnackBar::currentText(window.get()), QStringLiteral("Dynamic QR unavailable, using static QR"));
    EXPECT_EQ(QApplication::focusWidget(), find<QWidget>("bankQrCancel"));
    // The static QR has no intent to settle, so the answer is there after one round of events and
    // the document stays without an intent id.
    find<V1Button>("bankQrReceived")->click();
    pump();
    ASSERT_TRUE(pending.finished());
    EXPECT_EQ(*pending.value(), std::optional(true));
    EXPECT_FALSE(document.paidQrIntentId);
}

TEST_F(BankQrTest, AnIntentMadeAfterTheTimeLimitIsCancelled) {
    // The limit is 300 ms and the reply takes 900: the static QR opens first, then LATE1 arrives
    // while it is showing. Nobody can pay that intent any more, so it has to be cancelled in the
    // background.
    services.createLimit = 300ms;
    service.enqueue("POST", "/api/payment-qr/intents",
                    FakeReply::json(Json{{"success", true},
                                         {"data", Json{{"intentId", "LATE1"}, {"status", "PENDING"}, {"amount", 95000}}}})
                        .withDelay(900));
    auto pending = open();
    ASSERT_NE(find<QWidget>("staticQrDialog"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return gateway->cancels == 1; }, 5000)) << "the late intent is cancelled";
    test::pressFocused(Qt::Key_Escape);
    pump();
    ASSERT_TRUE(pending.finished());
    // Tests whether the answer is there at all: an optional holding false would count as true
    // here. Closing the static QR gives no answer, while cancelling the dynamic one gives false.
    EXPECT_FALSE(*pending.value()) << "the static close button gives nothing";
}

TEST_F(BankQrTest, AScreenGoneDuringCreationCancelsTheNewIntent) {
    service.enqueue("POST", "/api/payment-qr/intents",
                    FakeReply::json(Json{{"success", true},
                                         {"data", Json{{"intentId", "GONE1"}, {"status", "PENDING"}, {"amount", 95000}}}})
                        .withDelay(300));
    // Started without open(), which would wait for a dialog; the window has to go while the
    // creation is still under way.
    auto pending = test::start(showBankQrDialogWith(window.get(), services, document, test::dec("95000")));
    pump();
    window.reset();
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 5000));
    EXPECT_EQ(*pending.value(), std::optional(false));
    // A wait of its own, as the caller may have its answer before the intent exists to be
    // cancelled.
    ASSERT_TRUE(waitUntil([&] { return gateway->cancels == 1; }, 5000)) << "the orphan intent is cancelled";
}

TEST_F(BankQrTest, AnEmptySettingsRefreshHoldsFurtherRefreshesOff) {
    int refreshes = 0;
    DateTime now = *DateTime::local(2031, 3, 1, 10, 0, 0);
    services.clock = [&now] { return now; };
    // With no settings at hand the step has to ask for a refresh, and this one also comes back
    // empty.
    services.currentSettings = [] { return std::optional<PaymentQrActiveSettings>(); };
    services.refreshSettings = [&refreshes]() -> QCoro::Task<std::optional<PaymentQrActiveSettings>> {
        ++refreshes;
        co_return std::nullopt;
    };
    // The first opening refreshes and finds nothing, the one at 60 s is held off, and the one at
    // 121 s asks again: two refreshes for three openings. The hold thus outlasts the dialog that
    // began it.
    for (int seconds : {0, 60, 121}) {
        now = DateTime::local(2031, 3, 1, 10, 0, 0)->addSeconds(seconds);
        auto pending = open();
        ASSERT_NE(find<QWidget>("staticQrDialog"), nullptr);
        test::pressFocused(Qt::Key_Escape);
        pump();
    }
    EXPECT_EQ(refreshes, 2) << "none within 120 s of an empty refresh";
    EXPECT_TRUE(gateway->created.empty());
}

TEST_F(BankQrTest, AnExpiredQrIsRenewed) {
    DateTime now = DateTime::now();
    services.clock = [&now] { return now; };
    for (const QString& language : vyk::test::pictureLanguages()) {
        test::LanguageScope scope(language);
        // Emptied so that a size of two below means the first intent and its renewal in this
        // language.
        gateway->created.clear();
        now = DateTime::now();
        auto pending = open();
        now = now.addSeconds(700);  // past the demo intent's ten minutes
        ASSERT_TRUE(waitUntil([&] { return find<V1Button>("bankQrNew")->isVisible(); }, 6000));
        EXPECT_EQ(statusText(), pickText(QStringLiteral("QR đã hết hạn"), QStringLiteral("QR expired"), QStringLiteral("QR expiré")));
        PosSnackBar::hideCurrent(window.get());
        EXPECT_TRUE(test::savePayScreen(window.get(), "qr_expired", language));
        // Back to the present before renewing; with the clock still 700 s ahead, the new intent
        // would be past its ten minutes at once.
        now = DateTime::now();
        find<V1Button>("bankQrNew")->click();
        ASSERT_TRUE(waitUntil([&] { return gateway->created.size() == 2 && !find<V1Button>("bankQrNew")->isVisible(); },
                              6000));
        EXPECT_EQ(gateway->cancels, 0) << "the old intent is not cancelled";
        find<V1Button>("bankQrCancel")->click();
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 8000));
        // The Cancel that closes this pass counted one, which would fail the check for zero in the
        // next language.
        gateway->cancels = 0;
    }
}

TEST_F(BankQrTest, TheQrIsEncodedOncePerIntentWhateverTheTicksAndPolls) {
    test::LanguageScope english(QStringLiteral("en"));
    DateTime now = DateTime::now();
    services.clock = [&now] { return now; };
    // Short periods pack many ticks and polls into the test, so an encoding done on each of them
    // would soon show in the counter.
    services.tick = 10ms;
    services.pollPeriod = 40ms;
    auto pending = open();
    ASSERT_NE(find<QWidget>("dynamicQrDialog"), nullptr);
    QWidget* qr = find<QWidget>("bankQrView");
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->property("qrEncodings").toInt(), 1);

    // Many countdown ticks and polls later the same matrix is still shown.
    QStringList shown;
    // The clock moves one second each time the text changes, so five different texts prove that at
    // least four later ticks reached the screen.
    ASSERT_TRUE(waitUntil(
        [&] {
            if (shown.isEmpty() || shown.back() != statusText()) {
                shown << statusText();
                now = now.addSeconds(1);  // the next tick shows the next second
            }
            return shown.size() >= 5;
        },
        8000))
        << shown.join(u'|').toStdString();
    ASSERT_TRUE(waitUntil([&] { return gateway->polls >= 6; }, 8000)) << "polls " << gateway->polls;
    EXPECT_EQ(qr->property("qrEncodings").toInt(), 1) << shown.join(u'|').toStdString();

    // A new intent is a new QR, encoded once more.
    now = now.addSeconds(700);
    ASSERT_TRUE(waitUntil([&] { return find<V1Button>("bankQrNew")->isVisible(); }, 6000));
    now = DateTime::now();
    find<V1Button>("bankQrNew")->click();
    ASSERT_TRUE(waitUntil([&] { return gateway->created.size() == 2 && !find<V1Button>("bankQrNew")->isVisible(); },
                          6000));
    // Counted from here, so that three more polls are known to have run on the renewed intent
    // before the encodings are read.
    const int pollsBefore = gateway->polls;
    ASSERT_TRUE(waitUntil([&] { return gateway->polls >= pollsBefore + 3; }, 6000));
    // Read from the same widget as before: the renewal changes its picture and doesn't replace it,
    // so the counter runs on from 1 to 2.
    EXPECT_EQ(qr->property("qrEncodings").toInt(), 2);
    find<V1Button>("bankQrCancel")->click();
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 8000));
}

TEST_F(BankQrTest, LostConnectionKeepsTheQrAndSaysSo) {
    for (const QString& language : vyk::test::pictureLanguages()) {
        test::LanguageScope scope(language);
        gateway->created.clear();
        PosSnackBar::hideCurrent(window.get());
        auto pending = open();
        const QString path = QStringLiteral("/api/payment-qr/intents/") + gateway->created[0].intentId;
        // Enough failures that the line stays while it is checked and pictured.
        for (int i = 0; i < 30; ++i) service.enqueue("GET", path, FakeReply::json(Json{{"success", false}}, 503));
        ASSERT_TRUE(waitUntil(
            [&] {
                return statusText() == pickText(QStringLiteral("Mất kết nối, đang thử lại…"),
                                                QStringLiteral("Connection lost, retrying…"),
                                                QStringLiteral("Connexion perdue, nouvel essai…"));
            },
            15000));
        EXPECT_TRUE(find<V1Button>("bankQrManual")->isVisible());
        EXPECT_TRUE(test::savePayScreen(window.get(), "qr_dynamic_offline", language));
        // The cancel is a POST to another path, so the queued failures don't touch it and the
        // dialog can close.
        find<V1Button>("bankQrCancel")->click();
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 8000));
    }
}

TEST_F(BankQrTest, RendersTheDialogsInEachLanguage) {
    for (const QString& language : vyk::test::pictureLanguages()) {
        test::LanguageScope scope(language);
        gateway->created.clear();
        {
            PosSnackBar::hideCurrent(window.get());
            auto pending = open();
            EXPECT_TRUE(test::savePayScreen(window.get(), "qr_dynamic_waiting", language));
            // The paid state stays on screen for a moment before the dialog closes by itself, so
            // its picture is taken between the two waits.
            store.payIntent(gateway->created.back().intentId);
            ASSERT_TRUE(waitUntil([&] { return statusText().contains(QStringLiteral("95.000")); }, 6000));
            EXPECT_TRUE(test::savePayScreen(window.get(), "qr_dynamic_paid", language));
            ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 6000));
        }
        // The payment above marked the document; left so, the static round would end at once with
        // no dialog to picture.
        document.paidQrIntentId.reset();
        {
            service.enqueue("POST", "/api/payment-qr/intents", FakeReply::json(Json{{"success", false}}, 500));
            auto pending = open();
            EXPECT_TRUE(test::savePayScreen(window.get(), "qr_static", language));
            test::pressFocused(Qt::Key_Escape);
            pump();
        }
    }
}

}  // namespace
}  // namespace vyk
