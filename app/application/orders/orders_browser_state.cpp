/*
 * Runs the orders browser's searches and paging. A load reads the viewer's rights, asks the server
 * for invoices and then orders, merges them newest first, and hands a page source to applyRows,
 * which shows the first page and announces it through `changed`. When both searches fail, the
 * stored documents take their place. Every await in a load is followed by a check that the object
 * still exists and that no newer load has started, so late results are dropped before they touch
 * any member.
 */
#include "application/orders/orders_browser_state.h"

#include <QDateTime>
#include <algorithm>
#include <limits>

#include "application/orders/latest_per_code.h"
#include "application/orders/order_page_source.h"
#include "application/orders/orders_texts.h"
#include "core/date_formats.h"
#include "core/sync_error_message.h"
#include "domain/exception_text.h"
#include "domain/gateway/invoice_gateway.h"
#include "domain/gateway/order_gateway.h"
#include "domain/log.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

const AppLocalizations& browserTexts(const OrdersServices& services) {
    return services.texts ? services.texts() : appL10n();
}

DateTime browserNow(const OrdersServices& services) {
    return services.clock ? services.clock() : DateTime::now();
}

}  // namespace

// Sets the range to today in local time, by the injected clock when there is one. Nothing is
// loaded until load() or one of the operations that calls it runs.
OrdersBrowserState::OrdersBrowserState(OrdersServices services, OrdersBrowserHost& host, QObject* parent)
    : QObject(parent), _services(std::move(services)), _host(host) {
    const QDate today = browserNow(_services).toLocal().toQDateTime().date();
    _from = ordersDayStart(today);
    _to = ordersDayEnd(today);
}

// Suspended coroutines hold their own reference to this flag, so they can still read it after the
// object is gone and stop before using a member.
OrdersBrowserState::~OrdersBrowserState() {
    *_alive = false;
}

int OrdersBrowserState::rowCount() const {
    return _source ? _source->count() : 0;
}

int OrdersBrowserState::pageCount() const {
    // Rounds up, and an empty list still counts as one page: 0 rows give 1, 40 give 2, 41 give 3.
    return std::max(1, (rowCount() + kPageSize - 1) / kPageSize);
}

QString OrdersBrowserState::noticeText() const {
    if (!_notice) return QString();
    const OrdersTexts texts{browserTexts(_services)};
    switch (*_notice) {
        case Notice::unauthorized:
            return texts.unauthorized();
        case Notice::partial:
            return texts.partial();
        case Notice::signedOut:
            return texts.signedOutNothingToShow();
        case Notice::offlineFallback:
            // Only this notice uses the stored error, which load() clears at its start and sets
            // just before applying the local rows.
            if (_lastError)
                return texts.offlineWithReason(serverErrorReason(browserTexts(_services), _lastError));
            return texts.offlineWithoutReason();
    }
    return QString();
}

QString OrdersBrowserState::pagerText() const {
    // Positions are shown from 1. On page index 2 of 45 rows this is 41, and the last is cut from
    // 60 to 45: "41 - 45 / 45".
    const int first = _pageIndex * kPageSize + 1;
    const int last = std::min(_pageIndex * kPageSize + kPageSize, rowCount());
    return QString::number(first) + QStringLiteral(" - ") + QString::number(last) + QStringLiteral(" / ") +
           QString::number(rowCount());
}

QString OrdersBrowserState::rangeText() const {
    const DateFormatter day = dayFormat(browserTexts(_services).localeName());
    return day.format(_from.toLocal()) + QStringLiteral(" – ") + day.format(_to.toLocal());
}

QCoro::Task<void> OrdersBrowserState::submitSearch(QString text) {
    _search = std::move(text);
    co_await load();
}

QCoro::Task<void> OrdersBrowserState::pickRange(QDate first, QDate last) {
    _from = ordersDayStart(first);
    _to = ordersDayEnd(last);
    co_await load();
}

bool OrdersBrowserState::current(std::uint64_t serial) const {
    return serial == _loadSerial;
}

QCoro::Task<void> OrdersBrowserState::load() {
    // Taking a new number makes every earlier load stale; those stop at their next check.
    const std::uint64_t serial = ++_loadSerial;
    const std::shared_ptr<bool> alive = _alive;
    _loading = true;
    _pageIndex = 0;
    _lastError = nullptr;
    emit changed();

    // A copy in the coroutine's frame, since readOrdersViewer takes a reference across its await
    // and the object may be destroyed meanwhile.
    const OrdersServices services = _services;
    const OrdersViewer viewer = co_await readOrdersViewer(services);
    // The alive flag must be tested first: current() reads a member.
    if (!*alive || !current(serial)) co_return;
    const LookupAccess invoiceAccess = viewer.invoiceAccess();
    const LookupAccess orderAccess = viewer.orderAccess();
    // One permitted kind is enough to go on. The denied kind is then skipped and does not count as
    // a failure.
    if (invoiceAccess == LookupAccess::denied && orderAccess == LookupAccess::denied) {
        applyRows(nullptr, Notice::unauthorized);
        co_return;
    }

    // The searches and the local fallback use these copies, so a range or text changed during an
    // await cannot give one load two different filters.
    const DateTime from = _from;
    const DateTime to = _to;
    const QString search = _search;
    int failures = 0;
    std::exception_ptr lastError;
    std::vector<SaleDocument> rows;
    if (!viewer.session) {
        // The stored documents belong to an account and a store; without a
        // sign-in there is none to list, and the strip says so rather than
        // promising local data that cannot come.
        applyRows(nullptr, Notice::signedOut);
        co_return;
    } else {
        const PosIdentity identity = viewer.session->identity();
        if (invoiceAccess != LookupAccess::denied) {
            try {
                const std::shared_ptr<InvoiceGateway> gateway = services.invoices ? services.invoices() : nullptr;
                // Thrown inside the try so that a missing gateway is logged and counted like a
                // failed search.
                if (!gateway) throw std::runtime_error("no invoice gateway");
                const InvoiceSearchFilter filter{.search = search, .user = viewer.userFilter(invoiceAccess)};
                std::vector<SaleDocument> found = co_await gateway->searchInvoices(identity, from, to, filter);
                rows = std::move(found);
            } catch (...) {
                lastError = std::current_exception();
                log::warn(log::tag::sale, QStringLiteral("invoice search failed"), exceptionText(lastError));
                ++failures;
            }
            // Placed after the catch, so it covers a failed search as well as a successful one.
            if (!*alive || !current(serial)) co_return;
        }
        if (orderAccess != LookupAccess::denied) {
            try {
                const std::shared_ptr<OrderGateway> gateway = services.orders ? services.orders() : nullptr;
                if (!gateway) throw std::runtime_error("no order gateway");
                const OrderSearchFilter filter{.search = search, .user = viewer.userFilter(orderAccess)};
                std::vector<SaleDocument> found = co_await gateway->searchOrders(identity, from, to, filter);
                // Without invoices the found orders are taken over whole; otherwise they are moved
                // in behind the invoices, and the sort below mixes the two.
                if (rows.empty()) {
                    rows = std::move(found);
                } else {
                    rows.insert(rows.end(), std::make_move_iterator(found.begin()),
                                std::make_move_iterator(found.end()));
                }
            } catch (...) {
                // Replaces an earlier invoice error, so when both fail the notice gives the order
                // search's reason.
                lastError = std::current_exception();
                log::warn(log::tag::sale, QStringLiteral("order search failed"), exceptionText(lastError));
                ++failures;
            }
            if (!*alive || !current(serial)) co_return;
        }
    }

    // Each search adds at most one failure, so this is reached only when both kinds were permitted
    // and both failed. A single failure keeps the rows of the other search and shows the partial
    // notice.
    if (failures >= 2) {
        LocalOrderFilter filter;
        filter.locationId = viewer.session ? viewer.session->locationId : QString();
        filter.from = from;
        filter.to = to;
        filter.search = search;
        filter.split = LocalOrderFilter::KindSplit::invoicePrefix;
        filter.invoices = invoiceAccess != LookupAccess::denied;
        filter.orders = orderAccess != LookupAccess::denied;
        // The same rights as online are carried into the stored query, with `ownUsers` naming
        // whose documents count as own.
        filter.invoicesOwnOnly = invoiceAccess == LookupAccess::ownOnly;
        filter.ordersOwnOnly = orderAccess == LookupAccess::ownOnly;
        filter.ownUsers = viewer.ownUsers();
        std::shared_ptr<OrderPageSource> local;
        if (services.localPages) {
            try {
                // If this throws, `local` stays null and the list is shown empty, still under the
                // offline notice.
                local = co_await services.localPages(filter);
            } catch (...) {
                log::warn(log::tag::sale, QStringLiteral("local orders list failed"),
                          exceptionText(std::current_exception()));
            }
        }
        if (!*alive || !current(serial)) co_return;
        // Set before applyRows, whose signal lets listeners read noticeText(), which needs this
        // error.
        _lastError = lastError;
        applyRows(local, Notice::offlineFallback);
        co_return;
    }
    // A separate statement because the positions must be computed before `rows` is moved into the
    // source.
    std::vector<std::size_t> order = newestFirstOrder(rows);
    applyRows(memoryOrderPages(std::move(rows), std::move(order)),
              failures == 1 ? std::optional(Notice::partial) : std::nullopt);
}

// The single exit of a current load. Source, notice and the loading flag are all in place before
// setPage emits `changed`, so listeners see one consistent state. A null source means an empty
// list.
void OrdersBrowserState::applyRows(std::shared_ptr<OrderPageSource> source, std::optional<Notice> notice) {
    _source = std::move(source);
    _notice = notice;
    _loading = false;
    _pageIndex = 0;
    setPage(0);
}

void OrdersBrowserState::setPage(int index) {
    // pageCount() is at least 1, so the upper bound never drops below 0.
    _pageIndex = std::clamp(index, 0, pageCount() - 1);
    _pageRows = _source ? _source->rows(_pageIndex * kPageSize, kPageSize) : std::vector<SaleDocument>();
    emit changed();
}

void OrdersBrowserState::firstPage() {
    // The guards on these four moves keep the page from being read again, and `changed` from being
    // emitted, when there is nowhere to go.
    if (canGoBack()) setPage(0);
}

void OrdersBrowserState::previousPage() {
    if (canGoBack()) setPage(_pageIndex - 1);
}

void OrdersBrowserState::nextPage() {
    if (canGoForward()) setPage(_pageIndex + 1);
}

void OrdersBrowserState::lastPage() {
    if (canGoForward()) setPage(pageCount() - 1);
}

QCoro::Task<void> OrdersBrowserState::openRow(int rowOnPage) {
    if (rowOnPage < 0 || rowOnPage >= static_cast<int>(_pageRows.size())) co_return;
    // A stored row is listed without its lines: read them here first.
    SaleDocument document = withStoredLines(_source, _pageRows[static_cast<std::size_t>(rowOnPage)]);
    const std::shared_ptr<bool> alive = _alive;
    if (document.details.empty()) {
        _host.showProgress();
        // With orders mode off, the code's prefix decides which gateway is asked. A failed fetch
        // returns the document as listed, so the sheet may open without lines.
        document = co_await fetchFullDocument(_services, document, false, log::tag::sale);
        if (!*alive) co_return;
        _host.hideProgress();
    }
    // The host may have been hidden while the fetch ran; the sheet is then not opened.
    if (_host.isShown()) _host.openSheet(document);
}

}  // namespace vyk
