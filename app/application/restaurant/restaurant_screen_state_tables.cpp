// RestaurantScreenState: cancelling an order and moving, merging and splitting tables.

#include "application/restaurant/restaurant_screen_state.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QScopeGuard>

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
    const std::uint64_t serial = _serial;
    const bool voidAllowed = co_await _host.ensureCounterAction(QStringLiteral("counter.void_draft"));
    if (!voidAllowed || !*alive || !same(serial)) co_return;
    const bool sentToKitchen = std::any_of(_order->details.begin(), _order->details.end(),
                                           [](const SaleLine& line) { return line.printedQuantity > Decimal(); });
    const LookupViewer viewer = _deps.viewer();
    const TableOrderEditAccess access = cancelTableOrderAccess(viewer, sentToKitchen, _deps.deleteRules(),
                                                               isProvisionalPrinted(*_order), _deps.canVoidOrder());
    const QString denied = !viewer.userType.isEmpty() ? texts::notAuthorized() : texts::voidNeedsManager();
    const bool passed = co_await passTableOrderGate(access, _order->id, denied);
    if (!passed || !*alive || !same(serial)) co_return;
    const bool confirmed = co_await _host.confirm(texts::cancelTitle(), texts::no(), texts::cancelOrder());
    if (!confirmed || !*alive || !same(serial)) co_return;
    const bool ready = co_await refreshOrderFromStore();
    if (!ready || !*alive) co_return;
    const std::uint64_t current = _serial;

    // The cancellations print from a copy: the order stays as it is until
    // the store removed it.
    SaleDocument cancelling = *_order;
    const bool anyPrinted = std::any_of(cancelling.details.begin(), cancelling.details.end(),
                                        [](const SaleLine& line) { return line.printedQuantity > Decimal(); });
    if (anyPrinted || !cancelling.kitchenCancelled.empty()) {
        for (const SaleLine& line : cancelling.details) {
            if (line.printedQuantity > Decimal()) cancelling.kitchenCancelled.push_back(line);
        }
        cancelling.details.clear();
        _sending = true;
        emit changed();
        std::exception_ptr failure;
        try {
            const std::pair<QString, bool> printed = co_await printKitchenChanges(cancelling);
            if (*alive && _host.isShown()) _host.toast(printed.first);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!*alive) co_return;
        _sending = false;
        emit changed();
        if (failure) std::rethrow_exception(failure);
    }
    const auto controller = this->controller();
    const OwnWrites::Scope ownWrite = _ownWrites->begin();
    co_await controller->cancel(cancelling);
    if (*alive && _host.isShown() && current == _serial) clearSelection();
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
    co_await orderChain()->idle();
    if (!*alive || !same(serial)) co_return;
    const auto controller = this->controller();
    const SaleDocument order = *_order;
    std::optional<SaleDocument> moved;
    std::function<QCoro::Task<void>()> write = [&]() -> QCoro::Task<void> {
        moved = co_await controller->moveTable(order, picked->table, picked->areaName);
    };
    const OwnWrites::Scope ownWrite = _ownWrites->begin();
    const bool written = co_await runTableWrite(write, serial, QStringLiteral("table order conflict on move table"),
                                                picked->table.tableName);
    if (!written || !*alive) co_return;
    if (!same(serial)) co_return;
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
    const auto controller = this->controller();
    // Dishes of the joined table whose save waits here go along with it.
    co_await TableOrderWriter::settleTable(_writer.get(), picked->table.tableId, controller);
    if (!*alive || !same(serial)) co_return;
    co_await orderChain()->idle();
    if (!*alive || !same(serial)) co_return;
    const SaleDocument order = *_order;
    std::optional<SaleDocument> merged;
    bool twoTransfers = false;
    std::function<QCoro::Task<void>()> write = [&]() -> QCoro::Task<void> {
        try {
            merged = co_await controller->mergeFromTable(order, picked->table.tableId);
        } catch (const TransfersNotJoined& refused) {
            log::warn(kTablesLog, QStringLiteral("join refused: both tables keep a transfer"),
                      QString::fromUtf8(refused.what()));
            twoTransfers = true;
        }
    };
    const OwnWrites::Scope ownWrite = _ownWrites->begin();
    const bool written = co_await runTableWrite(write, serial, QStringLiteral("table order conflict on merge table"),
                                                picked->table.tableName);
    if (!written || !*alive) co_return;
    if (!_host.isShown()) co_return;
    if (twoTransfers) {
        _host.toast(texts::joinKeepsTwoTransfers(picked->table.tableName));
        co_return;
    }
    if (!merged) {
        _host.toast(texts::noOrderToJoin(picked->table.tableName));
        co_return;
    }
    if (serial == _serial) replaceOrder(_table, std::move(merged));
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
    // not find: they leave once its marks are on them.
    co_await waitForSend();
    if (!*alive || !same(serial)) co_return;
    co_await orderChain()->idle();
    if (!*alive || !same(serial)) co_return;
    const auto controller = this->controller();
    const SaleDocument order = *_order;
    std::optional<TableSplit> split;
    std::function<QCoro::Task<void>()> write = [&]() -> QCoro::Task<void> {
        split = co_await controller->splitToTable(order, *picks, picked->table, picked->areaName);
    };
    const OwnWrites::Scope ownWrite = _ownWrites->begin();
    const bool written = co_await runTableWrite(write, serial, QStringLiteral("table order conflict on split table"),
                                                picked->table.tableName);
    if (!written || !*alive) co_return;
    if (!_host.isShown()) co_return;
    if (serial == _serial) {
        if (split->rest) {
            replaceOrder(_table, std::move(split->rest));
        } else {
            clearSelection();
        }
    }
    _host.toast(texts::splitTo(picked->table.tableName));
}

}  // namespace vyk
