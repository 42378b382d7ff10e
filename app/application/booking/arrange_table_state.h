#pragma once

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include <QDate>
#include <QObject>
#include <QString>

#include "domain/catalog/area.h"
#include "domain/catalog/dining_table.h"
#include "domain/date_time.h"
#include "domain/sale/sale_document.h"

namespace vyk {

class ProviderContainer;

/// The table picker of the arranging dialog: the free tables taken when it
/// opens, the areas, and the area and table chosen.
class TablePickState {
public:
    TablePickState(std::vector<DiningTable> freeTables, std::vector<Area> areas);

    const std::vector<Area>& areas() const { return _areas; }
    const std::optional<QString>& chosenArea() const { return _area; }
    void chooseArea(const QString& areaId) { _area = areaId; }
    /// The free tables of the chosen area (all of them without areas).
    std::vector<DiningTable> visibleTables() const;
    const std::optional<DiningTable>& chosenTable() const { return _table; }
    void chooseTable(const DiningTable& table) { _table = table; }
    /// The name of the chosen table's area, when it is among the areas.
    std::optional<QString> chosenAreaName() const;

private:
    std::vector<DiningTable> _free;
    std::vector<Area> _areas;
    std::optional<QString> _area;
    std::optional<DiningTable> _table;
};

/// The arranging dialog without widgets: the bookings of the session's store
/// that wait for a table in a range of days, given a table ("2") or
/// cancelled ("7"), each change stored and queued in one step.
class ArrangeTableState : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::function<DateTime()> clock;
        /// The session's account and location ids ("" signed out).
        std::function<std::pair<QString, QString>()> scope;
        /// Waiting bookings of the account and location, cut coarsely by day.
        std::function<std::vector<SaleDocument>(const QString&, const QString&, const QDate&, const QDate&)> waiting;
        std::function<std::vector<DiningTable>()> tables;
        std::function<std::vector<Area>()> areas;
        std::function<std::set<QString>()> occupied;
        /// Stores the document and queues it as an order, in one transaction.
        std::function<void(SaleDocument&)> enqueueOrder;
        /// Stores the document and queues its cancellation, in one transaction.
        std::function<void(SaleDocument&)> enqueueCancel;
    };

    explicit ArrangeTableState(Services services, QObject* parent = nullptr);
    static Services servicesFrom(ProviderContainer& container);

    QDate from() const { return _from; }
    QDate to() const { return _to; }
    void setFrom(QDate day);
    void setTo(QDate day);
    const QString& searchText() const { return _searchText; }
    void setSearchText(QString text) { _searchText = std::move(text); }

    /// Reads the list again: the session's bookings waiting in the range whose
    /// code holds the search text, earliest check-in first.
    void search();

    bool loading() const { return _loading; }
    /// The reading failure shown in the list's place, "" when none.
    const QString& listError() const { return _listError; }
    const std::vector<SaleDocument>& bookings() const { return _bookings; }
    /// Counts the readings of the list, so a view redraws its rows only then.
    int listVersion() const { return _listVersion; }
    const std::optional<QString>& selectedId() const { return _selectedId; }
    void select(const QString& id);
    const SaleDocument* selected() const;

    /// The picker over the free tables, or nothing with the message set when
    /// no table is free (or nothing is selected).
    std::optional<TablePickState> openPicker();
    /// Gives the selected booking the table; true when stored and queued (the
    /// dialog then closes). A failure is logged and shown in the error line.
    bool arrange(const DiningTable& table, const std::optional<QString>& areaName);
    /// The confirmation question for the selected booking, nothing (with the
    /// message set) when none is selected.
    std::optional<QString> cancelQuestion();
    /// Cancels the selected booking and reads the list again; false on failure.
    bool cancelSelected();

    /// The last transient message, "" before any.
    const QString& message() const { return _message; }
    /// The error line of a failed arrangement or cancellation, "" when none.
    const QString& actionError() const { return _actionError; }

    /// The booking's code, or its id when it has none.
    static QString labelOf(const SaleDocument& booking);

signals:
    void changed();
    void toast(const QString& text);

private:
    void say(const QString& text);

    Services _services;
    QDate _from;
    QDate _to;
    QString _searchText;
    bool _loading = true;
    QString _listError;
    std::vector<SaleDocument> _bookings;
    int _listVersion = 0;
    std::optional<QString> _selectedId;
    QString _message;
    QString _actionError;
};

}  // namespace vyk
