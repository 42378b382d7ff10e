/*
 * Checks the values behind the delivery dialog apart from its widgets: what it opens with, which
 * days it accepts, and how the paper size decides the way of printing. The state is built from an
 * order and an opening time, later picks change it, and deliveryAt() joins day and time.
 */
#include "application/delivery/delivery_dialog_state.h"

#include <gtest/gtest.h>

namespace vyk {
namespace {

TEST(DeliveryDialogStateTest, OpensWithTheCustomerAndEmptyContactFields) {
    SaleDocument order;
    const QDateTime opened(QDate(2026, 12, 15), QTime(14, 37, 52));
    DeliveryDialogState walkIn(order, opened);
    EXPECT_TRUE(walkIn.recipient.isEmpty());
    order.customerName = QStringLiteral("Nguyễn Quốc Hà");
    DeliveryDialogState named(order, opened);
    EXPECT_EQ(named.recipient, QStringLiteral("Nguyễn Quốc Hà"));
    EXPECT_TRUE(named.phone.isEmpty());
    EXPECT_TRUE(named.address.isEmpty());
    EXPECT_EQ(named.deliveryAt().toQDateTime(), QDateTime(QDate(2026, 12, 15), QTime(14, 37, 0)))
        << "seconds are dropped";
}

TEST(DeliveryDialogStateTest, PickedDayAndTimeWithinTheRange) {
    DeliveryDialogState state(SaleDocument{}, QDateTime(QDate::currentDate(), QTime(9, 0)));
    // The range follows the current year, so the expected days are computed from today and not
    // written as fixed dates.
    const int year = QDate::currentDate().year();
    EXPECT_EQ(state.firstDay(), QDate(year - 1, 1, 1));
    EXPECT_EQ(state.lastDay(), QDate(year + 2, 1, 1));
    state.pickDate(QDate(year + 3, 5, 1));  // outside: ignored
    EXPECT_EQ(state.date(), QDate::currentDate());
    state.pickDate(QDate(year + 1, 3, 8));
    // The seconds are dropped from a picked time too: 17:45:30 becomes 17:45:00.
    state.pickTime(QTime(17, 45, 30));
    EXPECT_EQ(state.deliveryAt().toQDateTime(), QDateTime(QDate(year + 1, 3, 8), QTime(17, 45, 0)));
}

TEST(DeliveryDialogStateTest, PaperDecidesThePrint) {
    struct Case {
        PaperSize paper;
        bool thermal;
        int width;
    };
    // The two narrow papers print as thermal with 32 or 48 characters per line. A4 and A5 are not
    // thermal, and their line width is 0.
    for (const Case& c : {Case{PaperSize::k58, true, 32}, Case{PaperSize::k80, true, 48}, Case{PaperSize::a4, false, 0},
                          Case{PaperSize::a5, false, 0}}) {
        const DeliveryPrintRoute route = DeliveryPrintRoute::of(c.paper);
        EXPECT_EQ(route.thermal, c.thermal);
        EXPECT_EQ(route.lineWidth, c.width);
    }
}

}  // namespace
}  // namespace vyk
