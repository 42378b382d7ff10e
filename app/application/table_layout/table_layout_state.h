#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "domain/catalog/area.h"
#include "domain/catalog/dining_table.h"
#include "domain/gateway/pos_identity.h"
#include "domain/observable.h"

namespace vyk {

class MaintenanceGateway;
class ProviderContainer;
class RestaurantRepository;

/// What the table layout editor reads from the session and the services,
/// asked afresh for every change.
struct TableLayoutServices {
    std::function<std::optional<PosIdentity>()> identity;  ///< none when signed out
    std::function<QString()> userName;
    std::function<std::shared_ptr<MaintenanceGateway>()> gateway;
    std::function<std::shared_ptr<RestaurantRepository>()> repository;
};

/// The editor of areas and tables, without widgets. Every change goes to the
/// server first and, once accepted, to the local layout; the lists shown are
/// the local ones, fed in by whoever watches the database. One change runs at
/// a time: while it runs the editor is busy and takes no other.
class TableLayoutState : public QObject {
    Q_OBJECT
public:
    explicit TableLayoutState(TableLayoutServices services, QObject* parent = nullptr);
    /// Bound to the session, the gateway, the layout repository and the
    /// watched areas, tables and occupied tables of the container.
    static std::unique_ptr<TableLayoutState> fromContainer(ProviderContainer& container);

    void setAreas(std::vector<Area> areas);
    void setTables(std::vector<DiningTable> tables);
    void setOccupied(std::set<QString> tableIds);

    const std::vector<Area>& areas() const { return _areas; }
    const std::vector<DiningTable>& tables() const { return _tables; }
    /// The stored choice, else the first area's id; "" without areas.
    QString selectedAreaId() const;
    /// Ignored while busy: the chips are disabled then.
    void selectArea(const QString& areaId);
    /// The tables of the selected area, in list order.
    std::vector<DiningTable> selectedTables() const;
    bool isOccupied(const QString& tableId) const { return _occupied.contains(tableId); }
    qint64 tableCount(const QString& areaId) const;

    bool busy() const { return _busy; }
    /// Chips, tiles and their buttons take input only while no change runs.
    bool interactive() const { return !_busy; }

    /// A refusal to show instead of asking, when the area holds an open order.
    std::optional<QString> deleteAreaRefusal(const Area& area) const;
    QString deleteAreaQuestion(const Area& area) const;
    std::optional<QString> deleteTableRefusal(const DiningTable& table) const;
    QString deleteTableQuestion(const DiningTable& table) const;

    /// The changes, run once the user has answered the prompt. A blank name,
    /// a busy editor or a signed-out session drop the change silently.
    QCoro::Task<void> addArea(QString name);
    QCoro::Task<void> editArea(Area area, QString name);
    QCoro::Task<void> deleteArea(Area area);
    QCoro::Task<void> addTable(QString areaId, QString name, qint64 seats);
    QCoro::Task<void> editTable(DiningTable table, QString name, qint64 seats);
    QCoro::Task<void> deleteTable(DiningTable table);

    /// The last snack bar text, "" before any.
    const QString& lastMessage() const { return _lastMessage; }

signals:
    void changed();
    /// A text for the snack bar.
    void message(const QString& text);

private:
    using Change = std::function<QCoro::Task<void>(PosIdentity)>;
    /// Runs one change with the busy flag; false when it was dropped or failed.
    QCoro::Task<bool> run(Change change);
    void setBusy(bool busy);
    void say(const QString& text);

    TableLayoutServices _services;
    std::vector<Area> _areas;
    std::vector<DiningTable> _tables;
    std::set<QString> _occupied;
    std::optional<QString> _selectedAreaId;
    bool _busy = false;
    QString _lastMessage;
    std::vector<Subscription> _watches;
};

}  // namespace vyk
