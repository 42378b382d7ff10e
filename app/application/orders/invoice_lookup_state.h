#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QDate>
#include <QObject>
#include <QString>

#include "application/orders/orders_services.h"
#include "domain/date_time.h"
#include "domain/sale/sale_document.h"

namespace vyk {

class OrderPageSource;

enum class LookupMode { invoices, orders };

/// The lookup's host: the shared one plus handing over the chosen document.
class InvoiceLookupHost : public OrdersHost {
public:
    /// The chosen document (lines fetched when possible): a dialog closes
    /// with it, an embedding screen receives it.
    virtual void deliver(const SaleDocument& document) = 0;
};

/// The invoice and order lookup without its widgets: finds one past invoice
/// or order within the viewer's rights (the server first, this terminal's
/// documents when it fails) and hands it over with its lines.
///
/// Only the latest load started applies its result.
class InvoiceLookupState : public QObject {
    Q_OBJECT
public:
    InvoiceLookupState(OrdersServices services, InvoiceLookupHost& host, LookupMode mode,
                       QString onlyCustomerId = QString(), QObject* parent = nullptr);
    ~InvoiceLookupState() override;

    LookupMode mode() const { return _mode; }
    bool ordersMode() const { return _mode == LookupMode::orders; }
    const QString& onlyCustomerId() const { return _onlyCustomerId; }
    const QString& searchText() const { return _search; }
    const DateTime& from() const { return _from; }
    const DateTime& to() const { return _to; }
    const QString& statusFilter() const { return _status; }
    bool loading() const { return _loading; }
    const std::optional<QString>& message() const { return _message; }
    /// The result list, read a page at a time; null before the first load.
    const std::shared_ptr<OrderPageSource>& results() const { return _results; }
    int resultCount() const;
    const std::optional<QString>& selectedId() const { return _selectedId; }
    const std::optional<SaleDocument>& selected() const { return _selected; }
    /// The empty table's text for the mode.
    QString emptyText() const;

    /// "Find": the field's text becomes the search text, then a reload.
    QCoro::Task<void> find(QString typed);
    QCoro::Task<void> setStatusFilter(QString status);
    QCoro::Task<void> setFromDay(QDate day);
    QCoro::Task<void> setToDay(QDate day);
    QCoro::Task<void> load();
    void select(const SaleDocument& document);
    /// "Select" or a double tap: the document with its lines to the host.
    QCoro::Task<void> confirm(SaleDocument document);
    /// "Select": the selected document, when there is one.
    QCoro::Task<void> confirmSelected();

signals:
    void changed();

private:
    bool current(std::uint64_t serial) const { return serial == _loadSerial; }
    void finishLoad(std::shared_ptr<OrderPageSource> results, std::optional<QString> message);

    OrdersServices _services;
    InvoiceLookupHost& _host;
    LookupMode _mode;
    QString _onlyCustomerId;
    QString _search;
    DateTime _from;
    DateTime _to;
    QString _status;
    bool _loading = false;
    std::optional<QString> _message;
    std::shared_ptr<OrderPageSource> _results;
    std::optional<QString> _selectedId;
    std::optional<SaleDocument> _selected;
    std::uint64_t _loadSerial = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace vyk
