// Booking a table and arranging bookings: the forms' decisions.
#include "booking_fixture.h"

namespace vyk::test {
namespace {

// One form goes through all the cases, each change curing the previous refusal. That pins the
// order of the checks: customer, then guests, then time.
TEST_F(BookingStateTest, TheFormRefusesInOrderAndKeepsTheGuestsInRange) {
    BookTableState form(bookServices());
    // The clock stands at 19:00:30; the form drops the seconds.
    EXPECT_EQ(form.time(), QTime(19, 0));
    // Cleared so that the second case meets an empty guest field, which must be refused just like
    // 0.
    form.setGuestsText(QString());
    struct Case {
        std::function<void()> change;
        const char* error;
    };
    // The changes add up from row to row. An empty PickedCustomer counts as a choice, the walk-in
    // customer, so it gets past the first check. The last row has a customer and 2 guests and
    // fails only because 19:00 is before 19:00:30.
    const std::vector<Case> cases = {
        {[] {}, "No customer selected for the booking."},
        {[&] { form.setCustomer(PickedCustomer{}); }, "The number of guests must be at least 1."},
        {[&] { form.setGuestsText(QStringLiteral("0")); }, "The number of guests must be at least 1."},
        {[&] { form.setGuestsText(QStringLiteral("2")); }, "The booking time cannot be in the past."},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_FALSE(*awaitTask(form.book()).value);
        EXPECT_EQ(form.error(), QString::fromUtf8(c.error));
    }
    // Refusals happen before anything is queued.
    EXPECT_TRUE(rows().empty());

    // The buttons stop at both ends: 999 plus one stays 999, and 1 minus one stays 1. An empty
    // field counts as 0, so one step up gives 1.
    form.setGuestsText(QStringLiteral("999"));
    form.bumpGuests(+1);
    EXPECT_EQ(form.guestsText(), QStringLiteral("999"));
    form.setGuestsText(QStringLiteral("1"));
    form.bumpGuests(-1);
    EXPECT_EQ(form.guestsText(), QStringLiteral("1"));
    form.setGuestsText(QString());
    form.bumpGuests(+1);
    EXPECT_EQ(form.guestsText(), QStringLiteral("1"));
}

TEST_F(BookingStateTest, AWalkInBookingForTomorrowIsStoredAndQueuedInOneStep) {
    BookTableState form(bookServices());
    form.setCustomer(PickedCustomer{});
    form.setDate(QDate(2026, 12, 15));
    form.setTime(QTime(19, 0));
    form.setGuestsText(QStringLiteral("4"));
    ASSERT_TRUE(*awaitTask(form.book()).value);
    // The code comes from the assignCode service and the customer's name from the fallback for a
    // walk-in.
    EXPECT_EQ(form.successMessage(),
              QStringLiteral("Table booked: DH000123 for Walk-in customer — 4 guests, 15/12/2026 19:00"));
    const auto booking = stored(QStringLiteral("7B1"));
    ASSERT_TRUE(booking);
    EXPECT_EQ(booking->dispStatus, QStringLiteral("1"));
    // A new booking holds no table; it gets one later, through arranging.
    EXPECT_TRUE(booking->tableId.isEmpty());
    EXPECT_EQ(booking->numOfGuest, 4);
    EXPECT_EQ(*booking->checkinDate, *DateTime::local(2026, 12, 15, 19, 0));
    // The order and its upload row share the id, so both came out of the single enqueue.
    EXPECT_EQ(rowOf(SyncType::kOrder, QStringLiteral("7B1")).syncType, SyncType::kOrder);
}

TEST_F(BookingStateTest, AFailingQueueKeepsTheFormOpenWithTheErrorLine) {
    failQueue = true;
    BookTableState form(bookServices());
    form.setCustomer(PickedCustomer{.customerId = QStringLiteral("C1"), .customerName = QStringLiteral("Anh Minh")});
    // Tomorrow's date gets the form past the time check, so the failure can only come from the
    // queue.
    form.setDate(QDate(2026, 12, 15));
    EXPECT_FALSE(*awaitTask(form.book()).value);
    EXPECT_EQ(form.error(), QStringLiteral("Could not save the booking: disk full"));
    // The saving flag must be cleared after a failure too, or the form would stay busy and could
    // not be tried again.
    EXPECT_FALSE(form.saving());
    EXPECT_TRUE(rows().empty());
}

TEST_F(BookingStateTest, ArrangingListsTheStoresWaitingBookingsOfTheRangeOnly) {
    // The times sit on the edges of the day: 00:00 and 23:59 on the 14th belong to the range,
    // 00:00 on the 15th does not. B4 differs only by store and B5 only by account from what the
    // search accepts.
    storeBooking(QStringLiteral("B1"), QStringLiteral("DH0001"), localAt(2026, 12, 14, 20, 0));
    storeBooking(QStringLiteral("B2"), QStringLiteral("DH0002"), localAt(2026, 12, 14, 23, 59));
    storeBooking(QStringLiteral("B0"), QStringLiteral("DH0000"), localAt(2026, 12, 14, 0, 0));
    storeBooking(QStringLiteral("B3"), QStringLiteral("DH0003"), localAt(2026, 12, 15, 0, 0));
    storeBooking(QStringLiteral("B4"), QStringLiteral("DH0004"), localAt(2026, 12, 14, 12, 0), "X", "M");
    storeBooking(QStringLiteral("B5"), QStringLiteral("DH0005"), localAt(2026, 12, 14, 12, 0), "Y", "L");
    storeBooking(QStringLiteral("B6"), QStringLiteral("DH0006"), localAt(2026, 12, 14, 13, 0));
    // Only the payload is damaged. The row's other columns still match the search, so it is found
    // and then fails on reading, which must not lose the remaining rows.
    database->rawUpdate(QStringLiteral("UPDATE orders SET payload = '{broken' WHERE order_id = 'B6'"), {},
                        {QStringLiteral("orders")});

    ArrangeTableState arranging(arrangeServices());
    EXPECT_TRUE(arranging.loading());
    arranging.search();
    EXPECT_FALSE(arranging.loading());
    EXPECT_TRUE(arranging.listError().isEmpty());
    // The earliest booking comes first, although B0 was stored after the other two.
    EXPECT_EQ(codesOf(arranging), (QStringList{"DH0000", "DH0001", "DH0002"}))
        << "another store's, another account's and tomorrow's are absent; the broken row is skipped";
    EXPECT_TRUE(logged.has(QStringLiteral("warn db: booking payload unreadable")));

    // Spaces around the text and its letter case are ignored, but the filter waits for the next
    // search.
    arranging.setSearchText(QStringLiteral(" dh0002 "));
    EXPECT_EQ(codesOf(arranging).size(), 3) << "typing alone does not reload";
    // B1 is selected while still listed; the search then filters it out, and a selection left
    // behind would let an action hit a booking that is no longer shown.
    arranging.select(QStringLiteral("B1"));
    arranging.search();
    EXPECT_EQ(codesOf(arranging), QStringList{"DH0002"});
    EXPECT_FALSE(arranging.selectedId()) << "the selection goes with its row";

    arranging.setSearchText(QString());
    // Both ends of the range are inclusive, so 15 to 15 finds the booking at midnight.
    arranging.setTo(QDate(2026, 12, 15));
    arranging.setFrom(QDate(2026, 12, 15));
    arranging.search();
    EXPECT_EQ(codesOf(arranging), QStringList{"DH0003"});
    arranging.setTo(QDate(2026, 12, 14));
    arranging.search();
    EXPECT_TRUE(arranging.bookings().empty()) << "From after To lists nothing";
}

TEST_F(BookingStateTest, ArrangingGivesAFreeTableOfAKnownAreaAndFailuresKeepTheDialog) {
    storeBooking(QStringLiteral("B1"), QStringLiteral("DH0001"), localAt(2026, 12, 14, 20, 0));
    ArrangeTableState arranging(arrangeServices());
    arranging.search();
    // The selection is checked before the tables: the first message asks for a booking even though
    // no table exists yet either.
    EXPECT_FALSE(arranging.openPicker());
    EXPECT_EQ(arranging.message(), QStringLiteral("Please choose a booking to arrange."));
    arranging.select(QStringLiteral("B1"));
    EXPECT_FALSE(arranging.openPicker());
    EXPECT_EQ(arranging.message(), QStringLiteral("No free table left to arrange.")) << "no source delivered yet";

    // Filled after the state was created, which works because the picker asks the services when it
    // opens. T1 is occupied and T9 names the unknown area Z, so only T2 remains.
    areas = {Area{QStringLiteral("A1"), QStringLiteral("Tầng 2")}};
    tables = {DiningTable{QStringLiteral("T1"), QStringLiteral("A1"), QStringLiteral("Bàn 16")},
              DiningTable{QStringLiteral("T2"), QStringLiteral("A1"), QStringLiteral("Bàn 17")},
              DiningTable{QStringLiteral("T9"), QStringLiteral("Z"), QStringLiteral("Bàn lạc")}};
    occupied = {QStringLiteral("T1")};
    auto picker = arranging.openPicker();
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->visibleTables().size(), 1u) << "occupied and area-less tables are not offered";
    picker->chooseTable(picker->visibleTables().front());

    failQueue = true;
    EXPECT_FALSE(arranging.arrange(*picker->chosenTable(), picker->chosenAreaName()));
    EXPECT_EQ(arranging.actionError(), QStringLiteral("Could not arrange the booking: disk full"));
    EXPECT_TRUE(logged.has(QStringLiteral("warn ui: booking arrange failed")));
    // The stored booking is still waiting, so the failed attempt changed nothing in the database.
    EXPECT_EQ(stored(QStringLiteral("B1"))->dispStatus, QStringLiteral("1"));

    failQueue = false;
    // Succeeds with the same picker and without selecting again, which shows that a failure keeps
    // both the chosen table and the selection.
    ASSERT_TRUE(arranging.arrange(*picker->chosenTable(), picker->chosenAreaName()));
    EXPECT_EQ(arranging.message(), QStringLiteral("Booking DH0001 arranged at Bàn 17"));
    const auto booking = stored(QStringLiteral("B1"));
    EXPECT_EQ(booking->dispStatus, QStringLiteral("2"));
    EXPECT_EQ(booking->tableName.value_or(QString()), QStringLiteral("Bàn 17"));
    EXPECT_EQ(booking->areaName.value_or(QString()), QStringLiteral("Tầng 2"));
    // With status 2 the booking no longer counts as waiting, so a fresh search does not return it.
    arranging.search();
    EXPECT_TRUE(arranging.bookings().empty());
}

TEST_F(BookingStateTest, CancellingKeepsTheDialogAndAFailureShowsTheErrorLine) {
    storeBooking(QStringLiteral("B2"), QStringLiteral("DH0002"), localAt(2026, 12, 14, 21, 0));
    ArrangeTableState arranging(arrangeServices());
    arranging.search();
    // Without a selection there is no question to ask, only a message.
    EXPECT_FALSE(arranging.cancelQuestion());
    EXPECT_EQ(arranging.message(), QStringLiteral("Please choose a booking to cancel."));
    arranging.select(QStringLiteral("B2"));
    EXPECT_EQ(arranging.cancelQuestion(), QStringLiteral("Cancel booking DH0002 for Chị Hoa?"));

    failQueue = true;
    EXPECT_FALSE(arranging.cancelSelected());
    EXPECT_EQ(arranging.actionError(), QStringLiteral("Could not cancel the booking: disk full"));
    EXPECT_TRUE(logged.has(QStringLiteral("warn ui: booking cancel failed")));
    // The row stays listed and selected after the failure, so the cancel below can be repeated
    // directly.
    EXPECT_EQ(arranging.bookings().size(), 1u);

    failQueue = false;
    ASSERT_TRUE(arranging.cancelSelected());
    // The list is already empty without another search: a successful cancel updates it and also
    // clears the earlier error.
    EXPECT_TRUE(arranging.bookings().empty());
    EXPECT_TRUE(arranging.actionError().isEmpty());
    EXPECT_EQ(arranging.message(), QStringLiteral("Booking DH0002 cancelled"));
    // The cancelled booking stays in the database under its new status, and the upload queue holds
    // a cancel row for it.
    EXPECT_EQ(stored(QStringLiteral("B2"))->dispStatus, QStringLiteral("7"));
    EXPECT_EQ(rowOf(SyncType::kOrderCancel, QStringLiteral("B2")).syncType, SyncType::kOrderCancel);
}

}  // namespace
}  // namespace vyk::test
