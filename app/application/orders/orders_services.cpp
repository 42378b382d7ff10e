/*
 * Gathers who is looking and what they may see, and fetches a listed document's lines from the
 * server. readOrdersViewer takes a snapshot through the service callbacks, and the viewer's
 * methods derive access, user filter and own users from it without reading the services again.
 * Callbacks may be unset; each is tested before it is called.
 */
#include "application/orders/orders_services.h"

#include <QDateTime>

#include "application/orders/order_cells.h"
#include "core/counter/counter_lookup_rules.h"
#include "domain/exception_text.h"
#include "domain/gateway/invoice_gateway.h"
#include "domain/gateway/order_gateway.h"
#include "domain/log.h"

namespace vyk {

LookupAccess OrdersViewer::invoiceAccess() const {
    // A counter permission set decides invoice access alone and the session is not consulted.
    // Order access below has no such branch and always follows the session.
    if (counterPermissions) return counterInvoiceLookupAccess(*counterPermissions, params.saleViewInvoice);
    const LookupViewer viewer = session ? session->lookupViewer() : LookupViewer{};
    return invoiceLookupAccess(viewer, params.saleViewInvoice);
}

LookupAccess OrdersViewer::orderAccess() const {
    const LookupViewer viewer = session ? session->lookupViewer() : LookupViewer{};
    return orderLookupAccess(viewer, params.saleViewOrder, params.saleViewOtherOrder);
}

QString OrdersViewer::userFilter(LookupAccess access) const {
    if (access != LookupAccess::ownOnly) return QString();
    if (counterOperator) return counterOperator->userName;
    return session ? session->username : QString();
}

QStringList OrdersViewer::ownUsers() const {
    // Id and name are both listed. The counter operator replaces the signed-in user here rather
    // than being added to it.
    if (counterOperator) return {counterOperator->userId, counterOperator->userName};
    if (session) return {session->userId, session->username};
    return {};
}

// `services` is held by reference across the await, so the caller must keep it alive until the
// task ends.
QCoro::Task<OrdersViewer> readOrdersViewer(const OrdersServices& services) {
    OrdersViewer viewer;
    viewer.session = services.session ? services.session() : std::nullopt;
    if (services.params) viewer.params = co_await services.params();
    viewer.counterPermissions = services.counterPermissions ? services.counterPermissions() : std::nullopt;
    viewer.counterOperator = services.counterOperator ? services.counterOperator() : std::nullopt;
    co_return viewer;
}

// The arguments are taken by value, so they stay valid in the coroutine while the request runs,
// whatever becomes of the caller's objects.
QCoro::Task<SaleDocument> fetchFullDocument(OrdersServices services, SaleDocument listed, bool ordersMode,
                                            QString logTag) {
    if (!listed.details.empty()) co_return listed;
    const QString code = listed.code.value_or(QString()).trimmed();
    const std::optional<Session> session = services.session ? services.session() : std::nullopt;
    // Without a code there is nothing to look up, and without a session no identity to ask with.
    if (code.isEmpty() || !session) co_return listed;
    const PosIdentity identity = session->identity();
    try {
        std::optional<SaleDocument> full;
        if (ordersMode || order_cells::hasOrderCode(listed)) {
            const std::shared_ptr<OrderGateway> gateway = services.orders ? services.orders() : nullptr;
            if (gateway) full = co_await gateway->getOrderByCode(identity, code);
        } else {
            const std::shared_ptr<InvoiceGateway> gateway = services.invoices ? services.invoices() : nullptr;
            if (gateway) full = co_await gateway->getInvoiceByCode(identity, code);
        }
        // A reply without lines is no better than the listed row, so it is ignored.
        if (full && !full->details.empty()) co_return *full;
    } catch (...) {
        log::warn(logTag, QStringLiteral("invoice detail fetch failed"), exceptionText(std::current_exception()));
    }
    co_return listed;
}

DateTime ordersDayStart(const QDate& day) {
    return DateTime::fromQDateTime(QDateTime(day, QTime(0, 0, 0)));
}

// The last whole second of the day; together with ordersDayStart a single day spans 00:00:00 to
// 23:59:59.
DateTime ordersDayEnd(const QDate& day) {
    return DateTime::fromQDateTime(QDateTime(day, QTime(23, 59, 59)));
}

}  // namespace vyk
