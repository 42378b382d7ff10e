/*
 * Builds the service sets that the booking and arranging states need, wired to members a test can
 * change while a state is alive. New orders and cancels pass through two helpers that either throw
 * or hand the engine a callback saving the booking. The lambdas capture the fixture, so a state
 * must not use them after it is gone. SetUp has to run first, as it creates the repository they
 * save to and read from.
 */
#pragma once

// Bookings on a real database and upload queue (stopped), with a fixed clock
// and a queue that can be made to fail.
#include "application/booking/arrange_table_state.h"
#include "application/booking/book_table_state.h"
#include "data/repositories/local_order_repository.h"
#include "l10n/app_localizations.h"
#include "restaurant_fixture.h"

namespace vyk::test {

class BookingStateTest : public RestaurantFixture {
protected:
    void SetUp() override {
        RestaurantFixture::SetUp();
        applyAppLocale(QLocale(QStringLiteral("en")));
        // The 30 seconds matter: a form opening at 19:00 is already in the past until its date or
        // the clock is changed.
        clock = localAt(2026, 12, 14, 19, 0, 30);
        repository = std::make_unique<LocalOrderRepository>(*database, QStringLiteral("X"));
    }

    void TearDown() override {
        // Leaves the same language behind whichever one a test ended on.
        applyAppLocale(QLocale(QStringLiteral("vi")));
        RestaurantFixture::TearDown();
    }

    void queueOrder(SaleDocument& booking) {
        // Thrown before the engine is called, so a failure leaves neither a queue row nor a
        // changed booking in the database.
        if (failQueue) throw std::runtime_error("disk full");
        // The callback holds the booking by reference, so it is valid only during this call.
        engine->enqueueOrder(booking, [&] { repository->save(booking); });
    }
    void queueCancel(SaleDocument& booking) {
        if (failQueue) throw std::runtime_error("disk full");
        engine->enqueueOrderCancel(booking, [&] { repository->save(booking); });
    }

    BookTableState::Services bookServices() {
        return {.clock = [this] { return clock; },
                .newBooking =
                    [this] {
                        SaleDocument booking;
                        // Ids count up from the fixture's counter: the first booking of a test is
                        // 7B1, the next 7B2.
                        booking.id = QStringLiteral("7B%1").arg(++ids);
                        booking.accountId = QStringLiteral("X");
                        booking.accountNo = QStringLiteral("7");
                        booking.locationId = QStringLiteral("L");
                        booking.sessionId = QStringLiteral("0");
                        return booking;
                    },
                .assignCode = [](SaleDocument& booking) -> QCoro::Task<void> {
                    // Completes without suspending, and gives every booking the same code.
                    booking.code = QStringLiteral("DH000123");
                    co_return;
                },
                .enqueue = [this](SaleDocument& booking) { queueOrder(booking); }};
    }

    ArrangeTableState::Services arrangeServices() {
        // Tables, areas and occupied ids are copied from the members at each call, so a test may
        // fill them after creating the state.
        return {.clock = [this] { return clock; },
                .scope = [] { return std::pair(QStringLiteral("X"), QStringLiteral("L")); },
                .waiting = [this](const QString& account, const QString& location, const QDate& first,
                                  const QDate& last) { return repository->waitingBookings(account, location, first, last); },
                .tables = [this] { return tables; },
                .areas = [this] { return areas; },
                .occupied = [this] { return occupied; },
                .enqueueOrder = [this](SaleDocument& booking) { queueOrder(booking); },
                .enqueueCancel = [this](SaleDocument& booking) { queueCancel(booking); }};
    }

    /// A waiting booking stored as the booking dialog stores it.
    void storeBooking(const QString& id, const QString& code, const DateTime& when, const QString& account = "X",
                      const QString& location = "L") {
        SaleDocument booking;
        booking.id = id;
        booking.code = code;
        booking.accountId = account;
        booking.locationId = location;
        booking.customerName = QStringLiteral("Chị Hoa");
        booking.checkinDate = when;
        booking.numOfGuest = 4;
        booking.dispStatus = QStringLiteral("1");
        // Saves directly, without a queue row and regardless of failQueue. The repository is made
        // for the given account, since the member one is bound to X.
        LocalOrderRepository(*database, account).save(booking);
    }

    static QStringList codesOf(const ArrangeTableState& state) {
        QStringList codes;
        // A booking without a code becomes an empty entry, so the list keeps one entry per
        // booking.
        for (const auto& booking : state.bookings()) codes.append(booking.code.value_or(QString()));
        return codes;
    }

    LogLines logged;
    std::unique_ptr<LocalOrderRepository> repository;
    bool failQueue = false;
    std::vector<DiningTable> tables;
    std::vector<Area> areas;
    std::set<QString> occupied;
};

}  // namespace vyk::test
