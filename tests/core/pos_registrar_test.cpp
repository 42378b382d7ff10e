/*
 * Tests how a till enrols and gets its number token. A fake gateway records what it is sent and
 * answers after a set delay, and an in-memory settings store shows what the registrar keeps. The
 * registrar is called directly through registerPos() or through gate(), which turns switched-off,
 * failed and slow enrolments into outcomes. A slow enrolment goes on after gate() has returned, so
 * its result and callbacks arrive later.
 */
#include "core/pos_registrar.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QRegularExpression>
#include <map>

#include "domain/gateway/pos_token_gateway.h"
#include "domain/repository/settings_repository.h"
#include "support/fake_event_loop.h"
#include "support/memory_settings.h"

namespace vyk {
namespace {

using namespace std::chrono_literals;

using test::MemorySettings;

/// Answers enrolments with a token after a delay, recording what it was sent.
class SlowTokenGateway : public PosTokenGateway {
public:
    QCoro::Task<std::int64_t> registerPos(PosIdentity, PosDevice device, std::optional<std::int64_t> legacy,
                                          QString) override {
        // Recorded before the wait, so a call that fails or outlasts its caller still leaves a
        // trace.
        legacyCodes.push_back(legacy);
        devices.push_back(device);
        co_await QCoro::sleepFor(delay);
        if (fail) throw std::runtime_error("refused");
        co_return token;
    }
    QCoro::Task<std::optional<QString>> previewInvoiceCode(PosIdentity) override { co_return std::nullopt; }

    std::chrono::milliseconds delay{1};
    std::int64_t token = 9;
    bool fail = false;
    std::vector<std::optional<std::int64_t>> legacyCodes;
    std::vector<PosDevice> devices;
};

// Lets enrolments still in flight go on for the given time. The duration is passed as a parameter,
// which the coroutine copies into its frame, and not captured, since a capture would live in the
// temporary lambda.
void pump(std::chrono::milliseconds time) {
    test::awaitTask([](std::chrono::milliseconds time) -> QCoro::Task<int> {
        co_await QCoro::sleepFor(time);
        co_return 0;
    }(time));
}

class Registrar : public ::testing::Test {
protected:
    PosRegistrar make(bool enabled = true) {
        // The device is read from the settings when asked for, not when the registrar is made. The
        // callback holds `this`, so the registrar must not outlive the fixture.
        return PosRegistrar(gateway, settings, enabled, [this] { return loadPosDevice(*settings); });
    }
    std::shared_ptr<SlowTokenGateway> gateway = std::make_shared<SlowTokenGateway>();
    std::shared_ptr<MemorySettings> settings = std::make_shared<MemorySettings>();
};

TEST(PosDevice, SerialAndNames) {
    MemorySettings settings;
    // A blank serial counts as none and is replaced. The second load returns the same serial, so
    // the new one has been stored.
    settings.set(QStringLiteral("pos.serial"), QStringLiteral("   "));
    const PosDevice first = loadPosDevice(settings);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^razevi-[0-9a-f]{32}$")).match(first.posSerial).hasMatch());
    EXPECT_EQ(loadPosDevice(settings).posSerial, first.posSerial);
    EXPECT_NE(newPosSerial(), newPosSerial());
    EXPECT_EQ(first.posType, QStringLiteral("2"));

    // Blanks and a .local ending are removed first, which is why LOCALHOST.local also ends at the
    // fallback name. Longer names are cut to 250 characters.
    EXPECT_EQ(posDeviceNameFrom("CASHIER-01"), QStringLiteral("CASHIER-01"));
    EXPECT_EQ(posDeviceNameFrom(" till.local "), QStringLiteral("till"));
    EXPECT_EQ(posDeviceNameFrom("localhost"), QStringLiteral("Dravel"));
    EXPECT_EQ(posDeviceNameFrom("LOCALHOST.local"), QStringLiteral("Dravel"));
    EXPECT_EQ(posDeviceNameFrom(""), QStringLiteral("Dravel"));
    EXPECT_EQ(posDeviceNameFrom(QString(300, 'x')).size(), 250);
}

TEST_F(Registrar, FirstEnrolmentSendsTheCachedTokenOnce) {
    // A token without the registered mark is sent along as the legacy code. The first success sets
    // the mark, so the second call sends none.
    settings->set(QStringLiteral("pos.token"), QStringLiteral("5"));
    auto registrar = make();
    gateway->token = 5;
    EXPECT_EQ(test::awaitTask(registrar.registerPos({}, QStringLiteral("lan"))).value, 5);
    EXPECT_EQ(settings->values[QStringLiteral("pos.registered")], QStringLiteral("1"));
    gateway->token = 0;  // below 1 counts as 1
    EXPECT_EQ(test::awaitTask(registrar.registerPos({}, QStringLiteral("lan"))).value, 1);
    EXPECT_EQ(gateway->legacyCodes, (std::vector<std::optional<std::int64_t>>{5, std::nullopt}));
    EXPECT_EQ(settings->values[QStringLiteral("pos.token")], QStringLiteral("1"));
}

TEST_F(Registrar, GateSkipsUnlessEnabledAndReportsFailures) {
    auto disabled = make(false);
    EXPECT_EQ(test::awaitTask(disabled.gate({}, {})).value->outcome, PosRegistrationOutcome::skipped);
    // A disabled gate must not reach the gateway at all.
    EXPECT_TRUE(gateway->legacyCodes.empty());

    auto registrar = make();
    gateway->fail = true;
    settings->set(QStringLiteral("pos.token"), QStringLiteral("3"));
    EXPECT_EQ(test::awaitTask(registrar.gate({}, {})).value->outcome, PosRegistrationOutcome::unavailable);
    // A failed enrolment leaves the old token alone, and the same registrar succeeds on the next
    // try.
    EXPECT_EQ(settings->values[QStringLiteral("pos.token")], QStringLiteral("3"));

    gateway->fail = false;
    const auto result = test::awaitTask(registrar.gate({}, {})).value;
    EXPECT_EQ(result->outcome, PosRegistrationOutcome::registered);
    EXPECT_EQ(result->token, 9);
}

TEST_F(Registrar, ALateTokenIsStoredOnlyForTheSameStore) {
    gateway->delay = 200ms;
    auto registrar = make();
    bool sameStore = true;
    int told = 0;
    // The gate waits 20 ms for an answer that takes 200 ms, so it reports unavailable while the
    // enrolment runs on. The callbacks refer to locals that must live until the late token
    // arrives.
    auto result = test::awaitTask(registrar.gate(
        {}, {}, [&] { return sameStore; }, [&] { ++told; }, 20ms));
    EXPECT_EQ(result.value->outcome, PosRegistrationOutcome::unavailable);
    EXPECT_FALSE(settings->get(QStringLiteral("pos.token")));
    pump(400ms);  // the enrolment went on and ended
    EXPECT_EQ(settings->get(QStringLiteral("pos.token")), QStringLiteral("9"));
    EXPECT_EQ(told, 1);

    // The session moved to another store meanwhile: the late token is dropped.
    gateway->token = 11;
    test::awaitTask(registrar.gate(
        {}, {}, [&] { return sameStore; }, [&] { ++told; }, 20ms));
    // Changed after gate() has returned, so the token 11 is dropped only if the store is checked
    // on arrival and not at the start. The earlier 9 stays and nobody is told.
    sameStore = false;
    pump(400ms);
    EXPECT_EQ(settings->get(QStringLiteral("pos.token")), QStringLiteral("9"));
    EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace vyk
