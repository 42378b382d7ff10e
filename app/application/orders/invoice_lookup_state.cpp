/*
 * Runs the server-first search for past invoices or orders and hands the chosen document to the
 * host. The setters and find each change one criterion and then call load, which reads the
 * viewer's rights, asks the gateway for the mode and falls back to the local pages when that
 * throws. Each load takes a new serial and rechecks it after every wait, so a slower earlier load
 * cannot overwrite a later one. Loads end in finishLoad, which swaps list and message together and
 * emits changed. Choosing a document is separate: select remembers it, and confirm completes its
 * lines and delivers it.
 */
#include "application/orders/invoice_lookup_state.h"

#include <stdexcept>

#include "application/orders/latest_per_code.h"
#include "application/orders/order_page_source.h"
#include "application/orders/orders_texts.h"
#include "core/sync_error_message.h"
#include "domain/exception_text.h"
#include "domain/gateway/invoice_gateway.h"
#include "domain/gateway/order_gateway.h"
#include "domain/log.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

const AppLocalizations& lookupTexts(const OrdersServices& services) {
    return services.texts ? services.texts() : appL10n();
}

/// The failure of a load made without a signed-in store.
class LookupNotSignedIn : public std::runtime_error {
public:
    LookupNotSignedIn() : std::runtime_error("Not signed in") {}
};

}  // namespace

InvoiceLookupState::InvoiceLookupState(OrdersServices services, InvoiceLookupHost& host, LookupMode mode,
                                       QString onlyCustomerId, QObject* parent)
    : QObject(parent),
      _services(std::move(services)),
      _host(host),
      _mode(mode),
      _onlyCustomerId(std::move(onlyCustomerId)) {
    // The day is taken in local time, because the same instant can fall on another date in UTC:
    // 20:00 UTC on 1 March is already 2 March at UTC+7. Both bounds come from that one day, so the
    // first search covers today only.
    const QDate today = (_services.clock ? _services.clock() : DateTime::now()).toLocal().toQDateTime().date();
    _from = ordersDayStart(today);
    _to = ordersDayEnd(today);
}

// Suspended load and confirm coroutines hold their own copy of this shared flag. Setting it false
// lets them see, once resumed, that the members and the host must no longer be touched.
InvoiceLookupState::~InvoiceLookupState() {
    *_alive = false;
}

int InvoiceLookupState::resultCount() const {
    return _results ? _results->count() : 0;
}

QString InvoiceLookupState::emptyText() const {
    const OrdersTexts texts{lookupTexts(_services)};
    return ordersMode() ? texts.noOrderMatches() : texts.noInvoiceMatches();
}

QCoro::Task<void> InvoiceLookupState::find(QString typed) {
    _search = std::move(typed);
    co_await load();
}

// The status narrows only order searches. In invoice mode it is stored, but neither the gateway
// filter nor the local filter receives it.
QCoro::Task<void> InvoiceLookupState::setStatusFilter(QString status) {
    _status = std::move(status);
    co_await load();
}

QCoro::Task<void> InvoiceLookupState::setFromDay(QDate day) {
    _from = ordersDayStart(day);
    co_await load();
}

QCoro::Task<void> InvoiceLookupState::setToDay(QDate day) {
    _to = ordersDayEnd(day);
    co_await load();
}

QCoro::Task<void> InvoiceLookupState::load() {
    // Taking a new serial makes every load still waiting out of date. Such a load returns without
    // clearing the loading flag, which therefore stays set until the newest load reaches
    // finishLoad.
    const std::uint64_t serial = ++_loadSerial;
    const std::shared_ptr<bool> alive = _alive;
    _loading = true;
    emit changed();

    // A local copy, so the callbacks stay usable after a wait without going through this object.
    const OrdersServices services = _services;
    const OrdersViewer viewer = co_await readOrdersViewer(services);
    if (!*alive || !current(serial)) co_return;
    const LookupAccess access = ordersMode() ? viewer.orderAccess() : viewer.invoiceAccess();
    const OrdersTexts texts{lookupTexts(services)};
    // Without any right to the list no request is made, and a null list replaces the results of an
    // earlier search.
    if (access == LookupAccess::denied) {
        finishLoad(nullptr, texts.unauthorized());
        co_return;
    }
    // The criteria are copied once, so the server request and the local fallback after it use the
    // same values.
    const QString user = viewer.userFilter(access);
    const QString customer = _onlyCustomerId;
    const QString search = _search;
    const QString status = _status;
    const DateTime from = _from;
    const DateTime to = _to;
    const bool orders = ordersMode();

    // The failure is kept and handled after the try block, because the fallback has to wait for
    // the local pages and C++ does not allow co_await inside a catch handler.
    std::exception_ptr failure;
    std::optional<std::vector<SaleDocument>> found;
    try {
        if (!viewer.session) throw LookupNotSignedIn();
        const PosIdentity identity = viewer.session->identity();
        const QString code = search.trimmed();
        // A typed code is first looked up directly, which ignores the chosen days. The direct
        // lookup takes no user filter, so it is limited to viewers who may see all invoices; the
        // others go through the search, which carries the filter.
        if (!orders && access == LookupAccess::all && !code.isEmpty()) {
            try {
                const std::shared_ptr<InvoiceGateway> gateway = services.invoices ? services.invoices() : nullptr;
                std::optional<SaleDocument> exact;
                if (gateway) exact = co_await gateway->getInvoiceByCode(identity, code);
                // An invoice of another customer does not count as found when the lookup is bound
                // to one customer; the ordinary search then runs.
                if (exact && (customer.isEmpty() || exact->customerId == customer))
                    found = std::vector<SaleDocument>{*exact};
            } catch (...) {
                // A failed direct lookup is only logged, since the search below can still find the
                // invoice.
                log::warn(kOrdersUiLogTag, QStringLiteral("invoice lookup by code failed"),
                          exceptionText(std::current_exception()));
            }
            if (!*alive || !current(serial)) co_return;
        }
        if (!found) {
            if (orders) {
                const std::shared_ptr<OrderGateway> gateway = services.orders ? services.orders() : nullptr;
                if (!gateway) throw std::runtime_error("no order gateway");
                const OrderSearchFilter filter{.customerId = customer, .search = search, .status = status, .user = user};
                found = co_await gateway->searchOrders(identity, from, to, filter);
            } else {
                const std::shared_ptr<InvoiceGateway> gateway = services.invoices ? services.invoices() : nullptr;
                if (!gateway) throw std::runtime_error("no invoice gateway");
                const InvoiceSearchFilter filter{.customerId = customer, .search = search, .user = user};
                found = co_await gateway->searchInvoices(identity, from, to, filter);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive || !current(serial)) co_return;
    if (!failure) {
        // The order is computed in its own statement before the documents are moved. As arguments
        // of one call, the move could empty the list before the order was read from it.
        std::vector<std::size_t> order = latestPerCodeOrder(*found);
        finishLoad(memoryOrderPages(std::move(*found), std::move(order)), std::nullopt);
        co_return;
    }

    log::warn(kOrdersUiLogTag, QStringLiteral("invoice list load failed"), exceptionText(failure));
    QString reason;
    try {
        // Rethrowing recovers the type of the stored exception, so a missing sign-in gets its own
        // wording and everything else goes through serverErrorReason.
        std::rethrow_exception(failure);
    } catch (const LookupNotSignedIn&) {
        reason = texts.notSignedIn();
    } catch (...) {
        reason = serverErrorReason(lookupTexts(services), failure);
    }
    LocalOrderFilter filter;
    filter.locationId = viewer.session ? viewer.session->locationId : QString();
    filter.from = from;
    filter.to = to;
    filter.search = search;
    filter.split = LocalOrderFilter::KindSplit::orderPrefix;
    filter.invoices = !orders;
    filter.orders = orders;
    // The own-only limit applies offline too, with the viewer's own user names deciding which
    // documents count as own.
    filter.invoicesOwnOnly = filter.ordersOwnOnly = access == LookupAccess::ownOnly;
    filter.ownUsers = viewer.ownUsers();
    filter.customerId = customer;
    filter.status = orders ? status : QString();
    // Stays null when there is no local source or it fails as well. The load still finishes then,
    // with no results and the offline message giving the server's reason.
    std::shared_ptr<OrderPageSource> local;
    if (services.localPages) {
        try {
            local = co_await services.localPages(filter);
        } catch (...) {
            log::warn(kOrdersUiLogTag, QStringLiteral("local orders list failed"), exceptionText(std::current_exception()));
        }
    }
    if (!*alive || !current(serial)) co_return;
    finishLoad(local, texts.offlineWithReason(reason));
}

// A missing message clears the one left by an earlier load, so a successful search removes an old
// error.
void InvoiceLookupState::finishLoad(std::shared_ptr<OrderPageSource> results, std::optional<QString> message) {
    _results = std::move(results);
    _message = std::move(message);
    _loading = false;
    emit changed();
}

void InvoiceLookupState::select(const SaleDocument& document) {
    // The document is copied, so the selection does not depend on the result list that a later
    // load replaces.
    _selectedId = document.id;
    _selected = document;
    emit changed();
}

QCoro::Task<void> InvoiceLookupState::confirmSelected() {
    if (!_selected) co_return;
    co_await confirm(*_selected);
}

QCoro::Task<void> InvoiceLookupState::confirm(SaleDocument document) {
    const std::shared_ptr<bool> alive = _alive;
    _host.showProgress();
    // Lines already held by the result list are the starting point. If the fetch below throws,
    // this version is delivered instead.
    SaleDocument full = withStoredLines(_results, std::move(document));
    try {
        full = co_await fetchFullDocument(_services, full, ordersMode(), kOrdersUiLogTag);
    } catch (...) {
        log::warn(kOrdersUiLogTag, QStringLiteral("invoice hydrate failed"), exceptionText(std::current_exception()));
    }
    if (!*alive) co_return;
    _host.hideProgress();
    // The user may have closed the lookup during the fetch; nothing is delivered then, though the
    // progress display has already been taken down.
    if (!_host.isShown()) co_return;
    _host.deliver(full);
}

}  // namespace vyk
