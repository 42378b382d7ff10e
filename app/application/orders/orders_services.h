#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>
#include <QStringList>

#include "core/access_rules.h"
#include "core/session.h"
#include "data/repositories/local_order_pages.h"
#include "domain/counter/counter_operator.h"
#include "domain/counter/counter_permission_set.h"
#include "domain/params/system_params.h"
#include "domain/sale/sale_document.h"

namespace vyk {

class AppLocalizations;
class InvoiceGateway;
class OrderGateway;
class OrderPageSource;

/// The log area of the lookup and the back-office link.
inline const QString kOrdersUiLogTag = QStringLiteral("ui");

/// What the orders browser and the lookup read, each when it needs it.
struct OrdersServices {
    std::function<std::optional<Session>()> session{};
    /// The store's parameters, awaited; the last known or the defaults when
    /// they cannot be loaded (the implementation logs the failure).
    std::function<QCoro::Task<SystemParams>()> params{};
    /// The counter's permission set while one governs the terminal.
    std::function<std::optional<CounterPermissionSet>()> counterPermissions{};
    std::function<std::optional<CounterOperator>()> counterOperator{};
    std::function<std::shared_ptr<InvoiceGateway>()> invoices{};
    std::function<std::shared_ptr<OrderGateway>()> orders{};
    /// The stored documents matching a filter (the query may run off the UI
    /// thread).
    std::function<QCoro::Task<std::shared_ptr<OrderPageSource>>(LocalOrderFilter)> localPages{};
    std::function<DateTime()> clock{};
    /// The current texts.
    std::function<const AppLocalizations&()> texts{};
};

/// What only the screen can do for the orders states.
class OrdersHost {
public:
    virtual ~OrdersHost() = default;
    virtual bool isShown() const = 0;
    virtual void snack(const QString& text) = 0;
    /// A modal progress that a click outside does not close.
    virtual void showProgress() = 0;
    virtual void hideProgress() = 0;
};

/// Who looks and what they may see, as a load reads it.
struct OrdersViewer {
    std::optional<Session> session{};
    SystemParams params{};
    std::optional<CounterPermissionSet> counterPermissions{};
    std::optional<CounterOperator> counterOperator{};

    LookupAccess invoiceAccess() const;
    LookupAccess orderAccess() const;
    /// For own-only access the counter operator's user name, else the
    /// session's; "" for all.
    QString userFilter(LookupAccess access) const;
    /// The user id and user name a stored document's seller must match under
    /// own-only access (the counter operator first, else the signed-in user).
    QStringList ownUsers() const;
};

/// Reads the viewer for one load.
QCoro::Task<OrdersViewer> readOrdersViewer(const OrdersServices& services);

/// The document with its lines: one that has lines as it is; else, with a
/// code and a signed-in store, the server's copy by code (orders when
/// `ordersMode` or the code starts "DH") when that has lines; else as listed.
/// A failed fetch is logged under `logTag` and keeps the listed document.
QCoro::Task<SaleDocument> fetchFullDocument(OrdersServices services, SaleDocument listed, bool ordersMode,
                                            QString logTag);

/// A day's start (00:00:00) and end (23:59:59), local time.
DateTime ordersDayStart(const QDate& day);
DateTime ordersDayEnd(const QDate& day);

}  // namespace vyk
