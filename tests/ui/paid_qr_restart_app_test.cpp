// A paid transfer whose claim reached the store but whose answer was lost:
// the terminal stopped before it struck the claim from its journal. The next
// start claims again; a store that answers "already claimed" has the sale,
// so the journal ends there as on a claim it accepts.
#include "application/payment_qr/paid_qr_intent_journal.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/session_providers.h"
#include "application/sign_in/remembered_login.h"
#include "domain/gateway/payment_qr_gateway.h"
#include "minimart_sale_app.h"

namespace vyk::test {
namespace {

class PaidQrRestartAppTest : public MinimartSaleApp {
protected:
    PaidQrRestartAppTest() : MinimartSaleApp(SaleMode::normal, QStringLiteral("/pos/normal")) {}

    /// Starts the application and signs in to the shop by keys.
    bool signInToTheShop() {
        startApp();
        if (!signInAndPickStore(*root, QStringLiteral("owner"), store->signIn().password, store->signIn().domain,
                                [](const LocationInfo& shop) { return shop.locationType == QLatin1String("1"); }))
            return false;
        return waitUntil([&] { return path() == QLatin1String("/pos/normal"); }, 15000);
    }
};

TEST_F(PaidQrRestartAppTest, AClaimTheStoreAlreadyHoldsEndsTheJournalEntryAtTheNextStart) {
    ASSERT_TRUE(signInToTheShop());
    const QString locationId = container().read(sessionProvider).state()->locationId;
    const std::shared_ptr<PaymentQrGateway> gateway = container().read(paymentQrGatewayProvider);
    auto opened = start(gateway->createIntent(48000, locationId, QStringLiteral("7"), QStringLiteral("BL.1"),
                                              QStringLiteral("INVOICE")));
    ASSERT_TRUE(waitUntil([&] { return opened.finished(); }));
    ASSERT_TRUE(opened.value());
    const QString intentId = opened.value()->intentId;
    ASSERT_TRUE(store->payIntent(intentId));
    // The sale was stored with the intent and the claim went through, but
    // the run ended before the journal heard the answer.
    PaidQrIntentJournal journal(database);
    journal.record({intentId, QStringLiteral("S1"), QStringLiteral("BL.1"), 48000});
    journal.markCommitted(intentId, QStringLiteral("S1"));
    auto claimed = start(gateway->claim(intentId, QStringLiteral("S1")));
    ASSERT_TRUE(waitUntil([&] { return claimed.finished(); }));
    ASSERT_EQ(store->intentClaims().value(intentId), QStringList{QStringLiteral("S1")});
    // Signed in again from the full form, as the first time.
    forgetRememberedLogin(*container().read(settingsRepositoryProvider));
    root.reset();

    // The next start: the store now refuses a second claim of the intent.
    store->setRefuseRepeatedClaims(true);
    ASSERT_TRUE(signInToTheShop());
    EXPECT_TRUE(waitUntil([&] { return journal.entries().empty(); }, 10000))
        << "the entry stays for every start to come";
    EXPECT_EQ(store->intentClaims().value(intentId), QStringList{QStringLiteral("S1")}) << "the sale claimed once";
    AppLog::flush();
    EXPECT_TRUE(waitUntil([&] {
        return !sink->lines()
                    .filter(QStringLiteral("claim %1 for S1: already claimed on the store").arg(intentId))
                    .isEmpty();
    })) << sink->lines().join(u'\n').toStdString();
}

}  // namespace
}  // namespace vyk::test
