// The rule gate's dialog holds the restaurant's customer pick and starts it
// from its button. Closed while the picker is still open (the session ends,
// say), the dialog takes its copy of the pick with it and the payment the
// gate was for ends; the pick then wakes to find neither, and touches
// nothing. Freed memory is overwritten here (at once, and small blocks once
// the allocator hands them out again), so a read of it shows.
#include <malloc.h>

#include <QCoro/QCoroTimer>
#include <QScopeGuard>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "core/error_handling.h"
#include "screen_fixture.h"
#include "support/event_waits.h"

namespace vyk::test {
namespace {

/// Takes back from the allocator the small blocks freed last and fills
/// them, as the allocations that follow a free do (the allocator keeps such
/// blocks aside unpoisoned and hands them out again first).
std::vector<std::unique_ptr<char[]>> scribbleOverFreedBlocks() {
    std::vector<std::unique_ptr<char[]>> blocks;
    for (std::size_t size = 16; size <= 1024; size += 16) {
        for (int k = 0; k < 8; ++k) {
            blocks.push_back(std::make_unique<char[]>(size));
            std::memset(blocks.back().get(), 0x5a, size);
        }
    }
    return blocks;
}

QCoro::Task<void> keepAnswer(QCoro::Task<bool> pick, std::shared_ptr<std::optional<bool>> answer) {
    const bool picked = co_await pick;
    *answer = picked;
}

/// A gate whose dialog closes while the pick it started still waits for the
/// customer picker, which answers only when the test says so.
class ClosingGateHost : public ScriptedHost {
public:
    bool pickerAnswers = false;
    std::shared_ptr<std::optional<bool>> pickAnswer = std::make_shared<std::optional<bool>>();

    QCoro::Task<bool> runInvoiceRuleGate(SaleDocument&, std::function<void()>,
                                         std::function<QCoro::Task<bool>()> pickCustomer) override {
        // The dialog's state holds the pick; its "Pick customer" button starts it.
        auto dialog = std::make_unique<std::function<QCoro::Task<bool>()>>(std::move(pickCustomer));
        startGuarded(keepAnswer((*dialog)(), pickAnswer));
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        dialog.reset();  // closed under the picker
        co_return false;
    }
    QCoro::Task<std::optional<PickedCustomer>> showCustomerPicker() override {
        while (!pickerAnswers) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        auto answer = customerToPick;  // a copy: co_return moves from members
        co_return answer;
    }
};

class RuleGatePickTeardownTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        gateState = std::make_unique<RestaurantScreenState>(dependencies(hereController), gateHost);
    }
    void TearDown() override {
        mallopt(M_PERTURB, 0);
        gateState.reset();
        ScreenFixture::TearDown();
    }

    ClosingGateHost gateHost;
    std::unique_ptr<RestaurantScreenState> gateState;
};

TEST_F(RuleGatePickTeardownTest, APickThatEndsAfterItsGateClosedTouchesNeitherThePaymentNorTheOrder) {
    openWithDish(*gateState, "T1", "a");
    ASSERT_TRUE(gateState->order());
    const QString customerBefore = gateState->order()->customerId;
    gateHost.customerToPick = PickedCustomer{.customerId = "C7", .customerName = QStringLiteral("Chị Bảy")};
    gateHost.payment = PaymentOutcome{.input = {.cash = Decimal(10000)}};
    mallopt(M_PERTURB, 0x5a);

    run(gateState->pay());
    EXPECT_EQ(gateHost.paymentDialogs, 0) << "the gate closed: no payment";
    ASSERT_FALSE(gateHost.pickAnswer->has_value()) << "the picker is still open";

    const auto scribbled = scribbleOverFreedBlocks();
    gateHost.pickerAnswers = true;
    ASSERT_TRUE(waitUntilDone([&] { return gateHost.pickAnswer->has_value(); }));
    EXPECT_FALSE(**gateHost.pickAnswer) << "nothing was picked for a gate that is gone";
    EXPECT_EQ(reprices, 0);
    ASSERT_TRUE(gateState->order());
    EXPECT_EQ(gateState->order()->customerId, customerBefore);
}

}  // namespace
}  // namespace vyk::test
