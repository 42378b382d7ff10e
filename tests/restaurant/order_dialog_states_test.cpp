// The new ticket popup, the equal split and the table picker without widgets.

#include <gtest/gtest.h>

#include "application/restaurant/new_ticket_state.h"
#include "application/restaurant/split_equal_state.h"
#include "application/restaurant/table_picker_state.h"
#include "core/restaurant/restaurant_controller.h"
#include "l10n/app_localizations.h"

namespace vyk::test {
namespace {

// Compared letter by letter with the English text, which is why the fixture below switches the
// locale.
const QString kTicketGuestsError = QStringLiteral("The number of guests must be at least 1.");

// Runs the popup against a fixed clock and English texts. The locale belongs to the whole
// application, so TearDown puts Vietnamese back for the tests that follow.
class NewTicketStateTest : public ::testing::Test {
protected:
    void SetUp() override { applyAppLocale(QLocale(QStringLiteral("en"))); }
    void TearDown() override { applyAppLocale(QLocale(QStringLiteral("vi"))); }

    // The clock reads the fixture's current time whenever it is called, so a test that needs
    // another time changes it before building the popup. The state must not outlive the fixture,
    // which the clock refers to.
    NewTicketState popup(NewTicketRequest request = {}) {
        return NewTicketState(std::move(request), [this] { return now; });
    }
    // The default flag alone is enough to have a booking refused; member() leaves it unset and has
    // an id, so it passes the customer check.
    static PickedCustomer walkIn() { return PickedCustomer{.customerId = "W", .customerName = "Khách lẻ", .isDefault = true}; }
    static PickedCustomer member() { return PickedCustomer{.customerId = "C1", .customerName = "Lan"}; }

    // The booking cases are laid out around this moment: 18:59 on the same day is past, 20:00 is
    // still ahead, and the 13th is yesterday.
    DateTime now = *DateTime::local(2026, 12, 14, 19, 0);
};

TEST_F(NewTicketStateTest, KeysBuildTheGuestCountAsTyped) {
    struct Case {
        const char* name;
        QString start;
        QStringList keys;
        QString typed;
        std::int64_t count;
    };
    // A lone zero gives way to the next key, so "0" then "000" reads "000", not "0000". A third
    // "<" on an already empty text changes nothing. The last row reaches 21 digits, more than a
    // 64-bit integer holds: the text stays as typed while the count falls to 0.
    const std::vector<Case> cases = {
        {"zero replaced by a digit", "0", {"5"}, "5", 5},
        {"zero then 000", "0", {"000"}, "000", 0},
        {"digits append", "1", {"2"}, "12", 12},
        {"back to empty", "12", {"<", "<", "<"}, "", 0},
        {"the point does nothing", "3", {"."}, "3", 3},
        {"too long to read", "9", {"9999999999", "9999999999"}, "9" + QString(20, '9'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new popup already shows one guest, so the text is emptied before the row's start value
        // is typed.
        NewTicketState state = popup();
        while (!state.guests().isEmpty()) state.key("<");
        for (QChar ch : c.start) state.key(QString(ch));
        for (const QString& key : c.keys) {
            // Longer strings stand for many presses and are sent digit by digit; "000" is a single
            // key and goes through whole.
            if (key.size() > 3) {
                for (QChar ch : key) state.key(QString(ch));
            } else {
                state.key(key);
            }
        }
        EXPECT_EQ(state.guests(), c.typed);
        EXPECT_EQ(state.guestCount(), c.count);
    }
}

TEST_F(NewTicketStateTest, SeatingSubmitsTheGuestsAndStepsStopAtZero) {
    NewTicketState state = popup(NewTicketRequest{.customer = walkIn(), .tableName = "Bàn 3"});
    EXPECT_FALSE(state.booking());
    EXPECT_EQ(state.guests(), QStringLiteral("1"));
    EXPECT_EQ(state.customerText(), QStringLiteral("Khách lẻ"));
    EXPECT_EQ(state.saveLabel(), QStringLiteral("Arrange table"));
    auto result = state.submit();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->numOfGuest, 1);
    EXPECT_FALSE(result->bookedAt);

    state.bump(-1);
    EXPECT_EQ(state.guests(), QStringLiteral("0"));
    // Stepping may reach 0 but not go below it. Refusing zero guests is left to submit().
    state.bump(-1);
    EXPECT_EQ(state.guests(), QStringLiteral("0"));
    EXPECT_FALSE(state.submit());
    EXPECT_EQ(state.error(), kTicketGuestsError);
    state.key("4");
    EXPECT_TRUE(state.error().isEmpty()) << "a key clears the error";
    // The 4 replaced the zero left by the steps, so the count is 4.
    EXPECT_EQ(state.submit()->numOfGuest, 4);
}

TEST_F(NewTicketStateTest, BookingChecksRunInOrder) {
    struct Case {
        const char* name;
        PickedCustomer customer;
        QDate date;
        QTime time;
        QString guests;
        QString error;
    };
    // Only the first row breaks two rules, an earlier day and the default customer, and the day's
    // message must win. A customer without an id gets the same message as the default one, even
    // though its flag is not set.
    const std::vector<Case> cases = {
        {"past day before walk-in", walkIn(), QDate(2026, 12, 13), QTime(20, 0), "2",
         "The reservation day cannot be before today."},
        {"walk-in customer", walkIn(), QDate(2026, 12, 14), QTime(20, 0), "2",
         "The default customer cannot book a table — pick a specific customer."},
        {"no customer id", PickedCustomer{.customerName = "Lan"}, QDate(2026, 12, 14), QTime(20, 0), "2",
         "The default customer cannot book a table — pick a specific customer."},
        {"no guests", member(), QDate(2026, 12, 14), QTime(20, 0), "0", kTicketGuestsError},
        {"time passed today", member(), QDate(2026, 12, 14), QTime(18, 59), "2",
         "The booking time cannot be in the past."},
        {"later today", member(), QDate(2026, 12, 14), QTime(20, 0), "2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTicketState state = popup(NewTicketRequest{.customer = c.customer});
        // A popup without a booking time opens for seating, so booking has to be switched on for
        // the date and time checks to apply.
        state.setBooking(true);
        state.setDate(c.date);
        state.setTime(c.time);
        while (!state.guests().isEmpty()) state.key("<");
        for (QChar ch : c.guests) state.key(QString(ch));
        const auto result = state.submit();
        EXPECT_EQ(state.error(), c.error);
        EXPECT_EQ(result.has_value(), c.error.isEmpty());
        // Only the last row gets this far, hence the fixed 20:00.
        if (result) {
            EXPECT_EQ(result->bookedAt, DateTime::local(2026, 12, 14, 20, 0));
        }
        state.setBooking(false);
        EXPECT_TRUE(state.error().isEmpty()) << "a tab change clears the error";
    }
}

TEST_F(NewTicketStateTest, OpensAnHourAheadAndEditingKeepsItsMode) {
    // An hour after 23:30 is 00:30 on the next day, so the date has to move along with the time.
    now = *DateTime::local(2026, 12, 14, 23, 30);
    NewTicketState fresh = popup();
    EXPECT_EQ(fresh.dateText(), QStringLiteral("15/12/2026"));
    EXPECT_EQ(fresh.timeText(), QStringLiteral("00:30"));
    EXPECT_EQ(fresh.firstDate(), QDate(2025, 1, 1));
    EXPECT_EQ(fresh.lastDate(), QDate(2028, 1, 1));

    // While editing, the presence of a booking time decides the mode, and setBooking() can no
    // longer change it.
    NewTicketState booked =
        popup(NewTicketRequest{.customer = member(), .bookedAt = DateTime::local(2026, 12, 15, 9, 5), .edit = true,
                               .guests = 3});
    EXPECT_TRUE(booked.booking());
    EXPECT_EQ(booked.title(), QStringLiteral("Table information"));
    EXPECT_EQ(booked.saveLabel(), QStringLiteral("Save"));
    EXPECT_EQ(booked.timeText(), QStringLiteral("09:05"));
    booked.setBooking(false);
    EXPECT_TRUE(booked.booking()) << "no tabs while editing";
    EXPECT_TRUE(booked.submit()->bookedAt);

    // Without a booking time the edit opens as seating, and a stored count of 0 is raised to 1.
    NewTicketState serving = popup(NewTicketRequest{.customer = member(), .edit = true, .guests = 0});
    EXPECT_FALSE(serving.booking());
    EXPECT_EQ(serving.guests(), QStringLiteral("1"));

    Customer created;
    created.customerId = "C9";
    created.customerName = "Minh";
    created.address = "12 Lê Lợi";
    // The id is taken over but the address is not, and the new customer does not count as the
    // default one.
    serving.setNewCustomer(created);
    EXPECT_EQ(serving.customer().customerId, QStringLiteral("C9"));
    EXPECT_FALSE(serving.customer().customerAddress);
    EXPECT_FALSE(serving.customer().isDefault);
}

TEST(SplitEqualStateTest, StartsAtTheGuestsButNeverBelowTwo) {
    struct Case {
        std::int64_t guests;
        int ways;
    };
    for (const Case c : {Case{0, 2}, Case{1, 2}, Case{3, 3}}) {
        SaleDocument order;
        order.numOfGuest = c.guests;
        std::vector<int> built;
        // Records each number of ways the state asks for and returns an equal part of 90000, so
        // two ways give 45000.
        SplitEqualState state(order, [&](const SaleDocument&, int ways) {
            built.push_back(ways);
            SaleDocument share;
            share.amount = Decimal(90000 / ways);
            return share;
        });
        EXPECT_EQ(state.ways(), c.ways);
        EXPECT_EQ(state.canMinus(), c.ways >= 3);
        // From 3 the steps run 4, 3, 2; from 2 they run 3, 2 and the last minus has no effect.
        state.plus();
        state.minus();
        state.minus();
        EXPECT_EQ(state.ways(), 2);
        EXPECT_EQ(built.back(), 2) << "the share follows every change";
        EXPECT_EQ(state.share().amount, Decimal(45000));
    }
}

TEST(TablePickerStateTest, TabsFilterByAreaAndTheChoiceSurvivesATabChange) {
    TablePickRequest request;
    // T3 lies in an area missing from the list below, so no area tab shows it and only the first
    // tab, with all three tables, does.
    request.tables = {DiningTable{.tableId = "T1", .areaId = "A1", .tableName = "Bàn 1"},
                      DiningTable{.tableId = "T2", .areaId = "A2", .tableName = "Sân 1"},
                      DiningTable{.tableId = "T3", .areaId = "A9", .tableName = "Lạc"}};
    request.occupiedIds = {"T2"};
    request.areas = {Area{"A1", "Trong nhà", "1"}, Area{"A2", "Sân vườn", "1"}};
    TablePickerState state(request);
    applyAppLocale(QLocale(QStringLiteral("en")));
    EXPECT_EQ(state.tabs(), (std::vector<QString>{"ALL", "TRONG NHÀ", "SÂN VƯỜN"}));
    // Restored right after the check, since this test has no fixture to do it; a failed EXPECT
    // does not skip this line.
    applyAppLocale(QLocale(QStringLiteral("vi")));
    EXPECT_EQ(state.tablesOf(0).size(), 3u);
    ASSERT_EQ(state.tablesOf(2).size(), 1u);
    EXPECT_EQ(state.tablesOf(2).front().tableId, QStringLiteral("T2"));
    EXPECT_TRUE(state.occupied("T2"));
    EXPECT_FALSE(state.canConfirm());
    state.choose("T1");
    // Tab 2 lists only T2, yet the chosen T1 must stay chosen.
    state.setTab(2);
    EXPECT_EQ(state.tab(), 2);
    ASSERT_TRUE(state.chosen());
    EXPECT_EQ(state.chosen()->tableId, QStringLiteral("T1"));
    // Valid tabs here are 0 to 2; any other index leaves the current tab alone.
    state.setTab(7);
    EXPECT_EQ(state.tab(), 2) << "no such tab";
}

}  // namespace
}  // namespace vyk::test
