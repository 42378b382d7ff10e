// RestaurantScreenState: cancelling an order and moving, merging and splitting tables.

#include "application/restaurant/restaurant_screen_state.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QScopeGuard>

#include "application/restaurant/kitchen_marks.h"
#include "application/restaurant/kitchen_marks_saver.h"
#include "application/restaurant/restaurant_texts.h"
#include "application/restaurant/save_chain.h"
#include "application/restaurant/table_order_writer.h"
#include "domain/exception_text.h"
#include "domain/kept_closure.h"
#include "domain/log.h"
#include "domain/table_order/order_conflict.h"
#include "domain/table_order/table_order_errors.h"

namespace vyk {

namespace texts = restaurant_texts;

namespace {

const QString kTablesLog = QStringLiteral("sale");

bool anySentToKitchen(const SaleDocument& order) {
    return std::any_of(order.details.begin(), order.details.end(),
                       [](const SaleLine& line) { return line.printedQuantity > Decimal(); });
}

/// What the print of a cancellation told the kitchen, as marks on the order
/// it was printed from (`read`): each sent line whose cancellation printed
/// is held there no more, and the earlier cancellations printed leave.
/// `printed` is the cancelling copy once printed. None when nothing printed.
std::shared_ptr<const KitchenMarks> cancellationsPrinted(const SaleDocument& read, const SaleDocument& printed) {
    const auto stillPending = [&printed](const QString& id) { return holdsLine(printed.kitchenCancelled, id); };
    KitchenMarks marks{read, read};
    bool any = false;
    for (SaleLine& line : marks.printed.details) {
        if (line.printedQuantity <= Decimal() || stillPending(line.id)) continue;
        line.printedQuantity = Decimal();
        line.kitchenPrinted.clear();
        any = true;
    }
    const auto cancelled = [&](const SaleLine& entry) { return !stillPending(entry.id); };
    any = std::erase_if(marks.printed.kitchenCancelled, cancelled) > 0 || any;
    if (!any) return nullptr;
    return std::make_shared<const KitchenMarks>(std::move(marks));
}

}  // namespace

// ---- cancelling ----

QCoro::Task<bool> RestaurantScreenState::passTableOrderGate(TableOrderEditAccess access, QString orderId,
                                                            QString deniedText) {
    const auto alive = _alive;
    const StoreDeleteRules rules = _deps.deleteRules();
    switch (access) {
        case TableOrderEditAccess::allowed:
            co_return true;
        case TableOrderEditAccess::needsPassword: {
            if (_unlockedOrderId == orderId) co_return true;
            std::function<bool(const QString&)> check = [rules](const QString& typed) {
                return rules.matchesPayingInvoicePassword(typed);
            };
            const bool accepted = co_await _host.unlock(check);
            if (!*alive) co_return false;
            if (accepted) _unlockedOrderId = orderId;
            co_return accepted&& _host.isShown();
        }
        case TableOrderEditAccess::needsOrderPassword: {
            std::function<bool(const QString&)> check = [rules](const QString& typed) {
                return rules.matchesSellDeleteOrderPassword(typed);
            };
            const bool accepted = co_await _host.unlock(check);
            co_return *alive&& accepted&& _host.isShown();
        }
        case TableOrderEditAccess::denied:
            break;
    }
    _host.toast(rules.known ? deniedText : deleteRulesUnknownText());
    co_return false;
}

QCoro::Task<void> RestaurantScreenState::cancelOrder() {
    if (!_order) co_return;
    const auto alive = _alive;
    // Pressed for this order: a wait that ends on another cancels nothing.
    const QString pressedFor = _order->id;
    const bool voidAllowed = co_await _host.ensureCounterAction(QStringLiteral("counter.void_draft"));
    if (!voidAllowed || !*alive || !_order || _order->id != pressedFor) co_return;
    // A ticket of the order still printing: the verdict and the
    // cancellation see what it sent, once its marks are stored. Cancel
    // pressed again meanwhile is the same cancellation.
    if (_writer->sendOf(pressedFor)) {
        if (_cancelWaitsForSend) co_return;
        _cancelWaitsForSend = true;
        const auto waitEnds = qScopeGuard([this, alive] {
            if (*alive) _cancelWaitsForSend = false;
        });
        co_await waitForSend();
        if (!*alive || !_order || _order->id != pressedFor) co_return;
        const bool read = co_await refreshOrderFromStore();
        if (!read || !*alive) co_return;
    }
    const std::uint64_t serial = _serial;
    const LookupViewer viewer = _deps.viewer();
    const auto accessTo = [this, &viewer](const SaleDocument& order) {
        return cancelTableOrderAccess(viewer, anySentToKitchen(order), _deps.deleteRules(), isProvisionalPrinted(order),
                                      _deps.canVoidOrder());
    };
    const TableOrderEditAccess access = accessTo(*_order);
    const QString denied = !viewer.userType.isEmpty() ? texts::notAuthorized() : texts::voidNeedsManager();
    const bool passed = co_await passTableOrderGate(access, _order->id, denied);
    if (!passed || !*alive || !same(serial)) co_return;
    const bool confirmed = co_await _host.confirm(texts::cancelTitle(), texts::no(), texts::cancelOrder());
    if (!confirmed || !*alive || !same(serial)) co_return;
    // Edits whose save failed are stored first: the order removed is the
    // order as stored.
    if (unsaved()) {
        co_await persist();
        if (!*alive) co_return;
    }
    co_await waitForSend();
    if (!*alive || !_order || _order->id != pressedFor) co_return;
    const bool ready = co_await refreshOrderFromStore();
    if (!ready || !*alive) co_return;
    // Sent meanwhile by another terminal: the stricter verdict holds.
    const TableOrderEditAccess accessNow = accessTo(*_order);
    if (accessNow != access && accessNow != TableOrderEditAccess::allowed) {
        const bool passedNow = co_await passTableOrderGate(accessNow, _order->id, denied);
        if (!passedNow || !*alive || !_order) co_return;
    }
    const std::uint64_t current = _serial;
    const QString orderId = _order->id;
    const auto controller = this->controller();
    // What records the cancellations printed once the screen went.
    const KitchenMarksSaver saver = _writer->saver(controller, _deps.occupiedTables);
    const auto unsavedMarks = _unsavedMarks;

    // In the order's queue: the writes queued before it (a ticket's marks,
    // a retry) are stored first, and none runs beside it.
    auto removal = std::make_shared<Removal>();
    SaveChain::Step step = keepClosureAlive([self = this, alive, current, controller, removal]() -> QCoro::Task<void> {
        // Checked in its turn: the order shown may have changed meanwhile.
        if (!*alive || !self->same(current)) co_return;
        co_await self->removeShownOrder(controller, removal);
    });
    const OwnWrites::Scope ownWrite = _ownWrites->begin();
    co_await SaveChain::wait(_writer->chainOf(orderId)->push(std::move(step)));
    if (!removal->ran) co_return;
    if (*alive && removal->printMessage && _host.isShown()) _host.toast(*removal->printMessage);
    if (removal->printFailure) {
        if (*alive) std::rethrow_exception(removal->printFailure);
        co_return;
    }
    if (!removal->failure) {
        if (*alive && _host.isShown() && current == _serial) clearSelection();
        co_return;
    }
    // Not removed: the cancellations the kitchen got are recorded on the
    // order, so that the next press does not print them again.
    if (removal->printed) unsavedMarks->add(removal->printed);
    if (*alive) tellNotCancelled(current, removal->failure);
    if (removal->printed) co_await saver.store(removal->printed);
}

QCoro::Task<void> RestaurantScreenState::removeShownOrder(std::shared_ptr<RestaurantController> controller,
                                                          std::shared_ptr<Removal> removal) {
    removal->ran = true;
    const auto alive = _alive;
    // The cancellations print from a copy: the order stays as it is until
    // the store removed it.
    const SaleDocument read = *_order;
    SaleDocument cancelling = read;
    if (anySentToKitchen(read) || !read.kitchenCancelled.empty()) {
        for (const SaleLine& line : read.details) {
            if (line.printedQuantity > Decimal()) cancelling.kitchenCancelled.push_back(line);
        }
        cancelling.details.clear();
        _sending = true;
        emit changed();
        try {
            const std::pair<QString, bool> printed = co_await printKitchenChanges(cancelling);
            removal->printMessage = printed.first;
        } catch (...) {
            removal->printFailure = std::current_exception();
        }
        if (*alive) {
            _sending = false;
            emit changed();
        }
        if (removal->printFailure) co_return;
        removal->printed = cancellationsPrinted(read, cancelling);
    }
    try {
        co_await controller->cancel(cancelling);
    } catch (...) {
        removal->failure = std::current_exception();
    }
}

void RestaurantScreenState::tellNotCancelled(std::uint64_t serial, std::exception_ptr failure) {
    QString reason;
    try {
        std::rethrow_exception(failure);
    } catch (const OrderConflict& refused) {
        // Paid or changed on another terminal meanwhile: shown as stored.
        log::warn(kTablesLog, QStringLiteral("table order conflict on cancel"), refused.text());
        adoptConflict(serial, refused);
        return;
    } catch (const LanServerUnreachable& error) {
        log::warn(log::tag::lan, QStringLiteral("table order cancel: LAN server unreachable"), error.causeText());
        reason = texts::lanUnreachable(error.host());
    } catch (const std::exception& error) {
        log::warn(kTablesLog, QStringLiteral("table order cancel not stored"), describeError(error));
        reason = describeError(error);
    }
    if (_host.isShown()) _host.toast(texts::cancelNotStored(reason));
}

// ---- tables ----

bool RestaurantScreenState::selectable(const DiningTable& table, const std::optional<QString>& currentTableId,
                                       const std::optional<QString>& excludeTableId, bool allowOccupied,
                                       bool occupiedOnly, const std::set<QString>& occupied) {
    if (currentTableId && table.tableId == *currentTableId) return false;
    if (excludeTableId && table.tableId == *excludeTableId) return false;
    const bool isOccupied = occupied.contains(table.tableId);
    if (occupiedOnly) return isOccupied;
    return allowOccupied || !isOccupied;
}

QCoro::Task<std::optional<RestaurantScreenState::PickedTable>> RestaurantScreenState::pickTable(
    QString title, QString confirmLabel, bool allowOccupied, std::optional<QString> excludeTableId, bool occupiedOnly) {
    const std::vector<DiningTable> tables = _deps.tables();
    const std::vector<Area> areas = _deps.areas();
    const std::set<QString> occupied = _deps.occupiedTables();
    const std::optional<QString> current = _table ? std::optional(_table->tableId) : std::nullopt;
    TablePickRequest request{.title = title, .confirmLabel = confirmLabel, .tables = {}, .occupiedIds = {}};
    for (const auto& table : tables) {
        if (selectable(table, current, excludeTableId, allowOccupied, occupiedOnly, occupied)) {
            request.tables.push_back(table);
        }
    }
    request.occupiedIds.assign(occupied.begin(), occupied.end());
    request.areas = areas;
    if (request.tables.empty()) {
        _host.toast(texts::noSuitableTable());
        co_return std::nullopt;
    }
    const std::optional<DiningTable> chosen = co_await _host.pickTable(std::move(request));
    if (!chosen) co_return std::nullopt;
    QString areaName;
    for (const auto& area : areas) {
        if (area.areaId == chosen->areaId) {
            areaName = area.areaName;
            break;
        }
    }
    co_return PickedTable{*chosen, areaName};
}

QCoro::Task<bool> RestaurantScreenState::runTableWrite(std::function<QCoro::Task<void>()> write, std::uint64_t serial,
                                                       QString logText, QString tableName) {
    const auto alive = _alive;
    std::optional<OrderConflict> conflict;
    std::optional<QString> failure;
    try {
        // In the order's queue: a write queued meanwhile (a dish, a print's
        // marks, a retry) runs after this one, never beside it.
        auto error = std::make_shared<std::exception_ptr>();
        auto written = orderChain()->push(keepClosureAlive([write, error]() -> QCoro::Task<void> {
            try {
                co_await write();
            } catch (...) {
                *error = std::current_exception();
            }
        }));
        co_await SaveChain::wait(std::move(written));
        if (*error) std::rethrow_exception(*error);
    } catch (const OrderConflict& refused) {
        conflict = refused;
    } catch (const LanServerUnreachable& error) {
        log::warn(log::tag::lan, QStringLiteral("table write: LAN server unreachable"), error.causeText());
        failure = texts::lanUnreachable(error.host());
    } catch (const LanServerOutdated& error) {
        log::warn(log::tag::lan, QStringLiteral("table write: serving terminal of an earlier version"),
                  QString::fromUtf8(error.what()));
        failure = texts::servingTerminalOutdated();
    } catch (const std::exception& error) {
        // Nothing was stored: the tables stay as they were.
        log::warn(kTablesLog, QStringLiteral("table write failed"), describeError(error));
        failure = texts::tablesNotChanged(describeError(error));
    }
    if (!*alive) co_return false;
    if (failure) {
        if (_host.isShown()) _host.toast(*failure);
        co_return false;
    }
    if (!conflict) co_return true;
    log::warn(kTablesLog, logText, conflict->text());
    if (conflict->kind() == OrderConflictKind::tableTaken) {
        // The order keeps its table; the target was taken meanwhile.
        if (_host.isShown()) _host.toast(texts::tableTaken(tableName));
    } else {
        adoptConflict(serial, *conflict);
    }
    co_return false;
}

QCoro::Task<void> RestaurantScreenState::moveTable() {
    if (!_order) co_return;
    const auto alive = _alive;
    const std::uint64_t serial = _serial;
    const std::optional<PickedTable> picked =
        co_await pickTable(texts::changeToTable(), texts::change(), false, std::nullopt, false);
    if (!picked || !*alive || !same(serial)) co_return;
    // A ticket of the order printing: moved as stored with its marks.
    const bool shown = co_await settleSend(_order->id);
    if (!*alive || !shown) co_return;
    co_await orderChain()->idle();
    if (!*alive || !_order) co_return;
    const std::uint64_t current = _serial;
    const auto controller = this->controller();
    const SaleDocument order = *_order;
    std::optional<SaleDocument> moved;
    std::function<QCoro::Task<void>()> write = [&]() -> QCoro::Task<void> {
        // Checked in its turn: the order shown may have changed meanwhile.
        if (!*alive || !same(current)) co_return;
        moved = co_await controller->moveTable(order, picked->table, picked->areaName);
    };
    const OwnWrites::Scope ownWrite = _ownWrites->begin();
    const bool written = co_await runTableWrite(write, current, QStringLiteral("table order conflict on move table"),
                                                picked->table.tableName);
    if (!written || !*alive || !moved) co_return;
    if (!same(current)) co_return;
    _mapExpanded = false;
    replaceOrder(picked->table, std::move(moved));
    _host.toast(texts::movedTo(picked->table.tableName));
}

QCoro::Task<void> RestaurantScreenState::mergeTable() {
    if (!_order) co_return;
    const auto alive = _alive;
    const std::uint64_t serial = _serial;
    const std::optional<PickedTable> picked =
        co_await pickTable(texts::whichTableToJoin(), texts::join(), true, _order->tableId, true);
    if (!picked || !*alive || !same(serial)) co_return;
    const QString pressedFor = _order->id;
    const auto controller = this->controller();
    // A ticket of this order printing: joined into as stored with its marks.
    const bool shown = co_await settleSend(pressedFor);
    if (!*alive || !shown) co_return;
    // A ticket of the joined table's order printing here: its dishes join
    // with their marks.
    std::optional<SaleDocument> joining;
    std::vector<QString> joinedTable{picked->table.tableId};
    std::function<bool(const SaleDocument&)> any = [](const SaleDocument&) { return true; };
    try {
        joining = co_await controller->findOpen(std::move(joinedTable), std::move(any));
    } catch (const std::exception& error) {
        log::warn(kTablesLog, QStringLiteral("join: the joined table's order not read"), describeError(error));
    }
    if (!*alive) co_return;
    if (joining && joining->id != pressedFor) co_await SaveChain::wait(_writer->sendOf(joining->id));
    if (!*alive || !_order || _order->id != pressedFor) co_return;
    // Dishes of the joined table whose save waits here go along with it.
    co_await TableOrderWriter::settleTable(_writer.get(), picked->table.tableId, controller);
    if (!*alive || !_order || _order->id != pressedFor) co_return;
    co_await orderChain()->idle();
    if (!*alive || !_order || _order->id != pressedFor) co_return;
    const std::uint64_t current = _serial;
    const SaleDocument order = *_order;
    std::optional<SaleDocument> merged;
    bool twoTransfers = false;
    bool movedOn = false;
    std::function<QCoro::Task<void>()> write = [&]() -> QCoro::Task<void> {
        // Checked in its turn: the order shown may have changed meanwhile.
        if (!*alive || !same(current)) {
            movedOn = true;
            co_return;
        }
        try {
            merged = co_await controller->mergeFromTable(order, picked->table.tableId);
        } catch (const TransfersNotJoined& refused) {
            log::warn(kTablesLog, QStringLiteral("join refused: both tables keep a transfer"),
                      QString::fromUtf8(refused.what()));
            twoTransfers = true;
        }
    };
    const OwnWrites::Scope ownWrite = _ownWrites->begin();
    const bool written = co_await runTableWrite(write, current, QStringLiteral("table order conflict on merge table"),
                                                picked->table.tableName);
    if (!written || !*alive || movedOn) co_return;
    if (!_host.isShown()) co_return;
    if (twoTransfers) {
        _host.toast(texts::joinKeepsTwoTransfers(picked->table.tableName));
        co_return;
    }
    if (!merged) {
        _host.toast(texts::noOrderToJoin(picked->table.tableName));
        co_return;
    }
    if (current == _serial) replaceOrder(_table, std::move(merged));
    _host.toast(texts::joined(picked->table.tableName));
}

QCoro::Task<void> RestaurantScreenState::splitTable() {
    if (!_order) co_return;
    if (_order->details.empty()) {
        _host.toast(texts::nothingOrdered());
        co_return;
    }
    const auto alive = _alive;
    const std::uint64_t serial = _serial;
    const std::optional<std::vector<LinePick>> picks =
        co_await _host.pickSplitQuantities(*_order, texts::pickItemsToMove(), texts::splitMove());
    if (!picks || picks->empty() || !*alive || !same(serial)) co_return;
    const std::optional<PickedTable> picked =
        co_await pickTable(texts::splitToTable(), texts::splitMove(), false, std::nullopt, false);
    if (!picked || !*alive || !same(serial)) co_return;
    // From the moment it is confirmed, a Send pressed meanwhile reads the
    // order once this split is written.
    const auto moveDone = beginMove();
    const auto moveEnds = qScopeGuard([moveDone] { moveDone->finish(); });
    // The moved dishes get new line ids, which a ticket still printing would
    // not find: they leave once its marks are on them, from the order as
    // stored.
    const bool shown = co_await settleSend(_order->id);
    if (!*alive || !shown) co_return;
    co_await orderChain()->idle();
    if (!*alive || !_order) co_return;
    // Another terminal took a picked dish off meanwhile: the waiter picks again.
    const bool picksApply = std::all_of(picks->begin(), picks->end(),
                                        [this](const LinePick& pick) { return holdsLine(_order->details, pick.lineId); });
    if (!picksApply) co_return;
    const std::uint64_t current = _serial;
    const auto controller = this->controller();
    const SaleDocument order = *_order;
    std::optional<TableSplit> split;
    std::function<QCoro::Task<void>()> write = [&]() -> QCoro::Task<void> {
        // Checked in its turn: the order shown may have changed meanwhile.
        if (!*alive || !same(current)) co_return;
        split = co_await controller->splitToTable(order, *picks, picked->table, picked->areaName);
    };
    const OwnWrites::Scope ownWrite = _ownWrites->begin();
    const bool written = co_await runTableWrite(write, current, QStringLiteral("table order conflict on split table"),
                                                picked->table.tableName);
    if (!written || !*alive || !split) co_return;
    if (!_host.isShown()) co_return;
    if (current == _serial) {
        if (split->rest) {
            replaceOrder(_table, std::move(split->rest));
        } else {
            clearSelection();
        }
    }
    _host.toast(texts::splitTo(picked->table.tableName));
}

}  // namespace vyk
