// The orders services over a provider container: a load waiting for the
// store's parameters when the container goes is woken by it going, and from
// then on reads nothing more from it.
#include <gtest/gtest.h>

#include <QCoro/QCoroFuture>
#include <QPromise>

#include "application/catalog_extras/system_params_loader.h"
#include "application/orders/orders_wiring.h"
#include "application/providers/session_providers.h"
#include "core/counter/counter_operator_notifier.h"
#include "core/session.h"
#include "counter/counter_container_fixture.h"
#include "domain/exception_text.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {
namespace {

/// How a viewer read ended: the viewer, or the error it threw.
struct ViewerRead {
    bool finished = false;
    std::optional<OrdersViewer> viewer;
    QString error;
};

QCoro::Task<> readInto(const OrdersServices& services, std::shared_ptr<ViewerRead> read) {
    try {
        read->viewer = co_await readOrdersViewer(services);
    } catch (...) {
        read->error = exceptionText(std::current_exception());
    }
    read->finished = true;
}

class OrdersWiringTest : public CounterContainerTest {
protected:
    void SetUp() override {
        held->start();
        // The parameters answer only when the test lets them.
        ASSERT_NO_FATAL_FAILURE(
            openContainer({systemParamsProvider.overrideWith([held = held](Ref) -> QCoro::Task<LoadedSystemParams> {
                co_await held->future();
                co_return LoadedSystemParams{};
            })}));
        Session session;
        session.accountId = QStringLiteral("ACC");
        session.userId = QStringLiteral("9");
        session.locationId = QStringLiteral("L1");
        container->read(sessionProvider).set(session);
        container->read(counterOperatorNotifierProvider)
            .set(CounterOperator{QStringLiteral("u-op"), QStringLiteral("op"), QString(), {}, {}});
    }
    void TearDown() override {
        // The held load ends, its container gone or not.
        held->finish();
        pump();
    }

    std::shared_ptr<QPromise<void>> held = std::make_shared<QPromise<void>>();
};

TEST_F(OrdersWiringTest, AReadWokenByTheContainerGoingEndsWithoutReadingIt) {
    const OrdersServices services = ordersServicesOf(*container, QStringLiteral("test"));
    auto read = std::make_shared<ViewerRead>();
    readInto(services, read);
    pump();
    ASSERT_FALSE(read->finished) << "the parameters are held back";

    container.reset();
    ASSERT_TRUE(read->finished);
    EXPECT_TRUE(read->error.isEmpty()) << read->error.toStdString();
    ASSERT_TRUE(read->viewer.has_value());
    EXPECT_FALSE(read->viewer->counterPermissions);
    EXPECT_FALSE(read->viewer->counterOperator);
    // What the load asks next is empty too.
    EXPECT_FALSE(services.session());
    EXPECT_EQ(services.invoices(), nullptr);
    EXPECT_EQ(services.orders(), nullptr);
}

}  // namespace
}  // namespace vyk::test
