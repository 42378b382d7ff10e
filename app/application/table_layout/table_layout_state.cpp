/*
 * Runs the edits of areas and tables and answers what the editor may show or refuse. Each change
 * method checks its input, packs the server call and the local write that follows it into a
 * closure, and hands that to run(), which supplies the identity, holds the busy flag and reports
 * failures. The changes do not edit the area and table lists held here; new content arrives
 * through the setters. Selection and busy state are shared by all of this, and changed is emitted
 * when they move.
 */
#include "application/table_layout/table_layout_state.h"

#include <QPointer>
#include <algorithm>

#include "application/table_layout/table_layout_texts.h"
#include "domain/errors/maintenance_exception.h"
#include "domain/exception_text.h"
#include "domain/gateway/maintenance_gateway.h"
#include "domain/kept_closure.h"
#include "domain/log.h"
#include "domain/repository/restaurant_repository.h"

namespace vyk {

namespace {
const QString kTableLayoutLogTag = QStringLiteral("ui");
}  // namespace

TableLayoutState::TableLayoutState(TableLayoutServices services, QObject* parent)
    : QObject(parent), _services(std::move(services)) {}

void TableLayoutState::setAreas(std::vector<Area> areas) {
    _areas = std::move(areas);
    emit changed();
}

void TableLayoutState::setTables(std::vector<DiningTable> tables) {
    _tables = std::move(tables);
    emit changed();
}

void TableLayoutState::setOccupied(std::set<QString> tableIds) {
    _occupied = std::move(tableIds);
    emit changed();
}

QString TableLayoutState::selectedAreaId() const {
    // The stored choice is not compared with _areas. That lets addArea select a new area before
    // the refreshed list containing it has arrived.
    if (_selectedAreaId) return *_selectedAreaId;
    return _areas.empty() ? QString() : _areas.front().areaId;
}

void TableLayoutState::selectArea(const QString& areaId) {
    if (_busy) return;
    _selectedAreaId = areaId;
    emit changed();
}

std::vector<DiningTable> TableLayoutState::selectedTables() const {
    const QString areaId = selectedAreaId();
    std::vector<DiningTable> list;
    for (const auto& table : _tables) {
        if (table.areaId == areaId) list.push_back(table);
    }
    return list;
}

qint64 TableLayoutState::tableCount(const QString& areaId) const {
    return std::count_if(_tables.begin(), _tables.end(), [&](const DiningTable& t) { return t.areaId == areaId; });
}

std::optional<QString> TableLayoutState::deleteAreaRefusal(const Area& area) const {
    // One occupied table is enough to refuse. An area whose tables are all free is not refused;
    // deleteAreaQuestion mentions their number instead.
    for (const auto& table : _tables) {
        if (table.areaId == area.areaId && isOccupied(table.tableId)) return table_layout_text::areaHasPendingOrder();
    }
    return std::nullopt;
}

QString TableLayoutState::deleteAreaQuestion(const Area& area) const {
    return table_layout_text::deleteAreaQuestion(area.areaName, tableCount(area.areaId));
}

std::optional<QString> TableLayoutState::deleteTableRefusal(const DiningTable& table) const {
    if (isOccupied(table.tableId)) return table_layout_text::tableOccupied();
    return std::nullopt;
}

QString TableLayoutState::deleteTableQuestion(const DiningTable& table) const {
    return table_layout_text::deleteTableQuestion(table.tableName);
}

void TableLayoutState::setBusy(bool busy) {
    _busy = busy;
    emit changed();
}

void TableLayoutState::say(const QString& text) {
    // Stored before the signal, so a slot that reads lastMessage() gets the same text.
    _lastMessage = text;
    emit message(text);
}

QCoro::Task<bool> TableLayoutState::run(Change change) {
    const std::optional<PosIdentity> identity = _services.identity ? _services.identity() : std::nullopt;
    // There is no suspension between this test and setBusy(true), so two calls on the same thread
    // cannot both get through. A missing identity function counts as signed out.
    if (!identity || _busy) co_return false;
    QPointer<TableLayoutState> self(this);
    setBusy(true);
    bool done = false;
    std::optional<QString> failure;
    try {
        co_await change(*identity);
        done = true;
    } catch (const MaintenanceException& error) {
        // Caught ahead of std::exception because a maintenance message is shown as it stands,
        // while other errors are wrapped in the editor's own error text.
        log::warn(kTableLayoutLogTag, QStringLiteral("table layout change blocked (maintenance)"), error.message());
        failure = error.message();
    } catch (const std::exception& error) {
        log::warn(kTableLayoutLogTag, QStringLiteral("table layout change failed"), describeError(error));
        failure = table_layout_text::error(QString::fromUtf8(error.what()));
    }
    // The editor may have been destroyed during the await, so no member may be used before this
    // test.
    if (!self) co_return false;
    if (failure) say(*failure);
    // Reached after success and after either caught failure, which is what lets the editor accept
    // input again.
    setBusy(false);
    co_return done;
}

QCoro::Task<void> TableLayoutState::addArea(QString name) {
    name = name.trimmed();
    if (name.isEmpty()) co_return;
    QPointer<TableLayoutState> self(this);
    // The closure reports its result only through this shared string, since a Change returns
    // nothing. It is meaningful only when run() returned true.
    auto newId = std::make_shared<QString>();
    // The captures of a coroutine lambda live in the closure object, not in the coroutine frame.
    // The body reads them after its co_await, so the closure has to outlive the running task.
    Change change = keepClosureAlive([this, name, newId](PosIdentity identity) -> QCoro::Task<void> {
        // Both services are fetched before the await and held as locals. After it the body needs
        // only these and its captured values, not the members of this object.
        auto gateway = _services.gateway();
        auto repository = _services.repository();
        const AreaSaveOptions options;
        *newId = co_await gateway->saveArea(identity, name, _services.userName(), options);
        // Comes after the server call on purpose: if that throws, this line is skipped and the
        // local layout stays as it was.
        repository->upsertArea(Area{*newId, name, QStringLiteral("1")});
    });
    const bool done = co_await run(change);
    // run() has already cleared the busy flag here; while it was set, selectArea would ignore the
    // new id.
    if (done && self) selectArea(*newId);
}

QCoro::Task<void> TableLayoutState::editArea(Area area, QString name) {
    name = name.trimmed();
    if (name.isEmpty()) co_return;
    Change change = keepClosureAlive([this, area, name](PosIdentity identity) -> QCoro::Task<void> {
        auto gateway = _services.gateway();
        auto repository = _services.repository();
        AreaSaveOptions options;
        // The id in the options is what sets this apart from addArea. The local row is written
        // under the same id, so the area keeps its tables.
        options.areaId = area.areaId;
        co_await gateway->saveArea(identity, name, _services.userName(), options);
        repository->upsertArea(Area{area.areaId, name, QStringLiteral("1")});
    });
    co_await run(change);
}

QCoro::Task<void> TableLayoutState::deleteArea(Area area) {
    // Tested again at the moment of the change, because setOccupied may have run while the user
    // was answering the question.
    if (auto refusal = deleteAreaRefusal(area)) {
        say(*refusal);
        co_return;
    }
    QPointer<TableLayoutState> self(this);
    Change change = keepClosureAlive([this, area](PosIdentity identity) -> QCoro::Task<void> {
        auto gateway = _services.gateway();
        auto repository = _services.repository();
        co_await gateway->deleteArea(identity, area.areaId);
        repository->deleteArea(area.areaId);
    });
    const bool done = co_await run(change);
    if (done && self) {
        // Falls back to the first area. Keeping the deleted id would leave selectedTables()
        // looking for tables of an area that is gone.
        _selectedAreaId.reset();
        emit changed();
    }
}

QCoro::Task<void> TableLayoutState::addTable(QString areaId, QString name, qint64 seats) {
    name = name.trimmed();
    if (name.isEmpty()) co_return;
    Change change = keepClosureAlive([this, areaId, name, seats](PosIdentity identity) -> QCoro::Task<void> {
        auto gateway = _services.gateway();
        auto repository = _services.repository();
        const TableSaveOptions options;
        // The local row takes the id returned by the server, so it must wait for the answer.
        const QString id = co_await gateway->saveTable(identity, areaId, seats, name, _services.userName(), options);
        repository->upsertTable(DiningTable{id, areaId, name, seats, QStringLiteral("1")});
    });
    co_await run(change);
}

QCoro::Task<void> TableLayoutState::editTable(DiningTable table, QString name, qint64 seats) {
    name = name.trimmed();
    if (name.isEmpty()) co_return;
    Change change = keepClosureAlive([this, table, name, seats](PosIdentity identity) -> QCoro::Task<void> {
        auto gateway = _services.gateway();
        auto repository = _services.repository();
        TableSaveOptions options;
        options.tableId = table.tableId;
        co_await gateway->saveTable(identity, table.areaId, seats, name, _services.userName(), options);
        // Only the name and the seats change; the table keeps its id and its area.
        repository->upsertTable(DiningTable{table.tableId, table.areaId, name, seats, QStringLiteral("1")});
    });
    co_await run(change);
}

QCoro::Task<void> TableLayoutState::deleteTable(DiningTable table) {
    if (auto refusal = deleteTableRefusal(table)) {
        say(*refusal);
        co_return;
    }
    Change change = keepClosureAlive([this, table](PosIdentity identity) -> QCoro::Task<void> {
        auto gateway = _services.gateway();
        auto repository = _services.repository();
        co_await gateway->deleteTable(identity, table.tableId);
        repository->deleteTable(table.tableId);
    });
    // Nothing of this object is used after the await, so unlike deleteArea no QPointer is needed.
    co_await run(change);
}

}  // namespace vyk
