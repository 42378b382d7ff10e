/*
 * Connects the two booking states to the provider container by filling their Services with
 * functions. These read the providers when they are called, not when they are made, so a later
 * sign-in, shift or table list is picked up. A new booking takes its identity from the session and
 * the shift, while storing goes through the sync engine, which is given the repository's save as a
 * callback. A missing engine or repository is reported by throwing, which the states catch and
 * turn into an error text.
 */
#include "application/booking/arrange_table_state.h"
#include "application/booking/book_table_state.h"
#include "application/container/provider_container.h"
#include "application/providers/code_providers.h"
#include "application/providers/restaurant_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/sync_providers.h"
#include "core/session.h"
#include "data/sync/sync_engine.h"
#include "domain/ids.h"
#include "domain/repository/order_repository.h"
#include "domain/shift/work_session.h"

namespace vyk {

BookTableState::Services BookTableState::servicesFrom(ProviderContainer& container) {
    // The functions below hold this bare pointer, so the container must outlive the Services and
    // their copies.
    ProviderContainer* c = &container;
    return Services{
        .clock = &DateTime::now,
        .newBooking =
            [c] {
                const auto& session = c->read(sessionProvider).state();
                SaleDocument booking;
                // Signed out, the id is made from an empty account number and the session fields
                // stay unset.
                booking.id = genNextId(session ? session->accountNo : QString());
                if (session) {
                    booking.accountId = session->accountId;
                    booking.accountNo = session->accountNo;
                    booking.locationId = session->locationId;
                    booking.storeId = session->storeId;
                    booking.updUser = session->username;
                    booking.invoiceFullName = session->fullName.isEmpty() ? session->username : session->fullName;
                }
                // "0" stays when the shift has not been delivered, when there is none, or when its
                // id is empty.
                booking.sessionId = QStringLiteral("0");
                if (const auto* shift = c->read(currentWorkSessionProvider).valueOrNull()) {
                    if (*shift && !(*shift)->id.isEmpty()) booking.sessionId = (*shift)->id;
                }
                return booking;
            },
        .assignCode = [c](SaleDocument& booking) -> QCoro::Task<void> { co_await assignOrderCode(*c, booking); },
        .enqueue =
            [c](SaleDocument& booking) {
                auto engine = c->read(syncEngineProvider);
                auto orders = c->read(orderRepositoryProvider);
                if (!engine || !orders) throw std::runtime_error("the upload queue is not ready");
                // The callback captures locals by reference and is therefore valid only during
                // this call.
                engine->enqueueOrder(booking, [&] { orders->save(booking); });
            },
    };
}

namespace {
// Tables not delivered yet give an empty list, which openPicker() answers with the no-free-table
// message.
template <typename T>
T bookingSourceValue(const AsyncState<T>& state) {
    // A source that has not delivered yet counts as empty.
    return state.value ? *state.value : T{};
}
}  // namespace

ArrangeTableState::Services ArrangeTableState::servicesFrom(ProviderContainer& container) {
    ProviderContainer* c = &container;
    // Makes both storing functions from one body. They save the document alike and differ in
    // whether an order or a cancellation is queued.
    auto enqueueWith = [c](bool cancel) {
        return [c, cancel](SaleDocument& booking) {
            auto engine = c->read(syncEngineProvider);
            auto orders = c->read(orderRepositoryProvider);
            if (!engine || !orders) throw std::runtime_error("the upload queue is not ready");
            if (cancel) engine->enqueueOrderCancel(booking, [&] { orders->save(booking); });
            else engine->enqueueOrder(booking, [&] { orders->save(booking); });
        };
    };
    return Services{
        .clock = &DateTime::now,
        .scope =
            [c] {
                const auto& session = c->read(sessionProvider).state();
                // The empty account id of a signed-out session makes search() skip the query.
                return session ? std::pair(session->accountId, session->locationId) : std::pair(QString(), QString());
            },
        .waiting =
            [c](const QString& account, const QString& location, const QDate& first, const QDate& last) {
                return c->read(orderRepositoryProvider)->waitingBookings(account, location, first, last);
            },
        .tables = [c] { return bookingSourceValue(c->read(tablesProvider)); },
        .areas = [c] { return bookingSourceValue(c->read(areasProvider)); },
        .occupied = [c] { return bookingSourceValue(c->read(occupiedTablesProvider)); },
        .enqueueOrder = enqueueWith(false),
        .enqueueCancel = enqueueWith(true),
    };
}

}  // namespace vyk
