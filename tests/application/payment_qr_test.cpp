// Bank-transfer QR services against the demo store: availability, active
// settings, the poll controller's phases and the claim of a paid intent.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include "application/catalog_extras_fixture.h"
#include "application/payment_qr/payment_qr_poll_controller.h"
#include "application/payment_qr/payment_qr_services.h"
#include "application/providers/http_providers.h"
#include "data/remote/api_config_notifier.h"
#include "data/remote/v3/payment_qr_gateway_v3.h"
#include "domain/qr/payment_qr_exception.h"
#include "domain/sale/sale_document.h"

namespace vyk::test {
namespace {

using namespace std::chrono_literals;

// Runs the real gateway against the fake service and demo store of the base fixture, so a test can
// pay an intent on the server side, queue a bad reply and count the requests that arrived.
// Provider tests read through the container, while controller tests build a controller straight on
// the gateway and drive it by hand with a clock they move themselves. Providers that need a token
// and a store stay off until enableQr() has run on the current container.
class PaymentQrTest : public CatalogExtrasTest {
protected:
    // The base has to be set up first, and the gateway must exist before the container is built
    // around it.
    void SetUp() override {
        CatalogExtrasTest::SetUp();
        qr = std::make_shared<PaymentQrGatewayV3>(client, [] { return kMinimart; });
        makeQrContainer();
    }
    void makeQrContainer(std::vector<Override> more = {}) {
        // The old container is gone before its replacement is built, and with it the token and the
        // open store that enableQr() put there.
        container.reset();
        std::vector<Override> overrides = std::move(more);
        overrides.push_back(databaseProvider.overrideWithValue(database));
        overrides.push_back(paymentQrGatewayProvider.overrideWith(
            [this](const Ref&) -> std::shared_ptr<PaymentQrGateway> { return qr; }));
        for (auto& other : withoutDocumentBackEnd()) overrides.push_back(std::move(other));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }

    PaymentQrIntent openIntent() {
        // Asks the server for a 150000 transfer, so the intent is known to the demo store and can
        // later be paid there.
        auto intent = awaitTask(qr->createIntent(150000, kMinimart, QStringLiteral("3"), QStringLiteral("BL.1"),
                                                 QStringLiteral("INVOICE")));
        EXPECT_TRUE(intent.value);
        // The check above does not stop the test, so a failed creation yields an empty intent here
        // instead of reading a missing value.
        return intent.value.value_or(PaymentQrIntent{});
    }
    std::unique_ptr<PaymentQrPollController> follow(PaymentQrIntent intent) {
        // The clock reads the fixture's `now` at each call, so assigning `now` moves time for a
        // controller that already exists. The controller must not outlive the fixture.
        return std::make_unique<PaymentQrPollController>(qr, std::move(intent), [this] { return now; });
    }
    // Runs one poll to its end without waiting for the timer.
    void tick(PaymentQrPollController& controller) { EXPECT_TRUE(awaitTask(completed(controller.tick())).finished); }
    QString intentPath(const PaymentQrIntent& intent) const {
        return QStringLiteral("/api/payment-qr/intents/") + intent.intentId;
    }
    // Counts requests that reached the service, whatever they were answered with, queued failures
    // included.
    int polls(const PaymentQrIntent& intent) const { return service.count("GET", intentPath(intent)); }
    int claims(const PaymentQrIntent& intent) const {
        return service.count("POST", intentPath(intent) + QStringLiteral("/claim"));
    }
    void enableQr() {
        // Both parts are needed: a token without a store, or a store without a token, leaves the
        // QR services off.
        container->read(authTokenProvider).set(token.state());
        openStore();
    }

    std::shared_ptr<PaymentQrGatewayV3> qr;
    // Starts at the real time and then stands still until a test assigns it.
    DateTime now = DateTime::now();
};

TEST_F(PaymentQrTest, AvailableOnlyOnTheCurrentApiWithATokenAndAStore) {
    EXPECT_FALSE(container->read(paymentQrEnabledProvider));
    enableQr();
    EXPECT_TRUE(container->read(paymentQrEnabledProvider));

    const ApiConfig allCurrent = container->read(apiConfigProvider).state();
    ApiConfig legacyOrders = allCurrent;
    // One legacy backend, the orders, is enough to switch the QR payment off.
    legacyOrders.orders = ApiBackend::legacy;
    container->read(apiConfigProvider).setState(legacyOrders);
    EXPECT_FALSE(container->read(paymentQrEnabledProvider));
    container->read(apiConfigProvider).setState(allCurrent);
    EXPECT_TRUE(container->read(paymentQrEnabledProvider));

    // Store id "0" counts as no store.
    openStore(QStringLiteral("0"));
    EXPECT_FALSE(container->read(paymentQrEnabledProvider));
    openStore();
    // An empty token counts as signed out.
    container->read(authTokenProvider).set(QString());
    EXPECT_FALSE(container->read(paymentQrEnabledProvider));
}

TEST_F(PaymentQrTest, ActiveSettingsOrNothingWhenOffOrLate) {
    // Two optionals are nested here: the outer one tells whether the task finished with a value,
    // the inner one whether there are settings.
    auto settings = awaitTask(container->future(activePaymentQrSettingsProvider));
    ASSERT_TRUE(settings.value);
    EXPECT_FALSE(settings.value->has_value());  // off: not asked
    EXPECT_EQ(service.count("GET", QStringLiteral("/api/payment-qr/settings/active")), 0);

    enableQr();
    // The same provider now gives settings, so the earlier empty result is not kept once the token
    // and store are set.
    settings = awaitTask(container->future(activePaymentQrSettingsProvider));
    ASSERT_TRUE(settings.value && settings.value->has_value());
    EXPECT_EQ((*settings.value)->name, QStringLiteral("Chuyển khoản Vietcombank"));

    // The shop waits 5 s; a stall gives the same after a short wait.
    makeQrContainer({paymentQrSettingsWaitProvider.overrideWithValue(300ms)});
    // The rebuilt container starts without token and store. Without this call the result would be
    // empty because QR is off, and the stall would not be tested.
    enableQr();
    service.enqueue("GET", QStringLiteral("/api/payment-qr/settings/active"), FakeReply::stall());
    settings = awaitTask(container->future(activePaymentQrSettingsProvider));
    ASSERT_TRUE(settings.value);
    EXPECT_FALSE(settings.value->has_value());
    // The empty result alone looks the same as "off"; the log entry shows that the gateway was
    // tried and given up.
    EXPECT_EQ(log.count(QStringLiteral("qr"), QStringLiteral("gateway config unreadable, static QR")), 1);
}

TEST(PaymentQrRules, AmountAndRefreshPacing) {
    struct Case {
        int amount, deposit, due;
    };
    // The amount due is the total less the deposit: 150000 - 50000 = 100000. A deposit above the
    // total, 50000 - 80000, gives zero, not -30000.
    for (const Case c : {Case{150000, 0, 150000}, Case{150000, 50000, 100000}, Case{50000, 80000, 0}}) {
        SaleDocument document;
        document.amount = Decimal(c.amount);
        document.depositApplied = Decimal(c.deposit);
        EXPECT_EQ(dueForQr(document), Decimal(c.due)) << c.amount << " " << c.deposit;
    }
    const DateTime at = DateTime::now();
    EXPECT_TRUE(shouldRefreshPaymentQrSettings(at));
    recordEmptyPaymentQrSettingsRefresh(at);
    // The pause after an empty refresh includes its 120th second and is over at 121.
    EXPECT_FALSE(shouldRefreshPaymentQrSettings(at.addSeconds(120)));
    EXPECT_TRUE(shouldRefreshPaymentQrSettings(at.addSeconds(121)));
    // A clock set back holds nothing off until it catches up again.
    EXPECT_TRUE(shouldRefreshPaymentQrSettings(at.addSeconds(-3600)));
    EXPECT_TRUE(shouldRefreshPaymentQrSettings(at.addSeconds(-1)));
    // The record is process-wide: an hour-old one leaves the pause over for
    // whatever runs next here, this test repeated too.
    recordEmptyPaymentQrSettingsRefresh(at.addSeconds(-3600));
}

TEST_F(PaymentQrTest, AnIntentPaidAtOnceNeedsNoPolling) {
    PaymentQrIntent intent = openIntent();
    ASSERT_TRUE(store->payIntent(intent.intentId));
    // Paying changes the server's intent, not this copy, so its status is set by hand. The
    // controller takes its first phase from that status.
    intent.status = PaymentQrStatus::paid;
    auto controller = follow(intent);
    EXPECT_EQ(controller->state().phase, PaymentQrPollPhase::paid);
    // Starting in a final phase arms no timer.
    controller->start();
    EXPECT_FALSE(controller->isPolling());
}

TEST_F(PaymentQrTest, PollingFollowsTheServerUntilPaid) {
    const PaymentQrIntent intent = openIntent();
    auto controller = follow(intent);
    int changes = 0;
    QObject::connect(controller.get(), &PaymentQrPollController::changed, [&changes] { ++changes; });
    controller->start();
    EXPECT_TRUE(controller->isPolling());
    EXPECT_EQ(polls(intent), 0);  // no poll at once
    tick(*controller);
    EXPECT_EQ(controller->state().phase, PaymentQrPollPhase::waiting);
    // Paid between two ticks, so the next answer is the first to say so.
    ASSERT_TRUE(store->payIntent(intent.intentId));
    tick(*controller);
    EXPECT_EQ(controller->state().phase, PaymentQrPollPhase::paid);
    EXPECT_FALSE(controller->isPolling());
    // Two signals in all for the start and both ticks.
    EXPECT_EQ(changes, 2);
    tick(*controller);  // final: nothing more is asked
    // The third tick sent no request, since the paid phase ends the polling even for a direct
    // call.
    EXPECT_EQ(polls(intent), 2);
}

TEST_F(PaymentQrTest, TheTimerPollsEveryTwoSecondsUntilPaid) {
    const PaymentQrIntent intent = openIntent();
    // Already paid on the server while the local copy still says open, so the first timed poll is
    // enough to finish.
    ASSERT_TRUE(store->payIntent(intent.intentId));
    // Built without a clock argument; this test runs on real time and the controller's own timer.
    PaymentQrPollController controller(qr, intent);
    QEventLoop loop;
    QObject::connect(&controller, &PaymentQrPollController::changed, &loop, &QEventLoop::quit);
    // A backstop: if no change comes within 5 s the loop ends anyway and the checks fail, instead
    // of the test hanging.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    controller.start();
    loop.exec();
    EXPECT_EQ(controller.state().phase, PaymentQrPollPhase::paid);
    EXPECT_FALSE(controller.isPolling());
    EXPECT_EQ(polls(intent), 1);
}

TEST_F(PaymentQrTest, DeadlinesFromTheIntentOrNineHundredSeconds) {
    PaymentQrIntent intent = openIntent();
    ASSERT_TRUE(intent.expiresAt);
    const DateTime serverExpiry = *intent.expiresAt;
    // The server's expiry is kept aside above and removed from the copy, so the controller has to
    // use its own 900 s.
    intent.expiresAt.reset();
    auto controller = follow(intent);
    EXPECT_EQ(controller->state().remaining, 900s);

    // A later answer carries the server's expiry, which becomes the deadline.
    tick(*controller);
    EXPECT_EQ(controller->state().phase, PaymentQrPollPhase::waiting);
    now = serverExpiry.addSeconds(-10);
    // Ten seconds before the server's expiry exactly 10 s remain. Under the 900 s limit of the
    // controller the figure would be a different one.
    EXPECT_EQ(controller->_remaining(controller->state().intent), 10s);

    // Without any expiry the intent expires 900 s after the controller was
    // built, without asking the server.
    auto bare = follow(intent);
    // This lands exactly on the deadline of the second controller, so zero time left already
    // counts as expired.
    now = now.addSeconds(900);
    // The first controller has polled the same intent, so the count is compared with its value
    // here, not with zero.
    const int before = polls(intent);
    tick(*bare);
    EXPECT_EQ(bare->state().phase, PaymentQrPollPhase::expired);
    EXPECT_EQ(polls(intent), before);
}

TEST_F(PaymentQrTest, APendingAnswerAfterTheDeadlineExpires) {
    PaymentQrIntent intent = openIntent();
    const DateTime serverExpiry = *intent.expiresAt;
    intent.expiresAt.reset();
    now = serverExpiry.addSeconds(-800);  // the held intent has 900 s from here
    auto controller = follow(intent);
    // The controller's own deadline is the server's expiry plus 100 s (-800 + 900). At one second
    // past the expiry it still has 99 s, so the tick does ask the server, and it is the answer
    // that ends the wait.
    now = serverExpiry.addSeconds(1);
    tick(*controller);  // the answer still says PENDING, with its expiry passed
    EXPECT_EQ(controller->state().phase, PaymentQrPollPhase::expired);
    // The time left stops at zero instead of going to -1 s.
    EXPECT_EQ(controller->state().remaining, 0ms);
}

TEST_F(PaymentQrTest, FourFailuresWaitTheFifthIsOfflineAndAnAnswerRecovers) {
    const PaymentQrIntent intent = openIntent();
    auto controller = follow(intent);
    // Five failures are queued for six ticks; the sixth gets the demo store's normal answer.
    for (int i = 0; i < 5; ++i) service.enqueue("GET", intentPath(intent), FakeReply::json(Json::object(), 500));
    for (int i = 1; i <= 4; ++i) {
        tick(*controller);
        EXPECT_EQ(controller->state().phase, PaymentQrPollPhase::waiting) << i;
        // Failures add up while the phase stays at waiting, so a short outage does not show as
        // offline.
        EXPECT_EQ(controller->state().consecutiveErrors, i);
    }
    tick(*controller);
    EXPECT_EQ(controller->state().phase, PaymentQrPollPhase::offline);
    // Offline is not final: a tick still asks, and one good answer clears the whole count.
    tick(*controller);
    EXPECT_EQ(controller->state().phase, PaymentQrPollPhase::waiting);
    EXPECT_EQ(controller->state().consecutiveErrors, 0);
    // Five failures in a row leave one log entry, not five.
    EXPECT_EQ(log.count(QStringLiteral("qr"), QStringLiteral("payment intent poll failed")), 1);
}

TEST_F(PaymentQrTest, AStalledPollIsAbortedAndNeverDoubled) {
    const PaymentQrIntent intent = openIntent();
    auto controller = follow(intent);
    // The shop gives a poll 4 s; a stall is cut the same way after a short one.
    controller->setPollLimit(300ms);
    service.enqueue("GET", intentPath(intent), FakeReply::stall());
    // Creating the intent has already sent requests, so the wait below counts from here.
    const int before = int(service.requests().size());
    auto first = controller->tick();
    // The first request must have arrived before the second tick, or the test would not prove that
    // the two overlap.
    ASSERT_TRUE(service.waitForRequests(before + 1, 2000));
    tick(*controller);  // the first poll still runs: no second request
    EXPECT_EQ(polls(intent), 1);
    // The 300 ms limit ends the stalled poll long before the 8 s allowed here.
    EXPECT_TRUE(awaitTask(completed(std::move(first)), 8s).finished);
    // The aborted poll counts as one failure; the skipped tick counts as none.
    EXPECT_EQ(controller->state().consecutiveErrors, 1);
    // The first poll has ended, so this tick may send a request again.
    tick(*controller);
    EXPECT_EQ(polls(intent), 2);
    EXPECT_EQ(controller->state().phase, PaymentQrPollPhase::waiting);
    EXPECT_EQ(controller->state().consecutiveErrors, 0);
}

TEST_F(PaymentQrTest, AnAnswerAfterDisposeChangesNothing) {
    const PaymentQrIntent intent = openIntent();
    ASSERT_TRUE(store->payIntent(intent.intentId));
    auto controller = follow(intent);
    int changes = 0;
    QObject::connect(controller.get(), &PaymentQrPollController::changed, [&changes] { ++changes; });
    // The delay keeps the poll running while the controller is disposed. The late reply is a
    // failure, which would raise the error count if it were still taken in.
    service.enqueue("GET", intentPath(intent), FakeReply::json(Json::object(), 500).withDelay(200));
    auto poll = controller->tick();
    controller->dispose();
    EXPECT_TRUE(awaitTask(completed(std::move(poll))).finished);
    EXPECT_EQ(controller->state().phase, PaymentQrPollPhase::waiting);
    EXPECT_EQ(controller->state().consecutiveErrors, 0);
    // No signal either, so a closed dialog is not called back.
    EXPECT_EQ(changes, 0);

    // The dialog may also delete its controller while a poll runs.
    auto gone = follow(intent);
    service.enqueue("GET", intentPath(intent), FakeReply::json(Json::object(), 500).withDelay(200));
    auto late = gone->tick();
    // Destroys the controller with its poll waiting on the reply. The task is held outside and
    // must still finish, without touching the controller.
    gone.reset();
    EXPECT_TRUE(awaitTask(completed(std::move(late))).finished);
}

TEST_F(PaymentQrTest, ClaimsStopOnRefusalsAndRetryNetworkFailures) {
    std::vector<std::chrono::milliseconds> pauses;
    // Takes the place of the real pause: it notes the length and returns at once, so the retries
    // cost no time.
    QrRetryDelay record = [&pauses](std::chrono::milliseconds pause) -> QCoro::Task<void> {
        pauses.push_back(pause);
        co_return;
    };
    const auto claim = [&](const PaymentQrIntent& intent, const QString& invoice) {
        // A claim task that gives no result counts as true, so the refusal checks below fail on it
        // instead of passing.
        return awaitTask(claimWithRetry(qr, intent.intentId, invoice, record)).value.value_or(true);
    };
    // Not paid yet; an empty invoice id; an unknown intent: one attempt each.
    const PaymentQrIntent open = openIntent();
    EXPECT_FALSE(claim(open, QStringLiteral("inv-1")));
    // The refusal came from the server, and it was not repeated.
    EXPECT_EQ(claims(open), 1);
    ASSERT_TRUE(store->payIntent(open.intentId));
    // The empty invoice id is still sent, as the count of two shows; the server turns it down.
    EXPECT_FALSE(claim(open, QString()));
    EXPECT_EQ(claims(open), 2);
    EXPECT_FALSE(claim(PaymentQrIntent{.intentId = QStringLiteral("nope")}, QStringLiteral("inv-1")));
    // Refusals are final, so no pause was asked for in any of the three cases.
    EXPECT_TRUE(pauses.empty());

    // A server failure is tried three times, 1 s and then 3 s apart.
    for (int i = 0; i < 3; ++i)
        service.enqueue("POST", intentPath(open) + QStringLiteral("/claim"), FakeReply::json(Json::object(), 503));
    EXPECT_FALSE(claim(open, QStringLiteral("inv-1")));
    // Two earlier refusals plus three attempts.
    EXPECT_EQ(claims(open), 5);
    // Three attempts have two pauses between them; none follows the last one.
    EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds>{1s, 3s}));
    EXPECT_EQ(
        log.count(QStringLiteral("qr"), QStringLiteral("claim ") + open.intentId + QStringLiteral(" attempt 3 failed")),
        1);

    // And then it goes through.
    EXPECT_TRUE(claim(open, QStringLiteral("inv-1")));
}

/// An invoice `invoiceId` paid by a transfer the demo store has seen paid.
SaleDocument paidByTransfer(const PaymentQrIntent& intent, const QString& invoiceId) {
    SaleDocument document;
    document.id = invoiceId;
    // This id marks the document as still having a paid transfer to claim.
    document.paidQrIntentId = intent.intentId;
    return document;
}

TEST_F(PaymentQrTest, ADocumentClaimsItsPaidIntentOnce) {
    const PaymentQrIntent intent = openIntent();
    ASSERT_TRUE(store->payIntent(intent.intentId));
    SaleDocument document = paidByTransfer(intent, QStringLiteral("inv-7"));
    EXPECT_TRUE(awaitTask(completed(claimPaymentQrIfAny(*container, document))).finished);
    // A successful claim clears the id on the caller's document, and this is what makes the second
    // call below send nothing.
    EXPECT_FALSE(document.paidQrIntentId);
    EXPECT_TRUE(awaitTask(completed(claimPaymentQrIfAny(*container, document))).finished);
    EXPECT_EQ(claims(intent), 1);
    const auto body = service.requestsTo("POST", intentPath(intent) + QStringLiteral("/claim")).front().json();
    // The invoice is named to the server by the document's own id.
    EXPECT_EQ(json::textOr(json::member(body, "refId")), QStringLiteral("inv-7"));
}

TEST_F(PaymentQrTest, AClaimInFlightOutlivesTheContainerThatStartedIt) {
    const PaymentQrIntent intent = openIntent();
    ASSERT_TRUE(store->payIntent(intent.intentId));
    SaleDocument document = paidByTransfer(intent, QStringLiteral("inv-8"));
    // Started but not awaited, so the claim is still open when the container goes away.
    auto claim = claimPaymentQrIfAny(*container, document);
    // The application closes before the server answers the claim.
    container.reset();
    // The task has to hold for itself whatever it needs after its start, since the container it
    // was given no longer exists.
    EXPECT_TRUE(awaitTask(completed(std::move(claim))).finished);
    EXPECT_EQ(claims(intent), 1);
}

}  // namespace
}  // namespace vyk::test
