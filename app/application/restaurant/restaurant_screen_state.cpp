#include "application/restaurant/restaurant_screen_state.h"

#include <exception>
#include <utility>

#include "application/restaurant/kitchen_claims.h"
#include "application/restaurant/kitchen_marks.h"
#include "application/restaurant/order_customer.h"
#include "application/restaurant/restaurant_texts.h"
#include "application/restaurant/save_chain.h"
#include "application/restaurant/table_order_writer.h"
#include "domain/kept_closure.h"
#include "core/sync_error_message.h"
#include "data/sync/sync_events.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "domain/table_order/order_conflict.h"
#include "domain/table_order/table_order_errors.h"
#include "hardware/printer/kitchen_print_service.h"

namespace vyk {

namespace texts = restaurant_texts;

namespace {

const QString kSale = QStringLiteral("sale");

bool isOpen(const SaleDocument& order) {
    return order.dispStatus == QStringLiteral("OPEN");
}

/// An order opened on this screen whose first save has not happened: the
/// store has nothing of it, which says nothing about another terminal.
bool isTableOrderNeverStored(const SaleDocument& order) {
    return order.version == 0;
}

void applyTicket(SaleDocument& order, const NewTicketResult& ticket) {
    putCustomerOnOrder(order, ticket.customer);
    order.numOfGuest = ticket.numOfGuest;
}

}  // namespace

RestaurantScreenState::RestaurantScreenState(Dependencies dependencies, RestaurantHost& host, QObject* parent)
    : QObject(parent), _deps(std::move(dependencies)), _host(host),
      _writer(_deps.writer ? _deps.writer : std::make_shared<TableOrderWriter>()),
      _unsavedMarks(_writer->unsavedMarks()) {
    _writer->attach(this);
    // A Send of the shown order, begun on an earlier visit too, shows.
    connect(_writer.get(), &TableOrderWriter::sendChanged, this, [this](const QString& orderId) {
        if (_order && _order->id == orderId) emit changed();
    });
    _ownWrites->onIdle = [this] {
        if (auto held = std::exchange(_occupiedHeldBack, std::nullopt)) occupiedTablesChanged(*held);
    };
}

RestaurantScreenState::~RestaurantScreenState() {
    _writer->detach(this);
    _ownWrites->onIdle = nullptr;
    *_alive = false;
    for (auto& teardown : _teardown) teardown();
}

std::optional<DateTime> RestaurantScreenState::bookedAtOf(const SaleDocument& order) const {
    if (order.checkinDate && *order.checkinDate > now()) return order.checkinDate;
    return std::nullopt;
}

bool RestaurantScreenState::unsaved() const {
    return _order && _writer->unsaved(_order->id);
}

bool RestaurantScreenState::sending() const {
    return _sending || (_order && sendInFlight(_order->id));
}

bool RestaurantScreenState::sendInFlight(const QString& orderId) const {
    return _writer->sendOf(orderId) != nullptr;
}

bool RestaurantScreenState::servingOrder() const {
    return _order && !bookedAtOf(*_order);
}

std::optional<Decimal> RestaurantScreenState::pendingKitchen() const {
    // What other terminals are printing is theirs.
    if (_order && !_order->kitchenClaims.empty()) {
        const SaleDocument printable = KitchenClaims::printable(*_order, _writer->kitchenClaimTerminal(), now());
        return KitchenPrintService::pendingTotal(&printable);
    }
    return KitchenPrintService::pendingTotal(_order ? &*_order : nullptr);
}

bool RestaurantScreenState::same(std::uint64_t serial) const {
    return _host.isShown() && serial == _serial && _order;
}

void RestaurantScreenState::replaceOrder(std::optional<DiningTable> table, std::optional<SaleDocument> order) {
    _table = std::move(table);
    // The store's copy has no paid intent (it lives outside the JSON): a
    // transfer already paid for this order stays with it.
    if (order && _order && order->id == _order->id && !order->paidQrIntentId) {
        order->paidQrIntentId = _order->paidQrIntentId;
    }
    // Edits not stored yet (an earlier visit's too): on this copy again, saved below.
    bool edited = false;
    if (order) {
        if (std::optional<SaleDocument> kept = _writer->adoptEdits(*order)) {
            keepStoredFields(*order, *kept);
            order = std::move(kept);
            edited = true;
        }
    }
    _order = std::move(order);
    ++_serial;
    // Except the kitchen marks of tickets already printed: they go on
    // whichever copy holds the printed lines, and are stored with it.
    const bool marked = _order && _unsavedMarks->applyTo(*_order);
    emit changed();
    if (marked || edited) persist();  // not awaited: the chain stores it in its turn
}

// ---- saving ----

void RestaurantScreenState::mutate(const std::function<void(SaleDocument&)>& change) {
    if (!_order) return;
    change(*_order);
    emit changed();
    persist();  // not awaited: the chain stores it in its turn
}

QCoro::Task<void> RestaurantScreenState::persist() {
    if (!_order || !isOpen(*_order)) co_return;
    // From here the edit is the writer's: its save runs even when this
    // visit ends first.
    _writer->edit(*_order);
    SaveChain::Step step =
        keepClosureAlive([self = this, alive = _alive, serial = _serial, orderId = _order->id,
                          writer = QPointer<TableOrderWriter>(_writer.get()), ownWrites = _ownWrites,
                          controller = this->controller()]() -> QCoro::Task<void> {
            const OwnWrites::Scope ownWrite = ownWrites->begin();
            const OrderEditsSave save = co_await TableOrderWriter::storeEdits(writer, orderId, controller);
            if (*alive) {
                self->editsSaved(serial, orderId, save);
            } else if (RestaurantScreenState* shown = writer ? writer->screen() : nullptr;
                       shown && save.outcome == OrderEditsSave::Outcome::refused) {
                // The visit went: the screen shown now tells what was not kept.
                shown->editsSaved(shown->orderSerial(), orderId, save);
            }
        });
    auto completion = _writer->chainOf(_order->id)->push(std::move(step));
    co_await SaveChain::wait(std::move(completion));
}

QCoro::Task<void> RestaurantScreenState::waitForSaves() {
    co_await _writer->idle();
}

std::shared_ptr<SaveChain> RestaurantScreenState::orderChain() const {
    return _writer->chainOf(_order ? _order->id : QString());
}

QCoro::Task<void> RestaurantScreenState::persistNow(std::uint64_t serial) {
    // The order was replaced or cleared since: its edits went with it.
    if (serial != _serial || !_order || !isOpen(*_order)) co_return;
    _writer->edit(*_order);
    const auto alive = _alive;
    const QString orderId = _order->id;
    const OwnWrites::Scope ownWrite = _ownWrites->begin();
    const OrderEditsSave save =
        co_await TableOrderWriter::storeEdits(QPointer<TableOrderWriter>(_writer.get()), orderId, controller());
    if (*alive) editsSaved(serial, orderId, save);
}

void RestaurantScreenState::editsSaved(std::uint64_t serial, const QString& orderId, const OrderEditsSave& save) {
    using Outcome = OrderEditsSave::Outcome;
    if (save.outcome == Outcome::refused) {
        // A refusal touches only the order it is about: a waiting save of
        // an order not shown (tried again, or stored before a join) leaves
        // the shown one as it is, and the waiter learns what was not kept.
        if (!_order || _order->id != orderId) {
            if (_host.isShown() && save.dropped) {
                _host.toast(texts::editsNotSavedOn(save.dropped->tableName.value_or(save.dropped->tableId)));
            }
            return;
        }
        adoptConflict(serial, *save.conflict);
        return;
    }
    if (save.outcome != Outcome::stored || serial != _serial || !_order || _order->id != orderId) return;
    // What the store filled in; edits made while it saved stay. A stored
    // version alone shows nowhere: the panel and the screen repaint only
    // when the code or the ids they show came back new.
    const SaleDocument& stored = *save.stored;
    const bool shown = _order->code != stored.code || _order->posToken != stored.posToken ||
                       (stored.remoteId && _order->remoteId != stored.remoteId);
    keepStoredFields(stored, *_order);
    if (shown) emit changed();
}

void RestaurantScreenState::setMapExpanded(bool expanded) {
    if (_mapExpanded == expanded) return;
    _mapExpanded = expanded;
    emit changed();
}

void RestaurantScreenState::markServing() {
    const DateTime at = now();
    mutate([at](SaleDocument& order) { order.checkinDate = at; });
}

// ---- adopting ----

void RestaurantScreenState::adoptCurrent(std::uint64_t serial, const std::optional<SaleDocument>& stored) {
    if (!_host.isShown() || serial != _serial) return;
    if (stored) {
        replaceOrder(_table, stored);
    } else {
        replaceOrder(std::nullopt, std::nullopt);
    }
}

void RestaurantScreenState::clearSelection() {
    replaceOrder(std::nullopt, std::nullopt);
}

void RestaurantScreenState::adoptConflict(std::uint64_t serial, const OrderConflict& conflict) {
    if (!_host.isShown()) return;
    // Refused because of another order (the other table of a join): this
    // one is as it was. A taken table's order is the one to show instead.
    const bool aboutAnother = conflict.kind() != OrderConflictKind::tableTaken && conflict.order() && _order &&
                              serial == _serial && conflict.order()->id != _order->id;
    if (aboutAnother) {
        _host.toast(texts::otherTableChanged(conflict.order()->tableName.value_or(conflict.order()->tableId)));
        return;
    }
    if (conflict.kind() == OrderConflictKind::finalized) {
        if (serial == _serial) clearSelection();
        _host.toast(texts::paidElsewhere());
        return;
    }
    adoptCurrent(serial, conflict.order());
    _host.toast(texts::reloadedLatest());
}

QCoro::Task<RestaurantScreenState::StoredRead> RestaurantScreenState::readStoredOrder(std::uint64_t serial,
                                                                                     QString failure) {
    using Outcome = StoredRead::Outcome;
    const auto alive = _alive;
    const auto chain = orderChain();
    co_await chain->idle();
    if (!*alive || !same(serial)) co_return StoredRead{};
    const std::uint64_t pushed = chain->pushed();
    const auto controller = this->controller();
    std::optional<SaleDocument> stored;
    try {
        stored = co_await controller->current(*_order);
    } catch (const std::exception& error) {
        log::warn(kSale, failure, describeError(error));
        co_return StoredRead{Outcome::failed};
    }
    if (!*alive || !same(serial)) co_return StoredRead{};
    // What it read may be older than the queued edit's save.
    if (chain->pushed() != pushed) co_return StoredRead{Outcome::overtaken};
    co_return StoredRead{Outcome::read, std::move(stored)};
}

QCoro::Task<bool> RestaurantScreenState::refreshOrderFromStore() {
    using Outcome = StoredRead::Outcome;
    if (!_order) co_return false;
    const auto alive = _alive;
    // An edit queued while the store is read is newer than what the read
    // brings: read again once that edit is stored.
    constexpr int kReads = 3;
    const QString failure = QStringLiteral("table order reload failed");
    std::uint64_t serial = _serial;
    for (int read = 0; read < kReads; ++read) {
        const StoredRead got = co_await readStoredOrder(serial, failure);
        if (!*alive) co_return false;
        if (got.outcome == Outcome::moved) co_return false;
        if (got.outcome == Outcome::failed) co_return same(serial);
        if (got.outcome == Outcome::overtaken) continue;
        const std::optional<SaleDocument>& stored = got.stored;
        if (!stored) {
            // Opened here and not stored yet: there is nothing to reload.
            if (isTableOrderNeverStored(*_order)) co_return true;
            adoptCurrent(serial, std::nullopt);
            _host.toast(texts::paidElsewhere());
            co_return false;
        }
        if (stored->id != _order->id || stored->version != _order->version) {
            // A save of ours stored without an answer is no other terminal's
            // change: the edits made since go on it, stored before the read
            // again.
            const bool ours = stored->id == _order->id && _writer->storedByUnanswered(*stored);
            adoptCurrent(serial, stored);
            if (ours) {
                serial = _serial;
                continue;
            }
            _host.toast(texts::reloadedLatest());
        }
        co_return _order.has_value();
    }
    // Still being edited: the queued saves meet any newer version themselves.
    co_return same(serial);
}

bool RestaurantScreenState::canLiveRefresh() const {
    return _order && isOpen(*_order) && !_sending && !unsaved() && !_pointerDown && _host.isTopRoute();
}

void RestaurantScreenState::tick() {
    if (_pointerDown) {
        _pointerDown = false;
        return;
    }
    refreshQuietly();
}

QCoro::Task<void> RestaurantScreenState::refreshQuietly() {
    if (!_order || _refreshing || !canLiveRefresh()) co_return;
    _refreshing = true;
    const auto alive = _alive;
    const std::uint64_t serial = _serial;
    try {
        const auto chain = orderChain();
        co_await chain->idle();
        const std::uint64_t pushed = chain->pushed();
        if (*alive && same(serial) && canLiveRefresh()) {
            const auto controller = this->controller();
            const std::optional<SaleDocument> stored = co_await controller->current(*_order);
            if (*alive && same(serial) && chain->pushed() == pushed && canLiveRefresh() && stored &&
                stored->id == _order->id && stored->version != _order->version) {
                adoptCurrent(serial, stored);
            }
        }
    } catch (...) {
        // The quiet refresh never reports.
    }
    if (*alive) _refreshing = false;
}

void RestaurantScreenState::occupiedTablesChanged(const std::set<QString>& occupied) {
    // The set may come from a write of this screen still on its way (the
    // database tells before the write returns): judge it once that write's
    // result is applied, never as another terminal's change.
    if (_ownWrites->busy()) {
        _occupiedHeldBack = occupied;
        _ownWrites->hold();
        return;
    }
    if (_order && !occupied.contains(_order->tableId)) reloadIfLeftElsewhere(_serial);
}

QCoro::Task<void> RestaurantScreenState::reloadIfLeftElsewhere(std::uint64_t serial) {
    // A table opened here and not stored yet is in no occupied set.
    if (!_order || !isOpen(*_order) || isTableOrderNeverStored(*_order)) co_return;
    const auto alive = _alive;
    const QString failure = QStringLiteral("table order reload after table freed failed");
    const StoredRead got = co_await readStoredOrder(serial, failure);
    // An edit queued while it read is left to that edit's own save, whose
    // answer tells whether the order is still there.
    if (!*alive || got.outcome != StoredRead::Outcome::read) co_return;
    if (!got.stored) {
        // A payment whose dialogs are open says itself what became of it.
        const bool paying = _payingOrderId == _order->id;
        _leftWhilePaying = _leftWhilePaying || paying;
        clearSelection();
        if (!paying) _host.toast(texts::paidElsewhere());
    } else if (got.stored->id != _order->id || got.stored->version != _order->version) {
        adoptCurrent(serial, got.stored);
    }
}

QCoro::Task<void> RestaurantScreenState::selectTable(DiningTable table, QString areaName,
                                                     std::optional<NewTicketResult> ticket) {
    const auto alive = _alive;
    co_await orderChain()->idle();
    if (!*alive) co_return;
    if (unsaved()) {
        co_await persist();
        if (!*alive) co_return;
        if (unsaved()) {
            // The edits would be dropped with the old order: stay on it.
            _host.toast(texts::notSavedYet());
            co_return;
        }
    }
    const auto controller = this->controller();
    OwnWrites::Scope ownWrite;
    SaleDocument order;
    try {
        order = co_await controller->loadOrCreate(table, areaName);
    } catch (const LanServerUnreachable& error) {
        log::warn(log::tag::lan, QStringLiteral("open table: LAN server unreachable"), error.causeText());
        if (*alive) _host.toast(texts::lanUnreachable(error.host()));
        co_return;
    }
    if (!*alive) co_return;
    // A ticket opens a new order; an order stored meanwhile is shown as stored.
    if (ticket && order.version == 0) {
        applyTicket(order, *ticket);
        order.checkinDate = ticket->bookedAt ? ticket->bookedAt : std::optional(now());
        std::optional<OrderConflict> conflict;
        ownWrite = _ownWrites->begin();
        try {
            order = co_await controller->save(order);
        } catch (const LanServerUnreachable& error) {
            log::warn(log::tag::lan, QStringLiteral("new table order: LAN server unreachable"), error.causeText());
            if (*alive) _host.toast(texts::lanUnreachable(error.host()));
            co_return;
        } catch (const OrderConflict& refused) {
            conflict = refused;
        }
        if (!*alive) co_return;
        if (conflict) {
            log::warn(kSale, QStringLiteral("table order conflict on open"), conflict->text());
            if (!conflict->order() || !_host.isShown()) co_return;
            order = *conflict->order();
            _host.toast(texts::reloadedLatest());
        }
    }
    if (!_host.isShown()) co_return;
    _unlockedOrderId.reset();
    _unlockedLineIds.clear();
    _mapExpanded = false;
    replaceOrder(table, std::move(order));
}

void RestaurantScreenState::editTicket(const NewTicketResult& ticket) {
    if (!_order) return;
    const bool booked = bookedAtOf(*_order).has_value();
    const DateTime at = now();
    mutate([&](SaleDocument& order) {
        applyTicket(order, ticket);
        if (booked) order.checkinDate = ticket.bookedAt ? ticket.bookedAt : std::optional(at);
    });
}

void RestaurantScreenState::orderCodeAdopted(const OrderCodeAdopted& event) {
    if (!_order || _order->id != event.entityId) return;
    _order->remoteId = event.remoteId;
    if (event.code && !event.code->isEmpty()) _order->code = event.code;
    emit changed();
}

void RestaurantScreenState::syncRejected(const SyncRejected& event) {
    if (event.syncType != QStringLiteral("OrderCancel") || !_host.isShown()) return;
    const QString code = event.orderCode.value_or(event.entityId);
    _host.showMessage(texts::orderNotCancelledTitle(),
                      texts::orderNotCancelled(code, syncErrorMessage(std::optional(event.message))));
}

}  // namespace vyk
